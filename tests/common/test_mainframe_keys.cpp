// Real key presses through the display: Ctrl-x in an editable text field
// cuts the text and does not end the program; elsewhere it is Exit. Runs
// alone: another window on the display would take the keys.
#include "tests/common/mainframefixture.h"

#include "common/configurationproperties.h"
#include "common/devicehandling.h"
#include "common/deviceview.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "library/acn/acncomponentinfo.h"
#include "common/filterlist.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/settingspanel/channelpanel.h"
#include "common/userlist.h"
#include "library/dataview/filtercombo.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "library/widgets/propertygrid.h"
#include "tests/support/wxprint.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <set>

namespace
{
using bxtest::RunLoopFor;

class MainFrameKeys : public bxtest::MainFrameTest
{
protected:
    void SetUp() override
    {
        Start();
        wxWindow* pane = m_Frame->GetUserListPane();
        m_Text = new wxTextCtrl(pane, wxID_ANY, "cue list", wxPoint(10, 60), wxSize(200, -1));
        m_Button = new wxButton(pane, wxID_ANY, "Button", wxPoint(10, 110));
        m_Frame->Show();
        m_Frame->Raise();
        RunLoopFor(300);
    }

    // Clicks into the window so it gets the keyboard focus.
    void ClickInto(wxWindow* window)
    {
        wxUIActionSimulator simulator;
        const wxRect rect = window->GetScreenRect();
        simulator.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        RunLoopFor(50);
        simulator.MouseClick();
        RunLoopFor(150);
    }

    void ControlKey(int key, int modifiers = wxMOD_CONTROL)
    {
        wxUIActionSimulator simulator;
        simulator.Char(key, modifiers);
        RunLoopFor(200);
    }

    wxTextCtrl* m_Text = nullptr;
    wxButton* m_Button = nullptr;
};

TEST_F(MainFrameKeys, CtrlXCutsInATextFieldAndIsExitElsewhere)
{
    ClickInto(m_Text);
    if (wxWindow::FindFocus() != m_Text)
        GTEST_SKIP() << "the display gives no keyboard focus";
    m_Text->SetSelection(0, 4);
    ControlKey('x');
    EXPECT_EQ("list", m_Text->GetValue());
    EXPECT_TRUE(m_Prompt.shown.empty()) << m_Prompt.shown[0].message;
    EXPECT_EQ(m_Frame, g_MainFrame);

    ClickInto(m_Button);
    m_Prompt.Answer(wxCANCEL);
    ControlKey('x');
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_EQ("Save Changes?", m_Prompt.shown[0].message);
    EXPECT_EQ(m_Frame, g_MainFrame);
}
TEST_F(MainFrameKeys, CtrlZInATextFieldLeavesTheConfigurationUndoAlone)
{
    auto* group = new oxOrvaneGroup("Before");
    group->SetID(4);
    g_GroupPool->Add(group);
    g_UndoController->BeginUndoStep();
    g_UndoController->AddUndoValue(&group->m_Name, group->m_Name.CopyValue());
    group->SetGroupName("After");

    ClickInto(m_Text);
    if (wxWindow::FindFocus() != m_Text)
        GTEST_SKIP() << "the display gives no keyboard focus";
    ControlKey('z');
    ControlKey('z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ("After", group->GetGroupName());
    EXPECT_TRUE(g_UndoController->CanUndo());

    // Away from the text the keys undo and redo the configuration.
    ClickInto(m_Button);
    ControlKey('z');
    EXPECT_EQ("Before", group->GetGroupName());
    ControlKey('z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ("After", group->GetGroupName());
}

// The device list is a tree view, which takes Ctrl-n for itself (a move to
// the next row) unless the frame sees it first: with the list focused, the
// key is still New, as the menu shows it.
TEST_F(MainFrameKeys, CtrlNIsNewWhileTheDeviceListHasTheFocus)
{
    // With rows to move between: an empty list lets the key pass.
    for (unsigned i = 1; i <= 3; ++i)
    {
        bxAcnComponentInfo info;
        ASSERT_TRUE(info.SetCid(wxString::Format("%08X-2222-3333-4444-555555555555", i).ToStdString().c_str()));
        ASSERT_TRUE(info.SetDcid(oxDEVICE_CLASS_UUID));
        g_DevicePool->Add(new oxOrvaneDevice(nullptr, &info));
    }
    RunLoopFor(200);
    bxBaseDataViewPropertyGrid* list = m_Frame->GetDeviceView()->GetGrid();
    ClickInto(list);
    wxWindow* focus = wxWindow::FindFocus();
    while (focus && focus != list)
        focus = focus->GetParent();
    if (focus != list)
        GTEST_SKIP() << "the display gives the list no keyboard focus";
    m_Prompt.Answer(wxCANCEL);
    ControlKey('n');
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_EQ("Save changes first?", m_Prompt.shown[0].message);
    EXPECT_EQ("Creating new file", m_Prompt.shown[0].caption);

    // Once only, and elsewhere as before.
    ClickInto(m_Button);
    m_Prompt.Answer(wxCANCEL);
    ControlKey('n');
    ASSERT_EQ(2u, m_Prompt.shown.size());
    EXPECT_EQ("Creating new file", m_Prompt.shown[1].caption);
}

// The writer of a long settings file gives the event loop turns; a key
// pressed meanwhile must not start another command (here Exit, which would
// ask about saving and could clear the pools under the writer).
TEST_F(MainFrameKeys, KeysPressedWhileAFileIsSavedStartNoCommand)
{
    ClickInto(m_Button);
    if (wxWindow::FindFocus() != m_Button)
        GTEST_SKIP() << "the display gives no keyboard focus";
    for (unsigned int id = 1; id <= 2000; ++id)
        AddUser(id, wxString::Format("User %u", id));
    m_Prompt.Answer(wxCANCEL);
    // The press is on its way when the save begins.
    wxUIActionSimulator simulator;
    simulator.Char('x', wxMOD_CONTROL);
    ASSERT_TRUE(m_Frame->SaveFile(m_Home + "/shows/long.ovx"));
    EXPECT_TRUE(m_Prompt.shown.empty()) << m_Prompt.shown[0].message;
    EXPECT_EQ(m_Frame, g_MainFrame);
    EXPECT_EQ(2000u, g_UserPool->GetCount());
}

// A name typed in the side pane's grid past the longest text a name keeps
// (here quotes, whose written form is the longest) is cut with a word to the
// operator, the row shows what was kept, and the file saved with it loads.
TEST_F(MainFrameKeys, ANameTypedPastItsLimitIsCutWithAWordAndItsFileLoads)
{
    bxPropertyGrid* grid = m_Frame->GetUserList()->GetSidePane()->GetGrid();
    auto* user = new oxOrvaneUser(grid);
    user->SetID(1);
    user->SetUserName("Director");
    g_UserPool->Add(user);
    user->SetSelected(true);
    RunLoopFor(300);
    wxPGProperty* row = grid->GetProperty(user->m_Name.GetName());
    ASSERT_NE(nullptr, row);
    grid->EnsureVisible(row);
    RunLoopFor(100);

    // A click into the value column opens the row's editor.
    const wxRect rect = grid->GetPropertyRect(row, row);
    int x = 0, y = 0;
    grid->CalcScrolledPosition(grid->GetSplitterPosition() + 20, rect.y + rect.height / 2, &x, &y);
    const wxPoint at = grid->GetPanel()->ClientToScreen(wxPoint(x, y));
    wxUIActionSimulator simulator;
    simulator.MouseMove(at);
    RunLoopFor(50);
    simulator.MouseClick();
    RunLoopFor(200);
    auto* editor = wxDynamicCast(grid->GetEditorControl(), wxTextCtrl);
    if (!editor || wxWindow::FindFocus() != editor)
        GTEST_SKIP() << "the display gives the editor no keyboard focus";
    // The keys take the text past the limit; the editor holds most of it
    // already, as after a paste (typing all of it takes half a minute).
    const std::size_t before = oxMAX_TEXT_LENGTH - 5;
    editor->ChangeValue(wxString(wxUniChar('"'), before));
    editor->SetInsertionPointEnd();
    const std::string typed(10, '"');
    simulator.Text(typed.c_str());
    RunLoopFor(300);
    ASSERT_EQ(before + typed.size(), editor->GetValue().length()) << "every key reached the editor";
    simulator.Char(WXK_RETURN);
    RunLoopFor(300);

    const wxString kept(wxUniChar('"'), oxMAX_TEXT_LENGTH);
    EXPECT_EQ(kept, user->GetUserName());
    EXPECT_EQ(kept, row->GetValueAsString());
    ASSERT_EQ(1u, m_Prompt.shown.size());
    EXPECT_TRUE(m_Prompt.shown[0].message.Contains(wxString::Format("at most %d characters", oxMAX_TEXT_LENGTH)))
        << m_Prompt.shown[0].message;

    const wxString path = m_Home + "/shows/quotes.ovx";
    ASSERT_TRUE(m_Frame->SaveFile(path));
    user->SetSelected(false);
    ASSERT_TRUE(m_Frame->LoadFile(path));
    ASSERT_EQ(1u, g_UserPool->GetCount());
    EXPECT_EQ(kept, static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0))->GetUserName());
    EXPECT_EQ(1u, m_Prompt.shown.size()) << m_Prompt.shown.back().message;
}
} // namespace

namespace
{
// Clicks the middle of a window with the mouse.
void ClickOn(wxWindow* window)
{
    wxUIActionSimulator simulator;
    const wxRect rect = window->GetScreenRect();
    simulator.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    simulator.MouseClick();
}
}

// The main window's Configuration Settings take 1000 user-interface presets,
// what a configuration image carries, and no more: with 999 in the
// program's own pool, Add gives the 1000th and the 1001st is refused with a
// word.
TEST_F(MainFrameKeys, TheConfigurationSettingsTakeAThousandUserInterfacePresetsAndNoMore)
{
    for (int i = 0; i < 999; ++i)
        ASSERT_TRUE(g_UISettingPool->Add(new oxOrvaneUISetting(wxString::Format("Panel %d", i), nullptr)));
    // The operator's steps, one per turn of the dialog's own loop, each
    // once the one before has been taken.
    int step = 0;
    bool shown = false;
    int refusedClicks = 0;
    // The copies the page held after the refusal.
    std::size_t held = 0;
    wxTimer steps;
    steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        oxConfigurationProperties* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<oxConfigurationProperties*>(window))
                dialog = found;
        if (!dialog || !dialog->IsShown())
            return;
        shown = true;
        oxConfigurationPropertyPanel* page = dialog->GetPage(oxConfigurationProperties::PAGE_USER_INTERFACE);
        const std::size_t copies = page->GetCopies().GetCopies().size();
        switch (step)
        {
        case 0:
        {
            // The page's entry in the book's list.
            wxListView* list = dialog->GetBook()->GetListView();
            wxRect entry;
            if (dialog->GetBook()->GetSelection() == oxConfigurationProperties::PAGE_USER_INTERFACE)
                ++step;
            else if (list->GetItemRect(oxConfigurationProperties::PAGE_USER_INTERFACE, entry))
            {
                wxUIActionSimulator simulator;
                simulator.MouseMove(list->ClientToScreen(entry.GetPosition() + entry.GetSize() / 2));
                simulator.MouseClick();
            }
            break;
        }
        case 1:
            // Add: the 1000th.
            if (copies == 1000)
                ++step;
            else if (copies == 999)
                ClickOn(page->GetAddButton());
            break;
        case 2:
            // Add again, a few times at most, until a word has come.
            if (!m_Prompt.shown.empty() || ++refusedClicks > 5)
            {
                held = copies;
                ++step;
            }
            else
                ClickOn(page->GetAddButton());
            break;
        case 3:
        {
            wxUIActionSimulator simulator;
            simulator.Char(WXK_ESCAPE);
            ++step;
            break;
        }
        }
    });
    steps.Start(300);
    bool forced = false;
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window))
                if (dialog->IsModal())
                {
                    forced = true;
                    dialog->EndModal(wxID_CANCEL);
                }
    });
    watchdog.StartOnce(30000);
    Command(oxOrvaneControlFrame::ID_TOOL_CONFIGURATION);
    steps.Stop();
    watchdog.Stop();
    ASSERT_TRUE(shown);
    if (step < 1)
        GTEST_SKIP() << "the display took no click";
    EXPECT_EQ(4, step);
    EXPECT_FALSE(forced) << "the dialog closes on Escape";
    // Told why.
    ASSERT_FALSE(m_Prompt.shown.empty());
    EXPECT_TRUE(m_Prompt.shown[0].message.Contains("1000 is the most")) << m_Prompt.shown[0].message;
    EXPECT_EQ(1000u, held);
    EXPECT_LE(g_UISettingPool->GetCount(), 1000u);
}

namespace
{
// Alt+Enter in the user list's filter field selects every user that passes
// the filter: their rows are highlighted and the channel table holds them,
// as the grid edits them. A click on one row then leaves that user alone
// selected in all three, so no edit reaches a user that looks unselected.
TEST_F(MainFrameKeys, AltEnterSelectsTheFilteredUsersInTheRowsTheTableAndTheGrid)
{
    m_Text->Hide();
    m_Button->Hide();
    for (unsigned id = 1; id <= 4; ++id)
        AddUser(id, wxString::Format("Operator %04u", id));
    AddUser(5, "Camera");
    oxUserList* users = m_Frame->GetUserList();
    oxSettingsList* list = users->GetList();
    RunLoopFor(200);
    ClickInto(users->GetFilterCombo()->GetTextCtrl());
    if (wxWindow::FindFocus() != users->GetFilterCombo()->GetTextCtrl())
        GTEST_SKIP() << "the display gives the filter field no keyboard focus";
    wxUIActionSimulator simulator;
    simulator.Text("Operator");
    RunLoopFor(500);
    ControlKey(WXK_RETURN, wxMOD_ALT);

    using Names = std::set<wxString>;
    auto selectedUsers = [] {
        Names names;
        for (bxObjectWithProperties* object : *g_UserPool->GetList())
            if (object->IsSelected())
                names.insert(static_cast<oxOrvaneUser*>(object)->GetUserName());
        return names;
    };
    auto highlightedRows = [list] {
        Names names;
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            names.insert(static_cast<oxOrvaneUser*>(list->GetObject(row))->GetUserName());
        return names;
    };
    auto tableUsers = [users] {
        Names names;
        for (bxObjectWithProperties* object : users->GetSidePane()->GetChannelTable()->GetObjects())
            names.insert(static_cast<oxOrvaneUser*>(object)->GetUserName());
        return names;
    };
    const Names operators = {"Operator 0001", "Operator 0002", "Operator 0003", "Operator 0004"};
    EXPECT_EQ(selectedUsers(), operators);
    EXPECT_EQ(highlightedRows(), operators);
    EXPECT_EQ(tableUsers(), operators);

    long second = -1;
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (static_cast<oxOrvaneUser*>(list->GetObject(row))->GetUserName() == "Operator 0002")
            second = row;
    ASSERT_NE(second, -1);
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(second, rect));
    simulator.MouseMove(list->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    RunLoopFor(50);
    simulator.MouseClick();
    RunLoopFor(300);
    const Names one = {"Operator 0002"};
    EXPECT_EQ(selectedUsers(), one);
    EXPECT_EQ(highlightedRows(), one);
    EXPECT_EQ(tableUsers(), one);
}
} // namespace
