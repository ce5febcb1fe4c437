// Where a side pane's sash goes between the channel table and the grid.
#include "common/settingspanel/splitlogic.h"

#include <gtest/gtest.h>

namespace
{
// A grid that would like 400 px and needs 250, neither side under 100; a
// table of 500 px whose first two columns take 200, or no table.
TEST(SidePaneSplit, TheGridsValuesGiveWayBeforeTheTablesColumns)
{
    const struct
    {
        const char* what;
        int table;
        int room;
        int sash;
    } cases[] = {
        {"room for both as they like: the rest shared", 500, 1000, 550},
        {"exactly that", 500, 900, 500},
        {"the grid has room to spare: the table whole", 500, 820, 500},
        {"the grid at its least beside the whole table", 500, 750, 500},
        {"short of that: the table's first two columns, the grid the rest", 500, 700, 300},
        {"the table's first two columns as far as the grid allows", 500, 450, 200},
        {"the grid's labels before the table's columns", 500, 400, 150},
        {"neither side under its least", 500, 250, 100},
        {"no table: the grid as it likes", 0, 900, 500},
        {"no table, little room: the left side at its least", 0, 300, 100},
    };
    for (const auto& c : cases)
    {
        oxSplitWidths widths;
        widths.room = c.room;
        widths.table = c.table;
        widths.tableLeast = c.table > 0 ? 200 : 0;
        widths.gridWanted = 400;
        widths.gridLeast = 250;
        widths.paneLeast = 100;
        EXPECT_EQ(oxPlaceSash(widths), c.sash) << c.what;
    }
}
} // namespace
