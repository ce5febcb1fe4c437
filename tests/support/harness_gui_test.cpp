/*
 * Checks that a property grid row with the checkbox editor works in a real frame, and that an
 * AssertCapture records a toolkit assertion.
 */
#include "tests/support/assertcapture.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

TEST(HarnessGui, PropertyGridWorksInAWindow)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "test");
    auto* grid = new wxPropertyGrid(frame, wxID_ANY);
    wxPGProperty* row = grid->Append(new wxBoolProperty("Enabled", "Enabled", true));
    // This editor is one that the GUI test main registers before any test runs.
    row->SetEditor(wxPGEditor_CheckBox);
    EXPECT_EQ(row->GetValueAsString(), "True");
    frame->Destroy();
}

TEST(HarnessGui, ToolkitAssertionsCanBeCaptured)
{
    bxtest::AssertCapture capture;
    wxASSERT_MSG(false, "m_LocalComponent");
    EXPECT_TRUE(capture.Fired("m_LocalComponent"));
}
