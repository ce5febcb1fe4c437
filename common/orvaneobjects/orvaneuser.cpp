#include "common/orvaneobjects/orvaneuser.h"

#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/numbertext.h"

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include <climits>
#include <cstdio>
#include <iterator>
#include <unordered_set>

namespace
{
const char* const USER_ELEMENT = "Orvane_User";
const char* const CHANNELS_ELEMENT = "Channels";
const char* const CHANNEL_ELEMENT = "Channel";
const char* const REMOTE_ENABLE = "Remote_Enable";
const char* const REMOTE_DISABLE = "Remote_Disable";

wxPGChoices MakeChoices(std::initializer_list<std::pair<const char*, int>> entries)
{
    wxPGChoices choices;
    for (const auto& e : entries)
        choices.Add(wxGetTranslation(e.first), e.second);
    return choices;
}

// The fixed choice lists, built once and shared by every user: a copy of a
// choice list shares its entries, and adding to a shared list copies it
// first, so no user's change reaches another.
const wxPGChoices& StatusChoices()
{
    static const wxPGChoices choices = MakeChoices({{"Disconnected", oxOrvaneUser::DISCONNECTED},
                                                    {"Connected", oxOrvaneUser::CONNECTED},
                                                    {"Lost", oxOrvaneUser::LOST},
                                                    {"Multiple", oxOrvaneUser::MULTIPLE},
                                                    {"MultipleOnline", oxOrvaneUser::MULTIPLE_ONLINE}});
    return choices;
}

const wxPGChoices& CueModeChoices()
{
    static const wxPGChoices choices = MakeChoices({{"Normal", 0}, {"Auto-Answer", 1}, {"Ignore", 2}});
    return choices;
}

const wxPGChoices& PriorityChoices()
{
    static const wxPGChoices choices =
        MakeChoices({{"Low Priority", 0}, {"Normal Priority", 1}, {"High Priority", 2}});
    return choices;
}

const wxPGChoices& DimChoices()
{
    static const wxPGChoices choices =
        MakeChoices({{"Mute", -255}, {"-24", -24}, {"-12", -12}, {"-6", -6}, {"0", 0}});
    return choices;
}

const wxPGChoices& PincodeChoices()
{
    static const wxPGChoices choices = MakeChoices({{"No Pincode", 0}});
    return choices;
}

// One entry of a choice list that follows a pool. The label points into the
// pool's object, so comparing the current list costs no copy.
struct ChoiceEntry
{
    const wxString* label;
    int value;
};

bool Holds(const wxPGChoices& choices, const std::vector<ChoiceEntry>& entries)
{
    if (choices.GetCount() != entries.size())
        return false;
    for (unsigned int i = 0; i < entries.size(); ++i)
        if (choices.GetValue(i) != entries[i].value || choices.GetLabel(i) != *entries[i].label)
            return false;
    return true;
}

// Makes the list hold exactly the entries. The lists are consulted every
// time a value is set (thousands of times while a file is read), so the
// list is replaced only when it differs, and then by the last list built
// for the same pool when that one still fits: every user then shares one
// list instead of building its own. Lists are only ever replaced whole,
// never changed in place, so sharing them is safe.
void Refill(wxPGChoices& choices, const std::vector<ChoiceEntry>& entries, wxPGChoices& last)
{
    if (Holds(choices, entries))
        return;
    if (!Holds(last, entries))
    {
        wxPGChoices fresh;
        for (const ChoiceEntry& e : entries)
            fresh.Add(*e.label, e.value);
        last = fresh;
    }
    choices = last;
}

const wxString& NoneLabel()
{
    static const wxString none = wxGetTranslation("None");
    return none;
}

// "None" = 0, optionally "Local IFB" = 251, then each group, Name = ID.
void GroupChoices(wxPGChoices& choices, bool withLocalIfb)
{
    static const wxString localIfb = wxGetTranslation("Local IFB");
    std::vector<ChoiceEntry> entries;
    entries.push_back({&NoneLabel(), 0});
    if (withLocalIfb)
        entries.push_back({&localIfb, oxLOCAL_IFB});
    if (g_GroupPool)
    {
        entries.reserve(entries.size() + g_GroupPool->GetCount());
        for (bxObjectWithProperties* o : *g_GroupPool->GetList())
        {
            const auto* group = static_cast<const oxOrvaneGroup*>(o);
            entries.push_back({&group->GetGroupName(), static_cast<int>(group->GetID())});
        }
    }
    static wxPGChoices last[2];
    Refill(choices, entries, last[withLocalIfb ? 1 : 0]);
}

const wxString& PresetName(bxObjectWithProperties* preset)
{
    static const wxString empty;
    const auto* name = dynamic_cast<const bxStringProperty*>(preset->FindPropertyByLabel("Name"));
    return name ? name->GetValue() : empty;
}

const wxString& NoSecurityLabel()
{
    static const wxString dash = "-";
    return dash;
}

// The list every user's reference to one preset pool offers: optionally
// "None" = -1, then each preset, Name = position; when the pool is empty and
// there is an empty label, that entry = 0. A configuration holds thousands
// of users and presets, and each user consults the list whenever one of its
// references is set, so the list is built once for each state of the pool
// (its change stamp and size) and every user holds that one list. A new
// state gets a new list; a list that users still hold is never changed.
// Presets are renamed on working copies that then replace the pool's
// content, so a state of the pool also fixes the names.
class SharedPresetChoices
{
public:
    SharedPresetChoices(bxPool* const* pool, bool withNone, const wxString* emptyLabel)
        : m_Pool(pool), m_WithNone(withNone), m_EmptyLabel(emptyLabel)
    {
    }

    const wxPGChoices& Get()
    {
        bxPool* pool = *m_Pool;
        const unsigned long version = pool ? pool->GetVersion() : 0;
        const size_t count = pool ? pool->GetCount() : 0;
        if (!m_Built || pool != m_BuiltFor || version != m_Version || count != m_Count)
        {
            wxPGChoices fresh;
            if (m_WithNone)
                fresh.Add(NoneLabel(), -1);
            int position = 0;
            if (pool)
                for (bxObjectWithProperties* preset : *pool->GetList())
                    fresh.Add(PresetName(preset), position++);
            if (position == 0 && m_EmptyLabel)
                fresh.Add(*m_EmptyLabel, 0);
            m_Choices = fresh;
            m_Built = true;
            m_BuiltFor = pool;
            m_Version = version;
            m_Count = count;
        }
        return m_Choices;
    }

    // Gives the property the shared list unless it holds it already.
    void Fill(wxPGChoices& choices)
    {
        const wxPGChoices& shared = Get();
        if (choices.GetId() != shared.GetId())
            choices = shared;
    }

private:
    bxPool* const* m_Pool;
    bool m_WithNone;
    const wxString* m_EmptyLabel;
    wxPGChoices m_Choices;
    bool m_Built = false;
    bxPool* m_BuiltFor = nullptr;
    unsigned long m_Version = 0;
    size_t m_Count = 0;
};

SharedPresetChoices& SecurityChoices()
{
    static SharedPresetChoices shared(&g_SecuritySettingPool, false, &NoSecurityLabel());
    return shared;
}

SharedPresetChoices& UIChoices()
{
    static SharedPresetChoices shared(&g_UISettingPool, true, nullptr);
    return shared;
}

SharedPresetChoices& AudioChoices()
{
    static SharedPresetChoices shared(&g_AudioSettingPool, true, nullptr);
    return shared;
}

// A channel field as the file holds it.
wxString Decimal(int value)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    return wxString::FromAscii(text, n > 0 ? static_cast<size_t>(n) : 0);
}

bool ReadFlag(wxXmlNode* element, const char* name)
{
    wxString text;
    if (!element->GetAttribute(name, &text))
        return false;
    return text.CmpNoCase("True") == 0 || text == "1";
}
}

oxOrvaneUser::oxOrvaneUser(bxSelectionContainer* grid)
    : bxObjectWithProperties(grid), m_DeviceList(new bxPool(INT_MAX))
{
    SetXmlElementName(USER_ELEMENT);

    m_GenericCategory.InitNameless(this, "Generic");
    AddProperty(&m_GenericCategory);
    m_ID.Init(this, "ID", bxPG_LABEL, bxPROPERTY_UNIQUE, 1);
    m_ID.SetRange(1, oxMAX_USER_ID);
    m_ID.SetPool(g_UserPool);
    AddProperty(&m_ID);
    m_Name.Init(this, "Name", bxPG_LABEL, 0, "Orvane User");
    AddProperty(&m_Name);
    m_Description.Init(this, "Description", bxPG_LABEL, bxPROPERTY_DISABLED, "Orvane User");
    AddProperty(&m_Description);
    m_Name.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_Description.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_Status = bxEnumProperty(this, "Status", StatusChoices(), bxPG_LABEL, bxPROPERTY_DISABLED | bxPROPERTY_HIDDEN | bxPROPERTY_NOT_SAVED,
                              DISCONNECTED);
    AddProperty(&m_Status);

    wxPGChoices groups;
    GroupChoices(groups, false);
    m_Announcement = bxEditEnumProperty(this, "Announcement", groups, bxPG_LABEL, 0, 0);
    AddProperty(&m_Announcement);
    m_Emergency = bxEditEnumProperty(this, "Emergency", groups, bxPG_LABEL, 0, 0);
    AddProperty(&m_Emergency);
    m_CueMode = bxEnumProperty(this, "Cue Mode", CueModeChoices(), bxPG_LABEL, 0, 0);
    AddProperty(&m_CueMode);
    m_Isolate.Init(this, "Isolate", bxPG_LABEL, 0, false);
    AddProperty(&m_Isolate);
    m_DefaultPriority = bxEnumProperty(this, "Default Priority", PriorityChoices(), bxPG_LABEL, 0, 1);
    AddProperty(&m_DefaultPriority);
    m_UISettings = bxEnumProperty(this, "User Interface Settings", UIChoices().Get(), bxPG_LABEL, 0, -1);
    AddProperty(&m_UISettings);
    m_AudioSettings = bxEnumProperty(this, "Audio Settings", AudioChoices().Get(), bxPG_LABEL, 0, -1);
    AddProperty(&m_AudioSettings);

    m_ProgramAudioCategory.InitNameless(this, "Program Audio");
    AddProperty(&m_ProgramAudioCategory);
    wxPGChoices programGroups;
    GroupChoices(programGroups, true);
    m_Group = bxEditEnumProperty(this, "Group", programGroups, bxPG_LABEL, 0, 0);
    AddProperty(&m_Group);
    m_Volume.Init(this, "Volume", bxPG_LABEL, 0, -6);
    m_Volume.SetRange(-30, 6);
    AddProperty(&m_Volume);
    m_Dim = bxEnumProperty(this, "Dim", DimChoices(), bxPG_LABEL, 0, 0);
    AddProperty(&m_Dim);

    m_SecurityCategory.InitNameless(this, "Security");
    AddProperty(&m_SecurityCategory);
    m_Pincode = bxEditEnumProperty(this, "Pincode", PincodeChoices(), bxPG_LABEL, 0, 0);
    m_Pincode.SetRange(0, 9999);
    AddProperty(&m_Pincode);
    m_SecuritySetting = bxEnumProperty(this, "Security Setting", SecurityChoices().Get(), bxPG_LABEL, 0, 0);
    AddProperty(&m_SecuritySetting);

    oxCreateChannels(m_ChannelPool, 1, 0);

    // Last, so the temporaries above are gone before edits are recorded.
    SetUndoController(g_UndoController);
}

oxOrvaneUser::~oxOrvaneUser()
{
    m_DeviceList->Clear(false, true);
    delete m_DeviceList;
    oxDeleteChannels(m_ChannelPool);
}

void oxOrvaneUser::CopyFrom(bxObjectWithProperties* other)
{
    if (!other || other == this)
        return;
    // Status follows the devices that run this user; taking the other
    // user's would show a duplicate as connected while nothing runs it.
    const int status = m_Status.GetValue();
    bxObjectWithProperties::CopyFrom(other);
    m_Status.SetValue(status);
    auto* source = dynamic_cast<oxOrvaneUser*>(other);
    if (!source)
        return;
    auto mine = m_ChannelPool.begin();
    auto theirs = source->m_ChannelPool.begin();
    for (; mine != m_ChannelPool.end() && theirs != source->m_ChannelPool.end(); ++mine, ++theirs)
        (*mine)->CopyValues(**theirs);
}

void oxOrvaneUser::SaveToXml(wxXmlNode* parent)
{
    if (!parent)
        return;
    bxObjectWithProperties::SaveToXml(parent);
    // The element was put in front of the parent's children; its channels
    // go in front of its categories.
    wxXmlNode* element = parent->GetChildren();
    wxXmlNode* channels = FindChildElement(element, CHANNELS_ELEMENT);
    if (!channels || element->GetChildren() == channels)
        return;
    element->RemoveChild(channels);
    element->InsertChild(channels, element->GetChildren());
}

void oxOrvaneUser::SaveExtraXml(wxXmlNode* element)
{
    if (!element)
        return;
    element->AddAttribute(REMOTE_ENABLE, m_RemoteEnable ? "True" : "False");
    element->AddAttribute(REMOTE_DISABLE, m_RemoteDisable ? "True" : "False");

    auto* channels = new wxXmlNode(wxXML_ELEMENT_NODE, CHANNELS_ELEMENT);
    element->AddChild(channels);
    wxXmlNode* last = nullptr;
    // Converted once: a file holds 32 of each per user.
    static const wxString names[] = {"ChannelNr",       "ID",       "Is_User",          "Talk_Enable",
                                     "Call_Send",       "Call_Receive", "Channel_Enabled", "Priority",
                                     "Channel_Enhanced", "Alternative_ID"};
    static const wxString channelElement = CHANNEL_ELEMENT;
    for (oxOrvaneChannel* c : m_ChannelPool)
    {
        const int fields[] = {c->ChannelNr,
                              c->m_ID,
                              c->Is_User ? 1 : 0,
                              c->Talk_Enable,
                              c->Call_Send ? 1 : 0,
                              c->Call_Receive ? 1 : 0,
                              c->Channel_Enabled ? 1 : 0,
                              c->Priority,
                              c->Channel_Enhanced ? 1 : 0,
                              c->Alternative_ID};
        static_assert(std::size(fields) == std::size(names), "one name per field");
        // Attributes are chained from the last to the first, so each is
        // put in place without walking the chain.
        wxXmlAttribute* chain = nullptr;
        for (int i = static_cast<int>(std::size(fields)) - 1; i >= 0; --i)
            chain = new wxXmlAttribute(names[i], Decimal(fields[i]), chain);
        auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, channelElement);
        node->SetAttributes(chain);
        if (last)
            channels->InsertChildAfter(node, last);
        else
            channels->AddChild(node);
        last = node;
    }
}

void oxOrvaneUser::AfterLoad(wxXmlNode* element)
{
    if (!element)
        return;
    m_RemoteEnable = ReadFlag(element, REMOTE_ENABLE);
    m_RemoteDisable = ReadFlag(element, REMOTE_DISABLE);

    wxXmlNode* channels = FindChildElement(element, CHANNELS_ELEMENT);
    for (wxXmlNode* child = channels ? channels->GetChildren() : nullptr; child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const int64_t number = bxReadLeadingInteger(child->GetAttribute("ChannelNr", wxString()));
        if (number < 1 || number > oxCHANNEL_COUNT)
            continue;
        if (oxOrvaneChannel* channel = FindChannel(static_cast<int>(number) - 1))
            channel->LoadFromXml(child);
    }
}

void oxOrvaneUser::UpdateChoices(bxProperty* property, wxPGChoices& choices)
{
    if (property == &m_Group)
        GroupChoices(choices, true);
    else if (property == &m_Announcement || property == &m_Emergency)
        GroupChoices(choices, false);
    else if (property == &m_SecuritySetting)
        SecurityChoices().Fill(choices);
    else if (property == &m_UISettings)
        UIChoices().Fill(choices);
    else if (property == &m_AudioSettings)
        AudioChoices().Fill(choices);
}

oxOrvaneChannel* oxOrvaneUser::FindChannel(int index) const
{
    // The channels are numbered in list order, so the position is tried
    // first.
    oxOrvaneChannel* atPosition = oxGetChannel(m_ChannelPool, index);
    if (atPosition && atPosition->ChannelNr == index + 1)
        return atPosition;
    for (oxOrvaneChannel* c : m_ChannelPool)
        if (c->ChannelNr == index + 1)
            return c;
    return nullptr;
}

void oxOrvaneUser::SetChannelMicState(int index, bool on)
{
    const int chnlNr = index;
    if (chnlNr < 0 || chnlNr >= oxCHANNEL_COUNT)
    {
        wxFAIL_COND_MSG_AT("chnlNr < 32", static_cast<const char*>(nullptr), "common/orvaneobjects/orvaneuser", __LINE__,
                           "oxOrvaneUser::SetChannelMicState");
        return;
    }
    oxSetChannelMicState(m_ChannelPool, chnlNr, on ? 1 : 0);
}

bool oxOrvaneUser::IsTalkingToGroup(int groupId) const
{
    for (const oxOrvaneChannel* c : m_ChannelPool)
        if (c->m_ID == groupId && !c->Is_User && c->IsMicOn())
            return true;
    return false;
}

int oxOrvaneUser::LoadListXml(wxXmlNode* element, bxPool* pool, bxSelectionContainer* grid)
{
    if (!element || !pool)
        return 0;
    // The IDs taken so far, read once; each new user then costs one look-up
    // instead of a pass over the pool.
    std::unordered_set<unsigned int> taken;
    for (bxObjectWithProperties* o : *pool->GetList())
        if (auto* user = dynamic_cast<oxOrvaneUser*>(o))
            taken.insert(user->GetID());

    int added = 0;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != USER_ELEMENT)
            continue;
        if (static_cast<int64_t>(pool->GetCount()) >= pool->GetMaxCount())
            break;
        auto* user = new oxOrvaneUser(grid);
        user->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        user->LoadFromXml(child);
        // A taken ID moves on upward to the next free one, wrapping round,
        // as the property does when a value is typed.
        unsigned int id = user->GetID();
        for (unsigned int tries = 1; tries < oxMAX_USER_ID && taken.count(id); ++tries)
            id = id >= oxMAX_USER_ID ? 1 : id + 1;
        user->m_ID.SetValue(id);
        user->m_ID.SetFlag(bxPROPERTY_UNIQUE, true);
        if (!pool->Add(user, true))
        {
            delete user;
            break;
        }
        taken.insert(id);
        ++added;
    }
    return added;
}

wxString GetUserNameById(int id, const bxObjectWithPropertiesPool& list)
{
    for (bxObjectWithProperties* o : list)
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(o);
        if (user && static_cast<int>(user->GetID()) == id)
            return user->GetUserName();
    }
    return wxString();
}
