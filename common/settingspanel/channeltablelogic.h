#ifndef OX_COMMON_SETTINGSPANEL_CHANNELTABLELOGIC_H
#define OX_COMMON_SETTINGSPANEL_CHANNELTABLELOGIC_H

// The rules of the channel tables that need no window: merging the channels
// of several owners, the popup and target menus and their codes, the tools,
// the double-click cycles, the cell texts and pictures and the row colours.
// The table windows only move these values between the owners and the rows.

#include "common/orvaneobjects/orvanechannel.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <array>
#include <map>
#include <vector>

class bxPool;
class oxOrvaneUser;

// ---------------------------------------------------------------------------
// Field numbers of a device channel: the low bits of its DMP address.
enum oxDeviceChannelField
{
    oxDCF_TARGET = 0,
    oxDCF_VOLUME = 1,
    oxDCF_LISTEN = 2,
    oxDCF_TALK = 3,
    oxDCF_MIC = 4,
    oxDCF_CALL_RECEIVE = 5,
    oxDCF_CALL_SEND = 6,
    oxDCF_ENHANCED = 7,
    oxDCF_DISPLAY = 8,
};

// The DMP address of one field of device channel n (1 to 32).
constexpr int oxDeviceChannelProperty(int channelNumber, int field)
{
    return (channelNumber + 135) * 64 + field;
}

// Field codes of a user channel, as the top byte of the user table's action.
enum oxUserChannelField
{
    oxUCF_TARGET = 1,
    oxUCF_TALK = 2,
    oxUCF_PRIORITY = 3,
    oxUCF_CALL_SEND = 4,
    oxUCF_CALL_RECEIVE = 5,
    oxUCF_LISTEN = 6,
    oxUCF_ENHANCED = 7,
    oxUCF_DISPLAY = 8,
};

// Top bytes of the device table's action code.
enum oxDeviceActionField : unsigned
{
    oxDAF_MIC = 0x00,
    oxDAF_TARGET = 0x01,
    oxDAF_TALK = 0x02,
    oxDAF_VOLUME = 0x04,
    oxDAF_CALL_SEND = 0x08,
    oxDAF_CALL_RECEIVE = 0x10,
    oxDAF_LISTEN = 0x20,
    oxDAF_ENHANCED = 0x40,
    oxDAF_DISPLAY = 0x80,
};

// The device field number that a device action's top byte stands for; -1
// for an unknown byte.
int oxDeviceFieldOfAction(unsigned actionTopByte);

// Kinds of a target menu (bit set) and the low byte of an open menu's code.
enum oxTargetMenuKinds
{
    oxMENU_USERS = 1,
    oxMENU_GROUPS = 2,
    oxMENU_BOTH = 3,
};

// Bits 16 to 23 of a decoded target choice.
enum oxTargetChoiceBits : unsigned
{
    oxCHOICE_USER = 0x01,
    oxCHOICE_CLEAR = 0x02,
    oxCHOICE_NEW = 0x04,
};

// ---------------------------------------------------------------------------
// Volume codes of a device channel.
enum oxChannelVolumePreset
{
    oxVOLUME_OFF = 0,
    oxVOLUME_SILENT = 219,
    oxVOLUME_NORMAL = 231,
    oxVOLUME_LOUD = 243,
};

// The raw code of a level in dB (Off below the lowest level).
int oxVolumeFromDb(int db);
// The slider's start value for a raw code.
int oxDbFromVolume(int raw);
// Off -> Silent -> Normal -> Loud -> Off; anything between steps goes up.
int oxNextVolume(int raw);
// 1 for 0, else 0 (a mixed or unknown value switches off).
int oxToggleValue(int value);
// The device cycle 0 -> 1 -> 2 -> 3 -> 0 and the user cycle alike: past 3,
// or mixed, starts again at 0.
int oxNextTalkMode(int talkMode);
// 0 -> 1 -> 2 -> 3 -> 0 by the low byte; mixed starts again at 0.
int oxNextPriority(int priority);

// ---------------------------------------------------------------------------
// Merging. A device row merges target, display target, volume and every
// byte field including the mic state; a user row merges the priority
// instead of the volume and leaves the mic state out.
enum class oxChannelKind
{
    Device,
    User,
};

// Folds one more owner's channel into a running merged value.
void oxMergeChannel(oxOrvaneChannel& merged, const oxOrvaneChannel& other, oxChannelKind kind);
// True when a row must be refilled: some merged field differs from what the
// row shows.
bool oxChannelRowDiffers(const oxOrvaneChannel& shown, const oxOrvaneChannel& merged, oxChannelKind kind);
// Copies what a row shows (kind's fields, number, mic state, block flag).
void oxCopyRowValues(oxOrvaneChannel& row, const oxOrvaneChannel& from);

// The merged fields of one owner's channel, as counted by a tally.
struct oxMergeKey
{
    long long target = 0; // the target with its user flag
    int talk = 0;
    int callSend = 0;
    int callReceive = 0;
    int listen = 0;
    int enhanced = 0;
    int display = 0;
    int mic = 0;
    int volume = 0;
    int priority = 0;
};
oxMergeKey oxMergeKeyOf(const oxOrvaneChannel& channel);
bool operator==(const oxMergeKey& a, const oxMergeKey& b);

// The merge of one channel number over a set of owners that grows and
// shrinks: how many owners hold each value of each merged field. A field is
// mixed exactly when the owners hold more than one value of it, which is
// what folding them in any order gives, so an owner leaves as cheaply as it
// came.
class oxChannelTally
{
public:
    void Add(const oxMergeKey& key);
    // Only a key added before may be removed.
    void Remove(const oxMergeKey& key);
    void Clear();
    int Count() const { return m_Count; }
    // How many owners' channels have been added to or removed from any
    // tally so far: what merging costs, independent of the machine.
    static unsigned long long Operations() { return s_Operations; }
    // 'row' holds the channel of the first owner; each merged field of the
    // kind on which the owners differ takes its mixed value.
    void MarkMixed(oxOrvaneChannel& row, oxChannelKind kind) const;

private:
    enum Field
    {
        TARGET,
        TALK,
        CALL_SEND,
        CALL_RECEIVE,
        LISTEN,
        ENHANCED,
        DISPLAY,
        MIC,
        VOLUME,
        PRIORITY,
        FIELD_COUNT
    };
    static std::array<long long, FIELD_COUNT> Values(const oxMergeKey& key);
    bool Differs(Field field) const { return m_Values[field].size() > 1; }

    std::array<std::map<long long, int>, FIELD_COUNT> m_Values;
    int m_Count = 0;
    static unsigned long long s_Operations;
};

// ---------------------------------------------------------------------------
// Menus. An item is a separator when its id is -1.
struct oxMenuEntry
{
    int id;
    wxString text;
    bool IsSeparator() const { return id < 0; }
};

// The items of a target menu over the pools (each may be null): groups,
// "Add new Group", separator (both kinds), users, "Add new User", ids from 2.
std::vector<oxMenuEntry> oxTargetMenuEntries(int kinds, const bxPool* groups, const bxPool* users);
// The popup of a column: the action code set when it opens and its items
// (a target column has "Clear" first, then the groups-and-users menu and a
// separator). Returns false when the column has no menu.
bool oxDevicePopup(int column, unsigned& action, std::vector<oxMenuEntry>& entries, const bxPool* groups,
                   const bxPool* users);
bool oxUserPopup(int column, unsigned& action, std::vector<oxMenuEntry>& entries, const bxPool* groups,
                 const bxPool* users);

// Decodes a target or display menu's chosen item (a = item id - 1) against
// the code the menu was opened with; G groups and U users were listed. Any
// other action is returned unchanged. An item outside the menu gives 0.
unsigned oxDecodeTargetChoice(unsigned action, int a, int groupCount, int userCount);

// What a decoded target choice asks for.
struct oxTargetChoice
{
    enum Kind
    {
        Clear,
        Group,
        User,
        NewGroup,
        NewUser,
        Invalid,
    } kind;
    int position; // 1-based in its pool, for Group and User
};
oxTargetChoice oxInterpretTargetChoice(unsigned decoded);

// ---------------------------------------------------------------------------
// Tools. The field is the device field number (device tools) or the user
// field code (user tools); menu tools open a target menu of the given kind.
struct oxChannelTool
{
    int id;
    const char* tooltip;
    int picture; // index in oxToolPicture
    int field;
    int value;
    int menuKinds; // 0: a value tool
    unsigned menuAction;
};

// Pictures of the tool bars.
enum oxToolPicture
{
    oxTP_MIC_OFF,
    oxTP_CLEAR,
    oxTP_USER,
    oxTP_GROUP,
    oxTP_RED_DISC,
    oxTP_ON_DISC,
    oxTP_ORANGE_DISC,
    oxTP_ON_DISC2,
    oxTP_CALL_SEND_OFF,
    oxTP_CALL_SEND_ON,
    oxTP_CALL_RECEIVE_OFF,
    oxTP_CALL_RECEIVE_ON,
    oxTP_VOLUME_OFF,
    oxTP_VOLUME_1,
    oxTP_VOLUME_2,
    oxTP_VOLUME_3,
    oxTP_STAR_DARK,
    oxTP_STAR_GOLD,
    oxTP_PRIORITY_DEFAULT,
    oxTP_PRIORITY_LOW,
    oxTP_PRIORITY_NORMAL,
    oxTP_PRIORITY_HIGH,
    oxTP_COUNT,
};

// A spacer after a tool (by the tool's position); width -1: default.
struct oxToolSpacer
{
    int afterTool; // -1: before the first tool
    int width;
};

const std::vector<oxChannelTool>& oxDeviceTools();
const std::vector<oxChannelTool>& oxUserTools();
const std::vector<oxToolSpacer>& oxDeviceToolSpacers();
const std::vector<oxToolSpacer>& oxUserToolSpacers();
const oxChannelTool* oxFindTool(const std::vector<oxChannelTool>& tools, int id);

// Writes a value into one field of a device channel. The target: -1 clears
// it (and Is_User); a target value is taken as is.
void oxSetDeviceField(oxOrvaneChannel& channel, int field, int value);
// Writes a user field; a target of -1 keeps Is_User as it is.
void oxSetUserField(oxOrvaneChannel& channel, int field, int value);

// ---------------------------------------------------------------------------
// Double click. Returns false when the column changes nothing and announces
// nothing. announceOnly: every owner announces the field, nothing is written.
struct oxDoubleClick
{
    int field;
    int value;
    bool announceOnly;
};
bool oxDeviceDoubleClick(int column, const oxOrvaneChannel& first, oxDoubleClick& result);
bool oxUserDoubleClick(int column, const oxOrvaneChannel& first, oxDoubleClick& result);

// ---------------------------------------------------------------------------
// Cells. Picture -1: none.
struct oxCell
{
    wxString text;
    int picture;
};

// Pictures of the rows.
enum oxRowPicture
{
    oxRP_ON = 0,
    oxRP_OFF = 1,
    oxRP_MIXED = 2,
    oxRP_USER = 3,
    oxRP_GROUP = 4,
    oxRP_USER2 = 5,
    oxRP_GROUP2 = 6,
    oxRP_BLANK = 7,
    oxRP_USER_PLUS = 8,
    oxRP_GROUP_PLUS = 9,
    oxRP_ORANGE = 10,
    oxRP_ON2 = 11,
    oxRP_COUNT = 12,
};

// The nine cells of a row, names looked up in the pools (either may be null).
std::vector<oxCell> oxDeviceRowCells(const oxOrvaneChannel& channel, const bxPool* groups, const bxPool* users);
std::vector<oxCell> oxUserRowCells(const oxOrvaneChannel& channel, const bxPool* groups, const bxPool* users);

// Column titles (untranslated), alignments and widths.
struct oxColumnLayout
{
    const char* title;
    int align; // wxLIST_FORMAT_*
    int width;
};
const std::vector<oxColumnLayout>& oxDeviceColumns();
const std::vector<oxColumnLayout>& oxUserColumns();

// The column under a horizontal position (scroll included): the first
// column whose right edge is at or beyond it; -1 past the last.
int oxColumnAt(const std::vector<int>& widths, int x);

// ---------------------------------------------------------------------------
// Colours.
extern const wxColour oxActiveRowColour;   // an open microphone
extern const wxColour oxBlockedRowColour;  // an open microphone, block flag set
extern const wxColour oxPlainRowColour;    // the usual row text
extern const wxColour oxTableBackground;

// An open microphone (never the unknown state) takes the active colour, the
// brighter one while the block flag is set.
wxColour oxChannelRowColour(const oxOrvaneChannel& channel);
wxColour oxRowColour(bool micOn, bool blockFlag);

// ---------------------------------------------------------------------------
// The group table: one row per user channel that targets the group.
struct oxGroupRow
{
    oxOrvaneUser* user;
    int channelNumber;
    wxColour colour;
    int picture; // -1: leave the picture as it is
};
// The picture of a user's status; -1 for a status outside 0 to 4.
int oxUserStatusPicture(int status);
std::vector<oxGroupRow> oxGroupTableRows(int groupId, const bxPool* users);

#endif
