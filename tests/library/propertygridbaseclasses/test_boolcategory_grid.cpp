// Grid rows of the bool and category properties, in a real property grid.
#include "tests/library/propertygridbaseclasses/testobjects.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

namespace
{
// Each test gets a new frame with a grid as its child; destroying the frame in TearDown takes the
// grid with it.
class GridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid");
        grid = new wxPropertyGrid(frame, wxID_ANY);
    }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
    wxPropertyGrid* grid = nullptr;
};
}

TEST_F(GridTest, BoolRowIsACheckBoxAndReadsBack)
{
    bxBoolProperty p;
    p.Init(nullptr, "Call Send", bxPG_LABEL, 0, true);
    // The returned row is the one the grid finds under the property's name.
    wxPGProperty* row = p.AddPropertyToPropertyGrid(grid);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(grid->GetPropertyByName("Call Send"), row);
    EXPECT_EQ(row->GetEditorClass(), wxPGEditor_CheckBox);
    // The grid row shows "True", unlike the property's own "yes".
    EXPECT_EQ(row->GetValueAsString(), "True");

    row->SetValue(false);
    // The property takes the row's new value even though the call returns false.
    EXPECT_FALSE(p.SetValueFromGridProperty(row, nullptr));
    EXPECT_FALSE(p.GetValue());
    row->SetValue(true);
    p.SetValueFromGridProperty(row, nullptr);
    EXPECT_TRUE(p.GetValue());
}

TEST_F(GridTest, BoolRowTurnsUnspecifiedWhenObjectsDiffer)
{
    bxBoolProperty first, same, different;
    first.Init(nullptr, "On", bxPG_LABEL, 0, true);
    same.Init(nullptr, "On", bxPG_LABEL, 0, true);
    different.Init(nullptr, "On", bxPG_LABEL, 0, false);

    wxPGProperty* row = first.AddPropertyToPropertyGrid(grid);
    // Merging an equal value leaves the row specified; one differing value makes it unspecified,
    // and merging an equal value afterwards does not restore it.
    same.MergeIntoGridProperty(row);
    EXPECT_FALSE(row->IsValueUnspecified());
    EXPECT_EQ(row->GetValueAsString(), "True");
    different.MergeIntoGridProperty(row);
    EXPECT_TRUE(row->IsValueUnspecified());
    first.MergeIntoGridProperty(row); // stays unspecified
    EXPECT_TRUE(row->IsValueUnspecified());
}

TEST_F(GridTest, CategoryRowKeepsItsExpandedState)
{
    bxCategoryProperty c;
    c.InitNameless(nullptr, "Generic");
    wxPGProperty* row = c.AddPropertyToPropertyGrid(grid);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsCategory());
    EXPECT_FALSE(row->HasFlag(wxPG_PROP_COLLAPSED));
    // The grid reports a collapse; a rebuilt grid shows it collapsed.
    c.SetExpanded(false);
    // The grid is cleared before the row is added again, so it never holds the category twice.
    grid->Clear();
    row = c.AddPropertyToPropertyGrid(grid);
    EXPECT_TRUE(row->HasFlag(wxPG_PROP_COLLAPSED));
    c.SetExpanded(true);
    grid->Clear();
    EXPECT_FALSE(c.AddPropertyToPropertyGrid(grid)->HasFlag(wxPG_PROP_COLLAPSED));
}
