/*
 * Works out what the device and user channel tables show and what editing them writes. It turns
 * channel records into cell text and picture codes, builds the popup and toolbar entries, decodes
 * menu choices into packed target choices, and computes the value a double click writes. To show
 * several selected channels as one row, the code either folds them with oxMergeChannel or counts
 * their values in oxChannelTally. Any field whose values disagree gets a mixed sentinel, which the
 * target and display cells show as "<..>". Device and user tables follow the same path, but they
 * number talk modes differently, use separate field codes, and show volume or priority in column
 * 6.
 */
#include "common/settingspanel/channeltablelogic.h"

#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"

#include <wx/intl.h>
#include <wx/listbase.h>

// Row colours that oxRowColour picks from: grey when the mic is off, otherwise one of the two
// greens depending on the block flag.
const wxColour oxActiveRowColour(0, 180, 0);
const wxColour oxBlockedRowColour(0, 255, 0);
const wxColour oxPlainRowColour(150, 150, 150);
const wxColour oxTableBackground(30, 30, 30);

namespace
{

// A channel holds a single-byte talk mode; the mixed 255 reads back as -1.
bool IsMixedByte(int value)
{
    return value == oxMIXED_BYTE || value == -1;
}

// Linear scan of a pool for the object with the given ID. Objects of another type fail the
// dynamic_cast and are skipped. A null pool or no match gives nullptr, which GroupCell and
// UserCell turn into an "ID %d" label.
template <class T>
T* FindById(const bxPool* pool, int id)
{
    if (!pool)
        return nullptr;
    for (bxObjectWithProperties* object : *pool->GetList())
    {
        T* typed = dynamic_cast<T*>(object);
        if (typed && static_cast<int>(typed->GetID()) == id)
            return typed;
    }
    return nullptr;
}

// Falls back to a numbered label when the group is not in the pool or the pool is null, so an ID
// without a pool object still shows something readable.
oxCell GroupCell(int id, const bxPool* groups)
{
    if (oxOrvaneGroup* group = FindById<oxOrvaneGroup>(groups, id))
        return {group->GetGroupName(), oxRP_GROUP};
    return {wxString::Format("Group ID %d", id), oxRP_GROUP};
}

oxCell UserCell(int id, const bxPool* users)
{
    if (oxOrvaneUser* user = FindById<oxOrvaneUser>(users, id))
        return {user->GetUserName(), oxRP_USER};
    return {wxString::Format("User ID %d", id), oxRP_USER};
}

// Target column cell: -1 reads as "None" and the mixed sentinel left by merging reads as "<..>".
// Otherwise Is_User picks which pool names the ID.
oxCell TargetCell(const oxOrvaneChannel& channel, const bxPool* groups, const bxPool* users)
{
    if (channel.m_ID == -1)
        return {wxGetTranslation("None"), oxRP_BLANK};
    if (channel.m_ID == oxMIXED_TARGET)
        return {"<..>", oxRP_BLANK};
    if (channel.Is_User)
        return UserCell(channel.m_ID, users);
    return GroupCell(channel.m_ID, groups);
}

// Display column cell. A channel with no target (m_ID of -1) shows "-" whatever Alternative_ID
// holds.
oxCell DisplayCell(const oxOrvaneChannel& channel, const bxPool* groups, const bxPool* users)
{
    if (channel.m_ID == -1)
        return {"-", oxRP_BLANK};
    int display = channel.Alternative_ID;
    if (display == -1)
        return {wxGetTranslation("None"), oxRP_BLANK};
    if (display == oxMIXED_TARGET)
        return {"<..>", oxRP_BLANK};
    // Alternative_ID packs both kinds into one int. Values below 256 are group IDs and user IDs
    // are stored plus 256, so 3 names group 3 while 260 names user 4.
    if (display < 256)
        return GroupCell(display, groups);
    return UserCell(display - 256, users);
}

// Turns a column string into a switch picture: "v" is on, empty is off, and any other text is
// shown as mixed. The cell text stays empty.
oxCell SwitchCell(const wxString& text)
{
    if (text == "v")
        return {wxString(), oxRP_ON};
    if (text.empty())
        return {wxString(), oxRP_OFF};
    return {wxString(), oxRP_MIXED};
}

// Target-style popup: id 1 clears, then come the group and user entries from oxTargetMenuEntries
// (numbered from 2 so they follow Clear), then a trailing separator. The action argument is not
// used.
void AddTargetPopup(unsigned action, std::vector<oxMenuEntry>& entries, const bxPool* groups,
                    const bxPool* users)
{
    (void)action;
    entries.push_back({1, wxGetTranslation("Clear")});
    std::vector<oxMenuEntry> targets = oxTargetMenuEntries(oxMENU_BOTH, groups, users);
    entries.insert(entries.end(), targets.begin(), targets.end());
    entries.push_back({-1, wxString()});
}

// The ids are one above the values the tool tables write for the same choice: Enable 2 pairs with
// value 1, Disable 1 with value 0.
void AddSwitchPopup(std::vector<oxMenuEntry>& entries)
{
    entries.push_back({2, wxGetTranslation("Enable")});
    entries.push_back({1, wxGetTranslation("Disable")});
}

} // namespace

// Translates the field code held in a device popup action's top byte into the field code
// oxSetDeviceField takes; anything unrecognised gives -1. User popups put oxUCF codes in the top
// byte directly.
int oxDeviceFieldOfAction(unsigned actionTopByte)
{
    switch (actionTopByte)
    {
    case oxDAF_MIC:
        return oxDCF_MIC;
    case oxDAF_TARGET:
        return oxDCF_TARGET;
    case oxDAF_TALK:
        return oxDCF_TALK;
    case oxDAF_VOLUME:
        return oxDCF_VOLUME;
    case oxDAF_CALL_SEND:
        return oxDCF_CALL_SEND;
    case oxDAF_CALL_RECEIVE:
        return oxDCF_CALL_RECEIVE;
    case oxDAF_LISTEN:
        return oxDCF_LISTEN;
    case oxDAF_ENHANCED:
        return oxDCF_ENHANCED;
    case oxDAF_DISPLAY:
        return oxDCF_DISPLAY;
    default:
        return -1;
    }
}

// Converts dB to the raw volume byte as 2*db+231, clamped at 255: 0 dB gives 231, and both 12 dB
// and 13 dB give 255. Below -36 dB, where 2*db+72 turns negative, the result is oxVOLUME_OFF; -36
// dB itself gives 159.
int oxVolumeFromDb(int db)
{
    if (2 * db + 72 < 0)
        return oxVOLUME_OFF;
    int raw = 2 * db + 231;
    return raw > 255 ? 255 : raw;
}

// Inverse of oxVolumeFromDb for values it produced: 231 gives 0 and 159 gives -36. Integer
// division truncates toward zero, so 232 also gives 0.
int oxDbFromVolume(int raw)
{
    return (raw - 231) / 2;
}

// Double-click step for volume: moves to the first of silent, normal and loud whose threshold lies
// above raw, checked in that order. From loud or above it wraps back to off.
int oxNextVolume(int raw)
{
    if (raw < oxVOLUME_SILENT)
        return oxVOLUME_SILENT;
    if (raw < oxVOLUME_NORMAL)
        return oxVOLUME_NORMAL;
    if (raw < oxVOLUME_LOUD)
        return oxVOLUME_LOUD;
    return oxVOLUME_OFF;
}

int oxToggleValue(int value)
{
    return value == 0 ? 1 : 0;
}

// Double-click step through talk modes 0, 1, 2, 3 and back to 0. A mixed value, a negative one or
// anything from 3 up restarts at 0.
int oxNextTalkMode(int talkMode)
{
    if (talkMode >= 3 || IsMixedByte(talkMode) || talkMode < 0)
        return 0;
    return talkMode + 1;
}

// Only the low byte counts: 0x102 steps to 3, and any low byte of 3 or more wraps to 0, so
// priority cycles through 0 to 3.
int oxNextPriority(int priority)
{
    int low = priority & 0xFF;
    if (low >= 3)
        return 0;
    return low + 1;
}

// Folds other into merged so one row can stand for several selected channels. Start merged as one
// of the channels and call once per further channel. Each field where they disagree gets its mixed
// sentinel, and once mixed a field stays mixed. Device rows also compare mic and volume; other
// rows compare priority instead.
void oxMergeChannel(oxOrvaneChannel& merged, const oxOrvaneChannel& other, oxChannelKind kind)
{
    // A target differs when either the ID or Is_User differs, so group 5 and user 5 merge to
    // mixed. Only m_ID carries the sentinel.
    if (merged.m_ID != other.m_ID || merged.Is_User != other.Is_User)
        merged.m_ID = oxMIXED_TARGET;
    if (merged.Talk_Enable != other.Talk_Enable)
        merged.Talk_Enable = static_cast<int8_t>(oxMIXED_BYTE);
    if (merged.Call_Send != other.Call_Send)
        merged.Call_Send = oxMIXED_BYTE;
    if (merged.Call_Receive != other.Call_Receive)
        merged.Call_Receive = oxMIXED_BYTE;
    if (merged.Channel_Enabled != other.Channel_Enabled)
        merged.Channel_Enabled = oxMIXED_BYTE;
    if (merged.Channel_Enhanced != other.Channel_Enhanced)
        merged.Channel_Enhanced = oxMIXED_BYTE;
    if (merged.Alternative_ID != other.Alternative_ID)
        merged.Alternative_ID = oxMIXED_TARGET;
    if (kind == oxChannelKind::Device)
    {
        if (merged.m_MicState != other.m_MicState)
            merged.m_MicState = oxMIXED_BYTE;
        if (merged.m_Volume != other.m_Volume)
            merged.m_Volume = oxMIXED_VOLUME;
    }
    else if (merged.Priority != other.Priority)
        merged.Priority = oxMIXED_PRIORITY;
}

// Compares the shown row against a freshly merged one over the same fields oxMergeChannel folds.
// Mic and volume are checked only for device rows, priority only for the others.
bool oxChannelRowDiffers(const oxOrvaneChannel& shown, const oxOrvaneChannel& merged, oxChannelKind kind)
{
    if (shown.m_ID != merged.m_ID || shown.Is_User != merged.Is_User ||
        shown.Talk_Enable != merged.Talk_Enable || shown.Call_Send != merged.Call_Send ||
        shown.Call_Receive != merged.Call_Receive || shown.Channel_Enabled != merged.Channel_Enabled ||
        shown.Channel_Enhanced != merged.Channel_Enhanced || shown.Alternative_ID != merged.Alternative_ID)
        return true;
    if (kind == oxChannelKind::Device)
        return shown.m_MicState != merged.m_MicState || shown.m_Volume != merged.m_Volume;
    return shown.Priority != merged.Priority;
}

// Flattens every field into one comparable key, device and user fields alike, for oxChannelTally
// and operator==.
oxMergeKey oxMergeKeyOf(const oxOrvaneChannel& channel)
{
    oxMergeKey key;
    // ID times 256 plus Is_User keeps group 5 (1280) and user 5 (1281) apart, for an Is_User of 0
    // or 1. Using long long keeps the multiply from overflowing int.
    key.target = static_cast<long long>(channel.m_ID) * 256 + channel.Is_User;
    key.talk = channel.Talk_Enable;
    key.callSend = channel.Call_Send;
    key.callReceive = channel.Call_Receive;
    key.listen = channel.Channel_Enabled;
    key.enhanced = channel.Channel_Enhanced;
    key.display = channel.Alternative_ID;
    key.mic = channel.m_MicState;
    key.volume = channel.m_Volume;
    key.priority = channel.Priority;
    return key;
}

bool operator==(const oxMergeKey& a, const oxMergeKey& b)
{
    return a.target == b.target && a.talk == b.talk && a.callSend == b.callSend && a.callReceive == b.callReceive &&
           a.listen == b.listen && a.enhanced == b.enhanced && a.display == b.display && a.mic == b.mic &&
           a.volume == b.volume && a.priority == b.priority;
}

// Shared by every tally. Add and Remove each bump it; Clear does not.
unsigned long long oxChannelTally::s_Operations = 0;

// Position f here is the slot m_Values[f] that Add and Remove update for that field, so reordering
// this array changes which field each slot counts.
std::array<long long, oxChannelTally::FIELD_COUNT> oxChannelTally::Values(const oxMergeKey& key)
{
    return {key.target, key.talk,    key.callSend, key.callReceive, key.listen,
            key.enhanced, key.display, key.mic,      key.volume,      key.priority};
}

// Counts one more channel by raising, for each field, the count of that field's value. A field
// ends up with more than one distinct value exactly when the added rows disagree on it.
void oxChannelTally::Add(const oxMergeKey& key)
{
    const auto values = Values(key);
    for (size_t f = 0; f < values.size(); ++f)
        ++m_Values[f][values[f]];
    ++m_Count;
    ++s_Operations;
}

// Takes back one earlier Add of the same key. A value with no entry is skipped.
void oxChannelTally::Remove(const oxMergeKey& key)
{
    const auto values = Values(key);
    for (size_t f = 0; f < values.size(); ++f)
    {
        auto it = m_Values[f].find(values[f]);
        if (it == m_Values[f].end())
            continue;
        // Erasing an entry at zero keeps each map holding only values still present, so the set of
        // distinct values per field stays accurate.
        if (--it->second <= 0)
            m_Values[f].erase(it);
    }
    // Guarded so removing from an empty tally leaves the count at zero rather than going negative.
    if (m_Count > 0)
        --m_Count;
    ++s_Operations;
}

// Empties all per-field counts and the row count; the shared operation counter is left alone.
void oxChannelTally::Clear()
{
    for (auto& values : m_Values)
        values.clear();
    m_Count = 0;
}

// Writes the same mixed sentinels as oxMergeChannel into row for each field Differs reports. This
// builds the merged row from counts instead of folding all channels again. kind selects mic and
// volume, or priority, as in oxMergeChannel.
void oxChannelTally::MarkMixed(oxOrvaneChannel& row, oxChannelKind kind) const
{
    if (Differs(TARGET))
        row.m_ID = oxMIXED_TARGET;
    if (Differs(TALK))
        row.Talk_Enable = static_cast<int8_t>(oxMIXED_BYTE);
    if (Differs(CALL_SEND))
        row.Call_Send = oxMIXED_BYTE;
    if (Differs(CALL_RECEIVE))
        row.Call_Receive = oxMIXED_BYTE;
    if (Differs(LISTEN))
        row.Channel_Enabled = oxMIXED_BYTE;
    if (Differs(ENHANCED))
        row.Channel_Enhanced = oxMIXED_BYTE;
    if (Differs(DISPLAY))
        row.Alternative_ID = oxMIXED_TARGET;
    if (kind == oxChannelKind::Device)
    {
        if (Differs(MIC))
            row.m_MicState = oxMIXED_BYTE;
        if (Differs(VOLUME))
            row.m_Volume = oxMIXED_VOLUME;
    }
    else if (Differs(PRIORITY))
        row.Priority = oxMIXED_PRIORITY;
}

// Copies the channel values plus the block flag, which oxChannelRowColour reads to choose the row
// colour.
void oxCopyRowValues(oxOrvaneChannel& row, const oxOrvaneChannel& from)
{
    row.CopyValues(from);
    row.m_BlockFlag = from.m_BlockFlag;
}

// Builds menu entries for groups, users or both. Every pool object takes an id even when the cast
// fails (with an empty label), so ids keep matching pool order. Example for both kinds with two
// groups and one user: groups get 2 and 3, "Add new Group" 4, a separator -1, the user 5, "Add new
// User" 6.
std::vector<oxMenuEntry> oxTargetMenuEntries(int kinds, const bxPool* groups, const bxPool* users)
{
    std::vector<oxMenuEntry> entries;
    // Starts at 2 because AddTargetPopup puts Clear at id 1 ahead of these.
    int id = 2;
    if (kinds & oxMENU_GROUPS)
    {
        if (groups)
            for (bxObjectWithProperties* object : *groups->GetList())
            {
                auto* group = dynamic_cast<oxOrvaneGroup*>(object);
                entries.push_back({id++, group ? group->GetGroupName() : wxString()});
            }
        entries.push_back({id++, "Add new Group"});
    }
    // The separator appears only when both kinds are listed.
    if (kinds == oxMENU_BOTH)
        entries.push_back({-1, wxString()});
    if (kinds & oxMENU_USERS)
    {
        if (users)
            for (bxObjectWithProperties* object : *users->GetList())
            {
                auto* user = dynamic_cast<oxOrvaneUser*>(object);
                entries.push_back({id++, user ? user->GetUserName() : wxString()});
            }
        entries.push_back({id++, "Add new User"});
    }
    return entries;
}

// Fills the popup for a clicked device column and sets action to the field code shifted into the
// top byte. Target and display columns also put the menu kind in the low byte, which
// oxDecodeTargetChoice reads. Columns past 8 give false.
bool oxDevicePopup(int column, unsigned& action, std::vector<oxMenuEntry>& entries, const bxPool* groups,
                   const bxPool* users)
{
    entries.clear();
    switch (column)
    {
    case 0:
        action = oxDAF_MIC << 24;
        entries.push_back({1, wxGetTranslation("Mute Mic")});
        return true;
    case 1:
        action = (oxDAF_TARGET << 24) | oxMENU_BOTH;
        AddTargetPopup(action, entries, groups, users);
        return true;
    case 2:
        // Talk ids are one above the device talk values: Momentary 2 pairs with tool value 1,
        // Latch 3 with 2 and Latch/Momentary 4 with 3, matching oxDeviceRowCells.
        action = oxDAF_TALK << 24;
        entries.push_back({1, wxGetTranslation("Disable")});
        entries.push_back({2, wxGetTranslation("Momentary")});
        entries.push_back({3, wxGetTranslation("Latch")});
        entries.push_back({4, wxGetTranslation("Latch/Momentary")});
        return true;
    case 3:
        action = oxDAF_CALL_SEND << 24;
        AddSwitchPopup(entries);
        return true;
    case 4:
        action = oxDAF_CALL_RECEIVE << 24;
        AddSwitchPopup(entries);
        return true;
    case 5:
        action = oxDAF_LISTEN << 24;
        AddSwitchPopup(entries);
        return true;
    case 6:
        action = oxDAF_VOLUME << 24;
        return true; // the slider instead of a menu
    case 7:
        action = oxDAF_ENHANCED << 24;
        AddSwitchPopup(entries);
        return true;
    case 8:
        action = (oxDAF_DISPLAY << 24) | oxMENU_BOTH;
        AddTargetPopup(action, entries, groups, users);
        return true;
    default:
        return false;
    }
}

// Same as oxDevicePopup for user columns, with user field codes and priority in column 6.
bool oxUserPopup(int column, unsigned& action, std::vector<oxMenuEntry>& entries, const bxPool* groups,
                 const bxPool* users)
{
    entries.clear();
    switch (column)
    {
    case 1:
        action = (unsigned(oxUCF_TARGET) << 24) | oxMENU_BOTH;
        AddTargetPopup(action, entries, groups, users);
        return true;
    case 2:
        // User rows order talk modes differently from devices: Latch/Momentary 2, Latch 3 and
        // Momentary 4 pair with user tool values 1, 2 and 3, matching oxUserRowCells.
        action = unsigned(oxUCF_TALK) << 24;
        entries.push_back({1, wxGetTranslation("Disable")});
        entries.push_back({2, wxGetTranslation("Latch/Momentary")});
        entries.push_back({3, wxGetTranslation("Latch")});
        entries.push_back({4, wxGetTranslation("Momentary")});
        return true;
    case 3:
        action = unsigned(oxUCF_CALL_SEND) << 24;
        AddSwitchPopup(entries);
        return true;
    case 4:
        action = unsigned(oxUCF_CALL_RECEIVE) << 24;
        AddSwitchPopup(entries);
        return true;
    case 5:
        action = unsigned(oxUCF_LISTEN) << 24;
        AddSwitchPopup(entries);
        return true;
    case 6:
        action = unsigned(oxUCF_PRIORITY) << 24;
        // Each id is one above the priority value, 0 to 3, that the matching tool in oxUserTools
        // writes.
        entries.push_back({1, wxGetTranslation("Default Priority")});
        entries.push_back({2, wxGetTranslation("Low Priority")});
        entries.push_back({3, wxGetTranslation("Normal Priority")});
        entries.push_back({4, wxGetTranslation("High Priority")});
        return true;
    case 7:
        action = unsigned(oxUCF_ENHANCED) << 24;
        AddSwitchPopup(entries);
        return true;
    case 8:
        action = (unsigned(oxUCF_DISPLAY) << 24) | oxMENU_BOTH;
        AddTargetPopup(action, entries, groups, users);
        return true;
    default:
        return false; // the channel column has no menu
    }
}

// Maps a chosen position a in a target menu to a packed choice. The field byte from action goes on
// top, choice flags in bits 16 to 23 and the 1-based pool position in the low bits. A result of 0
// means a lies outside the menu.
unsigned oxDecodeTargetChoice(unsigned action, int a, int groupCount, int userCount)
{
    const unsigned field = action & 0xFF000000u;
    const unsigned menu = action & 0xFFu;
    auto pick = [field](unsigned bits, int position) {
        return field | (bits << 16) | static_cast<unsigned>(position);
    };
    // Combined menu, positions counted from Clear. With 2 groups and 1 user: 0 clears, 1 and 2
    // pick groups 1 and 2, 3 adds a group, 4 picks user 1 (4-2-1), 5 adds a user, and 6 or more
    // gives 0.
    if (menu == oxMENU_BOTH)
    {
        if (a == 0)
            return pick(oxCHOICE_CLEAR, 0);
        if (a >= 1 && a <= groupCount)
            return pick(0, a);
        if (a == groupCount + 1)
            return pick(oxCHOICE_NEW, 0);
        if (a >= groupCount + 2 && a <= groupCount + userCount + 1)
            return pick(oxCHOICE_USER, a - groupCount - 1);
        if (a == groupCount + userCount + 2)
            return pick(oxCHOICE_NEW | oxCHOICE_USER, 0);
        return 0;
    }
    // Single-kind menus have no Clear, so a is the pool position directly and count+1 adds a new
    // one.
    if (menu == oxMENU_USERS)
    {
        if (a >= 1 && a <= userCount)
            return pick(oxCHOICE_USER, a);
        if (a == userCount + 1)
            return pick(oxCHOICE_NEW | oxCHOICE_USER, 0);
        return 0;
    }
    if (menu == oxMENU_GROUPS)
    {
        if (a >= 1 && a <= groupCount)
            return pick(0, a);
        if (a == groupCount + 1)
            return pick(oxCHOICE_NEW, 0);
        return 0;
    }
    // Any other low byte is not a target menu, so action comes back unchanged.
    return action;
}

// Unpacks a value from oxDecodeTargetChoice. Clear wins over the other flags, then the new flag,
// with the user flag deciding NewUser or NewGroup. A plain pick needs a position of at least 1.
oxTargetChoice oxInterpretTargetChoice(unsigned decoded)
{
    const unsigned bits = (decoded >> 16) & 0xFFu;
    const int position = static_cast<int>(decoded & 0xFFFFu);
    if (decoded == 0)
        return {oxTargetChoice::Invalid, 0};
    if (bits & oxCHOICE_CLEAR)
        return {oxTargetChoice::Clear, 0};
    if (bits & oxCHOICE_NEW)
        return {(bits & oxCHOICE_USER) ? oxTargetChoice::NewUser : oxTargetChoice::NewGroup, 0};
    if (position < 1)
        return {oxTargetChoice::Invalid, 0};
    return {(bits & oxCHOICE_USER) ? oxTargetChoice::User : oxTargetChoice::Group, position};
}

// Toolbar commands for device rows, each pairing a command id with a label, picture, the field it
// writes and the value for it. The clear tools write -1, which oxSetDeviceField treats as no
// target. Talk values follow the device numbering.
const std::vector<oxChannelTool>& oxDeviceTools()
{
    static const std::vector<oxChannelTool> tools = {
        {6004, "Mic Off", oxTP_MIC_OFF, oxDCF_MIC, 0, 0, 0},
        {6007, "Clear Channel", oxTP_CLEAR, oxDCF_TARGET, -1, 0, 0},
        {6005, "Set User", oxTP_USER, oxDCF_TARGET, 0, oxMENU_USERS, 0x01000001},
        {6006, "Set Group", oxTP_GROUP, oxDCF_TARGET, 0, oxMENU_GROUPS, 0x01000002},
        {6008, "Disable Talk", oxTP_RED_DISC, oxDCF_TALK, 0, 0, 0},
        {6010, "Latch", oxTP_ON_DISC, oxDCF_TALK, 2, 0, 0},
        {6011, "Momentary", oxTP_ORANGE_DISC, oxDCF_TALK, 1, 0, 0},
        {6009, "Latch/Momentary", oxTP_ON_DISC2, oxDCF_TALK, 3, 0, 0},
        {6013, "Disable Call Send", oxTP_CALL_SEND_OFF, oxDCF_CALL_SEND, 0, 0, 0},
        {6012, "Enable Call Send", oxTP_CALL_SEND_ON, oxDCF_CALL_SEND, 1, 0, 0},
        {6015, "Disable Call Receive", oxTP_CALL_RECEIVE_OFF, oxDCF_CALL_RECEIVE, 0, 0, 0},
        {6014, "Enable Call Receive", oxTP_CALL_RECEIVE_ON, oxDCF_CALL_RECEIVE, 1, 0, 0},
        {6017, "Disable Channel", oxTP_RED_DISC, oxDCF_LISTEN, 0, 0, 0},
        {6016, "Enable Channel", oxTP_ON_DISC, oxDCF_LISTEN, 1, 0, 0},
        {6018, "Set Volume to Off", oxTP_VOLUME_OFF, oxDCF_VOLUME, oxVOLUME_OFF, 0, 0},
        {6019, "Set Volume to Silent", oxTP_VOLUME_1, oxDCF_VOLUME, oxVOLUME_SILENT, 0, 0},
        {6020, "Set Volume to Normal", oxTP_VOLUME_2, oxDCF_VOLUME, oxVOLUME_NORMAL, 0, 0},
        {6021, "Set Volume to Loud", oxTP_VOLUME_3, oxDCF_VOLUME, oxVOLUME_LOUD, 0, 0},
        {6026, "Set Channel to Normal Quality", oxTP_STAR_DARK, oxDCF_ENHANCED, 0, 0, 0},
        {6027, "Set Channel to Enhanced Quality (Requires more Bandwidth!)", oxTP_STAR_GOLD, oxDCF_ENHANCED, 1,
         0, 0},
        {6030, "Display Clear", oxTP_CLEAR, oxDCF_DISPLAY, -1, 0, 0},
        {6028, "Display User", oxTP_USER, oxDCF_DISPLAY, 0, oxMENU_USERS, 0x80000001},
        {6029, "Display Group", oxTP_GROUP, oxDCF_DISPLAY, 0, oxMENU_GROUPS, 0x80000002},
    };
    return tools;
}

// User table counterpart. Its talk values follow the user numbering (1 Latch/Momentary, 3
// Momentary), unlike oxDeviceTools.
const std::vector<oxChannelTool>& oxUserTools()
{
    static const std::vector<oxChannelTool> tools = {
        {6006, "Clear Channel", oxTP_CLEAR, oxUCF_TARGET, -1, 0, 0},
        {6004, "Set User", oxTP_USER, oxUCF_TARGET, 0, oxMENU_USERS, 0x01000001},
        {6005, "Set Group", oxTP_GROUP, oxUCF_TARGET, 0, oxMENU_GROUPS, 0x01000002},
        {6007, "Disable Talk", oxTP_RED_DISC, oxUCF_TALK, 0, 0, 0},
        {6008, "Latch/Momentary", oxTP_ON_DISC2, oxUCF_TALK, 1, 0, 0},
        {6009, "Latch", oxTP_ON_DISC, oxUCF_TALK, 2, 0, 0},
        {6010, "Momentary", oxTP_ORANGE_DISC, oxUCF_TALK, 3, 0, 0},
        {6012, "Disable Call Send", oxTP_CALL_SEND_OFF, oxUCF_CALL_SEND, 0, 0, 0},
        {6011, "Enable Call Send", oxTP_CALL_SEND_ON, oxUCF_CALL_SEND, 1, 0, 0},
        {6014, "Disable Call Receive", oxTP_CALL_RECEIVE_OFF, oxUCF_CALL_RECEIVE, 0, 0, 0},
        {6013, "Enable Call Receive", oxTP_CALL_RECEIVE_ON, oxUCF_CALL_RECEIVE, 1, 0, 0},
        {6016, "Disable Channel", oxTP_RED_DISC, oxUCF_LISTEN, 0, 0, 0},
        {6015, "Enable Channel", oxTP_ON_DISC, oxUCF_LISTEN, 1, 0, 0},
        {6017, "Set to Default Priority", oxTP_PRIORITY_DEFAULT, oxUCF_PRIORITY, 0, 0, 0},
        {6018, "Set to Low Priority", oxTP_PRIORITY_LOW, oxUCF_PRIORITY, 1, 0, 0},
        {6019, "Set to  Normal Priority", oxTP_PRIORITY_NORMAL, oxUCF_PRIORITY, 2, 0, 0},
        {6020, "Set to High Priority", oxTP_PRIORITY_HIGH, oxUCF_PRIORITY, 3, 0, 0},
        {6021, "Set Channel to Normal Quality", oxTP_STAR_DARK, oxUCF_ENHANCED, 0, 0, 0},
        {6022, "Set Channel to Enhanced Quality (Requires more Bandwidth!)", oxTP_STAR_GOLD, oxUCF_ENHANCED, 1,
         0, 0},
        {6025, "Display Clear", oxTP_CLEAR, oxUCF_DISPLAY, -1, 0, 0},
        {6023, "Display User", oxTP_USER, oxUCF_DISPLAY, 0, oxMENU_USERS, 0x08000001},
        {6024, "Display Group", oxTP_GROUP, oxUCF_DISPLAY, 0, oxMENU_GROUPS, 0x08000002},
    };
    return tools;
}

// The first values stay within the 23 positions of oxDeviceTools, ending at its last index 22, so
// inserting or moving a tool means revisiting these.
const std::vector<oxToolSpacer>& oxDeviceToolSpacers()
{
    // Widths that line the tool groups up with the columns below them.
    static const std::vector<oxToolSpacer> spacers = {
        {0, 25}, {3, 87}, {7, 2}, {9, 2}, {11, 2}, {13, 2}, {17, 4}, {19, 4}, {22, -1},
    };
    return spacers;
}

// Ends at 21, the last position among oxUserTools' 22 entries.
const std::vector<oxToolSpacer>& oxUserToolSpacers()
{
    static const std::vector<oxToolSpacer> spacers = {
        {-1, 45}, {2, 87}, {6, 2}, {8, 2}, {10, 2}, {12, -1}, {16, 2}, {18, 6}, {21, -1},
    };
    return spacers;
}

// Linear search returning the first tool with the id, or nullptr. When given one of the static
// tables above, the pointer outlives the call.
const oxChannelTool* oxFindTool(const std::vector<oxChannelTool>& tools, int id)
{
    for (const oxChannelTool& tool : tools)
        if (tool.id == id)
            return &tool;
    return nullptr;
}

// Writes value into one field of a device channel. Single-byte fields keep only the low 8 bits, so
// 257 stores 1, while target, volume and display take the full int. Unknown fields are ignored.
void oxSetDeviceField(oxOrvaneChannel& channel, int field, int value)
{
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    switch (field)
    {
    case oxDCF_TARGET:
        channel.m_ID = value;
        // Clearing the target also resets Is_User, so a cleared group channel and a cleared user
        // channel give the same merge key.
        if (value == -1)
            channel.Is_User = 0;
        break;
    case oxDCF_VOLUME:
        channel.m_Volume = value;
        break;
    case oxDCF_LISTEN:
        channel.Channel_Enabled = byte;
        break;
    case oxDCF_TALK:
        channel.Talk_Enable = static_cast<int8_t>(byte);
        break;
    case oxDCF_MIC:
        // The unknown state is never written.
        if (byte != oxMIC_STATE_UNKNOWN)
            channel.m_MicState = byte;
        break;
    case oxDCF_CALL_RECEIVE:
        channel.Call_Receive = byte;
        break;
    case oxDCF_CALL_SEND:
        channel.Call_Send = byte;
        break;
    case oxDCF_ENHANCED:
        channel.Channel_Enhanced = byte;
        break;
    case oxDCF_DISPLAY:
        channel.Alternative_ID = value;
        break;
    default:
        break;
    }
}

// User-row counterpart of oxSetDeviceField with the same byte truncation. Priority is kept as a
// full int, which oxNextPriority masks back to its low byte.
void oxSetUserField(oxOrvaneChannel& channel, int field, int value)
{
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    switch (field)
    {
    case oxUCF_TARGET:
        channel.m_ID = value;
        break;
    case oxUCF_TALK:
        channel.Talk_Enable = static_cast<int8_t>(byte);
        break;
    case oxUCF_PRIORITY:
        channel.Priority = value;
        break;
    case oxUCF_CALL_SEND:
        channel.Call_Send = byte;
        break;
    case oxUCF_CALL_RECEIVE:
        channel.Call_Receive = byte;
        break;
    case oxUCF_LISTEN:
        channel.Channel_Enabled = byte;
        break;
    case oxUCF_ENHANCED:
        channel.Channel_Enhanced = byte;
        break;
    case oxUCF_DISPLAY:
        channel.Alternative_ID = value;
        break;
    default:
        break;
    }
}

// Works out what double-clicking a device column writes, from first alone, so a mixed selection
// steps from that channel's value. Columns 8 and beyond give false.
bool oxDeviceDoubleClick(int column, const oxOrvaneChannel& first, oxDoubleClick& result)
{
    result = {0, 0, false};
    switch (column)
    {
    case 0:
        // Mic toggles: 0 becomes 1 and any other state becomes 0.
        result = {oxDCF_MIC, first.m_MicState == 0 ? 1 : 0, false};
        return true;
    case 1:
        // The target column passes the current ID unchanged and is the only case that sets the
        // flag.
        result = {oxDCF_TARGET, first.m_ID, true};
        return true;
    case 2:
        result = {oxDCF_TALK, oxNextTalkMode(first.Talk_Enable), false};
        return true;
    case 3:
        result = {oxDCF_CALL_SEND, oxToggleValue(first.Call_Send), false};
        return true;
    case 4:
        result = {oxDCF_CALL_RECEIVE, oxToggleValue(first.Call_Receive), false};
        return true;
    case 5:
        result = {oxDCF_LISTEN, oxToggleValue(first.Channel_Enabled), false};
        return true;
    case 6:
        result = {oxDCF_VOLUME, oxNextVolume(first.m_Volume), false};
        return true;
    case 7:
        result = {oxDCF_ENHANCED, oxToggleValue(first.Channel_Enhanced), false};
        return true;
    default:
        return false;
    }
}

// User counterpart; the channel, target and display columns give false.
bool oxUserDoubleClick(int column, const oxOrvaneChannel& first, oxDoubleClick& result)
{
    result = {0, 0, false};
    switch (column)
    {
    case 2:
        result = {oxUCF_TALK, oxNextTalkMode(first.Talk_Enable), false};
        return true;
    case 3:
        result = {oxUCF_CALL_SEND, oxToggleValue(first.Call_Send), false};
        return true;
    case 4:
        result = {oxUCF_CALL_RECEIVE, oxToggleValue(first.Call_Receive), false};
        return true;
    case 5:
        result = {oxUCF_LISTEN, oxToggleValue(first.Channel_Enabled), false};
        return true;
    case 6:
        result = {oxUCF_PRIORITY, oxNextPriority(first.Priority), false};
        return true;
    case 7:
        result = {oxUCF_ENHANCED, oxToggleValue(first.Channel_Enhanced), false};
        return true;
    default:
        return false;
    }
}

// Builds the nine cells of a device row in oxDeviceColumns order from GetColumnStrings, each
// pairing text with a picture code or -1. Strings come from fixed positions, so Listen reads
// texts[7] and Enhanced texts[8].
std::vector<oxCell> oxDeviceRowCells(const oxOrvaneChannel& channel, const bxPool* groups, const bxPool* users)
{
    wxArrayString texts;
    channel.GetColumnStrings(texts);
    std::vector<oxCell> cells;
    cells.push_back({texts[0], channel.IsMicOn() ? oxRP_ON : oxRP_BLANK});
    cells.push_back(TargetCell(channel, groups, users));
    // Talk text follows the device numbering of oxDeviceTools. Anything else, including a mixed
    // value, shows "<..>".
    const wxString& talk = texts[2];
    if (talk == "0")
        cells.push_back({wxGetTranslation("Disabled"), oxRP_OFF});
    else if (talk == "1")
        cells.push_back({wxGetTranslation("Mom"), oxRP_ORANGE});
    else if (talk == "2")
        cells.push_back({wxGetTranslation("Latch"), oxRP_ON});
    else if (talk == "3")
        cells.push_back({wxGetTranslation("Latch/Mom"), oxRP_ON2});
    else
        cells.push_back({"<..>", oxRP_MIXED});
    cells.push_back(SwitchCell(texts[3]));
    cells.push_back(SwitchCell(texts[4]));
    cells.push_back(SwitchCell(texts[7]));
    // The level is the device's own also on a channel without a target: a
    // level the operator sets there shows like any other.
    cells.push_back({oxVolumeText(channel.m_Volume), -1});
    cells.push_back(SwitchCell(texts[8]));
    cells.push_back(DisplayCell(channel, groups, users));
    return cells;
}

// User-row counterpart; column 0 carries no picture and column 6 shows the priority text from
// texts[5].
std::vector<oxCell> oxUserRowCells(const oxOrvaneChannel& channel, const bxPool* groups, const bxPool* users)
{
    wxArrayString texts;
    channel.GetColumnStrings(texts);
    std::vector<oxCell> cells;
    cells.push_back({texts[0], -1});
    cells.push_back(TargetCell(channel, groups, users));
    // Talk text follows the user numbering, where 1 is Latch/Mom and 3 is Mom, the reverse of
    // device rows.
    const wxString& talk = texts[2];
    if (talk == "0")
        cells.push_back({wxGetTranslation("Disabled"), oxRP_OFF});
    else if (talk == "1")
        cells.push_back({wxGetTranslation("Latch/Mom"), oxRP_ON2});
    else if (talk == "2")
        cells.push_back({wxGetTranslation("Latch"), oxRP_ON});
    else if (talk == "3")
        cells.push_back({wxGetTranslation("Mom"), oxRP_ORANGE});
    else
        cells.push_back({"<..>", oxRP_MIXED});
    cells.push_back(SwitchCell(texts[3]));
    cells.push_back(SwitchCell(texts[4]));
    cells.push_back(SwitchCell(texts[7]));
    cells.push_back({texts[5], -1});
    cells.push_back(SwitchCell(texts[8]));
    cells.push_back(DisplayCell(channel, groups, users));
    return cells;
}

// Header, alignment and width per device column, in the order oxDeviceRowCells builds its cells.
const std::vector<oxColumnLayout>& oxDeviceColumns()
{
    static const std::vector<oxColumnLayout> columns = {
        {"Channel", wxLIST_FORMAT_CENTRE, 60},     {"Group / User", wxLIST_FORMAT_LEFT, 175},
        {"Talk Mode", wxLIST_FORMAT_LEFT, 108},    {"Call Send", wxLIST_FORMAT_LEFT, 64},
        {"Call Rec.", wxLIST_FORMAT_LEFT, 64},     {"Listen", wxLIST_FORMAT_CENTRE, 64},
        {"Volume", wxLIST_FORMAT_CENTRE, 108},     {"Enhanced", wxLIST_FORMAT_CENTRE, 64},
        {"Display Name", wxLIST_FORMAT_LEFT, 175},
    };
    return columns;
}

const std::vector<oxColumnLayout>& oxUserColumns()
{
    static const std::vector<oxColumnLayout> columns = {
        {"Channel", wxLIST_FORMAT_CENTRE, 60},     {"Group / User", wxLIST_FORMAT_LEFT, 175},
        {"Talk Mode", wxLIST_FORMAT_LEFT, 104},    {"Call Send", wxLIST_FORMAT_LEFT, 65},
        {"Call Rec.", wxLIST_FORMAT_LEFT, 65},     {"Listen", wxLIST_FORMAT_CENTRE, 60},
        {"Priority", wxLIST_FORMAT_CENTRE, 104},   {"Enhanced", wxLIST_FORMAT_CENTRE, 63},
        {"Display Name", wxLIST_FORMAT_LEFT, 180},
    };
    return columns;
}

// Finds the column under x by summing widths; an x on a boundary belongs to the left column. With
// widths 60 and 175, x 60 gives 0, x 61 gives 1 and x past 235 gives -1.
int oxColumnAt(const std::vector<int>& widths, int x)
{
    int right = 0;
    for (size_t i = 0; i < widths.size(); ++i)
    {
        right += widths[i];
        if (right >= x)
            return static_cast<int>(i);
    }
    return -1;
}

// Mic off gives grey whatever the block flag; otherwise the block flag chooses between the two
// greens.
wxColour oxRowColour(bool micOn, bool blockFlag)
{
    if (!micOn)
        return oxPlainRowColour;
    return blockFlag ? oxBlockedRowColour : oxActiveRowColour;
}

wxColour oxChannelRowColour(const oxOrvaneChannel& channel)
{
    return oxRowColour(channel.IsMicOn(), channel.m_BlockFlag != 0);
}

// Picture index for a user's connection status; unlisted statuses give -1.
int oxUserStatusPicture(int status)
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

// One row per channel of any user whose target is this group, so a user with two such channels
// gives two rows. User-targeted channels with the same ID are skipped, and a null pool gives no
// rows.
std::vector<oxGroupRow> oxGroupTableRows(int groupId, const bxPool* users)
{
    std::vector<oxGroupRow> rows;
    if (!users)
        return rows;
    for (bxObjectWithProperties* object : *users->GetList())
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(object);
        if (!user)
            continue;
        for (const oxOrvaneChannel* channel : user->GetChannels())
            if (!channel->Is_User && channel->m_ID == groupId)
                rows.push_back({user, channel->ChannelNr, oxChannelRowColour(*channel),
                                oxUserStatusPicture(user->GetStatus())});
    }
    return rows;
}
