/*
 * Shows the groups of g_GroupPool as ID and Name rows, next to a side pane that holds a channel
 * table and a property grid. New groups come from the group wizard and are added through the
 * shared list helpers. The Mute and Test Message tools send commands for the selected groups to
 * every device in g_DevicePool. Mic-state and block-flag events from users recolour a group's
 * rows. They also recolour the group table's user rows, but only while that group is selected.
 */
#include "common/grouplist.h"

#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/groupchannellist.h"

#include "common/groupwizard.h"
#include "common/listlogic.h"
#include "common/settingsfile.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneinterface.h"
#include "common/stringdialog.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

// The menu range covers IDs 6002 to 6005; OnToolCommand handles only the two ends and skips every
// ID in between.
wxBEGIN_EVENT_TABLE(oxGroupList, oxFilterList)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, oxGroupList::OnObjectModified)
    EVT_MENU_RANGE(oxGroupList::ID_MUTE, oxGroupList::ID_TEST_MESSAGE, oxGroupList::OnToolCommand)
wxEND_EVENT_TABLE()

oxGroupList::oxGroupList(wxWindow* parent, wxWindowID id, oxAuiManager* dock)
    : oxFilterList(parent, id, g_GroupPool, wxString(), wxLC_REPORT | wxLC_SINGLE_SEL | wxNO_BORDER, dock)
{
    AddColumn(_("ID"), 35, "GenericID");
    AddColumn(_("Name"), 200, "GenericName");
    // Widens the ID column to fit the text of the largest possible group ID.
    FitColumn(0, wxString::Format("%u", oxMAX_GROUP_ID));
    // The side pane is created on the parent window, not on the list, and is made the list's
    // settings panel.
    m_SidePane = new oxListSidePane(parent, ID_SIDE_PANE, this);
    SetSettingsPanel(m_SidePane);
    Bind(wxEVT_LIST_ITEM_SELECTED, &oxGroupList::OnListItemSelected, this);

    m_ToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_NODIVIDER | wxNO_BORDER, _("Channel Toolbar"));
    SetDarkBackground(m_ToolBar);
    m_ToolBar->SetToolBitmapSize(wxSize(16, 16));
    // The tool pictures are taken by index from the shared list tool set.
    m_ToolBar->AddTool(ID_MUTE, _("Mute"), oxMakeListToolPicture(0), _("Switch this group's mic off"));
    m_ToolBar->AddTool(ID_TEST_MESSAGE, _("Test Message"), oxMakeListToolPicture(2),
                       _("Send a text message to this group"));
    m_ToolBar->Realize();
    LayoutWithToolbar(m_ToolBar);
    Refill();
}

// Rows whose object is not a group are left untouched. An active mic uses the blocked colour when
// the state flag is set and the active colour otherwise. An inactive mic falls back to the list's
// normal text colour.
void oxGroupList::UpdateRow(long row)
{
    auto* group = dynamic_cast<oxOrvaneGroup*>(m_List->GetObject(row));
    if (!group)
        return;
    m_List->SetItem(row, 0, wxString::Format("%d", static_cast<int>(group->GetID())));
    m_List->SetItem(row, 1, group->GetGroupName());
    if (group->GetMicActive())
        m_List->SetItemTextColour(row, group->GetStateFlag() ? BlockedActiveRowColour() : ActiveRowColour());
    else
        m_List->SetItemTextColour(row, m_List->GetTextColour());
}

void oxGroupList::OnAdd(wxCommandEvent& WXUNUSED(event))
{
    AddGroupsWithWizard();
}

wxMenu* oxGroupList::CreateContextMenu()
{
    auto* menu = new wxMenu();
    menu->Append(ID_ADD, _("&Add new group"));
    menu->Append(ID_REMOVE, _("&Remove selected group(s)"));
    return menu;
}

void oxGroupList::AddGroupsWithWizard()
{
    // A full pool shows a warning and ends the command before the wizard opens.
    if (!oxPoolTakesMore(m_Pool, false))
        return;
    auto* wizard = new oxOrvaneGroupWizard(this, true);
    if (!wizard->Run())
    {
        // The wizard still owns its group here, so destroying it deletes the group.
        wizard->Destroy();
        return;
    }
    bxSelectionContainer* grid = m_SidePane ? m_SidePane->GetGrid() : nullptr;
    // GetObject hands the group over. oxAddWizardObjects then either adds it to the pool or
    // deletes it. With a count of 3, copies named "<name> 1" to "<name> 3" are added and the
    // wizard's group is deleted.
    oxOrvaneGroup* group = wizard->GetObject();
    group->SetSelectionContainer(grid);
    oxAddWizardObjects(m_Pool, group, wizard->GetCount(),
                       [group, grid](int number) { return oxMakeGroupCopy(*group, number, grid); });
    wizard->Destroy();
}

void oxGroupList::LoadXml(wxXmlNode* element, wxArrayString* warnings)
{
    wxArrayString ignored;
    // When no warnings list is given, a local one absorbs them.
    oxLoadGroupsElement(element, m_Pool, m_SidePane ? m_SidePane->GetGrid() : nullptr, warnings ? *warnings : ignored);
}

void oxGroupList::RefreshObjectRows(oxOrvaneGroup* group)
{
    for (long row : FindRows(group))
        UpdateRow(row);
}

void oxGroupList::BindDeviceEvents(wxEventType micState, wxEventType blockFlag)
{
    m_MicStateEvent = micState;
    m_BlockFlagEvent = blockFlag;
    Bind(wxEventTypeTag<wxCommandEvent>(micState), &oxGroupList::OnDeviceEvent, this);
    Bind(wxEventTypeTag<wxCommandEvent>(blockFlag), &oxGroupList::OnDeviceEvent, this);
}

void oxGroupList::OnDeviceEvent(wxCommandEvent& event)
{
    auto* group = static_cast<oxOrvaneGroup*>(event.GetClientData());
    if (!group)
        return;
    // The client data is trusted only while the group is still in the pool.
    if (!m_Pool || std::find(m_Pool->GetList()->begin(), m_Pool->GetList()->end(),
                             static_cast<bxObjectWithProperties*>(group)) == m_Pool->GetList()->end())
        return;
    // Rows are redrawn only when the group reports a change. The flag is cleared afterwards, so a
    // repeated event with no new change leaves the rows alone.
    if (group->IsStateChanged())
    {
        RefreshObjectRows(group);
        group->ClearStateChanged();
    }
    // The table shows the first selected group's talkers: the announcing
    // user's rows follow its mic state.
    auto* table = m_SidePane ? dynamic_cast<oxGroupChannelList*>(m_SidePane->GetChannelTable()) : nullptr;
    auto* user = dynamic_cast<oxOrvaneUser*>(event.GetEventObject());
    if (table && user && group->IsSelected())
        table->UpdateUserRowColour(user, group);
}

wxString oxGroupList::AskMessageText()
{
    wxString text;
    auto* dialog = new oxStringDialog(this, wxID_ANY, _("Send Text Message"), _("Message"), wxString(),
                                      wxNO_BORDER);
    // The dialog's top-left corner goes to the screen point just below the tool bar.
    const wxPoint below = m_ToolBar->GetScreenPosition() + wxPoint(0, m_ToolBar->GetSize().GetHeight());
    dialog->Move(below);
    if (dialog->ShowModal() == wxID_OK)
        text = dialog->GetValue();
    // The dialog is destroyed on OK and on cancel alike; a cancel returns the empty string.
    dialog->Destroy();
    return text;
}

void oxGroupList::OnToolCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Other IDs in the menu range go on to the next handler.
    if (id != ID_MUTE && id != ID_TEST_MESSAGE)
    {
        event.Skip();
        return;
    }
    wxString text;
    if (id == ID_TEST_MESSAGE)
    {
        text = AskMessageText();
        // An empty or cancelled message ends the command without sending anything.
        if (text.empty())
        {
            SetFocus();
            return;
        }
    }
    SetFocus();
    // Gathers the objects of all selected rows in list order; the mute flag then chooses between
    // mic-off and a text message.
    bxObjectWithPropertiesPool groups;
    for (long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = m_List->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (bxObjectWithProperties* group = m_List->GetObject(row))
            groups.push_back(group);
    oxSendGroupCommand(groups, g_DevicePool, id == ID_MUTE, text);
}

void oxGroupList::OnObjectModified(wxCommandEvent& event)
{
    // A user's connection state shows as its picture in the group table.
    if (auto* user = dynamic_cast<oxOrvaneUser*>(event.GetEventObject()))
        if (auto* table = m_SidePane ? dynamic_cast<oxGroupChannelList*>(m_SidePane->GetChannelTable()) : nullptr)
            table->SetUserStateImage(user, -1);
    // Skipped so that other handlers also see the property change.
    event.Skip();
}

void oxGroupList::OnListItemSelected(wxListEvent& event)
{
    // Selecting a row makes this list's side pane the settings panel again.
    SetSettingsPanel(m_SidePane);
    event.Skip();
}
