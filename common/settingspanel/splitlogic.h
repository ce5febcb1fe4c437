#ifndef OX_COMMON_SETTINGSPANEL_SPLITLOGIC_H
#define OX_COMMON_SETTINGSPANEL_SPLITLOGIC_H

// Where the sash of a side pane goes between the channel table (left) and
// the property grid (right), without a window: the panel measures, this
// shares the width out.

struct oxSplitWidths
{
    int room = 0;       // the pane's width less the sash
    int table = 0;      // the table's columns whole; 0 without a table
    int tableLeast = 0; // its first two columns (and the tools above them)
    int gridWanted = 0; // the grid's labels, its values as wide again
    int gridLeast = 0;  // its labels whole and a few characters of values
    int paneLeast = 0;  // the least width of either side
};

// With room for the table's columns and the grid as it would like to be,
// each gets that and they share the rest. Short of that, the grid's values
// give way first: the table keeps all its columns while the grid keeps its
// labels and a few characters of values. Where even that is short the
// table keeps its first two columns as far as the grid's labels allow and
// scrolls sideways to the others, and the grid's values get the rest.
// Neither side gets less than its least.
int oxPlaceSash(const oxSplitWidths& widths);

#endif
