#include "common/settingspanel/userchannellist.h"

#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"

namespace
{
// Marks the time the table writes into its owners.
class WritingScope
{
public:
    explicit WritingScope(bool& flag) : m_Flag(flag), m_Was(flag) { m_Flag = true; }
    ~WritingScope() { m_Flag = m_Was; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    bool& m_Flag;
    bool m_Was;
};
} // namespace

oxUserChannelList::oxUserChannelList(wxWindow* parent, wxWindowID id)
    : oxChannelRowList(parent, id, oxChannelKind::User)
{
    BuildColumns(oxUserColumns());
    BuildToolBar(oxUserTools(), oxUserToolSpacers());
    Bind(bxEVT_PROPERTY_CHANGED, &oxUserChannelList::OnOwnerChanged, this);
    Bind(bxEVT_OBJECT_DESTROYED, &oxUserChannelList::OnObjectDestroyed, this);
    WatchPool(g_UserPool);
}

oxUserChannelList::~oxUserChannelList()
{
    // Every user still observed stops calling the table, whether or not it
    // is still an owner or in the pool.
    for (auto& entry : m_Labels)
        if (!entry.second.alive.expired())
            entry.first->RemoveEventHandler(this);
    m_Labels.clear();
}

void oxUserChannelList::Unobserve(bxObjectWithProperties* user)
{
    auto it = m_Labels.find(user);
    if (it == m_Labels.end())
        return;
    if (!it->second.alive.expired())
        user->RemoveEventHandler(this);
    m_Labels.erase(it);
}

void oxUserChannelList::AddObject(bxObjectWithProperties* user)
{
    auto* u = dynamic_cast<oxOrvaneUser*>(user);
    if (!u)
        return;
    u->AddEventHandler(this);
    m_Labels[u] = {u->GetID(), u->GetUserName(), u->GetLiveness()};
    oxBaseChannelList::AddObject(u);
}

void oxUserChannelList::RemoveObject(bxObjectWithProperties* user)
{
    if (!user)
        return;
    Unobserve(user);
    oxBaseChannelList::RemoveObject(user);
}

void oxUserChannelList::ClearObjects()
{
    // The users outlive the table: they must not keep calling it.
    for (auto& entry : m_Labels)
        if (!entry.second.alive.expired())
            entry.first->RemoveEventHandler(this);
    m_Labels.clear();
    oxBaseChannelList::ClearObjects();
}

void oxUserChannelList::ForgetOwner(bxObjectWithProperties* object)
{
    // However the owner leaves (taken out of the pool and kept alive, or
    // destroyed), the table stops observing it now: a user it no longer
    // counts must not call it later, nor outlive it with the table as an
    // observer. A user being destroyed is not touched.
    Unobserve(object);
    oxBaseChannelList::ForgetOwner(object);
}

void oxUserChannelList::OnObjectDestroyed(wxCommandEvent& event)
{
    // The user is being destroyed: it is found by its address only, and
    // counted out of the rows from what it was counted with, so that users
    // deleted one by one cost each one user rather than a merge over all
    // that remain.
    for (bxObjectWithProperties* owner : m_ObjectPool)
        if (static_cast<wxObject*>(owner) == event.GetEventObject())
        {
            auto label = m_Labels.find(owner);
            const bool known = label != m_Labels.end();
            const unsigned int id = known ? label->second.id : 0;
            ForgetOwner(owner);
            OwnerRemoved(owner);
            // Rows that named it as a target or a display name now name an
            // identifier no user has.
            if (known)
                RefillRows(RowsNaming({id}));
            return;
        }
}

void oxUserChannelList::OnOwnerChanged(wxCommandEvent& event)
{
    if (m_Writing)
        return;
    // Only the owners are observed, and an owner announcing is alive.
    auto* user = dynamic_cast<oxOrvaneUser*>(event.GetEventObject());
    auto it = user ? m_Labels.find(user) : m_Labels.end();
    if (it == m_Labels.end())
        return;
    OwnerChannelsChanged(user);
    Label& label = it->second;
    if (label.id == user->GetID() && label.name == user->GetUserName())
        return;
    // Rows that target the user or show it as their display name, under
    // its old identifier or its new one.
    const std::vector<int> naming = RowsNaming({label.id, user->GetID()});
    label.id = user->GetID();
    label.name = user->GetUserName();
    RefillRows(naming);
}

std::vector<int> oxUserChannelList::RowsNaming(std::initializer_list<unsigned int> ids) const
{
    std::vector<int> naming;
    for (int number = 1; number <= GetItemCount(); ++number)
    {
        const oxOrvaneChannel* row = GetRowChannel(number);
        if (!row)
            continue;
        for (unsigned int id : ids)
            if ((row->Is_User && row->m_ID == static_cast<int>(id)) || row->Alternative_ID == static_cast<int>(id) + 256)
            {
                naming.push_back(number);
                break;
            }
    }
    return naming;
}

oxChannelPool* oxUserChannelList::GetOwnerChannels(bxObjectWithProperties* owner) const
{
    auto* user = dynamic_cast<oxOrvaneUser*>(owner);
    return user ? &user->GetChannels() : nullptr;
}

bxPool* oxUserChannelList::GetOwnerPool() const
{
    return g_UserPool;
}

wxString oxUserChannelList::NoOwnerMessage(bool) const
{
    return "Please select one or more users";
}

std::vector<oxCell> oxUserChannelList::RowCells(const oxOrvaneChannel& channel) const
{
    return oxUserRowCells(channel, g_GroupPool, g_UserPool);
}

void oxUserChannelList::ColourRow(long row, const oxOrvaneChannel& channel)
{
    SetItemTextColour(row, oxChannelRowColour(channel));
}

void oxUserChannelList::SetRowColour(oxOrvaneChannel* channel)
{
    if (!channel)
        return;
    long row = channel->ChannelNr - 1;
    if (row >= 0 && row < GetItemCount())
        ColourRow(row, *channel);
}

void oxUserChannelList::InsertChannelRow(oxOrvaneChannel* channel)
{
    wxListItem item;
    item.SetId(GetItemCount());
    item.SetText(wxString());
    item.SetImage(oxRP_BLANK);
    item.SetTextColour(oxChannelRowColour(*channel));
    long row = InsertItem(item);
    SetItemData(row, 1);
    FillChannelRow(row, channel);
}

void oxUserChannelList::FillChannelRow(long row, oxOrvaneChannel* channel)
{
    if (!channel || row < 0 || row >= GetItemCount())
        return;
    ColourRow(row, *channel);
    oxChannelRowList::FillChannelRow(row, channel);
}

void oxUserChannelList::AnnounceAll(const std::vector<OwnerRef>& owners)
{
    WritingScope writing(m_Writing);
    for (const OwnerRef& ref : owners)
        if (!ref.Gone())
            ref.object->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
}

void oxUserChannelList::OnTool(wxCommandEvent& event)
{
    const oxChannelTool* tool = oxFindTool(oxUserTools(), event.GetId());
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
    const std::vector<OwnerRef> owners = SnapshotOwners();
    for (const OwnerRef& ref : owners)
    {
        oxOrvaneChannel* channel = GetOwnerChannel(ref.object, static_cast<int>(row) + 1);
        if (channel && tool)
            oxSetUserField(*channel, tool->field, tool->value);
    }
    AnnounceAll(owners);
    CheckChannels();
}

void oxUserChannelList::OnMenu(wxCommandEvent& event)
{
    const long row = GetSelectedRow();
    if (row < 0)
    {
        CheckChannels();
        return;
    }
    const int number = static_cast<int>(row) + 1;
    const int a = event.GetId() - 1;
    const int field = static_cast<int>(m_MenuAction >> 24);
    int value = a;
    bool isUser = false;
    bool chosen = false; // a group or user picked from the menu
    if (field == oxUCF_TARGET || field == oxUCF_DISPLAY)
    {
        m_MenuAction = oxDecodeTargetChoice(m_MenuAction, a, PoolCount(g_GroupPool), PoolCount(g_UserPool));
        oxTargetChoice choice = oxInterpretTargetChoice(m_MenuAction);
        chosen = choice.kind == oxTargetChoice::Group || choice.kind == oxTargetChoice::User;
        if (!ResolveTargetChoice(choice, field == oxUCF_DISPLAY, value, isUser))
        {
            CheckChannels();
            return;
        }
    }
    else if (field < oxUCF_TALK || field > oxUCF_ENHANCED)
    {
        CheckChannels();
        return;
    }
    WritingScope writing(m_Writing);
    for (const OwnerRef& ref : SnapshotOwners())
    {
        if (ref.Gone())
            continue;
        bxObjectWithProperties* owner = ref.object;
        oxOrvaneChannel* channel = GetOwnerChannel(owner, number);
        if (!channel)
            continue;
        if (field == oxUCF_TARGET && value != -1)
        {
            if (chosen)
                channel->Alternative_ID = -1;
            channel->Is_User = isUser ? 1 : 0;
        }
        oxSetUserField(*channel, field, value);
        owner->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
    }
    CheckChannels();
}

void oxUserChannelList::DoubleClickCell(long row, int column)
{
    if (m_ObjectPool.empty() || row < 0)
        return;
    const int number = static_cast<int>(row) + 1;
    oxOrvaneChannel* first = GetOwnerChannel(m_ObjectPool.front(), number);
    if (!first)
        return;
    oxDoubleClick click;
    if (!oxUserDoubleClick(column, *first, click))
        return;
    const std::vector<OwnerRef> owners = SnapshotOwners();
    for (const OwnerRef& ref : owners)
        if (oxOrvaneChannel* channel = GetOwnerChannel(ref.object, number))
            oxSetUserField(*channel, click.field, click.value);
    AnnounceAll(owners);
    CheckChannels();
}

void oxUserChannelList::ContextMenuCell(long, int column, const wxPoint&)
{
    std::vector<oxMenuEntry> entries;
    unsigned action = 0;
    if (!oxUserPopup(column, action, entries, g_GroupPool, g_UserPool))
        return;
    m_MenuAction = action;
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
