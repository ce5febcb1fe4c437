/*
 * Gives the lists and the device view their device commands through two link objects, installs the
 * side panes' channel tables, and keeps the process-wide seams those tables use. Each link method
 * takes a generic object and casts it to oxOrvaneDevice, so an object of any other type gets the
 * neutral result (null, -1, 0, false or an empty vector) and no device call. The view link asks
 * its function for the connection on every use, so a connection that opens later is found and a
 * missing one makes session commands do nothing. oxDeviceLinks::Install sets the global list link,
 * the tables' callbacks, the lists' device events and the three tables. The destructor undoes only
 * what Install set.
 */
#include "common/devicelinks.h"

#include "common/channeltabledialogs.h"
#include "common/grouplist.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/groupchannellist.h"
#include "common/settingspanel/settingspanel.h"
#include "common/settingspanel/userchannellist.h"

#include <wx/weakref.h>
#include "common/userlist.h"
#include "library/object/pool.h"

namespace
{
// Only real devices are reached; anything else the lists hold is skipped.
oxOrvaneDevice* AsDevice(bxObjectWithProperties* object)
{
    // A null object also casts to null. Every caller tests the result, so a command aimed at a
    // non-device does nothing.
    return dynamic_cast<oxOrvaneDevice*>(object);
}
} // namespace

// ---------------------------------------------------------------------------
// oxModelListDeviceLink

int oxModelListDeviceLink::FindChannelNumberForGroup(bxObjectWithProperties* device, const oxOrvaneGroup* group)
{
    oxOrvaneDevice* d = AsDevice(device);
    // -1 stands both for a non-device and for a null group; the device is asked only when both are
    // present.
    return d && group ? d->FindChannelNumberForGroup(group) : -1;
}

void oxModelListDeviceLink::SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex)
{
    if (oxOrvaneDevice* d = AsDevice(device))
        d->SetMicOff(slot, channelIndex);
}

void oxModelListDeviceLink::SendText(bxObjectWithProperties* device, int slot, const wxString& text)
{
    if (oxOrvaneDevice* d = AsDevice(device))
        d->SendText(slot, text);
}

std::vector<std::pair<bxObjectWithProperties*, int>> oxModelListDeviceLink::GetUserDevices(oxOrvaneUser* user)
{
    std::vector<std::pair<bxObjectWithProperties*, int>> devices;
    // A null user, or a user without a device list, gives an empty vector.
    bxPool* list = user ? user->GetDeviceList() : nullptr;
    if (!list)
        return devices;
    for (bxObjectWithProperties* object : *list->GetList())
    {
        // Entries of any other type, and entries with no device, are skipped. Each pair is the
        // entry's device and its m_Index.
        auto* entry = dynamic_cast<oxOrvaneDeviceWithIndex*>(object);
        if (entry && entry->m_Device)
            devices.emplace_back(entry->m_Device, entry->m_Index);
    }
    return devices;
}

void oxModelListDeviceLink::UpdateStatus(oxOrvaneUser* user)
{
    if (user)
        user->UpdateStatus();
}

bool oxModelListDeviceLink::UpdateMicActive(oxOrvaneUser* user)
{
    // A null user gives false without calling UpdateMicActive.
    return user && user->UpdateMicActive();
}

// ---------------------------------------------------------------------------
// oxModelDeviceViewLink

bxObjectWithPropertiesDV* oxModelDeviceViewLink::CreateTemplateDevice()
{
    // The columns come from the template's properties.
    return oxOrvaneDevice::CreateTemplate();
}

int oxModelDeviceViewLink::GetStatus(bxObjectWithProperties* device)
{
    oxOrvaneDevice* d = AsDevice(device);
    // 0 for a non-device, the same value the header gives oxDEVICE_DISCONNECTED.
    return d ? d->GetStatus() : 0;
}

std::vector<int> oxModelDeviceViewLink::GetSlotCodes(bxObjectWithProperties* device)
{
    // One code per slot, in slot order; a non-device gives none. The view takes front() as the
    // device's code, or -1 when the vector is empty.
    std::vector<int> codes;
    if (oxOrvaneDevice* d = AsDevice(device))
        for (int slot = 0; slot < d->m_User.GetCount(); ++slot)
            codes.push_back(d->m_User.GetUser(slot));
    return codes;
}

const oxChannelPool* oxModelDeviceViewLink::GetChannels(bxObjectWithProperties* device)
{
    oxOrvaneDevice* d = AsDevice(device);
    // The pointer is into the device's own channel pool, so it is only usable while that device
    // lives.
    return d ? &d->GetChannels() : nullptr;
}

bool oxModelDeviceViewLink::GetFlagByte(bxObjectWithProperties* device)
{
    oxOrvaneDevice* d = AsDevice(device);
    return d && d->GetFlagByte();
}

bool oxModelDeviceViewLink::IsRunningCurrentConfig(bxObjectWithProperties* device)
{
    // A non-device counts as up to date, so it never makes AnyDeviceOutOfDate true.
    oxOrvaneDevice* d = AsDevice(device);
    // Something that is no device never holds the Send tool on.
    return !d || d->IsRunningCurrentConfig();
}

void* oxModelDeviceViewLink::GetComponent(bxObjectWithProperties* device)
{
    oxOrvaneDevice* d = AsDevice(device);
    // Null for a non-device, as well as whatever the device itself returns.
    return d ? d->GetComponent() : nullptr;
}

void oxModelDeviceViewLink::SendIdentify(bxObjectWithProperties* device)
{
    if (oxOrvaneDevice* d = AsDevice(device))
        d->SendIdentify();
}

void oxModelDeviceViewLink::SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex)
{
    if (oxOrvaneDevice* d = AsDevice(device))
        d->SetMicOff(slot, channelIndex);
}

void oxModelDeviceViewLink::SendText(bxObjectWithProperties* device, int slot, const wxString& text)
{
    if (oxOrvaneDevice* d = AsDevice(device))
        d->SendText(slot, text);
}

void oxModelDeviceViewLink::SyncUserFromDevice(bxObjectWithProperties* device)
{
    if (oxOrvaneDevice* d = AsDevice(device))
        d->SyncUserFromDevice();
}

void oxModelDeviceViewLink::PasteSettings(bxObjectWithProperties* target, bxObjectWithProperties* source)
{
    oxOrvaneDevice* to = AsDevice(target);
    // The to != from test keeps a device from being copied onto itself. Either side not being a
    // device makes the paste a no-op.
    oxOrvaneDevice* from = AsDevice(source);
    // The device's own copy keeps identity and state and writes the result.
    if (to && from && to != from)
        to->CopyFrom(from);
}

void oxModelDeviceViewLink::ResetChannelStates(bxObjectWithProperties* device)
{
    // The local states are marked unknown first. They then stay unknown until the reads are
    // answered, or indefinitely when the device has no component.
    oxOrvaneDevice* d = AsDevice(device);
    if (!d)
        return;
    for (oxOrvaneChannel* channel : d->GetChannels())
        if (channel)
            channel->m_MicState = oxMIC_STATE_UNKNOWN;
    // Only the mic states are asked for again, not every channel field.
    if (oxIntercomComponent* component = d->GetComponent())
        for (int number = 1; number <= oxMAX_DEVICE_CHANNELS; ++number)
            component->Read(oxChannelAddress(number, DMP_CHANNEL_MIC_STATE));
}

void oxModelDeviceViewLink::LinkUsers(bxObjectWithProperties* device)
{
    if (oxOrvaneDevice* d = AsDevice(device))
        d->LinkUsers(-1);
}

void oxModelDeviceViewLink::LeaveSession(bxObjectWithProperties* device)
{
    oxOrvaneDevice* d = AsDevice(device);
    // The connection is fetched on each call. A null one, or a device without a component, leaves
    // the session untouched.
    oxIntercomConnection* connection = m_Connection();
    if (d && connection && d->GetComponent())
        connection->RemoveComponent(d->GetComponent());
}

void oxModelDeviceViewLink::DeleteAllComponents()
{
    // With no connection open there are no components to delete, and nothing happens.
    if (oxIntercomConnection* connection = m_Connection())
        connection->DeleteAllComponents();
}

wxEventType oxModelDeviceViewLink::ChannelChangedEvent()
{
    // The view binds whatever these four return when it is built and compares incoming events
    // against them. Changing them therefore only affects views made afterwards.
    return oxEVT_CHANNEL_CHANGED;
}

wxEventType oxModelDeviceViewLink::MicStateEvent()
{
    return oxEVT_CHANNEL_MIC_STATE_CHANGED;
}

wxEventType oxModelDeviceViewLink::BlockFlagEvent()
{
    return oxEVT_BLOCK_FLAG_CHANGED;
}

wxEventType oxModelDeviceViewLink::RefreshAllEvent()
{
    return oxEVT_DEVICE_REFRESH_ALL;
}

// ---------------------------------------------------------------------------

void oxBindDeviceEvents(oxGroupList* groups, oxUserList* users)
{
    // Each non-null list is bound to the same two event types that Install uses.
    if (groups)
        groups->BindDeviceEvents(oxEVT_CHANNEL_MIC_STATE_CHANGED, oxEVT_BLOCK_FLAG_CHANGED);
    if (users)
        users->BindDeviceEvents(oxEVT_CHANNEL_MIC_STATE_CHANGED, oxEVT_BLOCK_FLAG_CHANGED);
}

oxBaseChannelList* oxInstallChannelTable(oxListSidePane* pane, oxSidePaneOwner* owner, oxSidePaneTable kind,
                                         wxWindowID tableId)
{
    // A null pane gets no table, and the caller gets null.
    if (!pane)
        return nullptr;
    // A pane holds one table; a second install keeps the first.
    if (pane->GetSettingsPanel())
        return pane->GetChannelTable();
    auto* settings = new oxSettingsPanel(pane, wxID_ANY, owner);
    auto* channels = new oxBaseChannelPanel(settings);
    oxBaseChannelList* table = nullptr;
    switch (kind)
    {
    case oxSidePaneTable::Group:
        // The group table sits in the panel's scrolled area by itself.
        table = new oxGroupChannelList(channels, tableId);
        break;
    case oxSidePaneTable::User:
        // The user and device tables go into the channel panel's scrolled area, not into the panel
        // itself.
        table = new oxUserChannelList(channels->GetScrolledArea(), tableId);
        break;
    case oxSidePaneTable::Device:
        table = new oxDeviceChannelList(channels->GetScrolledArea(), tableId);
        break;
    }
    // The table is set into its channel panel with its toolbar before the split. The settings
    // panel learns the table before the pane takes the settings panel.
    channels->SetList(table, table->GetToolBar());
    settings->SplitWith(channels);
    settings->SetChannelList(table);
    pane->SetSettingsPanel(settings);
    return table;
}

// ---------------------------------------------------------------------------
// oxDeviceLinks

oxDeviceLinks::oxDeviceLinks(oxIntercomConnection* connection) : m_ViewLink(connection) {}

oxDeviceLinks::oxDeviceLinks(std::function<oxIntercomConnection*()> connection) : m_ViewLink(std::move(connection))
{
}

oxDeviceLinks::~oxDeviceLinks()
{
    // The global is cleared only while it still points at this object's link, so a link installed
    // by another oxDeviceLinks survives this one's destruction.
    if (oxGetListDeviceLink() == &m_ListLink)
        oxSetListDeviceLink(nullptr);
    // The seams are reset to empty functions only if Install ran; a never-installed object leaves
    // another's seams alone.
    if (m_Installed)
    {
        oxGroupChannelList::SetUserListFocus({});
        oxSetNewObjectMaker({});
        oxSetVolumeAsker({});
    }
}

void oxDeviceLinks::Install(oxGroupList* groups, oxUserList* users, oxDeviceDataView* devices)
{
    // The list link becomes the process-wide link before the tables are built.
    oxSetListDeviceLink(&m_ListLink);
    // The tables' wizards and slider, and the group table's hand-over to
    // the user list.
    m_Installed = true;
    oxInstallChannelTableDialogs();
    // The weak reference turns null once the user list is destroyed, so a later focus request does
    // nothing rather than touching a freed window.
    wxWeakRef<oxUserList> userList(users);
    oxGroupChannelList::SetUserListFocus([userList] {
        if (userList)
            userList->TakeFocus();
    });
    // The settings-panel test makes a second Install skip this list. Its events are therefore
    // bound only once, and only when its table is newly built.
    if (groups && groups->GetSidePane() && !groups->GetSidePane()->GetSettingsPanel())
    {
        groups->BindDeviceEvents(oxEVT_CHANNEL_MIC_STATE_CHANGED, oxEVT_BLOCK_FLAG_CHANGED);
        oxInstallChannelTable(groups->GetSidePane(), groups, oxSidePaneTable::Group, oxGroupList::ID_CHANNEL_LIST);
        // The list hands its selection to the new table from now on.
        groups->SetSettingsPanel(groups->GetSidePane());
    }
    if (users && users->GetSidePane() && !users->GetSidePane()->GetSettingsPanel())
    {
        users->BindDeviceEvents(oxEVT_CHANNEL_MIC_STATE_CHANGED, oxEVT_BLOCK_FLAG_CHANGED);
        oxInstallChannelTable(users->GetSidePane(), users, oxSidePaneTable::User, oxUserList::ID_CHANNEL_LIST);
        users->SetSettingsPanel(users->GetSidePane());
    }
    // The device view's pane has no owning list: hiding it keeps the
    // selection.
    if (devices)
        oxInstallChannelTable(devices->GetSidePane(), nullptr, oxSidePaneTable::Device,
                              oxDeviceDataView::ID_CHANNEL_LIST);
}
