#include "common/csvexport.h"

#include "common/orvaneobjects/orvanechannel.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/sortedpool.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <climits>

namespace
{
// Positions in oxOrvaneChannel::GetColumnStrings.
constexpr size_t COL_CALL_SEND = 3;
constexpr size_t COL_CALL_RECEIVE = 4;
constexpr size_t COL_PRIORITY = 5;
constexpr size_t COL_LISTEN = 7;
constexpr size_t COL_ENHANCED = 8;

const bxObjectWithPropertiesPool& Users()
{
    static const bxObjectWithPropertiesPool none;
    return g_UserPool ? *g_UserPool->GetList() : none;
}

const bxObjectWithPropertiesPool& Groups()
{
    static const bxObjectWithPropertiesPool none;
    return g_GroupPool ? *g_GroupPool->GetList() : none;
}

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

void WriteChannel(wxString& out, const oxOrvaneChannel& channel)
{
    out += wxString::Format("%d,", channel.ChannelNr);
    Field(out, channel.Is_User ? GetUserNameById(channel.m_ID, Users())
                               : GetGroupNameById(channel.m_ID, Groups()));
    if (const char* mode = TalkModeText(channel.Talk_Enable))
        Field(out, mode);

    wxArrayString texts;
    channel.GetColumnStrings(texts);
    // A channel aimed at nothing usable has no meaningful settings texts;
    // its fields stay empty rather than showing the table's mixed marker.
    const bool settingsKnown = channel.m_ID > 0 && texts.GetCount() == oxOrvaneChannel::COLUMN_COUNT;
    for (size_t column : {COL_CALL_SEND, COL_CALL_RECEIVE, COL_LISTEN, COL_PRIORITY, COL_ENHANCED})
        Field(out, settingsKnown ? texts[column] : wxString());

    if (channel.Alternative_ID != -1)
    {
        const int display = channel.Alternative_ID;
        Field(out, display >= 256 ? GetUserNameById(display - 256, Users()) : GetGroupNameById(display, Groups()));
    }
    out += '\n';
}

void WriteUser(wxString& out, oxOrvaneUser& user)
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
            WriteChannel(out, *channel);
    out += "\n\n";
}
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
    // The first line is one field: quoting it whole keeps a name with a
    // comma from splitting it.
    out += oxCsvField("File: " + currentName + ".ovc");
    out += "\n\n";
    out += "USERS:\n\n";

    bxSortedPool sorted("GenericDescription,GenericID", INT_MAX);
    for (bxObjectWithProperties* o : Users())
        sorted.Insert(o, false);
    for (bxObjectWithProperties* o : *sorted.GetList())
        if (auto* user = dynamic_cast<oxOrvaneUser*>(o))
            WriteUser(out, *user);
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
