// A start with a configuration, the first layout of every side pane, the
// user and group wizards and the device list's print preview write nothing
// on standard error: the toolkit reports sizes it cannot honour (warnings,
// criticals) there, and each such message is a widget laid out wrongly.
#include "common/deviceview.h"
#include "common/filterlist.h"
#include "common/grouplist.h"
#include "common/userlist.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/acn/acncomponentinfo.h"
#include "library/dataview/basefilterdataview.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"
#include "library/widgets/wizard.h"
#include "tests/common/mainframefixture.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/support/stderrcapture.h"

#include <gtest/gtest.h>
#include <wx/prntbase.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

namespace
{
// Collects every wxPreviewFrame among the top-level windows. Frames already being deleted are
// skipped, so a closed preview that is still pending destruction is not counted.
std::vector<wxPreviewFrame*> PreviewFrames()
{
    std::vector<wxPreviewFrame*> found;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
            if (!preview->IsBeingDeleted())
                found.push_back(preview);
    return found;
}

// The wizard running modally, if any.
bxWizard* RunningWizard()
{
    // Returns the first modal bxWizard among the top-level windows, or nullptr when none is modal.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* wizard = dynamic_cast<bxWizard*>(window))
            if (wizard->IsModal())
                return wizard;
    return nullptr;
}

// Shows every page of the running wizard once, then cancels it.
void WalkThroughAndCancel()
{
    bxWizard* wizard = RunningWizard();
    if (!wizard)
        return;
    bxtest::RunLoopFor(200);
    // Presses Next on at most ten pages. The walk stops early at a page with no next page, or when
    // the current page is not a bxWizardPage.
    for (int step = 0; step < 10; ++step)
    {
        auto* page = dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage());
        if (!page || !page->GetNext())
            break;
        page->PressNext();
        bxtest::RunLoopFor(150);
    }
    // Cancelling ends the modal loop, so the AddUsersWithWizard or AddGroupsWithWizard call that
    // opened the wizard returns.
    wizard->EndModal(wxID_CANCEL);
}

// Built on MainFrameTest, and uses its Start, m_Frame, m_Home, m_Prompt, Command and
// CloseAnswering.
class CleanStart : public bxtest::MainFrameTest
{
protected:
    // A show with groups, users talking to them and a saved name, so that
    // every list and channel table has rows at the first layout.
    wxString MakeFullShow()
    {
        // The frame is started, filled, saved and closed with No to any question. The recorded
        // prompts are then cleared, so later checks see only their own questions.
        Start();
        const char* groups[] = {"Stage", "Lighting", "Sound", "Cameras"};
        for (unsigned g = 0; g < 4; ++g)
            oxtest::AddGroup(g + 1, groups[g]);
        // The third argument is the list {u % 4 + 1, 2, 3}. For example, u = 1 gives {2, 2, 3} and
        // u = 4 gives {1, 2, 3}.
        for (unsigned u = 1; u <= 12; ++u)
            oxtest::AddUser(u, wxString::Format("Crew %u", u), {int(u % 4) + 1, 2, 3});
        const wxString path = m_Home + "/shows/full.ovx";
        EXPECT_TRUE(m_Frame->SaveFile(path));
        EXPECT_TRUE(CloseAnswering(wxNO));
        m_Prompt.shown.clear();
        return path;
    }
    // Adds a parentless device with one address, 127.0.0.lastByte, straight to the global pool.
    // The device stage calls it with 2, 3 and 4.
    static void AddDevice(unsigned lastByte, const wxString& name)
    {
        bxAcnComponentInfo info;
        info.m_AddressCount = 1;
        info.m_Addresses[0] = bxtest::Ip(127, 0, 0, lastByte);
        auto* device = new oxOrvaneDevice(nullptr, &info);
        device->m_DeviceName.SetValue(name);
        g_DevicePool->Add(device);
    }

    // Clicks the value of the row with the given label, once the grid's
    // place and the row's place have stopped moving (the side pane places
    // its sash once the grid shows its rows), and waits until the opened
    // editor has the keyboard focus.
    static bool OpenEditorWithClick(bxPropertyGrid* grid, const wxString& label)
    {
        wxPGProperty* row = nullptr;
        // The first row whose label matches is used. Without a match the function returns false
        // before sending any input.
        for (wxPropertyGridIterator it = grid->GetIterator(); !it.AtEnd() && !row; ++it)
            if ((*it)->GetLabel() == label)
                row = *it;
        if (!row)
            return false;
        grid->EnsureVisible(row);
        wxPoint value;
        wxPoint previous(-1, -1);
        // Up to 50 rounds of 60 ms each. The click point is taken as settled once two rounds in a
        // row agree and the grid is on screen; otherwise the last point computed is used.
        for (int i = 0; i < 50; ++i)
        {
            bxtest::RunLoopFor(60);
            const wxRect rect = grid->GetPropertyRect(row, row);
            int x = 0;
            int y = 0;
            // The row rectangle is in virtual coordinates. CalcScrolledPosition moves it into the
            // client area before ClientToScreen, and the x is placed 20 pixels right of the
            // splitter, inside the value column.
            grid->CalcScrolledPosition(0, rect.GetTop() + rect.GetHeight() / 2, &x, &y);
            value = grid->ClientToScreen(wxPoint(grid->GetSplitterPosition() + 20, y));
            if (value == previous && grid->IsShownOnScreen())
                break;
            previous = value;
        }
        wxUIActionSimulator input;
        input.MouseMove(value);
        bxtest::RunLoopFor(50);
        input.MouseClick();
        // Waits up to 50 × 40 ms for the editor to take focus. The result only says whether an
        // editor exists after the final pause, not whether it has the focus.
        for (int i = 0; i < 50; ++i)
        {
            bxtest::RunLoopFor(40);
            wxWindow* editor = grid->GetEditorControl();
            if (editor && wxWindow::FindFocus() == editor)
                break;
        }
        bxtest::RunLoopFor(100);
        return grid->GetEditorControl() != nullptr;
    }
};

// Each stage runs under its own capture of standard error, so any message is charged to the stage
// that caused it. The stages run in order on one frame, each building on the state the last one
// left.
TEST_F(CleanStart, StartFirstLayoutAndPrintPreviewWriteNothingOnStandardError)
{
    const wxString show = MakeFullShow();
    // LastShow points at the saved show, and the Yes answered in the first stage lets Start load
    // it. The pool count checked at the end confirms the load.
    SetConfigValue("LastShow", show);

    struct Stage
    {
        const char* name;
        std::function<void()> run;
    };
    const Stage stages[] = {
        {"start with the last show and show the window",
         [&] {
             m_Prompt.Answer(wxYES);
             Start();
             m_Frame->Show();
             bxtest::RunLoopFor(400);
         }},
        {"a user's channel table fills",
         [&] {
             // Selecting the first user fills its side pane and channel table.
             g_UserPool->GetList()->at(0)->SetSelected(true);
             bxtest::RunLoopFor(300);
         }},
        {"a group's side pane and channel table",
         [&] {
             // The user is deselected first, so the group is the only selection when its pane lays
             // out.
             g_UserPool->GetList()->at(0)->SetSelected(false);
             oxShowSidePane(&m_Frame->GetAuiManager(), m_Frame->GetGroupSidePane());
             g_GroupPool->GetList()->at(0)->SetSelected(true);
             bxtest::RunLoopFor(300);
         }},
        {"devices in the device list and a device's side pane",
         [&] {
             Command(oxOrvaneControlFrame::ID_SHOW_DEVICES);
             for (unsigned i = 0; i < 3; ++i)
                 AddDevice(2 + i, wxString::Format("Belt Pack %u", i + 1));
             oxShowSidePane(&m_Frame->GetAuiManager(), m_Frame->GetDeviceSidePane());
             g_DevicePool->GetList()->at(0)->SetSelected(true);
             bxtest::RunLoopFor(300);
         }},
        {"a user's channel table fills beside lists widened by the user",
         [&] {
             g_DevicePool->GetList()->at(0)->SetSelected(false);
             oxShowSidePane(&m_Frame->GetAuiManager(), m_Frame->GetUserSidePane());
             oxAuiManager& dock = m_Frame->GetAuiManager();
             // The raised minimum sizes only take effect at Update, which lays the panes out again
             // before the user is selected.
             dock.GetPane(m_Frame->GetGroupListPane()).MinSize(wxSize(500, 200));
             dock.GetPane(m_Frame->GetDeviceViewPane()).MinSize(wxSize(500, 300));
             dock.Update();
             g_UserPool->GetList()->at(1)->SetSelected(true);
             bxtest::RunLoopFor(400);
             g_UserPool->GetList()->at(1)->SetSelected(false);
         }},
        {"the user and group wizards open, show each of their pages and are cancelled",
         [&] {
             // CallAfter queues the walk so that it runs from inside the modal loop that
             // AddUsersWithWizard starts. The add call blocks until the walk cancels the wizard,
             // and the same holds for the group wizard.
             m_Frame->GetUserList()->CallAfter([] { WalkThroughAndCancel(); });
             m_Frame->GetUserList()->AddUsersWithWizard();
             m_Frame->GetGroupList()->CallAfter([] { WalkThroughAndCancel(); });
             m_Frame->GetGroupList()->AddGroupsWithWizard();
             bxtest::RunLoopFor(200);
             EXPECT_EQ(RunningWizard(), nullptr);
         }},
        {"the device list's print preview opens and closes",
         [&] {
             // The print command is sent straight to the device view's event handler, as its menu
             // item would send it.
             wxCommandEvent print(wxEVT_MENU, bxBaseFilterDataView::ID_PRINT);
             m_Frame->GetDeviceView()->GetEventHandler()->ProcessEvent(print);
             bxtest::RunLoopFor(300);
             const auto previews = PreviewFrames();
             // Exactly one preview must open. Each preview found is closed with force, so no
             // question can hold it open.
             EXPECT_EQ(previews.size(), 1u);
             for (wxPreviewFrame* preview : previews)
                 preview->Close(true);
             bxtest::RunLoopFor(200);
         }},
    };
    for (const Stage& stage : stages)
    {
        SCOPED_TRACE(stage.name);
        bxtest::StderrCapture capture;
        stage.run();
        // Any text at all written to standard error fails the stage.
        EXPECT_EQ(capture.Stop(), "");
    }
    // Twelve users means the saved show was loaded at start, rather than an empty one.
    ASSERT_EQ(g_UserPool->GetCount(), 12u) << "the show was not loaded";
    EXPECT_TRUE(CloseAnswering(wxNO));
}

// The side pane's grid edited with real input, and the centre pane left
// almost no room: the toolkit must not complain about either.
TEST_F(CleanStart, AnInPlaceEditAndASqueezedCentrePaneWriteNothingOnStandardError)
{
    const wxString show = MakeFullShow();
    SetConfigValue("LastShow", show);
    m_Prompt.Answer(wxYES);
    Start();
    // A fixed 1280 × 1000 size makes the pane layout the same on every run.
    m_Frame->SetSize(0, 0, 1280, 1000);
    m_Frame->Show();
    m_Frame->Raise();
    bxtest::RunLoopFor(400);
    ASSERT_EQ(g_UserPool->GetCount(), 12u) << "the show was not loaded";
    auto* pane = dynamic_cast<oxListSidePane*>(m_Frame->GetUserSidePane());
    ASSERT_NE(pane, nullptr);
    bxPropertyGrid* grid = pane->GetGrid();

    struct Stage
    {
        const char* name;
        std::function<void()> run;
    };
    const Stage stages[] = {
        {"a user's side pane fills",
         [&] {
             g_UserPool->GetList()->at(0)->SetSelected(true);
             // Waits up to 100 × 30 ms for the grid to gain rows, then lets the layout settle.
             for (int i = 0; i < 100 && grid->GetRoot()->GetChildCount() == 0; ++i)
                 bxtest::RunLoopFor(30);
             bxtest::RunLoopFor(300);
         }},
        {"the first in-place editor takes a name and closes with Enter",
         [&] {
             ASSERT_TRUE(OpenEditorWithClick(grid, "Name")) << "no editor opened";
             wxUIActionSimulator input;
             input.Text("Stage Left");
             // Every key reaches the editor before Enter closes it.
             auto* text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
             // Waits up to 50 × 40 ms for the typed text to reach the editor, so Enter cannot
             // commit a partial name.
             for (int i = 0; i < 50 && text && text->GetValue() != "Stage Left"; ++i)
                 bxtest::RunLoopFor(40);
             input.Char(WXK_RETURN);
             bxtest::RunLoopFor(400);
             // Enter must have committed the typed name to the first user in the pool.
             EXPECT_EQ(static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0))->GetUserName(), "Stage Left");
         }},
        {"a number row's in-place editor opens, with its arrows where they fit, and closes with Escape",
         [&] {
             ASSERT_TRUE(OpenEditorWithClick(grid, "ID")) << "no editor opened";
             wxUIActionSimulator input;
             // When the spin arrows are shown, they must fit inside one row's height.
             if (wxWindow* arrows = grid->GetEditorControlSecondary())
                 EXPECT_LE(arrows->GetSize().GetHeight(), grid->GetRowHeight());
             else
             {
                 // A value column too narrow for the arrows beside the text:
                 // the text takes the cell, and the arrow keys step.
                 auto* text = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
                 ASSERT_NE(text, nullptr);
                 // The text must still be at least five characters wide.
                 EXPECT_GE(text->GetSize().GetWidth(), 5 * text->GetCharWidth());
                 const wxString before = text->GetValue();
                 input.Char(WXK_UP);
                 for (int i = 0; i < 25 && text->GetValue() == before; ++i)
                     bxtest::RunLoopFor(40);
                 EXPECT_NE(text->GetValue(), before) << "Up did not step the number";
             }
             // Escape closes the editor in either case.
             input.Char(WXK_ESCAPE);
             bxtest::RunLoopFor(300);
         }},
        {"the lists widened until the centre pane is squeezed",
         [&] {
             oxAuiManager& dock = m_Frame->GetAuiManager();
             // The three minimum widths add up to 560 + 700 + 700 = 1960 pixels, against a frame
             // 1280 pixels wide.
             dock.GetPane(m_Frame->GetUserListPane()).MinSize(wxSize(560, 200));
             dock.GetPane(m_Frame->GetGroupListPane()).MinSize(wxSize(700, 200));
             dock.GetPane(m_Frame->GetDeviceViewPane()).MinSize(wxSize(700, 300));
             dock.Update();
             bxtest::RunLoopFor(400);
         }},
    };
    for (const Stage& stage : stages)
    {
        SCOPED_TRACE(stage.name);
        bxtest::StderrCapture capture;
        stage.run();
        EXPECT_EQ(capture.Stop(), "");
    }
    g_UserPool->GetList()->at(0)->SetSelected(false);
    EXPECT_TRUE(CloseAnswering(wxNO));
}

} // namespace
