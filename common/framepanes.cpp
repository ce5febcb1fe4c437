/*
 * Connects the device view and the side panes to the intercom device model. oxOrvaneDeviceLink
 * answers each oxDeviceViewLink call by casting the object to oxOrvaneDevice and forwarding to it.
 * When the object is not a device, it returns a neutral value or does nothing. The connection is
 * fetched through the stored function on every call that needs it. oxChannelTableBridge passes
 * selection changes on to a channel table. oxAddChannelTable builds that table and lays it out
 * beside the pane's property grid.
 */
#include "common/framepanes.h"

#include "common/filterlist.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/devicechannellist.h"
#include "common/settingspanel/groupchannellist.h"
#include "common/settingspanel/userchannellist.h"
#include "library/widgets/propertygrid.h"

#include <wx/sizer.h>

namespace
{
// Yields null for a null object and for any object that is not an oxOrvaneDevice; every link
// method below tests this result before using it.
oxOrvaneDevice* AsDevice(bxObjectWithProperties* object)
{
    return dynamic_cast<oxOrvaneDevice*>(object);
}
}

oxOrvaneDeviceLink::oxOrvaneDeviceLink(std::function<oxIntercomConnection*()> connection)
    : m_Connection(std::move(connection))
{
}

bxObjectWithPropertiesDV* oxOrvaneDeviceLink::CreateTemplateDevice()
{
    // The columns come from the template's properties.
    return oxOrvaneDevice::CreateTemplate();
}

int oxOrvaneDeviceLink::GetStatus(bxObjectWithProperties* device)
{
    oxOrvaneDevice* intercom = AsDevice(device);
    // A non-device reports status 0.
    return intercom ? intercom->GetStatus() : 0;
}

std::vector<int> oxOrvaneDeviceLink::GetSlotCodes(bxObjectWithProperties* device)
{
    // One code per user slot, in slot order 0 to GetUserCount() - 1; a non-device gives an empty
    // vector.
    std::vector<int> codes;
    if (oxOrvaneDevice* intercom = AsDevice(device))
        for (int slot = 0; slot < intercom->GetUserCount(); ++slot)
            codes.push_back(intercom->m_User.GetUser(slot));
    return codes;
}

const oxChannelPool* oxOrvaneDeviceLink::GetChannels(bxObjectWithProperties* device)
{
    oxOrvaneDevice* intercom = AsDevice(device);
    // The address of the device's own channel pool, not a copy; null for a non-device.
    return intercom ? &intercom->GetChannels() : nullptr;
}

bool oxOrvaneDeviceLink::GetFlagByte(bxObjectWithProperties* device)
{
    oxOrvaneDevice* intercom = AsDevice(device);
    // False for a non-device, otherwise the device's flag byte read as a boolean.
    return intercom && intercom->GetFlagByte();
}

bool oxOrvaneDeviceLink::IsRunningCurrentConfig(bxObjectWithProperties* device)
{
    oxOrvaneDevice* intercom = AsDevice(device);
    // Something that is no device never holds the Send tool on.
    return !intercom || intercom->IsRunningCurrentConfig();
}

void* oxOrvaneDeviceLink::GetComponent(bxObjectWithProperties* device)
{
    oxOrvaneDevice* intercom = AsDevice(device);
    return intercom ? intercom->GetComponent() : nullptr;
}

void oxOrvaneDeviceLink::SendIdentify(bxObjectWithProperties* device)
{
    if (oxOrvaneDevice* intercom = AsDevice(device))
        intercom->SendIdentify();
}

void oxOrvaneDeviceLink::SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex)
{
    if (oxOrvaneDevice* intercom = AsDevice(device))
        intercom->SetMicOff(slot, channelIndex);
}

void oxOrvaneDeviceLink::SendText(bxObjectWithProperties* device, int slot, const wxString& text)
{
    if (oxOrvaneDevice* intercom = AsDevice(device))
        intercom->SendText(slot, text);
}

void oxOrvaneDeviceLink::SyncUserFromDevice(bxObjectWithProperties* device)
{
    if (oxOrvaneDevice* intercom = AsDevice(device))
        intercom->SyncUserFromDevice();
}

void oxOrvaneDeviceLink::PasteSettings(bxObjectWithProperties* target, bxObjectWithProperties* source)
{
    // Copying also writes every setting to the target device.
    if (oxOrvaneDevice* intercom = AsDevice(target))
        intercom->CopyFrom(source);
}

// First marks every channel in the local pool as unknown. Then, when the device has a component,
// it requests the mic state for each channel number from 1 to oxMAX_DEVICE_CHANNELS, whatever the
// pool's size. Without a component only the local reset happens.
void oxOrvaneDeviceLink::ResetChannelStates(bxObjectWithProperties* device)
{
    oxOrvaneDevice* intercom = AsDevice(device);
    if (!intercom)
        return;
    oxChannelPool& channels = intercom->GetChannels();
    for (int index = 0; index < static_cast<int>(channels.size()); ++index)
        oxSetChannelMicState(channels, index, oxMIC_STATE_UNKNOWN);
    if (oxIntercomComponent* component = intercom->GetComponent())
        for (int number = 1; number <= oxMAX_DEVICE_CHANNELS; ++number)
            component->Read(oxChannelAddress(number, DMP_CHANNEL_MIC_STATE));
}

void oxOrvaneDeviceLink::LinkUsers(bxObjectWithProperties* device)
{
    if (oxOrvaneDevice* intercom = AsDevice(device))
        intercom->LinkUsers(-1);
}

void oxOrvaneDeviceLink::LeaveSession(bxObjectWithProperties* device)
{
    oxOrvaneDevice* intercom = AsDevice(device);
    // An empty function or a null connection leaves the device in the session; a device without a
    // component is skipped as well.
    oxIntercomConnection* connection = m_Connection ? m_Connection() : nullptr;
    if (intercom && connection && intercom->GetComponent())
        connection->RemoveComponent(intercom->GetComponent());
}

void oxOrvaneDeviceLink::DeleteAllComponents()
{
    // Does nothing when no connection can be obtained.
    if (oxIntercomConnection* connection = m_Connection ? m_Connection() : nullptr)
        connection->DeleteAllComponents();
}

// These four return fixed event types, which the device view binds to receive channel, mic-state,
// block-flag and full-refresh notices.
wxEventType oxOrvaneDeviceLink::ChannelChangedEvent()
{
    return oxEVT_CHANNEL_CHANGED;
}

wxEventType oxOrvaneDeviceLink::MicStateEvent()
{
    return oxEVT_CHANNEL_MIC_STATE_CHANGED;
}

wxEventType oxOrvaneDeviceLink::BlockFlagEvent()
{
    return oxEVT_BLOCK_FLAG_CHANGED;
}

wxEventType oxOrvaneDeviceLink::RefreshAllEvent()
{
    return oxEVT_DEVICE_REFRESH_ALL;
}

// ---------------------------------------------------------------------------

void oxChannelTableBridge::AddObject(bxObjectWithProperties* object)
{
    // A bridge built without a table, or a null object, is ignored; the same holds for
    // RemoveObject.
    if (m_Table && object)
        m_Table->AddObject(object);
}

void oxChannelTableBridge::RemoveObject(bxObjectWithProperties* object)
{
    if (m_Table && object)
        m_Table->RemoveObject(object);
}

oxBaseChannelList* oxAddChannelTable(oxListSidePane* pane, oxSidePaneTable kind)
{
    // Without a pane nothing is built and null is returned.
    if (!pane)
        return nullptr;
    auto* panel = new oxBaseChannelPanel(pane);
    oxBaseChannelList* table = nullptr;
    switch (kind)
    {
    case oxSidePaneTable::User:
        // The user and device tables are children of the panel's scrolled area; the group table is
        // a direct child of the panel.
        table = new oxUserChannelList(panel->GetScrolledArea(), wxID_ANY);
        break;
    case oxSidePaneTable::Group:
        table = new oxGroupChannelList(panel, wxID_ANY);
        break;
    case oxSidePaneTable::Device:
        table = new oxDeviceChannelList(panel->GetScrolledArea(), wxID_ANY);
        break;
    }
    panel->SetList(table, table->GetToolBar());
    // Ties the table to the pane's grid, so objects the table creates are edited there.
    table->SetPropertyGrid(pane->GetGrid());

    // The table on the left, the grid on the right.
    if (wxSizer* old = pane->GetSizer())
        old->Detach(pane->GetGrid());
    // The grid was detached from the old sizer above so that only the new sizer holds it. The
    // proportions 3 and 2 split the width, so a 1000 px pane gives about 600 px to the table and
    // 400 px to the grid.
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(panel, 3, wxEXPAND);
    sizer->Add(pane->GetGrid(), 2, wxEXPAND);
    pane->SetSizer(sizer);
    pane->Layout();
    return table;
}
