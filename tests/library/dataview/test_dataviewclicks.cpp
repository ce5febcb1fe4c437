// Real mouse clicks on the rows (through the X test extension), so the
// toolkit's own selection reports drive the mirror. Runs alone: another
// window on the display would take the clicks.
#include "tests/library/dataview/filterviewfixture.h"

#include <wx/uiaction.h>

namespace
{
using namespace bxtest;

// ClickTest shows the fixture's window, raises it and lets the loop run for 200 ms, so the rows
// are on screen before any simulated click.
class ClickTest : public FilterViewTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs.
        m_Show = true;
        FilterViewTest::SetUp();
        frame->Raise();
        RunLoopFor(200);
    }

    void Click(Node* node, int modifiers = 0, bool right = false)
    {
        // The click goes to the centre of the node's cell in column 1, converted to screen
        // coordinates for the simulator.
        const wxRect rect = grid->GetItemRect(Item(node), grid->GetColumn(1));
        ASSERT_FALSE(rect.IsEmpty());
        const wxPoint point = grid->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        wxUIActionSimulator simulator;
        simulator.MouseMove(point);
        RunLoopFor(30);
        // The modifier is held down across the click with a key code of 0 and released after it.
        if (modifiers)
            simulator.KeyDown(0, modifiers);
        simulator.MouseClick(right ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT);
        if (modifiers)
            simulator.KeyUp(0, modifiers);
        RunLoopFor(100);
    }
};

TEST_F(ClickTest, ShiftClickSelectsFiveObjectsOnceEachAndAPlainClickDeselectsFour)
{
    Click(At(1));
    Click(At(5), wxMOD_SHIFT);
    // At(i) shows as row n(i+1), so At(1) through At(5) give n2 to n6, and each of the five is
    // selected exactly once.
    EXPECT_EQ(SelectedRows(), "n2,n3,n4,n5,n6");
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_SELECTED), 5u);
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 0u);

    recorder.Clear();
    Click(At(3));
    EXPECT_EQ(SelectedRows(), "n4");
    // The plain click on At(3) keeps only n4 and deselects the other four without selecting
    // anything anew.
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 4u);
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_SELECTED), 0u);
    EXPECT_TRUE(At(3)->IsSelected());

    // A re-sync in between changes none of it.
    view->Resync();
    RunLoopFor(50);
    EXPECT_EQ(SelectedRows(), "n4");
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 4u);
    EXPECT_TRUE(At(3)->IsSelected());
}

TEST_F(ClickTest, RightClickOnAnotherRowMakesItTheSelection)
{
    Click(At(0));
    Click(At(2), wxMOD_CONTROL);
    recorder.Clear();
    // A right click on an unselected row opens one popup and replaces the earlier selection of
    // At(0) and At(2) with that row.
    Click(At(6), 0, true);
    EXPECT_EQ(view->popups, 1);
    EXPECT_EQ(SelectedRows(), "n7");
    EXPECT_TRUE(At(6)->IsSelected());
    EXPECT_FALSE(At(0)->IsSelected());
    EXPECT_FALSE(At(2)->IsSelected());
}

} // namespace
