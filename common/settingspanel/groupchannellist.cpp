/*
 * Lists which users have a channel that targets the selected group, one row per such channel.
 * CheckChannels rebuilds all rows from the user pool and uses only the first selected group. Each
 * row keeps its user pointer as item data and its 1-based channel number as the text of column 1;
 * the Mic Off tool and the colour update read both of these back. A stored pointer is trusted only
 * after it is found in the user pool. Static hooks shared by all group tables can replace the
 * default mic-off path and run a focus step when a row is activated.
 */
#include "common/settingspanel/groupchannellist.h"

#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"

#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
// While these are empty, OnTool calls the linked device directly and activation only selects the
// user.
oxGroupChannelList::MicOffSink s_MicOffSink;
oxGroupChannelList::UserListFocus s_UserListFocus;

wxWindow* TableParent(wxWindow* parent)
{
    // The table must be a child of the window whose sizer holds it.
    if (auto* panel = dynamic_cast<oxBaseChannelPanel*>(parent))
        return panel->GetScrolledArea();
    return parent;
}

// A linear search over the user pool, so a row whose user has left the pool gives no pointer.
bool InUserPool(const oxOrvaneUser* user)
{
    if (!g_UserPool || !user)
        return false;
    const bxObjectWithPropertiesPool& users = *g_UserPool->GetList();
    return std::find(users.begin(), users.end(), user) != users.end();
}
} // namespace

void oxGroupChannelList::SetMicOffSink(MicOffSink sink)
{
    s_MicOffSink = std::move(sink);
}

// The tool bar comes from the panel found from the original parent, not from the scrolled area. Id
// 6004 is the Mic Off tool that OnTool checks for, and the wide empty text fills the rest of the
// bar.
oxGroupChannelList::oxGroupChannelList(wxWindow* parent, wxWindowID id)
    : oxBaseChannelList(TableParent(parent), id, wxDefaultPosition, wxSize(200, 400),
                        wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE),
      m_ImageList(oxCreateGroupRowImages())
{
    SetImageList(m_ImageList, wxIMAGE_LIST_SMALL);
    InsertFittedColumn(0, wxGetTranslation("User"), wxLIST_FORMAT_LEFT, 200);
    InsertFittedColumn(1, wxGetTranslation("Channel"), wxLIST_FORMAT_CENTRE, 70);
    SetBackgroundColour(oxTableBackground);
    SetToolTip(wxGetTranslation("Here you can see which users are in the selected group"));

    if (oxBaseChannelPanel* panel = oxFindChannelPanel(parent))
    {
        m_ToolBar = panel->CreateToolBar(-1);
        m_ToolBar->SetToolBitmapSize(wxSize(16, 16));
        m_ToolBar->AddTool(6004, wxString(), oxToolBitmap(oxTP_MIC_OFF), wxGetTranslation("Mic Off"));
        m_ToolBar->AddControl(new wxStaticText(m_ToolBar, wxID_ANY, wxString(), wxDefaultPosition,
                                               wxSize(1000, -1), 0, "staticText"));
        m_ToolBar->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        m_ToolBar->Realize();
    }
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &oxGroupChannelList::OnItemActivated, this);
    // No popup menus here.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    WatchPool(g_GroupPool);
    WatchPool(g_UserPool);
}

// The tool bar is moved under this table so that it goes with the table's own child windows.
// wxListCtrl::SetImageList does not take ownership, so the list is deleted here.
oxGroupChannelList::~oxGroupChannelList()
{
    if (m_ToolBar && m_ToolBar->GetParent() != this)
        m_ToolBar->Reparent(this);
    delete m_ImageList;
}

bxPool* oxGroupChannelList::GetOwnerPool() const
{
    return g_GroupPool;
}

void oxGroupChannelList::OnPoolChanged(wxCommandEvent& event)
{
    // Events from the user pool stop here, and every other pool goes to the base class.
    if (g_UserPool && event.GetEventObject() == static_cast<wxObject*>(g_UserPool))
    {
        const int code = event.GetInt();
        // Rows carry users: a removed user takes its rows with it. A user
        // without a row changes nothing here; rebuilding for each one would
        // cost a pass over every user's channels per removal and lose the
        // operator's selected row.
        if (code == bxPOOL_OBJECT_REMOVED)
        {
            for (long row = 0; row < GetItemCount(); ++row)
                if (reinterpret_cast<void*>(GetItemData(row)) == event.GetClientData())
                {
                    CheckChannels();
                    break;
                }
        }
        else if (code == bxPOOL_CLEARED || code == bxPOOL_END_UPDATE)
            CheckChannels();
        return;
    }
    oxBaseChannelList::OnPoolChanged(event);
}

// A channel counts when it does not target a user and its target id equals the group's id. A user
// with several such channels gets one row for each.
void oxGroupChannelList::CheckChannels()
{
    DeleteAllItems();
    if (m_ObjectPool.empty())
        return;
    auto* group = dynamic_cast<oxOrvaneGroup*>(m_ObjectPool.front());
    if (!group || !g_UserPool)
        return;
    const int id = static_cast<int>(group->GetID());
    for (bxObjectWithProperties* object : *g_UserPool->GetList())
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(object);
        if (!user)
            continue;
        for (oxOrvaneChannel* channel : user->GetChannels())
            if (!channel->Is_User && channel->m_ID == id)
                AddUserRow(channel, user);
    }
    FitColumns();
}

// Rows are appended at the end, and the text colour follows the channel's mic state and block
// flag.
void oxGroupChannelList::AddUserRow(oxOrvaneChannel* channel, oxOrvaneUser* user)
{
    if (!channel || !user)
        return;
    wxListItem item;
    item.SetId(GetItemCount());
    item.SetText(user->GetUserName());
    item.SetTextColour(oxChannelRowColour(*channel));
    long row = InsertItem(item);
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(user));
    const wxString number = wxString::Format("%d", channel->ChannelNr);
    SetItem(row, 1, number);
    SetUserStateImage(user, row);
    // The user's name follows the status picture.
    NoteCell(row, 0, user->GetUserName(), true);
    NoteCell(row, 1, number, false);
}

// Gives null for a row out of range and for a user that is no longer in the pool.
oxOrvaneUser* oxGroupChannelList::GetRowUser(long row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    auto* user = reinterpret_cast<oxOrvaneUser*>(GetItemData(row));
    return InUserPool(user) ? user : nullptr;
}

// Either argument may be missing. A null user is taken from the row, and a negative row becomes
// the user's first row. Statuses outside 0 to 4 keep the old picture.
void oxGroupChannelList::SetUserStateImage(oxOrvaneUser* user, long row)
{
    if (!user)
    {
        if (row < 0)
            return;
        user = GetRowUser(row);
        if (!user)
            return;
    }
    if (row < 0)
    {
        for (long r = 0; r < GetItemCount(); ++r)
            if (reinterpret_cast<oxOrvaneUser*>(GetItemData(r)) == user)
            {
                row = r;
                break;
            }
        if (row < 0)
            return;
    }
    int picture = oxUserStatusPicture(user->GetStatus());
    if (picture >= 0)
        SetItemImage(row, picture);
}

// Column 1 holds the 1-based number, so the text "3" looks up index 2. Each row of the user is
// recoloured: active while the user talks to the group, and the blocked colour when that channel's
// block flag is set.
void oxGroupChannelList::UpdateUserRowColour(oxOrvaneUser* user, oxOrvaneGroup* group)
{
    if (!user || !group)
        return;
    const bool talking = user->IsTalkingToGroup(static_cast<int>(group->GetID()));
    for (long row = 0; row < GetItemCount(); ++row)
    {
        if (reinterpret_cast<oxOrvaneUser*>(GetItemData(row)) != user)
            continue;
        long number = 0;
        GetItemText(row, 1).ToLong(&number);
        oxOrvaneChannel* channel = user->FindChannel(static_cast<int>(number) - 1);
        SetItemTextColour(row, oxRowColour(talking, channel && channel->m_BlockFlag));
    }
}

// Acts only for the Mic Off tool and for a channel number from 1 to oxCHANNEL_COUNT. Each device
// entry of the user gets the 0-based index, number - 1.
void oxGroupChannelList::OnTool(wxCommandEvent& event)
{
    if (event.GetId() != 6004)
        return;
    const long row = GetSelectedRow();
    oxOrvaneUser* user = GetRowUser(row);
    if (!user || !user->GetDeviceList())
        return;
    long number = 0;
    if (!GetItemText(row, 1).ToLong(&number) || number < 1 || number > oxCHANNEL_COUNT)
        return;
    // Walks a copy of the list, so calls that add or remove entries do not disturb the loop.
    const bxObjectWithPropertiesPool entries = *user->GetDeviceList()->GetList();
    for (bxObjectWithProperties* entry : entries)
    {
        if (s_MicOffSink)
            s_MicOffSink(entry, static_cast<int>(number) - 1);
        else if (auto* link = dynamic_cast<oxOrvaneDeviceWithIndex*>(entry); link && link->m_Device)
            link->m_Device->SetMicOff(link->m_Index, static_cast<int>(number) - 1);
    }
}

void oxGroupChannelList::SetUserListFocus(UserListFocus focus)
{
    s_UserListFocus = std::move(focus);
}

// The focus hook runs before the user is selected.
void oxGroupChannelList::OnItemActivated(wxListEvent& event)
{
    oxOrvaneUser* user = GetRowUser(event.GetIndex());
    if (!user)
        return;
    if (s_UserListFocus)
        s_UserListFocus();
    user->SetSelected(true, true);
}
