/*
 * Connects the device side-pane table to the live devices it shows. Each added device gets the
 * table as an event handler, so the device's channel and mic-state events come back to
 * OnChannelChanged, which merges that one channel number again over every device. Tools, menus,
 * the volume slider and double clicks write into the selected row's channel of each device, and
 * that device then announces the field's DMP address; each edit ends with CheckChannels. The
 * handler is taken off again on removal, clearing, pool removal and in the destructor, so a device
 * that outlives the table stops calling it.
 */
#include "common/settingspanel/devicechannellist.h"

#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"

#include <algorithm>

namespace
{
// Shared by every device table; while it is empty, GetOwnerChannels uses a device's own channel
// list.
oxDeviceChannelList::ChannelSource s_ChannelSource;
}

void oxDeviceChannelList::SetChannelSource(ChannelSource source)
{
    s_ChannelSource = std::move(source);
}

oxDeviceChannelList::oxDeviceChannelList(wxWindow* parent, wxWindowID id)
    : oxChannelRowList(parent, id, oxChannelKind::Device)
{
    BuildColumns(oxDeviceColumns());
    BuildToolBar(oxDeviceTools(), oxDeviceToolSpacers());
    Bind(bxEVT_OBJECT_DESTROYED, &oxDeviceChannelList::OnObjectDestroyed, this);
    Bind(oxEVT_CHANNEL_CHANGED, &oxDeviceChannelList::OnChannelChanged, this);
    Bind(oxEVT_CHANNEL_MIC_STATE_CHANGED, &oxDeviceChannelList::OnChannelChanged, this);
    WatchPool(g_DevicePool);
}

oxDeviceChannelList::~oxDeviceChannelList()
{
    for (bxObjectWithProperties* owner : m_ObjectPool)
        owner->RemoveEventHandler(this);
}

// A null owner gives null, and a set channel source overrides the default. Without a source, only
// an oxOrvaneDevice has channels and any other owner gives null.
oxChannelPool* oxDeviceChannelList::GetOwnerChannels(bxObjectWithProperties* owner) const
{
    if (!owner)
        return nullptr;
    if (s_ChannelSource)
        return s_ChannelSource(owner);
    auto* device = dynamic_cast<oxOrvaneDevice*>(owner);
    return device ? &device->GetChannels() : nullptr;
}

bxPool* oxDeviceChannelList::GetOwnerPool() const
{
    return g_DevicePool;
}

// Registering the handler makes the device's channel events reach this table; a null device is
// ignored.
void oxDeviceChannelList::AddObject(bxObjectWithProperties* device)
{
    if (!device)
        return;
    device->AddEventHandler(this);
    oxBaseChannelList::AddObject(device);
}

void oxDeviceChannelList::RemoveObject(bxObjectWithProperties* device)
{
    if (!device)
        return;
    device->RemoveEventHandler(this);
    oxBaseChannelList::RemoveObject(device);
}

void oxDeviceChannelList::ClearObjects()
{
    // The devices outlive the table: they must not keep calling it.
    for (bxObjectWithProperties* owner : m_ObjectPool)
        owner->RemoveEventHandler(this);
    oxBaseChannelList::ClearObjects();
}

void oxDeviceChannelList::ForgetOwner(bxObjectWithProperties* object)
{
    // The device may be gone; it is not touched.
    oxBaseChannelList::ForgetOwner(object);
}

// Only the removal notice of the global device pool is handled here. The removed device is matched
// by the event's client data against the table's owners, and the base class then handles the event
// as usual.
void oxDeviceChannelList::OnPoolChanged(wxCommandEvent& event)
{
    // A device taken out of the pool is still alive while the pool tells
    // of it; it may outlive the table, so it stops calling the table now.
    if (g_DevicePool && event.GetEventObject() == static_cast<wxObject*>(g_DevicePool) &&
        event.GetInt() == bxPOOL_OBJECT_REMOVED)
        for (bxObjectWithProperties* owner : m_ObjectPool)
            if (static_cast<void*>(owner) == event.GetClientData())
            {
                owner->RemoveEventHandler(this);
                break;
            }
    oxBaseChannelList::OnPoolChanged(event);
}

// Only the first matching owner is forgotten, and the rows are then rebuilt without it.
void oxDeviceChannelList::OnObjectDestroyed(wxCommandEvent& event)
{
    // The device is being destroyed: it is found by its address only.
    for (bxObjectWithProperties* owner : m_ObjectPool)
        if (static_cast<wxObject*>(owner) == event.GetEventObject())
        {
            ForgetOwner(owner);
            CheckChannels();
            return;
        }
}

wxString oxDeviceChannelList::NoOwnerMessage(bool doubleClick) const
{
    return doubleClick ? "Please select one or more Devices" : "Please select one or more devices";
}

std::vector<oxCell> oxDeviceChannelList::RowCells(const oxOrvaneChannel& channel) const
{
    return oxDeviceRowCells(channel, g_GroupPool, g_UserPool);
}

// For example, the volume of channel 1 is announced at (1 + 135) * 64 + 1 = 8705.
void oxDeviceChannelList::Announce(bxObjectWithProperties* owner, int number, int field)
{
    owner->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, oxDeviceChannelProperty(number, field),
                                 wxString()));
}

void oxDeviceChannelList::ChannelChanged(int number)
{
    RemergeRow(number, true);
}

// The event's integer carries the channel number, 1 to 32.
void oxDeviceChannelList::OnChannelChanged(wxCommandEvent& event)
{
    ChannelChanged(event.GetInt());
}

// A menu tool opens the target menu and stores its action code, so OnMenu can decode the chosen
// item. A value tool writes its field into channel row + 1 of every owner that is still there.
// With an unknown tool id nothing is written, but the target field is still announced.
void oxDeviceChannelList::OnTool(wxCommandEvent& event)
{
    const oxChannelTool* tool = oxFindTool(oxDeviceTools(), event.GetId());
    if (tool && tool->menuKinds)
    {
        wxMenu menu;
        BuildTargetMenu(&menu, tool->menuKinds);
        m_MenuAction = tool->menuAction;
        RunPopup(menu);
        CheckChannels();
        return;
    }
    const long row = GetSelectedRow();
    if (row < 0 || m_ObjectPool.empty())
        return;
    const int number = static_cast<int>(row) + 1;
    for (const OwnerRef& ref : SnapshotOwners())
    {
        if (ref.Gone())
            continue;
        bxObjectWithProperties* owner = ref.object;
        oxOrvaneChannel* channel = GetOwnerChannel(owner, number);
        if (!channel)
            continue;
        if (tool)
            oxSetDeviceField(*channel, tool->field, tool->value);
        Announce(owner, number, tool ? tool->field : oxDCF_TARGET);
    }
    CheckChannels();
}

// The top byte of the stored action picks the field. Target and display choices are decoded
// against the current group and user counts and then resolved to a value and a user flag; a choice
// that does not resolve writes nothing. Volume is never set from a menu item, because only the
// slider sets it, and unknown bytes are dropped. Any other field takes the item id minus one, so
// item 3 writes 2.
void oxDeviceChannelList::OnMenu(wxCommandEvent& event)
{
    const long row = GetSelectedRow();
    if (row < 0)
    {
        CheckChannels();
        return;
    }
    const int number = static_cast<int>(row) + 1;
    const int a = event.GetId() - 1;
    const unsigned top = m_MenuAction >> 24;
    int field = oxDeviceFieldOfAction(top);
    int value = a;
    bool isUser = false;
    if (top == oxDAF_TARGET || top == oxDAF_DISPLAY)
    {
        m_MenuAction = oxDecodeTargetChoice(m_MenuAction, a, PoolCount(g_GroupPool), PoolCount(g_UserPool));
        oxTargetChoice choice = oxInterpretTargetChoice(m_MenuAction);
        if (!ResolveTargetChoice(choice, top == oxDAF_DISPLAY, value, isUser))
        {
            CheckChannels();
            return;
        }
    }
    else if (top == oxDAF_VOLUME || field < 0)
    {
        CheckChannels();
        return;
    }
    for (const OwnerRef& ref : SnapshotOwners())
    {
        if (ref.Gone())
            continue;
        bxObjectWithProperties* owner = ref.object;
        oxOrvaneChannel* channel = GetOwnerChannel(owner, number);
        if (!channel)
            continue;
        oxSetDeviceField(*channel, field, value);
        // This comes after the write because oxSetDeviceField takes a target value as is and
        // clears Is_User only for -1.
        if (field == oxDCF_TARGET && value != -1)
            channel->Is_User = isUser ? 1 : 0;
        Announce(owner, number, field);
    }
    CheckChannels();
}

// Writes only while the stored action is the bare volume code, which ContextMenuCell sets for
// column 6. Each owner still there gets the same raw code.
void oxDeviceChannelList::SetVolume(int db)
{
    const long row = GetSelectedRow();
    if (row >= 0 && m_MenuAction == (unsigned(oxDAF_VOLUME) << 24))
    {
        const int number = static_cast<int>(row) + 1;
        const int raw = oxVolumeFromDb(db);
        for (const OwnerRef& ref : SnapshotOwners())
        {
            if (ref.Gone())
                continue;
            bxObjectWithProperties* owner = ref.object;
            if (oxOrvaneChannel* channel = GetOwnerChannel(owner, number))
                channel->m_Volume = raw;
            Announce(owner, number, oxDCF_VOLUME);
        }
    }
    CheckChannels();
}

// The next value of the cycle comes from the first owner's channel alone. Every owner then gets
// that same value, so owners that differed all end on one value.
void oxDeviceChannelList::DoubleClickCell(long row, int column)
{
    if (m_ObjectPool.empty() || row < 0)
        return;
    const int number = static_cast<int>(row) + 1;
    oxOrvaneChannel* first = GetOwnerChannel(m_ObjectPool.front(), number);
    if (!first)
        return;
    oxDoubleClick click;
    if (!oxDeviceDoubleClick(column, *first, click))
        return;
    for (const OwnerRef& ref : SnapshotOwners())
    {
        if (ref.Gone())
            continue;
        bxObjectWithProperties* owner = ref.object;
        oxOrvaneChannel* channel = GetOwnerChannel(owner, number);
        if (!channel)
            continue;
        if (!click.announceOnly)
            oxSetDeviceField(*channel, click.field, click.value);
        Announce(owner, number, click.field);
    }
    CheckChannels();
}

// Column 6 opens the volume slider instead of a menu, starting at the dB of the last owner's
// volume, or raw 0 when there is no row or channel. Every other column builds a menu from the
// entries, with id -1 as a separator. The chosen item reaches OnMenu with the m_MenuAction set
// here.
void oxDeviceChannelList::ContextMenuCell(long row, int column, const wxPoint& screen)
{
    std::vector<oxMenuEntry> entries;
    unsigned action = 0;
    if (!oxDevicePopup(column, action, entries, g_GroupPool, g_UserPool))
        return;
    m_MenuAction = action;
    if (column == 6)
    {
        int raw = 0;
        if (row >= 0 && !m_ObjectPool.empty())
            if (oxOrvaneChannel* channel = GetOwnerChannel(m_ObjectPool.back(), static_cast<int>(row) + 1))
                raw = channel->m_Volume;
        int db = 0;
        // Only a value the operator moved the slider to is written.
        if (oxAskVolume(this, oxDbFromVolume(raw), screen, db))
            SetVolume(db);
        return;
    }
    wxMenu menu;
    for (const oxMenuEntry& entry : entries)
    {
        if (entry.IsSeparator())
            menu.AppendSeparator();
        else
            menu.Append(entry.id, entry.text);
    }
    RunPopup(menu);
}
