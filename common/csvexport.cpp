#include "common/csvexport.h"

#include "common/orvaneobjects/orvanechannel.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/sortedpool.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <climits>
#include <unordered_map>

namespace
{
// Positions in oxOrvaneChannel::GetColumnStrings.
constexpr size_t COL_CALL_SEND = 3;
constexpr size_t COL_CALL_RECEIVE = 4;
constexpr size_t COL_PRIORITY = 5;
constexpr size_t COL_LISTEN = 7;
constexpr size_t COL_ENHANCED = 8;

// Every walk of the export over the users or the groups starts here, and is
// counted: an export walks each pool a fixed number of times, whatever it
// holds.
unsigned long s_PoolWalks = 0;

const bxObjectWithPropertiesPool& Users()
{
    static const bxObjectWithPropertiesPool none;
    ++s_PoolWalks;
    return g_UserPool ? *g_UserPool->GetList() : none;
}

const bxObjectWithPropertiesPool& Groups()
{
    static const bxObjectWithPropertiesPool none;
    ++s_PoolWalks;
    return g_GroupPool ? *g_GroupPool->GetList() : none;
}

// The names of the users and of the groups by identifier, looked up once
// per export: walking a pool for every channel made the export quadratic.
// The first object with an identifier names it, as a walk would find it.
class Names
{
public:
    Names()
    {
        for (bxObjectWithProperties* o : Users())
            if (auto* user = dynamic_cast<oxOrvaneUser*>(o))
                m_Users.emplace(static_cast<int>(user->GetID()), user->GetUserName());
        for (bxObjectWithProperties* o : Groups())
            if (auto* group = dynamic_cast<oxOrvaneGroup*>(o))
                m_Groups.emplace(static_cast<int>(group->GetID()), group->GetGroupName());
    }
    wxString User(int id) const { return Find(m_Users, id); }
    wxString Group(int id) const { return Find(m_Groups, id); }

private:
    static wxString Find(const std::unordered_map<int, wxString>& names, int id)
    {
        const auto found = names.find(id);
        return found == names.end() ? wxString() : found->second;
    }
    std::unordered_map<int, wxString> m_Users;
    std::unordered_map<int, wxString> m_Groups;
};

// A value followed by the field separator.
void Field(wxString& out, const wxString& value)
{
    out += oxCsvField(value);
    out += ',';
}

const char* TalkModeText(int mode)
{
    switch (mode)
    {
    case 0:
        return "Diabled";
    case 1:
        return "Latch/Momentary";
    case 2:
        return "Latch";
    case 3:
        return "Momentary";
    default:
        return nullptr;
    }
}

void WriteChannel(wxString& out, const oxOrvaneChannel& channel, const Names& names)
{
    out += wxString::Format("%d,", channel.ChannelNr);
    Field(out, channel.Is_User ? names.User(channel.m_ID) : names.Group(channel.m_ID));
    if (const char* mode = TalkModeText(channel.Talk_Enable))
        Field(out, mode);

    wxArrayString texts;
    channel.GetColumnStrings(texts);
    // A channel aimed at target 0 has its row's texts for the call switches
    // and the priority, but none for listen and enhanced.
    const bool aimed = channel.m_ID > 0;
    for (size_t column : {COL_CALL_SEND, COL_CALL_RECEIVE, COL_LISTEN, COL_PRIORITY, COL_ENHANCED})
    {
        const bool known = column < texts.GetCount() && (aimed || (column != COL_LISTEN && column != COL_ENHANCED));
        Field(out, known ? texts[column] : wxString());
    }

    if (channel.Alternative_ID != -1)
    {
        const int display = channel.Alternative_ID;
        Field(out, display >= 256 ? names.User(display - 256) : names.Group(display));
    }
    out += '\n';
}

void WriteUser(wxString& out, oxOrvaneUser& user, const Names& names)
{
    out += "User Properties:\n";
    out += "ID, Name, Cue Mode, Remote Enable, Remote Disable, Default Priorty, Pgm Group, Pgm Volume, "
           "Pgm Dim, Pincode, Lock State\n";
    out += wxString::Format("%u,", user.GetID());
    Field(out, user.m_Name.GetValueAsString(0));
    Field(out, user.m_CueMode.GetValueAsString(0));
    Field(out, user.GetRemoteEnable() ? "1" : "0");
    Field(out, user.GetRemoteDisable() ? "1" : "0");
    Field(out, user.m_DefaultPriority.GetValueAsString(0));
    Field(out, user.m_Group.GetValueAsString(0));
    Field(out, user.m_Volume.GetValueAsString(0));
    Field(out, user.m_Dim.GetValueAsString(0));
    Field(out, user.m_Pincode.GetValueAsString(0));
    Field(out, user.m_SecuritySetting.GetValueAsString(0));
    Field(out, user.m_Announcement.GetValueAsString(0));
    Field(out, user.m_Emergency.GetValueAsString(0));
    out += '\n';

    out += "Channels:\n";
    out += "Nr, Group/User, Talk Mode, Call Send, Call Receive, Listen, Priority, Enhanced, Display Name\n";
    for (const oxOrvaneChannel* channel : user.GetChannels())
        if (channel && channel->m_ID != -1)
            WriteChannel(out, *channel, names);
    out += "\n\n";
}
}

unsigned long oxCsvExportPoolWalks()
{
    return s_PoolWalks;
}

wxString oxCsvField(const wxString& value)
{
    if (value.find_first_of(",\"\r\n") == wxString::npos)
        return value;
    wxString quoted = "\"";
    for (wxUniChar c : value)
    {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

wxString oxMakeCsvExport(const wxString& currentName)
{
    wxString out;
    // About what a user with a few channels takes, so the text is not
    // copied over and over while it grows.
    out.reserve(Users().size() * 640 + Groups().size() * 32 + 256);
    // The first line is one field: quoting it whole keeps a name with a
    // comma from splitting it.
    out += oxCsvField("File: " + currentName + ".ovc");
    out += "\n\n";
    out += "USERS:\n\n";

    const Names names;
    bxSortedPool sorted("GenericDescription,GenericID", INT_MAX);
    for (bxObjectWithProperties* o : Users())
        sorted.Insert(o, false);
    for (bxObjectWithProperties* o : *sorted.GetList())
        if (auto* user = dynamic_cast<oxOrvaneUser*>(o))
            WriteUser(out, *user, names);
    out += "\n\n";

    // Emptying the temporary pool deselects the users, so every view that
    // shows them drops its selection.
    sorted.Clear(true, false, true);

    out += "GROUPS:\n\n";
    out += "ID, Name, Short Name\n";
    for (bxObjectWithProperties* o : Groups())
        sorted.Insert(o, false);
    for (bxObjectWithProperties* o : *sorted.GetList())
        if (auto* group = dynamic_cast<oxOrvaneGroup*>(o))
        {
            out += wxString::Format("%u,", group->GetID());
            Field(out, group->GetGroupName());
            out += '\n';
        }
    sorted.Clear(false);
    return out;
}

bool oxWriteCsvExport(const wxString& path, const wxString& currentName)
{
    const wxString text = oxMakeCsvExport(currentName);
    // The caller reports a failure in its own words; the toolkit's log
    // would show a second message for the same fault.
    wxLogNull quiet;
    wxFFile file;
    if (!file.Open(path, "wb"))
        return false;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const bool written = file.Write(utf8.data(), utf8.length()) == utf8.length();
    return file.Close() && written;
}
