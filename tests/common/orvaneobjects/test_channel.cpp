// Channels: defaults, XML attributes, row texts and the mic test over a list.
#include "common/orvaneobjects/orvanechannel.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
// Creates the 32-channel pool and deletes it when the test ends.
struct OwnedChannels
{
    OwnedChannels() { oxCreateChannels(pool); }
    ~OwnedChannels() { oxDeleteChannels(pool); }
    oxOrvaneChannel& at(int i) { return *oxGetChannel(pool, i); }
    oxChannelPool pool;
};

wxArrayString Texts(const oxOrvaneChannel& c)
{
    wxArrayString t;
    c.GetColumnStrings(t);
    return t;
}

// Converts UTF-8 literals, so expected texts compare with the channel's wxString columns.
wxArrayString Row(std::vector<const char*> texts)
{
    wxArrayString t;
    for (const char* s : texts)
        t.Add(wxString::FromUTF8(s));
    return t;
}
}

// Channel numbers run from 1 to 32 in pool order, and every channel starts at its defaults.
TEST(Channel, NewChannelsAreNumberedInOrderWithDefaults)
{
    OwnedChannels owner;
    ASSERT_EQ(owner.pool.GetCount(), 32u);
    int n = 1;
    for (const oxOrvaneChannel* c : owner.pool)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(c->ChannelNr, n++);
        EXPECT_EQ(c->m_ID, -1);
        EXPECT_EQ(c->Talk_Enable, 1);
        EXPECT_EQ(c->Priority, 0);
        EXPECT_EQ(c->m_Volume, 0);
        EXPECT_EQ(c->Alternative_ID, -1);
        EXPECT_EQ(c->Is_User, 0);
        EXPECT_EQ(c->m_BlockFlag, 0);
        EXPECT_EQ(c->Call_Send, 1);
        EXPECT_EQ(c->Call_Receive, 1);
        EXPECT_EQ(c->Channel_Enabled, 1);
        EXPECT_EQ(c->m_MicState, 0);
        EXPECT_EQ(c->Channel_Enhanced, 0);
        EXPECT_TRUE(c->IsDefault());
    }
}

TEST(Channel, LoadingAnEmptyElementGivesTheConstructorsValues)
{
    // The constructor arguments are number, target, talk mode and priority, as the CopyValues test
    // confirms with 12, 33, 3, 2.
    oxOrvaneChannel c(7, 12, 3, 2);
    c.Is_User = 1;
    c.Call_Send = c.Call_Receive = c.Channel_Enabled = 0;
    c.Channel_Enhanced = 1;
    c.Alternative_ID = 300;
    wxXmlNode element(wxXML_ELEMENT_NODE, "Channel");
    // An element without attributes resets every setting to the constructor default instead of
    // keeping the old value. The channel number is left alone.
    c.LoadFromXml(&element);
    EXPECT_EQ(c.m_ID, -1);
    EXPECT_EQ(c.Is_User, 0);
    EXPECT_EQ(c.Talk_Enable, 1);
    EXPECT_EQ(c.Priority, 0);
    EXPECT_EQ(c.Call_Send, 1);
    EXPECT_EQ(c.Call_Receive, 1);
    EXPECT_EQ(c.Channel_Enabled, 1);
    EXPECT_EQ(c.Channel_Enhanced, 0);
    EXPECT_EQ(c.Alternative_ID, -1);
    EXPECT_EQ(c.ChannelNr, 7); // the number is the owner's business
}

TEST(Channel, LoadingReadsEachAttributeAndLeavesNumberVolumeAndLiveState)
{
    struct Case
    {
        const char* attribute;
        const char* text;
        int oxOrvaneChannel::*intField;
        uint8_t oxOrvaneChannel::*byteField;
        int expected;
    };
    // Each case sets exactly one of the two member pointers, depending on the field's type. Text
    // that is not a number reads as 0. Is_User becomes 1 for any non-zero value, so "256" gives 1.
    // Channel_Enhanced keeps the low byte, so 257 gives 1.
    const Case cases[] = {
        {"ID", "42", &oxOrvaneChannel::m_ID, nullptr, 42},
        {"ID", "junk", &oxOrvaneChannel::m_ID, nullptr, 0},
        {"Priority", "3", &oxOrvaneChannel::Priority, nullptr, 3},
        {"Alternative_ID", "261", &oxOrvaneChannel::Alternative_ID, nullptr, 261},
        {"Is_User", "1", nullptr, &oxOrvaneChannel::Is_User, 1},
        {"Is_User", "256", nullptr, &oxOrvaneChannel::Is_User, 1}, // non-zero, not the low byte
        {"Call_Send", "0", nullptr, &oxOrvaneChannel::Call_Send, 0},
        {"Call_Receive", "0", nullptr, &oxOrvaneChannel::Call_Receive, 0},
        {"Channel_Enabled", "0", nullptr, &oxOrvaneChannel::Channel_Enabled, 0},
        {"Channel_Enhanced", "1", nullptr, &oxOrvaneChannel::Channel_Enhanced, 1},
        {"Channel_Enhanced", "257", nullptr, &oxOrvaneChannel::Channel_Enhanced, 1}, // low byte
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::string(k.attribute) + "=" + k.text);
        oxOrvaneChannel c(5, -1, 1, 0);
        c.m_Volume = 200;
        c.m_MicState = 1;
        c.m_BlockFlag = 1;
        wxXmlNode element(wxXML_ELEMENT_NODE, "Channel");
        element.AddAttribute(k.attribute, k.text);
        // The ChannelNr attribute is present but must be ignored. Volume, mic state and block flag
        // must also survive loading.
        element.AddAttribute("ChannelNr", "9");
        c.LoadFromXml(&element);
        if (k.intField)
            EXPECT_EQ(c.*k.intField, k.expected);
        else
            EXPECT_EQ(c.*k.byteField, k.expected);
        EXPECT_EQ(c.ChannelNr, 5);
        EXPECT_EQ(c.m_Volume, 200);
        EXPECT_EQ(c.m_MicState, 1);
        EXPECT_EQ(c.m_BlockFlag, 1);
    }
    oxOrvaneChannel talk;
    wxXmlNode element(wxXML_ELEMENT_NODE, "Channel");
    // Talk_Enable keeps the low byte too: 258 - 256 = 2.
    element.AddAttribute("Talk_Enable", "258");
    talk.LoadFromXml(&element);
    EXPECT_EQ(talk.Talk_Enable, 2);
}

TEST(Channel, IsDefaultLooksAtTheSettingsOnly)
{
    using Change = void (*)(oxOrvaneChannel&);
    // Each change alone must make IsDefault false.
    const std::pair<const char*, Change> breaking[] = {
        {"talk 2", [](oxOrvaneChannel& c) { c.Talk_Enable = 2; }},
        {"talk 0", [](oxOrvaneChannel& c) { c.Talk_Enable = 0; }},
        {"call send off", [](oxOrvaneChannel& c) { c.Call_Send = 0; }},
        {"call receive off", [](oxOrvaneChannel& c) { c.Call_Receive = 0; }},
        {"priority", [](oxOrvaneChannel& c) { c.Priority = 1; }},
        {"enhanced", [](oxOrvaneChannel& c) { c.Channel_Enhanced = 1; }},
        {"listen off", [](oxOrvaneChannel& c) { c.Channel_Enabled = 0; }},
    };
    for (const auto& b : breaking)
    {
        oxOrvaneChannel c;
        b.second(c);
        EXPECT_FALSE(c.IsDefault()) << b.first;
    }
    // Target, user flag, alternative target, volume, mic state and block flag do not count toward
    // IsDefault.
    oxOrvaneChannel c(4, 17, 1, 0);
    c.Is_User = 1;
    c.Alternative_ID = 300;
    c.m_Volume = 255;
    c.m_MicState = 1;
    c.m_BlockFlag = 1;
    EXPECT_TRUE(c.IsDefault());
}

TEST(Channel, CopyValuesTakesEverythingButTheBlockFlag)
{
    oxOrvaneChannel from(12, 33, 3, 2);
    from.m_Volume = 210;
    from.Alternative_ID = 260;
    from.Is_User = 1;
    from.m_BlockFlag = 1;
    from.Call_Send = 0;
    from.Call_Receive = 0;
    from.Channel_Enabled = 0;
    from.m_MicState = 1;
    from.Channel_Enhanced = 1;
    oxOrvaneChannel to(1);
    // All fields are copied except the block flag: a set flag in the source does not set it in the
    // target, and a clear one does not clear it.
    to.CopyValues(from);
    EXPECT_EQ(to.ChannelNr, 12);
    EXPECT_EQ(to.m_ID, 33);
    EXPECT_EQ(to.Talk_Enable, 3);
    EXPECT_EQ(to.Priority, 2);
    EXPECT_EQ(to.m_Volume, 210);
    EXPECT_EQ(to.Alternative_ID, 260);
    EXPECT_EQ(to.Is_User, 1);
    EXPECT_EQ(to.Call_Send, 0);
    EXPECT_EQ(to.Call_Receive, 0);
    EXPECT_EQ(to.Channel_Enabled, 0);
    EXPECT_EQ(to.m_MicState, 1);
    EXPECT_EQ(to.Channel_Enhanced, 1);
    EXPECT_EQ(to.m_BlockFlag, 0);

    to.m_BlockFlag = 1;
    from.m_BlockFlag = 0;
    to.CopyValues(from);
    EXPECT_EQ(to.m_BlockFlag, 1);
}

TEST(Channel, ColumnTextsAlwaysFillEveryColumn)
{
    struct Case
    {
        const char* what;
        void (*setup)(oxOrvaneChannel&);
        std::vector<const char*> texts;
    };
    // The ten columns are number, target, talk, call send, call receive, priority, volume, listen,
    // enhanced and alternative target. Without a target (-1), with target 0 or with a mixed
    // target, every column after talk shows "<..>". A switch shows "v" when on and an empty text
    // when off.
    const Case cases[] = {
        {"no target", [](oxOrvaneChannel&) {},
         {"3", "-1", "-1", "<..>", "<..>", "<..>", "<..>", "<..>", "<..>", "<..>"}},
        {"target 0 counts as none", [](oxOrvaneChannel& c) { c.m_ID = 0; },
         {"3", "0", "-1", "<..>", "<..>", "<..>", "<..>", "<..>", "<..>", "<..>"}},
        {"mixed target", [](oxOrvaneChannel& c) { c.m_ID = oxMIXED_TARGET; },
         {"3", "-2", "-1", "<..>", "<..>", "<..>", "<..>", "<..>", "<..>", "<..>"}},
        {"group target, defaults", [](oxOrvaneChannel& c) { c.m_ID = 5; },
         {"3", "5", "1", "v", "v", "Default", "Mute", "v", "", "-1"}},
        {"switches and priority",
         [](oxOrvaneChannel& c) {
             c.m_ID = 9;
             c.Talk_Enable = 3;
             c.Call_Send = 0;
             c.Call_Receive = 1;
             c.Priority = 3;
             c.Channel_Enabled = 0;
             c.Channel_Enhanced = 1;
             c.Alternative_ID = 261;
         },
         {"3", "9", "3", "", "v", "High", "Mute", "", "v", "261"}},
        {"mixed values",
         [](oxOrvaneChannel& c) {
             c.m_ID = 9;
             // Mixed values show "<..>" in their columns. Volume 0 still reads "Mute", talk reads
             // -1 and the alternative target reads -2.
             c.Talk_Enable = static_cast<int8_t>(oxMIXED_BYTE);
             c.Call_Send = c.Call_Receive = c.Channel_Enabled = c.Channel_Enhanced = oxMIXED_BYTE;
             c.Priority = oxMIXED_PRIORITY;
             c.Alternative_ID = oxMIXED_TARGET;
         },
         {"3", "9", "-1", "<..>", "<..>", "<..>", "Mute", "<..>", "<..>", "-2"}},
        {"unknown talk mode and priority keep the columns in place",
         [](oxOrvaneChannel& c) {
             // Talk mode 7 and priority 9 give empty texts rather than fewer columns. Volume 231
             // gives "0.0 dB".
             c.m_ID = 9;
             c.Talk_Enable = 7;
             c.Priority = 9;
             c.m_Volume = 231;
         },
         {"3", "9", "", "v", "v", "", "0.0 dB", "v", "", "-1"}},
        {"other priorities",
         [](oxOrvaneChannel& c) {
             c.m_ID = 1;
             c.Priority = 1;
             c.Talk_Enable = 0;
         },
         {"3", "1", "0", "v", "v", "Low", "Mute", "v", "", "-1"}},
        {"normal priority, latch",
         [](oxOrvaneChannel& c) {
             c.m_ID = 1;
             c.Priority = 2;
             c.Talk_Enable = 2;
         },
         {"3", "1", "2", "v", "v", "Normal", "Mute", "v", "", "-1"}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        oxOrvaneChannel c(3);
        k.setup(c);
        EXPECT_EQ(Texts(c), Row(k.texts));
        EXPECT_EQ(Texts(c).GetCount(), size_t(oxOrvaneChannel::COLUMN_COUNT));
    }
}

TEST(Channel, VolumeCodesReadAsDecibels)
{
    // Each code above 231 adds 0.5 dB, so 160 gives (160 - 231) / 2 = -35.5 dB, and 255 is the
    // maximum at 12.0 dB. Codes below 159, negative codes included, read as "Mute".
    const std::pair<int, const char*> cases[] = {
        {0, "Mute"},          {158, "Mute"},    {-1, "Mute"},      {159, "-36.0 dB"},
        {160, "-35.5 dB"},    {230, "-0.5 dB"}, {231, "0.0 dB"},   {232, "0.5 dB"},
        {254, "11.5 dB"},     {255, "12.0 dB (Max)"},
    };
    for (const auto& k : cases)
    {
        oxOrvaneChannel c(1, 4);
        c.m_Volume = k.first;
        // The volume text is column 6.
        EXPECT_EQ(Texts(c)[6], k.second) << "code " << k.first;
    }
}

TEST(Channel, MicTestOverAListIgnoresUnknownStatesAndForeignIndexes)
{
    OwnedChannels owner;
    // Index -1 asks whether any channel in the list has an open microphone.
    EXPECT_FALSE(oxIsMicOn(owner.pool, -1));

    // An open microphone on a channel without a target does not count.
    owner.at(0).m_MicState = 1;
    EXPECT_FALSE(oxIsMicOn(owner.pool, -1));
    EXPECT_FALSE(oxIsMicOn(owner.pool, 0));

    // The unknown state after a download is never an open microphone.
    owner.at(4).m_ID = 3;
    owner.at(4).m_MicState = oxMIC_STATE_UNKNOWN;
    EXPECT_FALSE(owner.at(4).IsMicOn());
    EXPECT_FALSE(oxIsMicOn(owner.pool, 4));
    EXPECT_FALSE(oxIsMicOn(owner.pool, -1));

    // Targets from 0 to 16383 count, while 16384 does not.
    owner.at(31).m_ID = 16383;
    owner.at(31).m_MicState = 1;
    EXPECT_TRUE(oxIsMicOn(owner.pool, 31));
    EXPECT_TRUE(oxIsMicOn(owner.pool, -1));
    owner.at(31).m_ID = 16384; // not a target code
    EXPECT_FALSE(oxIsMicOn(owner.pool, 31));
    EXPECT_FALSE(oxIsMicOn(owner.pool, -1));
    owner.at(31).m_ID = 0;
    EXPECT_TRUE(oxIsMicOn(owner.pool, 31));

    // Indexes outside the list are refused by all three calls.
    for (int outside : {-2, -100, 32, 33, 1000})
    {
        EXPECT_FALSE(oxIsMicOn(owner.pool, outside)) << outside;
        EXPECT_FALSE(oxSetChannelMicState(owner.pool, outside, 1)) << outside;
        EXPECT_EQ(oxGetChannel(owner.pool, outside), nullptr) << outside;
    }
    // Nothing inside the list changed through the refused writes.
    int open = 0;
    for (const oxOrvaneChannel* c : owner.pool)
        open += c->m_MicState == 1;
    // Channels 0 and 31 are the only ones left with mic state 1.
    EXPECT_EQ(open, 2);

    EXPECT_TRUE(oxSetChannelMicState(owner.pool, 4, 1));
    EXPECT_TRUE(oxIsMicOn(owner.pool, 4));
    EXPECT_TRUE(oxSetChannelMicState(owner.pool, 4, 0));
    EXPECT_FALSE(oxIsMicOn(owner.pool, 4));
}

// With a one-channel list, index 1 is already outside it. After deletion the list is empty, and
// asking about any channel gives false.
TEST(Channel, MicTestOnAShortListStaysInsideIt)
{
    oxChannelPool pool;
    auto* only = new oxOrvaneChannel(1, 2);
    only->m_MicState = 1;
    pool.Append(only);
    EXPECT_TRUE(oxIsMicOn(pool, 0));
    EXPECT_FALSE(oxIsMicOn(pool, 1));
    EXPECT_FALSE(oxSetChannelMicState(pool, 1, 1));
    oxDeleteChannels(pool);
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_FALSE(oxIsMicOn(pool, -1));
}
