// A list's side pane hands its whole area to the settings panel it is
// given, even when the grid it started with shows itself again (a grid
// rebuild does): that grid must not take a share of the pane.

#include "common/filterlist.h"
#include "common/settingspanel/settingspanel.h"
#include "library/widgets/propertygrid.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace
{
TEST(ListSidePane, SettingsPanelFillsThePaneWhenTheFirstGridShowsAgain)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "side pane", wxDefaultPosition, wxSize(600, 500));
    auto* pane = new oxListSidePane(frame, wxID_ANY, nullptr);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pane, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();

    bxPropertyGrid* first = pane->GetGrid();
    auto* panel = new oxSettingsPanel(pane, wxID_ANY);
    pane->SetSettingsPanel(panel);
    ASSERT_EQ(pane->GetGrid(), panel->GetPropertyGrid());

    // The first grid stays for objects that still name it; a rebuild of it
    // shows it again.
    first->ShowObjects();
    frame->Layout();
    pane->Layout();

    const wxRect area(wxPoint(0, 0), pane->GetClientSize());
    ASSERT_FALSE(area.IsEmpty());
    EXPECT_EQ(area, panel->GetRect());
    if (first->IsShown())
    {
        EXPECT_TRUE(first->GetRect().Intersect(area).IsEmpty()) << "the first grid covers the settings panel";
    }

    frame->Destroy();
}
} // namespace
