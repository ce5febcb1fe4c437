// Where a side pane's sash goes between the channel table and the grid.
#include "common/settingspanel/splitlogic.h"

#include <gtest/gtest.h>

namespace
{
TEST(SidePaneSplit, TheGridsValuesGiveWayBeforeTheTablesColumns)
{
    // A table of 500 px (its first two columns 200), a grid that would like
    // 400 px and needs 250, neither side under 100.
    oxSplitWidths widths;
    widths.table = 500;
    widths.tableLeast = 200;
    widths.gridWanted = 400;
    widths.gridLeast = 250;
    widths.paneLeast = 100;
    const struct
    {
        const char* what;
        int room;
        int sash;
    } cases[] = {
        {"room for both as they like: the rest shared", 1000, 550},
        {"exactly that", 900, 500},
        {"the grid has room to spare: the table whole", 820, 500},
        {"the grid at its least beside the whole table", 750, 500},
        {"short of that: the table's first two columns, the grid the rest", 700, 300},
        {"the table's first two columns as far as the grid allows", 450, 200},
        {"the grid's labels before the table's columns", 400, 150},
        {"neither side under its least", 250, 100},
    };
    for (const auto& c : cases)
    {
        widths.room = c.room;
        EXPECT_EQ(oxPlaceSash(widths), c.sash) << c.what;
    }
}

TEST(SidePaneSplit, WithoutATableTheGridTakesWhatItWants)
{
    oxSplitWidths widths;
    widths.gridWanted = 400;
    widths.gridLeast = 250;
    widths.paneLeast = 100;
    widths.room = 900;
    EXPECT_EQ(oxPlaceSash(widths), 500);
    widths.room = 300;
    EXPECT_EQ(oxPlaceSash(widths), 100);
}
} // namespace
