/*
 * Holds the channel records of users and devices and turns them into table texts. LoadFromXml
 * fills one channel from the attributes of a "Channel" element, and GetColumnStrings renders it as
 * exactly COLUMN_COUNT texts for a table row. The free functions manage a pool of heap channels:
 * oxCreateChannels allocates them with new, oxGetChannel and oxIsMicOn index and query them, and
 * oxDeleteChannels deletes them before emptying the list. Mixed values from merged rows show as
 * "<..>" so a row keeps its columns.
 */
#include "common/orvaneobjects/orvanechannel.h"

#include "library/propertygridbaseclasses/numbertext.h"

#include <wx/intl.h>
#include <wx/listimpl.cpp>
#include <wx/xml/xml.h>

WX_DEFINE_LIST(oxChannelPool);

namespace
{
// The decimal integer of an attribute, or the default's when it is absent.
int ReadAttribute(wxXmlNode* element, const char* name, const char* fallback)
{
    // The fallback is passed as the attribute's default, so an absent attribute goes through the
    // same parsing as a present one.
    const wxString text = element->GetAttribute(name, fallback);
    return bxSaturateToInt32(bxReadLeadingInteger(text));
}

wxString SwitchText(uint8_t value)
{
    // Shows "v" for 1 and nothing for 0. Any other byte, such as oxMIXED_BYTE (255), shows "<..>".
    if (value == 1)
        return "v";
    if (value == 0)
        return wxString();
    return "<..>";
}

wxString PriorityText(int priority)
{
    switch (priority)
    {
    // -1 is oxMIXED_PRIORITY, set on a merged row whose channels differ.
    case -1:
        return "<..>";
    case 0:
        return wxGetTranslation("Default");
    case 1:
        return wxGetTranslation("Low");
    case 2:
        return wxGetTranslation("Normal");
    case 3:
        return wxGetTranslation("High");
    default:
        return wxString(); // keeps the later columns in place
    }
}

}

wxString oxVolumeText(int code)
{
    // Each step of the code is half a dB, with 231 as 0 dB. So 231 gives "0.0 dB", 241 gives "5.0
    // dB", 159 gives "-36.0 dB" and 255 gives "12.0 dB (Max)". Any code under 159, oxMIXED_VOLUME
    // included, reads Mute.
    if (code < 159)
        return wxGetTranslation("Mute");
    // Always a decimal point, whatever the locale: the CSV export uses it too.
    wxString text = wxString::FromCDouble((code - 231) / 2.0, 1) + " dB";
    if (code == 255)
        text += wxGetTranslation(" (Max)");
    return text;
}

oxOrvaneChannel::oxOrvaneChannel(int number, int id, int talkMode, int priority)
    : bxObjectWithProperties(nullptr),
      Talk_Enable(static_cast<int8_t>(talkMode)),
      ChannelNr(number),
      Priority(priority),
      m_ID(id)
{
}

oxOrvaneChannel::~oxOrvaneChannel() = default;

void oxOrvaneChannel::CopyValues(const oxOrvaneChannel& other)
{
    Talk_Enable = other.Talk_Enable;
    ChannelNr = other.ChannelNr;
    Priority = other.Priority;
    m_ID = other.m_ID;
    m_Volume = other.m_Volume;
    Alternative_ID = other.Alternative_ID;
    Is_User = other.Is_User;
    Call_Send = other.Call_Send;
    Call_Receive = other.Call_Receive;
    Channel_Enabled = other.Channel_Enabled;
    m_MicState = other.m_MicState;
    Channel_Enhanced = other.Channel_Enhanced;
}

bool oxOrvaneChannel::IsDefault() const
{
    // All six conditions must hold. A channel with talk mode 1, both call flags on, priority 0,
    // not enhanced and enabled is default whatever its target.
    return Talk_Enable == 1 && Call_Send != 0 && Call_Receive != 0 && Priority == 0 &&
           Channel_Enhanced == 0 && Channel_Enabled != 0;
}

void oxOrvaneChannel::LoadFromXml(wxXmlNode* element)
{
    if (!element)
        return;
    // The fallbacks match the constructor and member defaults, so a bare element leaves a channel
    // equal to a new one except for number, volume and live state.
    m_ID = ReadAttribute(element, "ID", "-1");
    Is_User = ReadAttribute(element, "Is_User", "") != 0 ? 1 : 0;
    // The mask keeps only the low byte before the narrowing cast, so an attribute of 257 stores 1.
    Talk_Enable = static_cast<int8_t>(ReadAttribute(element, "Talk_Enable", "1") & 0xFF);
    Priority = ReadAttribute(element, "Priority", "0");
    Call_Send = static_cast<uint8_t>(ReadAttribute(element, "Call_Send", "1") & 0xFF);
    Call_Receive = static_cast<uint8_t>(ReadAttribute(element, "Call_Receive", "1") & 0xFF);
    Channel_Enabled = static_cast<uint8_t>(ReadAttribute(element, "Channel_Enabled", "1") & 0xFF);
    Channel_Enhanced = static_cast<uint8_t>(ReadAttribute(element, "Channel_Enhanced", "0") & 0xFF);
    Alternative_ID = ReadAttribute(element, "Alternative_ID", "-1");
}

void oxOrvaneChannel::GetColumnStrings(wxArrayString& texts) const
{
    texts.Clear();
    texts.Add(wxString::Format("%d", ChannelNr));
    texts.Add(wxString::Format("%d", m_ID));
    // A target of 0 also takes this path. Channel 4 with target -1 gives "4", "-1", "-1", then
    // seven "<..>" to reach ten texts.
    if (m_ID <= 0)
    {
        // No target (or a mixed one): the settings mean nothing.
        texts.Add("-1");
        while (static_cast<int>(texts.GetCount()) < COLUMN_COUNT)
            texts.Add("<..>");
        return;
    }
    // Talk modes from -1 to 3 print as numbers. Any other value prints blank so the column count
    // stays ten.
    texts.Add(Talk_Enable >= -1 && Talk_Enable <= 3 ? wxString::Format("%d", Talk_Enable) : wxString());
    texts.Add(SwitchText(Call_Send));
    texts.Add(SwitchText(Call_Receive));
    texts.Add(PriorityText(Priority));
    texts.Add(oxVolumeText(m_Volume));
    texts.Add(SwitchText(Channel_Enabled));
    texts.Add(SwitchText(Channel_Enhanced));
    texts.Add(wxString::Format("%d", Alternative_ID));
}

void oxCreateChannels(oxChannelPool& pool, int talkMode, int priority)
{
    // Appends to whatever the pool already holds. Each new channel has target -1, so HasTarget is
    // false until one is set.
    for (int n = 1; n <= oxCHANNEL_COUNT; ++n)
        pool.Append(new oxOrvaneChannel(n, -1, talkMode, priority));
}

void oxDeleteChannels(oxChannelPool& pool)
{
    // The channels are deleted through their pointers before Clear drops the list nodes.
    for (oxOrvaneChannel* channel : pool)
        delete channel;
    pool.Clear();
}

oxOrvaneChannel* oxGetChannel(const oxChannelPool& pool, int index)
{
    // Negative and too-large indexes both give null. With 32 channels, index 32 is already
    // outside.
    if (index < 0 || static_cast<size_t>(index) >= pool.GetCount())
        return nullptr;
    return pool.Item(static_cast<size_t>(index))->GetData();
}

bool oxIsMicOn(const oxChannelPool& pool, int index)
{
    // Index -1 asks about the whole pool. A channel with an open microphone but no target does not
    // count.
    if (index == -1)
    {
        for (const oxOrvaneChannel* channel : pool)
            if (channel && channel->HasTarget() && channel->IsMicOn())
                return true;
        return false;
    }
    const oxOrvaneChannel* channel = oxGetChannel(pool, index);
    return channel && channel->HasTarget() && channel->IsMicOn();
}

bool oxSetChannelMicState(oxChannelPool& pool, int index, uint8_t state)
{
    oxOrvaneChannel* channel = oxGetChannel(pool, index);
    if (!channel)
        return false;
    // Any byte is stored, oxMIC_STATE_UNKNOWN included. No event is sent and nothing is written to
    // a device.
    channel->m_MicState = state;
    return true;
}
