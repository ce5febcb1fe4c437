/*
 * Shows the pool's users as rows of ID and name, each with a state picture, and drives a side
 * pane, a toolbar with mute and text-message commands, and a context menu with add, remove and
 * duplicate. AddObject makes a row and UpdateRow keeps it current by writing only the cells that
 * differ; RefreshAllUsers and the device events both lead there. The block flag is stored in every
 * channel of a user and read back from the first. New users come from the user wizard as a batch
 * of numbered copies, while Duplicate copies the first selected user once.
 */
#include "common/userlist.h"

#include "common/settingspanel/userchannellist.h"

#include "common/listlogic.h"
#include "common/settingsfile.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneinterface.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/stringdialog.h"
#include "common/userwizard.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cstdio>

wxBEGIN_EVENT_TABLE(oxUserList, oxFilterList)
    EVT_MENU_RANGE(oxUserList::ID_MUTE, oxUserList::ID_TEST_MESSAGE, oxUserList::OnToolCommand)
    EVT_MENU(oxUserList::ID_DUPLICATE, oxUserList::OnDuplicate)
wxEND_EVENT_TABLE()

oxUserList::oxUserList(wxWindow* parent, wxWindowID id, oxAuiManager* dock)
    : oxFilterList(parent, id, g_UserPool, wxString(), wxLC_REPORT | wxNO_BORDER, dock)
{
    // Column 0 holds the ID and column 1 the name; AddObject and UpdateRow address the cells by
    // these positions.
    AddColumn(_("ID"), 45, "GenericID");
    AddColumn(_("Name"), 100, "GenericName");
    // The highest ID shows whole after the state picture.
    FitColumn(0, wxString::Format("%u", oxMAX_USER_ID), 20);
    // The side pane is made a child of the list's parent, not of the list, and serves as the
    // settings panel; its grid is handed to every user this list makes or loads.
    m_SidePane = new oxListSidePane(parent, ID_SIDE_PANE, this);
    SetSettingsPanel(m_SidePane);
    Bind(wxEVT_LIST_ITEM_SELECTED, &oxUserList::OnListItemSelected, this);

    m_ToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_NODIVIDER | wxNO_BORDER, _("Channel Toolbar"));
    SetDarkBackground(m_ToolBar);
    m_ToolBar->SetToolBitmapSize(wxSize(16, 16));
    m_ToolBar->AddTool(ID_MUTE, _("Mute"), oxMakeListToolPicture(0), _("Switch this user's mic off"));
    m_ToolBar->AddTool(ID_TEST_MESSAGE, _("Test Message"), oxMakeListToolPicture(2),
                       _("Send a text message to this user"));
    m_ToolBar->Realize();
    LayoutWithToolbar(m_ToolBar);

    // Five pictures, one for each index StatusPicture can return; the list only points at them, so
    // the destructor deletes them.
    m_StateImages = new wxImageList(16, 16, true, 5);
    for (int i = 0; i < 5; ++i)
        m_StateImages->Add(oxMakeUserStatePicture(i));
    m_List->SetImageList(m_StateImages, wxIMAGE_LIST_SMALL);
    Refill();
}

oxUserList::~oxUserList()
{
    // The list is detached first so it keeps no pointer to the pictures deleted on the next line.
    if (m_List)
        m_List->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    delete m_StateImages;
}

// Maps a user status to an index in m_StateImages: CONNECTED gives picture 0 and MULTIPLE_ONLINE
// picture 4. Any other value gives -1, and UpdateRow then leaves the row's ID cell and picture as
// they stand.
int oxUserList::StatusPicture(int status)
{
    switch (status)
    {
    case oxOrvaneUser::DISCONNECTED:
        return 2;
    case oxOrvaneUser::CONNECTED:
        return 0;
    case oxOrvaneUser::LOST:
        return 1;
    case oxOrvaneUser::MULTIPLE:
        return 3;
    case oxOrvaneUser::MULTIPLE_ONLINE:
        return 4;
    default:
        return -1;
    }
}

bool oxUserList::GetUserBlockFlag(const oxOrvaneUser* user)
{
    // The list writes the same flag into every channel of the user, so the
    // first channel holds the user's flag.
    const oxOrvaneChannel* channel = user ? user->FindChannel(0) : nullptr;
    return channel && channel->m_BlockFlag != 0;
}

void oxUserList::AddObject(bxObjectWithProperties* object)
{
    // Objects that are not users get no row; a user is subscribed to before its row is made.
    auto* user = dynamic_cast<oxOrvaneUser*>(object);
    if (!user)
        return;
    user->AddEventHandler(this);
    const wxString first = user->GetPropertyDisplayString(m_ColumnNames[0]);
    const long row = m_List->AppendObject(user, first);
    if (row < 0)
        return;
    m_List->SetItemImage(row, StatusPicture(user->GetStatus()));
    // A new row starts in the plain text colour; UpdateRow switches it to an active colour once
    // the mic is on.
    m_List->SetItemTextColour(row, m_List->GetTextColour());
    m_List->SetItem(row, 1, user->GetPropertyDisplayString(m_ColumnNames[1]));
}

void oxUserList::UpdateRow(long row)
{
    auto* user = dynamic_cast<oxOrvaneUser*>(m_List->GetObject(row));
    if (!user || row < 0)
        return;
    // Writing a cell costs far more than reading it: only the cells that
    // show something else than the user now holds are written, so that
    // refreshing every row of thousands stays cheap. The row itself is
    // compared, as sorting moves rows with what they show.
    wxListItem item;
    item.SetId(row);
    // Only the image is asked for, so GetItem below fills just that field.
    item.SetMask(wxLIST_MASK_IMAGE);
    const int picture = StatusPicture(user->GetStatus());
    // A status without a picture leaves the ID cell and picture untouched, while the name and
    // colour are still brought up to date.
    if (picture >= 0)
    {
        const wxString first = user->GetPropertyDisplayString(m_ColumnNames[0]);
        if (m_List->GetItemText(row, 0) != first)
            m_List->SetItem(row, 0, first);
        // When the item cannot be read, the picture is written anyway.
        if (!m_List->GetItem(item) || item.GetImage() != picture)
            m_List->SetItemImage(row, picture);
    }
    const wxString second = user->GetPropertyDisplayString(m_ColumnNames[1]);
    if (m_List->GetItemText(row, 1) != second)
        m_List->SetItem(row, 1, second);
    // Mic off gives the list's own text colour, mic on gives the active colour, and mic on with
    // the block flag set gives the blocked active colour.
    const wxColour colour = user->GetMicActive()
                                ? (GetUserBlockFlag(user) ? BlockedActiveRowColour() : ActiveRowColour())
                                : m_List->GetTextColour();
    if (m_List->GetItemTextColour(row) != colour)
        m_List->SetItemTextColour(row, colour);
}

void oxUserList::OnAdd(wxCommandEvent& WXUNUSED(event))
{
    AddUsersWithWizard();
}

wxMenu* oxUserList::CreateContextMenu()
{
    auto* menu = new wxMenu();
    menu->Append(ID_ADD, _("&Add User"));
    menu->Append(ID_REMOVE, _("&Remove User(s)"));
    menu->Append(ID_DUPLICATE, _("Duplicate User"));
    return menu;
}

void oxUserList::AddUsersWithWizard()
{
    // Stops before the wizard opens when the pool takes no more users.
    if (!oxPoolTakesMore(m_Pool, true))
        return;
    auto* wizard = new oxOrvaneUserWizard(this, true);
    // A cancelled wizard is destroyed with no user made; after GetObject the wizard no longer
    // deletes the user, and oxAddWizardObjects gets the user, the wizard's count and a maker that
    // numbers each copy.
    if (!wizard->Run())
    {
        wizard->Destroy();
        return;
    }
    bxSelectionContainer* grid = m_SidePane ? m_SidePane->GetGrid() : nullptr;
    oxOrvaneUser* user = wizard->GetObject();
    user->SetSelectionContainer(grid);
    // The copies keep the wizard's remote switches, which a plain user copy
    // leaves alone.
    oxAddWizardObjects(m_Pool, user, wizard->GetCount(), [user, grid](int number) {
        return oxOrvaneUserWizard::MakeCopy(*user, number, grid);
    });
    wizard->Destroy();
}

void oxUserList::LoadXml(wxXmlNode* element, wxArrayString* warnings)
{
    wxArrayString ignored;
    // A local array stands in when no warnings array is given, so the loader always has one to
    // write to.
    oxLoadUsersElement(element, m_Pool, m_SidePane ? m_SidePane->GetGrid() : nullptr, warnings ? *warnings : ignored);
}

void oxUserList::RefreshAllUsers()
{
    // Without a device link the rows are redrawn only from what the users already hold.
    oxListDeviceLink* link = oxGetListDeviceLink();
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(m_List->GetObject(row));
        if (!user)
            continue;
        if (link)
            link->UpdateStatus(user);
        UpdateRow(row);
    }
}

void oxUserList::OnDuplicate(wxCommandEvent& WXUNUSED(event))
{
    std::fputs("Duplicate\n", stdout);
    if (!m_Pool)
        return;
    // Only the first selected user is copied, even when several are selected.
    auto* source = dynamic_cast<oxOrvaneUser*>(m_Pool->GetFirstSelected());
    if (!source)
        return;
    // MakeCopy appends " 0" to the name; the next line puts the source's name back.
    oxOrvaneUser* copy = oxOrvaneUserWizard::MakeCopy(*source, 0, m_SidePane ? m_SidePane->GetGrid() : nullptr);
    // A duplicate keeps the Name as it stands.
    copy->SetUserName(source->GetUserName());
    // A copy the pool refuses is deleted here, as nothing else holds it.
    if (!m_Pool->Add(copy, true))
        delete copy;
}

void oxUserList::BindDeviceEvents(wxEventType micState, wxEventType blockFlag)
{
    // Both event types are kept so that OnDeviceEvent, bound to both, can tell them apart.
    m_MicStateEvent = micState;
    m_BlockFlagEvent = blockFlag;
    Bind(wxEventTypeTag<wxCommandEvent>(micState), &oxUserList::OnDeviceEvent, this);
    Bind(wxEventTypeTag<wxCommandEvent>(blockFlag), &oxUserList::OnDeviceEvent, this);
}

oxUserChannelList* oxUserList::GetChannelTable() const
{
    return m_SidePane ? dynamic_cast<oxUserChannelList*>(m_SidePane->GetChannelTable()) : nullptr;
}

void oxUserList::RefreshUserRows(oxOrvaneUser* user)
{
    for (long row : FindRows(user))
        UpdateRow(row);
}

void oxUserList::OnDeviceEvent(wxCommandEvent& event)
{
    // The event's object must be the user itself; events from anything else are ignored.
    auto* user = dynamic_cast<oxOrvaneUser*>(event.GetEventObject());
    if (!user)
        return;
    if (event.GetEventType() == m_MicStateEvent)
    {
        oxListDeviceLink* link = oxGetListDeviceLink();
        // Rows are redrawn only when UpdateMicActive returns true.
        if (link && link->UpdateMicActive(user))
            RefreshUserRows(user);
        // Only the channel named by the event's integer is recoloured in the table, and only while
        // the user is selected.
        if (user->IsSelected())
            if (oxUserChannelList* table = GetChannelTable())
                if (oxOrvaneChannel* channel = user->FindChannel(event.GetInt()))
                    table->SetRowColour(channel);
        return;
    }
    if (event.GetEventType() == m_BlockFlagEvent)
    {
        // An event that repeats the stored flag is dropped before any channel or row is touched.
        // With a stored 1, an event value of 1 returns here, while a value of 5 goes on and stores
        // 1 again in every channel.
        const int stored = GetUserBlockFlag(user) ? 1 : 0;
        if (event.GetInt() == stored)
            return;
        const uint8_t flag = event.GetInt() != 0 ? 1 : 0;
        // Every channel gets the same flag, which GetUserBlockFlag relies on when it reads only
        // the first channel.
        for (int i = 0; i < static_cast<int>(user->GetChannels().GetCount()); ++i)
            if (oxOrvaneChannel* channel = user->FindChannel(i))
                channel->m_BlockFlag = flag;
        RefreshUserRows(user);
        if (user->IsSelected())
            if (oxUserChannelList* table = GetChannelTable())
                for (int i = 0; i < static_cast<int>(user->GetChannels().GetCount()); ++i)
                    if (oxOrvaneChannel* channel = user->FindChannel(i))
                        table->SetRowColour(channel);
    }
}

// Returns an empty string on Cancel or Escape, and also on Enter over an empty field; the dialog
// opens just under the toolbar.
wxString oxUserList::AskMessageText()
{
    wxString text;
    auto* dialog = new oxStringDialog(this, wxID_ANY, _("Send Text Message"), _("Message"), wxString(),
                                      wxNO_BORDER);
    const wxPoint below = m_ToolBar->GetScreenPosition() + wxPoint(0, m_ToolBar->GetSize().GetHeight());
    dialog->Move(below);
    if (dialog->ShowModal() == wxID_OK)
        text = dialog->GetValue();
    dialog->Destroy();
    return text;
}

void oxUserList::OnToolCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The menu range also covers the ids between the two commands; those are passed on.
    if (id != ID_MUTE && id != ID_TEST_MESSAGE)
    {
        event.Skip();
        return;
    }
    wxString text;
    if (id == ID_TEST_MESSAGE)
    {
        text = AskMessageText();
        SetFocus();
        // An empty text sends nothing, so clearing the field works as a cancel for a text message.
        if (text.empty())
            return;
    }
    else
    {
        SetFocus();
    }
    // Collected only now: while the question was open a received
    // configuration may have replaced the users.
    bxObjectWithPropertiesPool users;
    if (m_Pool)
        m_Pool->GetSelected(users);
    // The boolean picks the command: true sends mic-off to the selected users, false sends the
    // text.
    oxSendUserCommand(users, id == ID_MUTE, text);
}

void oxUserList::OnListItemSelected(wxListEvent& event)
{
    // Selecting a row puts this list's side pane back as the settings panel; Skip lets the list's
    // other handlers see the selection too.
    SetSettingsPanel(m_SidePane);
    event.Skip();
}
