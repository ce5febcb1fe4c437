// The configuration image: byte-exact encoding against images written out
// by hand from the format tables, decoding them back, the round trip, and a
// decoder that refuses damaged images without touching the configuration.

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "library/network/byteorder.h"
#include "library/object/clock.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace
{

using oxtest::AddGroup;
using oxtest::AddUser;
using oxtest::Bytes;
using oxtest::ImageBuilder;

// Tests the configuration-image codec oxOrvaneBinary, which encodes the global pools into a byte
// image and decodes an image back into them. Expected images are built with ImageBuilder from the
// format's tables, and the checksum is sealed once all other bytes are in place. Tests can
// therefore damage one field, reseal the image and reach one specific check in the decoder. The
// ImageTest fixture supplies fresh pools, the generic setting and a scripted prompt that records
// any message box. RoundUpEven gives the even record length used for user records: 19 becomes 20,
// and 20 stays 20.
std::size_t RoundUpEven(std::size_t n)
{
    return (n + 1) / 2 * 2;
}

class ImageTest : public bxtest::GlobalPoolsTest
{
protected:
    oxtest::ScopedGenericSetting m_Generic;
    // Records every prompt shown. The decoding tests check that it stays empty, so decoding shows
    // no message box.
    bxtest::ScriptedPrompt m_Prompt;

    // Encodes the pools; fails the test when the encoder refuses.
    Bytes EncodePools(const wxString& path = "/shows/Show.ovx", std::uint32_t timeStamp = 0x12345678)
    {
        oxOrvaneBinary encoder(path, timeStamp);
        const std::uint8_t* image = encoder.Encode();
        // EXPECT rather than ASSERT: the caller still gets an empty vector, and its own
        // comparisons then fail visibly.
        EXPECT_NE(image, nullptr) << encoder.GetError();
        if (!image)
            return {};
        // Copies GetLength bytes from the returned pointer into the vector that the tests compare.
        return Bytes(image, image + encoder.GetLength());
    }

    // Decodes from a heap block of exactly the given size, so the sanitizer
    // sees any read past it.
    bool DecodeExact(const Bytes& image, std::size_t size, oxOrvaneBinary& decoder)
    {
        // Only min(size, image.size()) bytes are copied into the block. A size of 0 still
        // allocates one byte, but the decoder is then handed a null pointer with size 0.
        std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size == 0 ? 1 : size]);
        std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(std::min(size, image.size())),
                  block.get());
        return decoder.Decode(size == 0 ? nullptr : block.get(), size, nullptr, nullptr);
    }
    bool DecodeExact(const Bytes& image, oxOrvaneBinary& decoder)
    {
        return DecodeExact(image, image.size(), decoder);
    }

    // Empties the six pools and replaces the generic setting with a fresh default. Each loop
    // iteration therefore encodes or decodes from an empty configuration.
    static void ClearPools()
    {
        for (bxPool* pool : {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool, g_ColorSettingPool,
                             g_UISettingPool})
            pool->Clear(false, true);
        delete g_GenericSetting;
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
    }
};

// The configuration behind the hand-written image below.
void BuildRecordsConfiguration()
{
    // Group 3 has an empty name and is added before group 1. The image lists groups in identifier
    // order and sends the empty name as the default text.
    AddGroup(3, "");
    AddGroup(1, "Ab");

    // User 255 gets the long form: three targeted channels, one with a display target, and user
    // tags set away from their defaults.
    oxOrvaneUser* u255 = AddUser(255, "");
    oxOrvaneChannel* c1 = u255->FindChannel(0);
    c1->m_ID = 7;
    // Channel 1 targets user 7, with talk mode 2 and call send off. In the image these become the
    // code word 0x1107 and the settings word 0x0030.
    c1->Is_User = 1;
    c1->Talk_Enable = 2;
    c1->Call_Send = 0;
    oxOrvaneChannel* c2 = u255->FindChannel(1);
    c2->m_ID = 3;
    // Display target 9 + 256 = 265 travels as the display word 0x1109, with type 1 in the top four
    // bits and 0x109 below.
    c2->Alternative_ID = 9 + 256;
    oxOrvaneChannel* c3 = u255->FindChannel(2);
    c3->m_ID = 2;
    c3->Priority = 3;
    c3->Talk_Enable = 3;
    c3->Channel_Enhanced = 1;
    c3->Channel_Enabled = 0;
    u255->m_Pincode.SetValue(1234);
    u255->m_SecuritySetting.SetValue(1);
    u255->SetRemoteDisable(true);
    u255->m_Isolate.SetValue(true);
    u255->m_DefaultPriority.SetValue(2);
    u255->m_CueMode.SetValue(1);
    u255->m_Group.SetValue(251);
    // Volume -10 travels as the byte 246 under tag 17. Dim -255 is Mute, which leaves the Dim tag
    // out altogether.
    u255->m_Volume.SetValue(-10);
    u255->m_Dim.SetValue(-255);
    u255->m_Announcement.SetValue(2);
    u255->m_Emergency.SetValue(3);
    u255->m_AudioSettings.SetValue(0);
    u255->m_UISettings.SetValue(0);

    // User 254 has channel 1 untargeted and channel 2 on group 1. Both entries are defaults, so
    // each is one bare word, 0x0000 and 0x0001.
    oxOrvaneUser* u254 = AddUser(254, "Bo", {-1, 1});
    // Pincode 200 fits one byte, so only tag 1 carries it.
    u254->m_Pincode.SetValue(200);
    u254->SetRemoteEnable(true);

    auto* audio = new oxOrvaneAudioSetting();
    audio->m_Name.SetValue("Mic");
    audio->m_Source.SetValue(1);
    // Raw values travel as they are: gain 70 and side tone 210 appear unchanged as tag values in
    // the audio record.
    audio->m_Gain.SetRawValue(70);
    audio->m_AutoGain.SetValue(3);
    audio->m_Threshold.SetValue(60);
    audio->m_BiasVoltage.SetValue(1);
    audio->m_SideTone.SetRawValue(210);
    audio->m_GateHold.SetValue(2);
    g_AudioSettingPool->Add(audio);

    auto* security = new oxOrvaneSecuritySetting("Lock", nullptr);
    // The denied bits travel as a 32-bit word right after the security record's length and name
    // offset.
    security->SetDeniedBits(0x40);
    g_SecuritySettingPool->Add(security);

    auto* color = new oxOrvaneColorSetting("Priority", nullptr, 3);
    // Status 3, orange on blue with half-second blinking, packs into the single colour word
    // 0x0CEC.
    color->SetColors(oxOrvaneColorSetting::ORANGE, oxOrvaneColorSetting::BLUE, oxOrvaneColorSetting::BLINK_HALF_S);
    g_ColorSettingPool->Add(color);

    // Custom multicast is in use, so the address goes out as its four bytes. Read-out blocked sets
    // the generic record's flag byte to 1, and the tech pincode follows as a 16-bit word.
    g_GenericSetting->SetUseCustomMulticast(true);
    g_GenericSetting->SetCustomMulticastAddress("239.2.3.4");
    g_GenericSetting->SetReadOutBlocked(true);
    g_GenericSetting->SetTechPincode(4321);

    auto* ui = new oxOrvaneUISetting("P", nullptr);
    // Each property set here also has its flags cleared, so it is not hidden.
    // UpdateCategoryVisibility runs after the changes, and the decode test later expects the
    // untouched button (2, 2) to come back hidden.
    ui->DisplayFlip().SetValue(3);
    ui->DisplayFlip().SetFlags(0);
    ui->Button(2, 3)->SetValue(32);
    ui->Button(2, 3)->SetFlags(0);
    ui->UpdateCategoryVisibility();
    g_UISettingPool->Add(ui);
}

// The image of BuildRecordsConfiguration, written out from the format's
// tables (offsets in the comments).
Bytes RecordsImage()
{
    // The header holds the magic, total length 360, and a checksum of 0 that SealChecksum fills in
    // at the end. Then come the time stamp, the offsets of the group list (40), the user list (64)
    // and the settings block (156), and a zero word. The configuration name starts at 32.
    ImageBuilder b;
    b.u8({'O', 'r', 'V', 0}).u32(360).u32(0).u32(0x12345678).u32(40).u32(64).u32(156).u32(0);
    // The name is the file's base name, so the default path /shows/Show.ovx gives Show.
    b.text("Show").padTo(4); // 32
    // 40: groups in identifier order; an empty name travels as the default.
    b.u8({1, 6, 'A', 'b', 0, 0});
    // The default text is 12 letters plus its zero, so the record is 2 + 13 = 15 bytes padded to
    // 16, and group 1's 6 bytes put it at 46.
    b.u8({3, 16}).text("Orvane Group").u8({0});
    // A zero word ends the list, and the next list starts on a four-byte boundary.
    b.u16(0).padTo(4);
    // 64: user 254, short form: untargeted channel 1, default channel 2 on group 1.
    b.u8({254, 26, 2, 22}).u16(0x0000).u16(0x0001);
    b.u8({1, 200, 3, 0, 4, 1, 5, 0, 6, 1, 18, 0, 0, 0}).text("Bo").u8({0});
    // 90: user 255, long form.
    b.u8({255, 62}).u16(255).u8({3, 50});
    b.u16(0x1107).u16(0x0030);             // user 7, talk mode 2, call send off
    b.u16(0x2003).u16(0x001C).u16(0x1109); // group 3, default, display user 9
    b.u16(0x1002).u16(0x00FF);             // group 2, everything set
    // Pincode 1234 = 4 * 256 + 210 goes out as tag 1 with the low byte 210 and tag 2 with the high
    // byte 4. There is no tag 18, since Dim is Mute.
    b.u8({1, 210, 2, 4, 3, 1, 4, 0, 5, 1, 8, 1, 6, 2, 7, 1, 16, 251, 17, 246, 21, 2, 22, 3, 20, 0, 19, 0, 0, 0});
    // The empty user name also goes out as the default text. Its 11 letters and zero end the
    // record at 50 + 12 = 62.
    b.text("Orvane User");
    b.u16(0).padTo(4);
    // 156: settings block.
    b.u32(128).u32(156).u32(176).u32(180).u32(192).zeros(128 - 20);
    // Audio record: length 24 and name offset 19, that is 4 header bytes plus seven tag/value
    // pairs plus one closing zero. "Mic" with its zero then ends at 23, padded to 24.
    b.u16(24).u16(19).u8({1, 1, 2, 70, 3, 3, 4, 60, 5, 1, 6, 210, 7, 2, 0}).text("Mic").u8({0}); // 284
    b.u16(0).padTo(4);
    // Security record: length 16 and name offset 8, the 32-bit denied bits, then "Lock" and its
    // zero at 320, padded up to 16.
    b.u16(16).u16(8).u32(0x40).text("Lock").zeros(3); // 312
    b.u16(0).padTo(4);
    b.u16(0x0CEC).u16(0);                                   // 332: status 3, behaviour 3, orange, blue
    // Generic record: length 8, flag byte 1 for read-out blocked, tech pincode 4321, the four
    // address bytes, then the list's end word.
    b.u8({8, 1}).u16(4321).u8({239, 2, 3, 4}).u16(0).padTo(4); // 336
    // User-interface record: length 10 and name offset 8 after two id/value byte pairs, then "P"
    // and its zero.
    b.u16(10).u16(8).u8({2, 3, 66, 32}).text("P");            // 348
    b.u16(0).padTo(4);
    // Sealed last, once every other byte of the image is in place.
    oxtest::SealChecksum(b.bytes);
    return b.bytes;
}

// An image of the given lists (each with its end marker), the name "X" and
// a settings block (none when empty), with offsets and checksum filled in.
Bytes Assemble(const Bytes& groups, const Bytes& users, const Bytes& settings = {})
{
    ImageBuilder b;
    // The 28 zero bytes leave room for the header fields patched in below once each position is
    // known. The name X then starts at 32.
    b.u8({'O', 'r', 'V', 0}).zeros(28).text("X").padTo(4);
    b.put32(16, static_cast<std::uint32_t>(b.size()));
    b.bytes.insert(b.bytes.end(), groups.begin(), groups.end());
    b.padTo(4);
    b.put32(20, static_cast<std::uint32_t>(b.size()));
    b.bytes.insert(b.bytes.end(), users.begin(), users.end());
    b.padTo(4);
    // Without a settings block, offset 24 stays 0. The colour-pool test decodes such an image as
    // having no settings block.
    if (!settings.empty())
    {
        b.put32(24, static_cast<std::uint32_t>(b.size()));
        b.bytes.insert(b.bytes.end(), settings.begin(), settings.end());
        b.padTo(4);
    }
    // The total length is patched after the final padding, so it counts every byte.
    b.put32(4, static_cast<std::uint32_t>(b.size()));
    oxtest::SealChecksum(b.bytes);
    return b.bytes;
}

// ---------------------------------------------------------------------------
// Encoding, byte for byte

TEST_F(ImageTest, EmptyConfigurationIsHeaderNameTwoEmptyListsAndSettingsBlock)
{
    const Bytes image = EncodePools("/shows/A.ovx", 0x12345678);
    ImageBuilder b;
    // The checksum bytes are written out literally here, so this image also pins the checksum's
    // value for one known input. The offsets are 36, 40 and 44 because the name A and its zero pad
    // to 36.
    b.u8({'O', 'r', 'V', 0}).u32(196).u8({0xA6, 0xF9, 0xFF, 0xFF}).u32(0x12345678).u32(36).u32(40).u32(44).u32(0);
    b.text("A").padTo(4);
    b.u16(0).padTo(4); // 36: groups
    b.u16(0).padTo(4); // 40: users
    b.u32(128).u32(132).u32(136).u32(138).u32(148).zeros(108); // 44: settings
    b.u16(0).padTo(4);                                         // audio
    b.u16(0).padTo(4);                                         // security
    b.u16(0);                                                  // colours, not aligned
    b.u8({8, 0, 0, 0, 0, 0, 0, 0}).u16(0).padTo(4);            // generic: address not in use
    b.u16(0).padTo(4);                                         // user-interface presets
    EXPECT_EQ(image, b.bytes);
}

// The sizes are asserted equal first, so the loop can index both images. A failure then reports
// each differing offset, which the comments in RecordsImage help locate.
TEST_F(ImageTest, RecordsOfEveryKindMatchTheHandWrittenImage)
{
    BuildRecordsConfiguration();
    const Bytes image = EncodePools();
    const Bytes expected = RecordsImage();
    ASSERT_EQ(image.size(), expected.size());
    for (std::size_t i = 0; i < image.size(); ++i)
        EXPECT_EQ(int(image[i]), int(expected[i])) << "offset " << i;
}

// A channel entry is a code word, followed when needed by a settings word and a display word. A
// default entry is the code alone: group 5 is 5, and user 3000 is 3000 + 256 = 3256 = 0x0CB8. A
// setting away from default adds the settings word and puts 1 in the code's top four bits. A
// display target adds a type-1 word, 0x1000 | 20 = 0x1014, and makes the count 2.
TEST_F(ImageTest, ChannelEntryTakesTwoFourOrSixBytes)
{
    struct Case
    {
        const char* what;
        std::function<void(oxOrvaneChannel&)> set;
        Bytes expected;
    };
    const Case cases[] = {
        {"default on group 5", [](oxOrvaneChannel& c) { c.m_ID = 5; }, {0x05, 0x00}},
        {"default on user 3000", [](oxOrvaneChannel& c) { c.m_ID = 3000, c.Is_User = 1; }, {0xB8, 0x0C}},
        {"no target", [](oxOrvaneChannel&) {}, {0x00, 0x00}},
        {"call receive off", [](oxOrvaneChannel& c) { c.m_ID = 5, c.Call_Receive = 0; }, {0x05, 0x10, 0x0C, 0x00}},
        {"talk mode 0", [](oxOrvaneChannel& c) { c.m_ID = 5, c.Talk_Enable = 0; }, {0x05, 0x10, 0x18, 0x00}},
        {"talk mode 2", [](oxOrvaneChannel& c) { c.m_ID = 5, c.Talk_Enable = 2; }, {0x05, 0x10, 0x38, 0x00}},
        {"priority 2", [](oxOrvaneChannel& c) { c.m_ID = 5, c.Priority = 2; }, {0x05, 0x10, 0x1E, 0x00}},
        {"enhanced", [](oxOrvaneChannel& c) { c.m_ID = 5, c.Channel_Enhanced = 1; }, {0x05, 0x10, 0x5C, 0x00}},
        {"not listening", [](oxOrvaneChannel& c) { c.m_ID = 5, c.Channel_Enabled = 0; }, {0x05, 0x10, 0x9C, 0x00}},
        {"display group 20", [](oxOrvaneChannel& c) { c.m_ID = 5, c.Alternative_ID = 20; },
         {0x05, 0x20, 0x1C, 0x00, 0x14, 0x10}},
        {"display only", [](oxOrvaneChannel& c) { c.Alternative_ID = 4095; }, {0x00, 0x20, 0x1C, 0x00, 0xFF, 0x1F}},
    };
    for (const Case& c : cases)
    {
        oxOrvaneChannel channel(1, -1, 1, 0);
        c.set(channel);
        // Eight bytes hold the longest entry, which is six bytes.
        std::uint8_t block[8] = {};
        bxByteWriter out(block, sizeof block);
        oxOrvaneBinary encoder("x", 0);
        ASSERT_TRUE(encoder.SaveChannel(out, channel, nullptr)) << c.what;
        EXPECT_EQ(Bytes(block, block + out.Position()), c.expected) << c.what;
    }
}

// Tags are byte pairs closed by 0, 0. A pincode up to 255 fits tag 1, while 256 sends low byte 0
// under tag 1 and high byte 1 under tag 2. Signed values travel as their byte: Volume -30 as 226,
// Dim -24 as 232. Dim -255 drops the Dim pair, and Isolate's tag 8 goes before the priority tag 6.
TEST_F(ImageTest, UserTagsFollowTheirOmissionRules)
{
    struct Case
    {
        const char* what;
        std::function<void(oxOrvaneUser&)> set;
        Bytes tags; // up to and with the end pair
    };
    const Case cases[] = {
        {"new user", [](oxOrvaneUser&) {}, {1, 0, 3, 0, 4, 0, 5, 0, 6, 1, 18, 0, 0, 0}},
        {"Pincode 255 one byte", [](oxOrvaneUser& u) { u.m_Pincode.SetValue(255); },
         {1, 255, 3, 0, 4, 0, 5, 0, 6, 1, 18, 0, 0, 0}},
        {"Pincode 256 two bytes", [](oxOrvaneUser& u) { u.m_Pincode.SetValue(256); },
         {1, 0, 2, 1, 3, 0, 4, 0, 5, 0, 6, 1, 18, 0, 0, 0}},
        {"Isolate before priority", [](oxOrvaneUser& u) { u.m_Isolate.SetValue(true); },
         {1, 0, 3, 0, 4, 0, 5, 0, 8, 1, 6, 1, 18, 0, 0, 0}},
        {"Volume -30", [](oxOrvaneUser& u) { u.m_Volume.SetValue(-30); },
         {1, 0, 3, 0, 4, 0, 5, 0, 6, 1, 17, 226, 18, 0, 0, 0}},
        {"Dim -24", [](oxOrvaneUser& u) { u.m_Dim.SetValue(-24); }, {1, 0, 3, 0, 4, 0, 5, 0, 6, 1, 18, 232, 0, 0}},
        {"Dim Mute left out", [](oxOrvaneUser& u) { u.m_Dim.SetValue(-255); }, {1, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 0}},
        {"Local IFB and presets", [](oxOrvaneUser& u) { u.m_Group.SetValue(251), u.m_UISettings.SetValue(255); },
         {1, 0, 3, 0, 4, 0, 5, 0, 6, 1, 16, 251, 18, 0, 19, 255, 0, 0}},
    };
    for (const Case& c : cases)
    {
        oxOrvaneUser user(nullptr);
        user.SetUserName("U");
        c.set(user);
        std::uint8_t block[256] = {};
        bxByteWriter out(block, sizeof block);
        oxOrvaneBinary encoder("x", 0);
        ASSERT_TRUE(encoder.SaveUser(out, user, 2)) << c.what;
        // [1, length, 0 channels, name offset, tags..., "U", 0, padding]
        const std::size_t nameOffset = 4 + c.tags.size();
        EXPECT_EQ(int(block[3]), int(nameOffset)) << c.what;
        EXPECT_EQ(int(block[1]), int(RoundUpEven(nameOffset + 2))) << c.what;
        EXPECT_EQ(Bytes(block + 4, block + nameOffset), c.tags) << c.what;
        EXPECT_EQ(block[nameOffset], 'U') << c.what;
    }
}

TEST_F(ImageTest, NamesAreCutAtTheirByteLimitOnACharacterBoundary)
{
    // 300 two-byte letters: 251 bytes allowed, so 125 letters travel.
    AddGroup(1, wxString(wxUniChar(0xE9), 300));
    const Bytes image = EncodePools();
    EXPECT_EQ(int(image[41]), 2 + 250 + 1 + 1) << "record length, padded to even";
    oxOrvaneBinary decoder;
    ASSERT_TRUE(decoder.Decode(image.data(), image.size(), nullptr, nullptr)) << decoder.GetError();
    auto* group = static_cast<oxOrvaneGroup*>(g_GroupPool->GetList()->front());
    // The name field takes 251 bytes, but 251 would split a two-byte letter, so 250 bytes = 125
    // letters travel and come back.
    EXPECT_EQ(group->GetGroupName(), wxString(wxUniChar(0xE9), 125));
}

// The names the codec reports as carried shorter are exactly those that come
// back shorter from the image, with what comes back, whatever the
// characters' width; names that fit are not reported.
TEST_F(ImageTest, TheNamesAnImageShortensAreThoseThatComeBackShorter)
{
    const wxString ascii255('x', 255);
    const wxString emoji255(wxUniChar(0x1F3A4), 255);
    const wxString accented255(wxUniChar(0xE9), 255);
    AddUser(1, "Short");
    AddUser(2, ascii255);
    AddUser(3, emoji255);
    AddUser(4, wxString('u', 235));
    AddUser(5, wxString('u', 236));
    AddGroup(1, ascii255);
    AddGroup(2, wxString('g', 251));
    AddGroup(3, accented255);
    for (const wxString& name : {wxString('a', 251), wxString('a', 252), emoji255})
    {
        auto* audio = new oxOrvaneAudioSetting();
        audio->m_Name.SetValue(name);
        g_AudioSettingPool->Add(audio, false);
    }
    g_SecuritySettingPool->Add(new oxOrvaneSecuritySetting(accented255, nullptr), false);
    g_UISettingPool->Add(new oxOrvaneUISetting(ascii255, nullptr), false);
    g_UISettingPool->Add(new oxOrvaneUISetting("Belt", nullptr), false);

    // What each object is called before and after the image.
    auto names = [] {
        std::vector<std::pair<wxString, wxString>> all;
        for (bxObjectWithProperties* o : *g_UserPool->GetList())
        {
            auto* user = static_cast<oxOrvaneUser*>(o);
            all.emplace_back(wxString::Format("user %u", user->GetID()), user->GetUserName());
        }
        for (bxObjectWithProperties* o : *g_GroupPool->GetList())
        {
            auto* group = static_cast<oxOrvaneGroup*>(o);
            all.emplace_back(wxString::Format("group %u", group->GetID()), group->GetGroupName());
        }
        // Presets use one running position across the three preset pools, so their labels stay
        // distinct. The labels before and after must match one to one.
        size_t position = 0;
        for (bxObjectWithProperties* o : *g_AudioSettingPool->GetList())
            all.emplace_back(wxString::Format("audio %zu", ++position),
                             static_cast<oxOrvaneAudioSetting*>(o)->m_Name.GetValue());
        for (bxObjectWithProperties* o : *g_SecuritySettingPool->GetList())
            all.emplace_back(wxString::Format("security %zu", ++position),
                             static_cast<oxOrvaneSecuritySetting*>(o)->GetName());
        for (bxObjectWithProperties* o : *g_UISettingPool->GetList())
            all.emplace_back(wxString::Format("panel %zu", ++position),
                             static_cast<oxOrvaneUISetting*>(o)->GetName());
        return all;
    };
    const auto before = names();
    // The report is taken from the pools before any encoding, so it predicts the cuts rather than
    // reading them back.
    const std::vector<oxShortenedName> reported = oxNamesAnImageShortens();
    const Bytes image = EncodePools();
    oxOrvaneBinary decoder;
    ASSERT_TRUE(decoder.Decode(image.data(), image.size(), nullptr, nullptr)) << decoder.GetError();
    const auto after = names();
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::pair<wxString, wxString>> cut;
    for (size_t i = 0; i < before.size(); ++i)
    {
        ASSERT_EQ(before[i].first, after[i].first);
        if (before[i].second != after[i].second)
        {
            // A shortened name must be a leading part of the original.
            EXPECT_TRUE(before[i].second.StartsWith(after[i].second)) << before[i].first;
            cut.emplace_back(before[i].second, after[i].second);
        }
    }
    std::vector<std::pair<wxString, wxString>> said;
    for (const oxShortenedName& name : reported)
        said.emplace_back(name.name, name.held);
    // Both lists are sorted because report order and pool order need not agree; what is compared
    // is the set of pairs.
    std::sort(cut.begin(), cut.end());
    std::sort(said.begin(), said.end());
    EXPECT_EQ(cut, said);
    // Users 2, 3 and 5, groups 1 and 3, two audio presets, the security
    // preset and the first user-interface preset.
    EXPECT_EQ(9u, reported.size());
    std::vector<wxString> whose;
    for (const oxShortenedName& name : reported)
        whose.push_back(name.what);
    for (const char* expected : {"user 2", "user 3", "user 5", "group 1", "group 3", "user-interface preset 1"})
        EXPECT_NE(std::find(whose.begin(), whose.end(), expected), whose.end()) << expected;
}

// One name gives its label, its first 40 characters with "...", and the kept and total character
// counts. Past five names, only the first five are listed and the rest are counted, so seven give
// a heading, five lines and "and 2 more". An empty list gives empty text.
TEST(ImageText, TheShortenedNamesAreToldByCountAndTheFirstFew)
{
    EXPECT_EQ(wxString(), oxShortenedNamesText({}));
    const wxString one = oxShortenedNamesText({{"user 7", wxString('x', 255), wxString('x', 235)}});
    EXPECT_EQ("The devices will hold one name shorter than it is:\nuser 7 \"" + wxString('x', 40) +
                  "...\": 235 of its 255 characters are kept",
              one);
    std::vector<oxShortenedName> seven;
    for (int i = 1; i <= 7; ++i)
        seven.push_back({wxString::Format("group %d", i), wxString::Format("Group name %d", i), "Group"});
    const wxString text = oxShortenedNamesText(seven);
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    ASSERT_EQ(7u, lines.size()) << text;
    EXPECT_EQ("The devices will hold 7 names shorter than they are:", lines[0]);
    EXPECT_EQ("group 1 \"Group name 1\": 5 of its 12 characters are kept", lines[1]);
    EXPECT_EQ("group 5 \"Group name 5\": 5 of its 12 characters are kept", lines[5]);
    EXPECT_EQ("and 2 more", lines[6]);
}

TEST_F(ImageTest, GroupWithoutIdentifierIsLeftOutAndDuplicatesWrittenOnce)
{
    // A group with ID 0 is left out of the image altogether.
    g_GroupPool->Add(new oxOrvaneGroup("Unset", nullptr));
    AddGroup(4, "Four");
    auto* twin = new oxOrvaneGroup("Twin", nullptr);
    g_GroupPool->Add(twin);
    // The twin takes ID 5 by a value copy, so it shares 5 with "Five" instead of being moved to a
    // free ID. The twin comes first in the pool, and its name is the one written for 5.
    twin->m_ID.SetValueFromCopy(std::unique_ptr<bxValueCopy>(AddGroup(5, "Five")->m_ID.CopyValue()).get());
    const Bytes image = EncodePools();
    // Name "Show" fills 32 to 39; the list starts at 40.
    const Bytes groups(image.begin() + 40, image.begin() + 40 + 8 + 8 + 2);
    // Four and its zero take 2 + 5 = 7 bytes, padded to 8; Twin likewise. Then comes the list's
    // zero end word.
    EXPECT_EQ(groups, (Bytes{4, 8, 'F', 'o', 'u', 'r', 0, 0, 5, 8, 'T', 'w', 'i', 'n', 0, 0, 0, 0}));
}

// maxBytes limits the text bytes, not counting the zero, and a cut never splits a character. Two é
// are 4 bytes, so a limit of 3 keeps only the first. Align pads with zeros up to a multiple: "Ab"
// and its zero are 3 bytes, padded to 4. A value of -1 means no limit or no padding.
TEST(ImageText, WrittenAsUtf8CutAtACharacterAndPadded)
{
    struct Case
    {
        const char* utf8;
        int align;
        int maxBytes;
        Bytes expected;
    };
    const Case cases[] = {
        {"Ab", -1, -1, {'A', 'b', 0}},
        {"Ab", 4, -1, {'A', 'b', 0, 0}},
        {"Abc", 4, -1, {'A', 'b', 'c', 0}},
        {"", 2, -1, {0, 0}},
        {"\xc3\xa9\xc3\xa9", -1, 3, {0xC3, 0xA9, 0}},
        {"\xc3\xa9\xc3\xa9", -1, 4, {0xC3, 0xA9, 0xC3, 0xA9, 0}},
        {"Abcdef", 2, 3, {'A', 'b', 'c', 0}},
    };
    for (const Case& c : cases)
    {
        std::uint8_t block[16] = {};
        bxByteWriter out(block, sizeof block);
        ASSERT_TRUE(oxOrvaneBinaryHelper::SaveString(out, wxString::FromUTF8(c.utf8), c.align, c.maxBytes)) << c.utf8;
        EXPECT_EQ(Bytes(block, block + out.Position()), c.expected) << c.utf8 << " align " << c.align;
    }
    std::uint8_t small[3] = {};
    bxByteWriter tight(small, sizeof small);
    // Three bytes cannot hold "Abc" and its zero, so SaveString reports failure.
    EXPECT_FALSE(oxOrvaneBinaryHelper::SaveString(tight, "Abc", -1, -1));

    // No more than the conversion area takes, whatever the limit.
    std::vector<std::uint8_t> big(2048);
    bxByteWriter wide(big.data(), big.size());
    // Even without a limit, 1500 characters advance the writer by exactly 1024 bytes, the size of
    // the conversion area.
    ASSERT_TRUE(oxOrvaneBinaryHelper::SaveString(wide, wxString('x', 1500), -1, -1));
    EXPECT_EQ(wide.Position(), 1024u);
}

// ReadString consumes up to and including the zero byte and fails when there is none. Each byte
// outside a valid UTF-8 sequence becomes '?': the overlong zero C0 80 gives two, the encoded
// surrogate ED A0 80 three, and a sequence cut short by the zero one per byte.
TEST(ImageText, ReadUpToItsZeroWithBadBytesShownAsQuestionMarks)
{
    struct Case
    {
        const char* what;
        Bytes field;
        bool ok;
        const char* utf8;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"plain", {'A', 'b', 0, 'z'}, true, "Ab", 3},
        {"two-byte letter", {0xC3, 0xA9, 0}, true, "\xc3\xa9", 3},
        {"stray byte", {'A', 0xFF, 'B', 0}, true, "A?B", 4},
        {"overlong zero", {0xC0, 0x80, 0}, true, "??", 3},
        {"surrogate", {0xED, 0xA0, 0x80, 0}, true, "???", 4},
        {"sequence cut by the end", {'A', 0xE2, 0x82, 0}, true, "A??", 4},
        {"no zero byte", {'A', 'b'}, false, "", 0},
        {"empty field", {}, false, "", 0},
    };
    for (const Case& c : cases)
    {
        // An empty field is handed over as a null pointer with size 0.
        bxByteReader in(c.field.empty() ? nullptr : c.field.data(), c.field.size());
        wxString text = "untouched";
        EXPECT_EQ(oxOrvaneBinaryHelper::ReadString(in, text), c.ok) << c.what;
        if (c.ok)
        {
            EXPECT_EQ(text, wxString::FromUTF8(c.utf8)) << c.what;
            EXPECT_EQ(in.Position(), c.consumed) << c.what;
        }
    }
    // A text longer than the conversion area is cut to it.
    Bytes longText(1500, 'q');
    longText.push_back(0);
    bxByteReader in(longText.data(), longText.size());
    wxString text;
    ASSERT_TRUE(oxOrvaneBinaryHelper::ReadString(in, text));
    EXPECT_EQ(text.length(), 1023u);
    EXPECT_EQ(in.Position(), longText.size());
}

// Seconds in two-second steps fill bits 0-4, minute 5-10, hour 11-15, day 16-20, month counted
// from 0 bits 21-24, and years since 1980 bits 25-31. 12 Dec 2026 21:05:47 gives 46, 11, 12, 21, 5
// and 47 / 2 = 23. Midnight on 1 Jan 1980 is day 1 alone, 1 << 16.
TEST_F(ImageTest, TimeStampPacksTheClockWithJanuaryAsZero)
{
    struct Case
    {
        wxDateTime when;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {wxDateTime(12, wxDateTime::Dec, 2026, 21, 5, 47), (46u << 25) | (11u << 21) | (12u << 16) | (21u << 11) |
                                                               (5u << 5) | 23u},
        {wxDateTime(1, wxDateTime::Jan, 1980, 0, 0, 0), 1u << 16},
        {wxDateTime(31, wxDateTime::Jan, 2107, 23, 59, 59), (127u << 25) | (31u << 16) | (23u << 11) | (59u << 5) | 29u},
    };
    for (const Case& c : cases)
    {
        bxManualClock clock(c.when);
        // bxSetClock returns the clock it replaces, which is put back after the check.
        bxClock* previous = bxSetClock(&clock);
        EXPECT_EQ(MakeConfigTimeStamp(), c.expected) << c.when.FormatISOCombined();
        bxSetClock(previous);
    }
}

// ---------------------------------------------------------------------------
// Decoding

TEST_F(ImageTest, HandWrittenImageDecodesIntoEveryField)
{
    // Group 9 exists before decoding and must not survive it: decoding replaces the pools rather
    // than merging into them, leaving exactly two groups.
    AddGroup(9, "Old");
    oxOrvaneBinary decoder;
    const Bytes image = RecordsImage();
    ASSERT_TRUE(DecodeExact(image, decoder)) << decoder.GetError();
    EXPECT_EQ(decoder.GetConfigName(), "Show");
    EXPECT_EQ(decoder.GetTimeStamp(), 0x12345678u);
    EXPECT_TRUE(decoder.GetWarnings().empty());

    ASSERT_EQ(g_GroupPool->GetCount(), 2u);
    auto* g1 = static_cast<oxOrvaneGroup*>((*g_GroupPool->GetList())[0]);
    auto* g3 = static_cast<oxOrvaneGroup*>((*g_GroupPool->GetList())[1]);
    EXPECT_EQ(g1->GetID(), 1u);
    EXPECT_EQ(g1->GetGroupName(), "Ab");
    EXPECT_EQ(g3->GetID(), 3u);
    // The group saved with an empty name comes back with the default text, since that text is what
    // the image holds.
    EXPECT_EQ(g3->GetGroupName(), "Orvane Group");

    ASSERT_EQ(g_UserPool->GetCount(), 2u);
    auto* u254 = static_cast<oxOrvaneUser*>((*g_UserPool->GetList())[0]);
    auto* u255 = static_cast<oxOrvaneUser*>((*g_UserPool->GetList())[1]);
    EXPECT_EQ(u254->GetID(), 254u);
    EXPECT_EQ(u254->GetUserName(), "Bo");
    EXPECT_EQ(u254->m_Pincode.GetValue(), 200);
    EXPECT_TRUE(u254->GetRemoteEnable());
    // User 254's tag 18 with value 0 gives Dim 0. User 255 has no tag 18 and comes back as Mute
    // below.
    EXPECT_EQ(u254->m_Dim.GetValue(), 0);
    // Bare word 0 leaves channel 1 untargeted, at -1, and word 1 puts channel 2 on group 1 as a
    // group target.
    EXPECT_EQ(u254->FindChannel(0)->m_ID, -1);
    EXPECT_EQ(u254->FindChannel(1)->m_ID, 1);
    EXPECT_EQ(u254->FindChannel(1)->Is_User, 0);

    EXPECT_EQ(u255->GetID(), 255u);
    EXPECT_EQ(u255->GetUserName(), "Orvane User");
    EXPECT_EQ(u255->m_Pincode.GetValue(), 1234);
    EXPECT_EQ(u255->m_SecuritySetting.GetValue(), 1);
    EXPECT_FALSE(u255->GetRemoteEnable());
    EXPECT_TRUE(u255->GetRemoteDisable());
    EXPECT_TRUE(u255->m_Isolate.GetValue());
    EXPECT_EQ(u255->m_DefaultPriority.GetValue(), 2);
    EXPECT_EQ(u255->m_CueMode.GetValue(), 1);
    EXPECT_EQ(u255->m_Group.GetValue(), 251);
    EXPECT_EQ(u255->m_Volume.GetValue(), -10);
    EXPECT_EQ(u255->m_Dim.GetValue(), -255) << "no Dim tag stands for Mute";
    EXPECT_EQ(u255->m_Announcement.GetValue(), 2);
    EXPECT_EQ(u255->m_Emergency.GetValue(), 3);
    EXPECT_EQ(u255->m_AudioSettings.GetValue(), 0);
    EXPECT_EQ(u255->m_UISettings.GetValue(), 0);
    EXPECT_EQ(u255->m_UISettings.GetDisplayString(), "P") << "choice text follows the decoded presets";
    const oxOrvaneChannel* c1 = u255->FindChannel(0);
    EXPECT_EQ(c1->m_ID, 7);
    EXPECT_EQ(c1->Is_User, 1);
    EXPECT_EQ(c1->Talk_Enable, 2);
    EXPECT_EQ(c1->Call_Send, 0);
    // Call receive was never changed in the build and comes back on.
    EXPECT_EQ(c1->Call_Receive, 1);
    EXPECT_EQ(u255->FindChannel(1)->Alternative_ID, 265);
    const oxOrvaneChannel* c3 = u255->FindChannel(2);
    EXPECT_EQ(c3->Priority, 3);
    EXPECT_EQ(c3->Talk_Enable, 3);
    EXPECT_EQ(c3->Channel_Enhanced, 1);
    EXPECT_EQ(c3->Channel_Enabled, 0);
    // Channels past the three entries in the record come back untargeted.
    EXPECT_EQ(u255->FindChannel(3)->m_ID, -1);

    ASSERT_EQ(g_AudioSettingPool->GetCount(), 1u);
    auto* audio = static_cast<oxOrvaneAudioSetting*>(g_AudioSettingPool->GetList()->front());
    EXPECT_EQ(audio->m_Name.GetValue(), "Mic");
    EXPECT_EQ(audio->m_Source.GetValue(), 1);
    EXPECT_EQ(audio->m_Gain.GetRawValue(), 70);
    EXPECT_EQ(audio->m_AutoGain.GetValue(), 3);
    EXPECT_EQ(audio->m_Threshold.GetValue(), 60);
    EXPECT_EQ(audio->m_BiasVoltage.GetValue(), 1);
    EXPECT_EQ(audio->m_SideTone.GetRawValue(), 210);
    EXPECT_EQ(audio->m_GateHold.GetValue(), 2);
    ASSERT_EQ(g_SecuritySettingPool->GetCount(), 1u);
    auto* security = static_cast<oxOrvaneSecuritySetting*>(g_SecuritySettingPool->GetList()->front());
    EXPECT_EQ(security->GetName(), "Lock");
    EXPECT_EQ(security->GetDeniedBits(), 0x40u);
    ASSERT_EQ(g_ColorSettingPool->GetCount(), 1u);
    auto* color = static_cast<oxOrvaneColorSetting*>(g_ColorSettingPool->GetList()->front());
    EXPECT_EQ(color->GetName(), "Priority");
    EXPECT_EQ(color->GetStatusNr(), 3u);
    EXPECT_EQ(color->GetColor(), oxOrvaneColorSetting::ORANGE);
    EXPECT_EQ(color->GetBlinkColor(), oxOrvaneColorSetting::BLUE);
    EXPECT_EQ(color->GetBehaviour(), oxOrvaneColorSetting::BLINK_HALF_S);
    EXPECT_TRUE(g_GenericSetting->GetUseCustomMulticast());
    EXPECT_EQ(g_GenericSetting->GetCustomMulticastAddress(), "239.2.3.4");
    EXPECT_TRUE(g_GenericSetting->GetReadOutBlocked());
    EXPECT_EQ(g_GenericSetting->GetTechPincode(), 4321u);
    ASSERT_EQ(g_UISettingPool->GetCount(), 1u);
    auto* ui = static_cast<oxOrvaneUISetting*>(g_UISettingPool->GetList()->front());
    EXPECT_EQ(ui->GetName(), "P");
    EXPECT_EQ(ui->DisplayFlip().GetValue(), 3);
    // The decoded display flip is shown. Button (2, 2), absent from the record, comes back hidden.
    EXPECT_FALSE(ui->DisplayFlip().HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_EQ(ui->Button(2, 3)->GetValue(), 32);
    EXPECT_TRUE(ui->Button(2, 2)->HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_TRUE(m_Prompt.shown.empty());
}

TEST_F(ImageTest, ChecksumOverSignedBytesIsAccepted)
{
    Bytes image = RecordsImage();
    // Passing true seals the checksum as a sum over signed bytes. The decoder accepts that form as
    // well as the one RecordsImage uses.
    oxtest::SealChecksum(image, true);
    oxOrvaneBinary decoder;
    EXPECT_TRUE(DecodeExact(image, decoder)) << decoder.GetError();
    EXPECT_EQ(g_UserPool->GetCount(), 2u);
}

TEST_F(ImageTest, ChannelEntriesAboveThirtyTwoAreReadAndIgnored)
{
    // Name offset 4 + 68 + 2 = 74. "Z" and its zero make the length 76, and the last zero word
    // ends the user list. Only 32 channels exist, so entries 33 and 34 are read past and dropped,
    // while channel 32 holds group 32.
    ImageBuilder user;
    // 34 default entries on groups 1..34, then the end pair; name at 4 + 68 + 2.
    user.u8({5, 76, 34, 74});
    for (int n = 1; n <= 34; ++n)
        user.u16(static_cast<std::uint32_t>(n));
    user.u8({0, 0}).text("Z").u16(0);
    oxOrvaneBinary decoder;
    // An empty group list is just its zero end word.
    ASSERT_TRUE(DecodeExact(Assemble({0, 0}, user.bytes), decoder)) << decoder.GetError();
    ASSERT_EQ(g_UserPool->GetCount(), 1u);
    auto* u = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front());
    EXPECT_EQ(u->GetUserName(), "Z");
    EXPECT_EQ(u->FindChannel(31)->m_ID, 32);
    EXPECT_EQ(u->GetChannels().size(), 32u);
}

// An entry without a target keeps nothing, not its settings word and not its display word. Both
// channels stay default with no display target, while the third entry shows that later entries are
// still read.
TEST_F(ImageTest, EntriesWithoutTargetSetNothing)
{
    ImageBuilder user;
    // Code 0 and code 256 (user 0), each with a settings word and a display
    // target; then a user target 300 with priority 2.
    user.u8({6, 24, 3, 22}).u16(0x2000).u16(0x0003).u16(0x1005).u16(0x2100).u16(0x0003).u16(0x1005);
    // Code 0x1000 | 556 is user 556 - 256 = 300 with one settings word following. The settings
    // word 0x001E is priority 2, as in the channel-entry test.
    user.u16(0x1000 | 556).u16(0x001E).u8({0, 0}).text("N").u16(0);
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(Assemble({0, 0}, user.bytes), decoder)) << decoder.GetError();
    auto* u = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front());
    for (int index : {0, 1})
    {
        const oxOrvaneChannel* c = u->FindChannel(index);
        EXPECT_EQ(c->m_ID, -1) << index;
        EXPECT_TRUE(c->IsDefault()) << index;
        EXPECT_EQ(c->Alternative_ID, -1) << index;
    }
    EXPECT_EQ(u->FindChannel(2)->m_ID, 300);
    EXPECT_EQ(u->FindChannel(2)->Is_User, 1);
    EXPECT_EQ(u->FindChannel(2)->Priority, 2);
}

// A target code stands for a group below 256 and for user code - 256 above;
// users end at 3000, so a code past that names nobody: the channel is left
// without a target and the fact is listed, so that what was read can always
// be sent again.
TEST_F(ImageTest, TargetCodesPastTheLastUserLeaveTheChannelWithoutTarget)
{
    struct Case
    {
        std::uint16_t code;
        int id;
        int isUser;
        bool listed;
    };
    const Case cases[] = {
        {255, 255, 0, false},
        {257, 1, 1, false},
        {3256, 3000, 1, false},
        {3257, -1, 0, true},
        {4095, -1, 0, true},
    };
    for (const Case& c : cases)
    {
        // Priority shows whether the settings word 0x0003 was applied: 3 when the target is kept,
        // and the default 0 when the channel is left untargeted. Code 3256 = 3000 + 256 is the
        // last user, while 3257 would be user 3001. Only those past the last user produce the one
        // warning, which names the user.
        ClearPools();
        ImageBuilder user;
        user.u8({6, 14, 1, 10}).u16(c.code | 0x1000).u16(0x0003).u8({0, 0}).text("N").u16(0);
        oxOrvaneBinary decoder;
        ASSERT_TRUE(DecodeExact(Assemble({0, 0}, user.bytes), decoder)) << c.code << ": " << decoder.GetError();
        const oxOrvaneChannel* channel =
            static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front())->FindChannel(0);
        EXPECT_EQ(channel->m_ID, c.id) << c.code;
        EXPECT_EQ(channel->Is_User, c.isUser) << c.code;
        EXPECT_EQ(channel->Priority, c.listed ? 0 : 3) << c.code;
        ASSERT_EQ(decoder.GetWarnings().size(), c.listed ? 1u : 0u) << c.code;
        if (c.listed)
        {
            EXPECT_NE(decoder.GetWarnings()[0].Find(wxString::Format("channel 1 targets user %d", c.code - 256)),
                      wxNOT_FOUND)
                << decoder.GetWarnings()[0];
        }
        // What was read is sent again.
        oxOrvaneBinary encoder("x", 0);
        EXPECT_NE(encoder.Encode(), nullptr) << c.code << ": " << encoder.GetError();
    }
}

// Extra words after the settings word say what they are in their top four
// bits; only type 1 is the display target.
TEST_F(ImageTest, OnlyTheDisplayWordSetsTheDisplayTarget)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint16_t> extra; // after the settings word
        int display;
    };
    const Case cases[] = {
        {"display word", {0x1109}, 265},
        {"word of type 2", {0x2109}, -1},
        {"word of type 0", {0x0109}, -1},
        {"word of type 15", {0xF109}, -1},
        {"display word after another", {0x3005, 0x1007}, 7},
    };
    for (const Case& c : cases)
    {
        ClearPools();
        const std::size_t words = 2 + c.extra.size();
        ImageBuilder user;
        // Identifier 6, one entry, and the name after the entry's words and the tags' 0, 0 pair.
        // With one extra word, words is 3, the name sits at 4 + 6 + 2 = 12 and the length is 14.
        user.u8({6, int(4 + 2 * words + 4), 1, int(4 + 2 * words + 2)});
        user.u16(static_cast<std::uint32_t>(3 | (1 + c.extra.size()) << 12)).u16(0x0003);
        for (std::uint16_t word : c.extra)
            user.u16(word);
        user.u8({0, 0}).text("N").u16(0);
        oxOrvaneBinary decoder;
        ASSERT_TRUE(DecodeExact(Assemble({0, 0}, user.bytes), decoder)) << c.what << ": " << decoder.GetError();
        const oxOrvaneChannel* channel =
            static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front())->FindChannel(0);
        EXPECT_EQ(channel->m_ID, 3) << c.what;
        EXPECT_EQ(channel->Priority, 3) << c.what;
        EXPECT_EQ(channel->Alternative_ID, c.display) << c.what;
    }
}

// Read Out Blocked is bit 0 of the generic record's second byte; the other
// bits say nothing about it.
TEST_F(ImageTest, ReadOutBlockedIsBitZeroOfItsByte)
{
    const std::pair<int, bool> cases[] = {{0x00, false}, {0x01, true}, {0x02, false}, {0x03, true}, {0xFE, false}};
    for (const auto& c : cases)
    {
        ImageBuilder settings;
        // Five offsets, then zeros to 128, where the audio list begins. Each empty list is its
        // zero end word, and the generic record at 140 ends at 150 and pads to 152.
        settings.u32(128).u32(132).u32(136).u32(140).u32(152).zeros(128 - 20);
        settings.u16(0).padTo(4);                                          // 128: audio
        settings.u16(0).padTo(4);                                          // 132: security
        settings.u16(0).u16(0);                                            // 136: colours
        settings.u8({8, c.first}).u16(77).u8({0, 0, 0, 0}).u16(0).padTo(4); // 140: generic
        settings.u16(0).padTo(4);                                          // 152: user interface
        g_GenericSetting->SetReadOutBlocked(!c.second);
        oxOrvaneBinary decoder;
        ASSERT_TRUE(DecodeExact(Assemble({0, 0}, {0, 0}, settings.bytes), decoder)) << decoder.GetError();
        EXPECT_EQ(g_GenericSetting->GetReadOutBlocked(), c.second) << "byte " << c.first;
        EXPECT_EQ(g_GenericSetting->GetTechPincode(), 77u) << "byte " << c.first;
    }
}

// Each out-of-range value is set back to the value checked below and listed once as a warning,
// five in all, with no prompt shown. The values are Pincode 0x2710 = 10000 from tags 1 and 2,
// Volume 0xD8 = -40, Dim 5, Cue Mode 9 and a tech pincode of 10000. Default Priority 0 is in range
// and adds no warning.
TEST_F(ImageTest, ValuesOutOfRangeAreListedAndLeftWithoutAMessageBox)
{
    ImageBuilder user;
    // Pincode 10000, Volume -40, Dim 5, Cue Mode 9; Default Priority 0 is fine.
    user.u8({5, 20, 0, 18, 1, 0x10, 2, 0x27, 17, 0xD8, 18, 5, 7, 9, 6, 0, 0, 0}).text("W").u16(0);
    ImageBuilder settings;
    // Only four offsets, the first list at 16, so this block has no user-interface list. Audio is
    // at 16, security at 20, colours at 24, and the generic record at 26 holds tech pincode 10000.
    settings.u32(16).u32(20).u32(24).u32(26).u16(0).zeros(2).u16(0).zeros(2).u16(0);
    settings.u8({8, 0}).u16(10000).u8({0, 0, 0, 0}).u16(0);
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(Assemble({0, 0}, user.bytes, settings.bytes), decoder)) << decoder.GetError();
    auto* u = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front());
    EXPECT_EQ(u->m_Pincode.GetValue(), 0);
    EXPECT_EQ(u->m_Volume.GetValue(), -6);
    EXPECT_EQ(u->m_Dim.GetValue(), 0);
    EXPECT_EQ(u->m_CueMode.GetValue(), 0);
    EXPECT_EQ(u->m_DefaultPriority.GetValue(), 0);
    EXPECT_EQ(g_GenericSetting->GetTechPincode(), 0u);
    const wxArrayString& warnings = decoder.GetWarnings();
    EXPECT_EQ(warnings.size(), 5u);
    const wxString all = wxJoin(warnings, '\n');
    for (const char* expected : {"User 5: Pincode 10000", "User 5: program-audio Volume -40", "Dim 5", "Cue Mode 9",
                                 "Tech Pincode 10000"})
        EXPECT_NE(all.Find(expected), wxNOT_FOUND) << expected << " in " << all;
    EXPECT_TRUE(m_Prompt.shown.empty());
}

// Nine colour settings appear when the image has no settings block, or a block with no
// user-interface list. A block that has that list, even an empty one, leaves the colour pool as
// the image gives it, here empty.
TEST_F(ImageTest, ColourPoolIsFilledOnlyWhenThereIsNoUserInterfaceList)
{
    const Bytes noUiList = [] {
        ImageBuilder s;
        s.u32(16).u32(20).u32(24).u32(26).u16(0).zeros(2).u16(0).zeros(2).u16(0);
        s.u8({8, 0, 0, 0, 0, 0, 0, 0}).u16(0);
        return s.bytes;
    }();
    const Bytes emptyUiList = [] {
        ImageBuilder s;
        // Five offsets, the first list at 20, so this header includes a user-interface list at 40,
        // which holds only its end word.
        s.u32(20).u32(24).u32(28).u32(30).u32(40).u16(0).zeros(2).u16(0).zeros(2).u16(0);
        s.u8({8, 0, 0, 0, 0, 0, 0, 0}).u16(0).u16(0);
        return s.bytes;
    }();
    struct Case
    {
        const char* what;
        Bytes settings;
        std::size_t colours;
    };
    const Case cases[] = {{"no settings block", {}, 9}, {"no user-interface list", noUiList, 9},
                          {"empty user-interface list", emptyUiList, 0}};
    for (const Case& c : cases)
    {
        ClearPools();
        oxOrvaneBinary decoder;
        ASSERT_TRUE(DecodeExact(Assemble({0, 0}, {0, 0}, c.settings), decoder)) << c.what << decoder.GetError();
        EXPECT_EQ(g_ColorSettingPool->GetCount(), c.colours) << c.what;
    }
}

// A preset whose properties are all left hidden must still keep its name through encoding and
// decoding.
TEST_F(ImageTest, UserInterfacePresetWithoutVisiblePropertyKeepsItsName)
{
    auto* plain = new oxOrvaneUISetting("Plain", nullptr);
    g_UISettingPool->Add(plain);
    const Bytes image = EncodePools();
    ClearPools();
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(image, decoder)) << decoder.GetError();
    ASSERT_EQ(g_UISettingPool->GetCount(), 1u);
    EXPECT_EQ(static_cast<oxOrvaneUISetting*>(g_UISettingPool->GetList()->front())->GetName(), "Plain");
}

// Encoding and decoding each create the generic setting when the global is null. An image encoded
// from that default has custom multicast off.
TEST_F(ImageTest, MissingGenericSettingIsCreatedForEncodingAndDecoding)
{
    delete g_GenericSetting;
    g_GenericSetting = nullptr;
    const Bytes image = EncodePools();
    ASSERT_NE(g_GenericSetting, nullptr);
    EXPECT_FALSE(image.empty());
    delete g_GenericSetting;
    g_GenericSetting = nullptr;
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(image, decoder)) << decoder.GetError();
    ASSERT_NE(g_GenericSetting, nullptr);
    EXPECT_FALSE(g_GenericSetting->GetUseCustomMulticast());
}

// ---------------------------------------------------------------------------
// Round trip

// A configuration with every field the image carries away from its default.
void BuildFullConfiguration()
{
    // IDs 1, 2 and 250 sit at the bottom and top of the group range, and the third name holds a
    // two-byte UTF-8 letter.
    AddGroup(1, "Stage");
    AddGroup(2, "Lights");
    AddGroup(250, wxString::FromUTF8("B\xc3\xbchne"));
    // Presets first, so the users' choice lists hold them.
    for (int i = 0; i < 2; ++i)
    {
        auto* audio = new oxOrvaneAudioSetting();
        audio->m_Name.SetValue(wxString::Format("Audio%d", i));
        audio->m_Source.SetValue(2);
        audio->m_Gain.SetRawValue(80);
        audio->m_AutoGain.SetValue(1);
        audio->m_Threshold.SetValue(40);
        audio->m_BiasVoltage.SetValue(1);
        audio->m_SideTone.SetRawValue(255);
        audio->m_GateHold.SetValue(3);
        g_AudioSettingPool->Add(audio);
        auto* security = new oxOrvaneSecuritySetting(wxString::Format("Security%d", i), nullptr);
        security->SetDeniedBits(i ? 0x1FFF : 0x1234);
        g_SecuritySettingPool->Add(security);
        auto* ui = new oxOrvaneUISetting(wxString::Format("UI%d", i), nullptr);
        // Each property made non-default also has its flags cleared, so it is not hidden and goes
        // into the image.
        for (bxEnumProperty* p : {&ui->UserInterfaceMode(), &ui->TalkButton(), ui->Encoder(2), ui->Button(1, 18),
                                  ui->Button(2, 1)})
        {
            p->SetValue(1);
            p->SetFlags(0);
        }
        ui->UpdateCategoryVisibility();
        g_UISettingPool->Add(ui);
    }
    for (unsigned int status = 1; status <= 9; ++status)
    {
        auto* color = new oxOrvaneColorSetting(oxOrvaneColorSetting::StatusName(status), nullptr, status);
        // Nine statuses, each with colour status % 8, blink colour 7 and behaviour status % 5, so
        // neighbouring entries differ.
        color->SetColors(static_cast<int>(status % 8), 7, static_cast<int>(status % 5));
        g_ColorSettingPool->Add(color);
    }
    // Users 1 and 254 take the short form, and 255 and 3000 the long form. 3000 is the highest
    // user a target can name.
    for (unsigned int id : {1u, 254u, 255u, 3000u})
    {
        oxOrvaneUser* u = AddUser(id, wxString::Format("User%u", id));
        for (int n = 0; n < oxCHANNEL_COUNT; ++n)
        {
            oxOrvaneChannel* c = u->FindChannel(n);
            // Odd channels target user id % 250 + 1 and even ones group n + 1. Two channels in
            // three get display target 256 + n, and each settings field varies with n.
            c->m_ID = n % 2 ? static_cast<int>(id % 250 + 1) : n + 1;
            c->Is_User = n % 2;
            c->Talk_Enable = static_cast<int8_t>(n % 4);
            c->Priority = (n + 1) % 4;
            c->Call_Send = n % 3 == 0;
            c->Call_Receive = n % 5 != 0;
            c->Channel_Enabled = n % 7 != 0;
            c->Channel_Enhanced = n % 2 == 0;
            c->Alternative_ID = n % 3 ? 256 + n : -1;
        }
        u->m_Pincode.SetValue(9999);
        u->m_SecuritySetting.SetValue(1);
        u->SetRemoteEnable(true);
        u->SetRemoteDisable(true);
        u->m_Isolate.SetValue(true);
        u->m_DefaultPriority.SetValue(0);
        u->m_CueMode.SetValue(2);
        u->m_Group.SetValue(250);
        u->m_Volume.SetValue(6);
        // User 1 has Dim Mute, which travels as a missing tag; the others have -12.
        u->m_Dim.SetValue(id == 1 ? -255 : -12);
        u->m_Announcement.SetValue(1);
        u->m_Emergency.SetValue(2);
        u->m_AudioSettings.SetValue(1);
        u->m_UISettings.SetValue(1);
    }
    g_GenericSetting->SetUseCustomMulticast(true);
    g_GenericSetting->SetCustomMulticastAddress("239.255.0.7");
    g_GenericSetting->SetReadOutBlocked(true);
    g_GenericSetting->SetTechPincode(9999);
}

// A text description of the whole configuration is compared before encoding and after decoding.
// Encoding the decoded pools again must then give the same bytes. The path carries a UTF-8 ß, so
// the name must come back in UTF-8.
TEST_F(ImageTest, EveryCarriedFieldComesBackEqual)
{
    BuildFullConfiguration();
    const std::string before = oxtest::DescribeConfiguration();
    const Bytes image = EncodePools(wxString::FromUTF8("/shows/Gro\xc3\x9f Show.ovx"), 0xCAFEF00D);
    ClearPools();
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(image, decoder)) << decoder.GetError();
    EXPECT_EQ(oxtest::DescribeConfiguration(), before);
    EXPECT_EQ(decoder.GetConfigName(), wxString::FromUTF8("Gro\xc3\x9f Show"));
    EXPECT_EQ(decoder.GetTimeStamp(), 0xCAFEF00Du);
    EXPECT_TRUE(decoder.GetWarnings().empty());
    EXPECT_EQ(EncodePools(wxString::FromUTF8("/shows/Gro\xc3\x9f Show.ovx"), 0xCAFEF00D), image);
}

// Fields the image leaves out come back at the values the decoder gives them. Empty group, user
// and preset names come back as default text, a group description as the group default, and the
// colour setting's name from its status, 7 here. The multicast address not in use comes back as
// 0.0.0.0.
TEST_F(ImageTest, FieldsTheImageDoesNotCarryComeBackAsTheFormatDefines)
{
    AddGroup(1, "")->m_Description.SetValue("kept only in files");
    oxOrvaneUser* user = AddUser(1, "", {-1, -1, 1});
    // Settings of untargeted channels below the highest targeted one, and
    // of every channel above it, do not travel.
    user->FindChannel(0)->Priority = 3;
    user->FindChannel(1)->Alternative_ID = 5;
    user->FindChannel(4)->Talk_Enable = 0;
    auto* audio = new oxOrvaneAudioSetting();
    audio->m_Name.SetValue("");
    g_AudioSettingPool->Add(audio);
    g_SecuritySettingPool->Add(new oxOrvaneSecuritySetting("", nullptr));
    g_ColorSettingPool->Add(new oxOrvaneColorSetting("Whatever", nullptr, 7));
    g_UISettingPool->Add(new oxOrvaneUISetting("", nullptr));
    g_GenericSetting->SetCustomMulticastAddress("239.9.9.9"); // not in use

    const Bytes image = EncodePools();
    ClearPools();
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(image, decoder)) << decoder.GetError();

    auto* group = static_cast<oxOrvaneGroup*>(g_GroupPool->GetList()->front());
    EXPECT_EQ(group->GetGroupName(), "Orvane Group");
    EXPECT_EQ(group->m_Description.GetValue(), "Orvane Group");
    auto* u = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front());
    EXPECT_EQ(u->GetUserName(), "Orvane User");
    EXPECT_TRUE(u->FindChannel(0)->IsDefault());
    EXPECT_EQ(u->FindChannel(1)->Alternative_ID, -1);
    EXPECT_EQ(u->FindChannel(4)->Talk_Enable, 1);
    EXPECT_EQ(static_cast<oxOrvaneAudioSetting*>(g_AudioSettingPool->GetList()->front())->m_Name.GetValue(), "---");
    EXPECT_EQ(static_cast<oxOrvaneSecuritySetting*>(g_SecuritySettingPool->GetList()->front())->GetName(), "---");
    EXPECT_EQ(static_cast<oxOrvaneColorSetting*>(g_ColorSettingPool->GetList()->front())->GetName(), "Attention");
    EXPECT_EQ(static_cast<oxOrvaneUISetting*>(g_UISettingPool->GetList()->front())->GetName(), "---");
    EXPECT_FALSE(g_GenericSetting->GetUseCustomMulticast());
    EXPECT_EQ(g_GenericSetting->GetCustomMulticastAddress(), "0.0.0.0");
}

TEST_F(ImageTest, ColourSettingOfValueZeroDoesNotCutOffTheColoursAfterIt)
{
    // A fresh template (status 0, black on black, no blinking) packs to the
    // list's end marker; written as it is, the device and the decoder would
    // stop there and lose every status after it.
    auto* idle = new oxOrvaneColorSetting("Idle", nullptr, 1);
    idle->SetColors(oxOrvaneColorSetting::WHITE, oxOrvaneColorSetting::BLACK, 0);
    g_ColorSettingPool->Add(idle);
    g_ColorSettingPool->Add(new oxOrvaneColorSetting());
    auto* talk = new oxOrvaneColorSetting("Talk", nullptr, 4);
    talk->SetColors(oxOrvaneColorSetting::RED, oxOrvaneColorSetting::BLACK, 0);
    g_ColorSettingPool->Add(talk);

    // The colour list is found through the settings block: header word 24 gives the block, and
    // block words 8 and 12 give the colour and generic lists.
    const Bytes image = EncodePools();
    const std::size_t block = oxtest::Get32(image, 24);
    const std::size_t colours = block + oxtest::Get32(image, block + 8);
    const std::size_t generic = block + oxtest::Get32(image, block + 12);
    // status 1 white (1 << 3 | 1 << 10), status 4 red (2 << 3 | 4 << 10), end
    EXPECT_EQ(Bytes(image.begin() + colours, image.begin() + generic), (Bytes{0x08, 0x04, 0x10, 0x10, 0, 0}));

    ClearPools();
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(image, decoder)) << decoder.GetError();
    // The zero-packing template is left out, so two settings come back, the last being status 4 in
    // red.
    ASSERT_EQ(g_ColorSettingPool->GetCount(), 2u);
    auto* last = static_cast<oxOrvaneColorSetting*>(g_ColorSettingPool->GetList()->back());
    EXPECT_EQ(last->GetStatusNr(), 4u);
    EXPECT_EQ(last->GetColor(), oxOrvaneColorSetting::RED);
}

// ---------------------------------------------------------------------------
// Encoder refusals

TEST_F(ImageTest, ValueThatDoesNotFitItsFieldStopsTheEncoderNamingTheOwner)
{
    // Each case adds one user, Anna, with one value too big for its field. The encoder must then
    // return null with length 0 and an error naming both the user and the field. Preset positions
    // from 256, announcement 300 and group 256 exceed a byte. A user target of 3840 gives code
    // 4096, past 12 bits, as is display target 4096. Channel numbers in the errors count from 1,
    // so FindChannel(2) is "channel 3".
    struct Case
    {
        const char* what;
        std::function<void()> set;
        const char* mentions;
    };
    const Case cases[] = {
        {"audio preset position 300", [] { AddUser(7, "Anna")->m_AudioSettings.SetValue(300); }, "Audio Settings"},
        {"ui preset position 256", [] { AddUser(7, "Anna")->m_UISettings.SetValue(256); }, "User Interface"},
        {"security position 256", [] { AddUser(7, "Anna")->m_SecuritySetting.SetValue(256); }, "Security"},
        {"announcement 300", [] { AddUser(7, "Anna")->m_Announcement.SetValue(300); }, "Announcement"},
        {"program group 256", [] { AddUser(7, "Anna")->m_Group.SetValue(256); }, "Group"},
        {"user target beyond 12 bits",
         [] {
             oxOrvaneChannel* c = AddUser(7, "Anna")->FindChannel(2);
             c->m_ID = 3840;
             c->Is_User = 1;
         },
         "channel 3"},
        {"display target beyond 12 bits",
         [] {
             oxOrvaneChannel* c = AddUser(7, "Anna")->FindChannel(0);
             c->m_ID = 1;
             c->Alternative_ID = 4096;
         },
         "display target"},
        // Codes from 256 stand for users: a group there would come back as
        // a user, and no identifier above 3000 exists.
        {"group target 256", [] { AddUser(7, "Anna")->FindChannel(2)->m_ID = 256; }, "channel 3 targets group 256"},
        {"group target 300", [] { AddUser(7, "Anna")->FindChannel(4)->m_ID = 300; }, "channel 5 targets group 300"},
        {"group target 3500", [] { AddUser(7, "Anna")->FindChannel(0)->m_ID = 3500; }, "channel 1 targets group 3500"},
        {"user target 3001",
         [] {
             oxOrvaneChannel* c = AddUser(7, "Anna")->FindChannel(31);
             c->m_ID = 3001;
             c->Is_User = 1;
         },
         "channel 32 targets user 3001"},
        {"user target 3500",
         [] {
             oxOrvaneChannel* c = AddUser(7, "Anna")->FindChannel(1);
             c->m_ID = 3500;
             c->Is_User = 1;
         },
         "channel 2 targets user 3500"},
    };
    for (const Case& c : cases)
    {
        ClearPools();
        c.set();
        oxOrvaneBinary encoder("x", 0);
        EXPECT_EQ(encoder.Encode(), nullptr) << c.what;
        EXPECT_EQ(encoder.GetLength(), 0u) << c.what;
        EXPECT_NE(encoder.GetError().Find("Anna"), wxNOT_FOUND) << c.what << ": " << encoder.GetError();
        EXPECT_NE(encoder.GetError().Find(c.mentions), wxNOT_FOUND) << c.what << ": " << encoder.GetError();
    }
    // A colour setting with colour 8 also stops the encoder, and the error names the setting,
    // Hold.
    ClearPools();
    auto* color = new oxOrvaneColorSetting("Hold", nullptr, 8);
    color->SetColors(8, 0, 0);
    g_ColorSettingPool->Add(color);
    oxOrvaneBinary encoder("x", 0);
    EXPECT_EQ(encoder.Encode(), nullptr);
    EXPECT_NE(encoder.GetError().Find("Hold"), wxNOT_FOUND) << encoder.GetError();
}

// The targets at the edges of what the image carries travel as what they are.
TEST_F(ImageTest, HighestGroupAndUserTargetsComeBackAsTheyWere)
{
    // Group 255 is the highest group code and user 3000 the highest user code, 3256. Both come
    // back as the same kind of target.
    oxOrvaneUser* anna = AddUser(7, "Anna");
    anna->FindChannel(0)->m_ID = 255;
    oxOrvaneChannel* user = anna->FindChannel(1);
    user->m_ID = 3000;
    user->Is_User = 1;
    const Bytes image = EncodePools();
    ASSERT_FALSE(image.empty());
    oxOrvaneBinary decoder;
    ASSERT_TRUE(decoder.Decode(image.data(), image.size(), nullptr, nullptr)) << decoder.GetError();
    auto* back = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front());
    EXPECT_EQ(back->FindChannel(0)->m_ID, 255);
    EXPECT_EQ(back->FindChannel(0)->Is_User, 0);
    EXPECT_EQ(back->FindChannel(1)->m_ID, 3000);
    EXPECT_EQ(back->FindChannel(1)->Is_User, 1);
}

// Every text passes a 1024-byte conversion area: one that does not fit
// stops the encoder, naming its owner and its length, while a text that
// fits is cut to its field as before. The objects keep no name that long
// (the longest, in four-byte characters, fits the area); the names here are
// set past that limit.
TEST_F(ImageTest, TextOfTheConversionAreaOrLongerStopsTheEncoder)
{
    const wxString long1024('x', 1024);
    // 342 three-byte letters: 1026 bytes in 342 characters.
    const wxString wide(wxUniChar(0x20AC), 342);
    // Lifts the Name property's length limit so a test can store a name past what the object would
    // otherwise keep.
    auto unbounded = [](bxObjectWithProperties* object, const wxString& name) {
        auto* text = dynamic_cast<bxStringProperty*>(object->FindPropertyByLabel("Name"));
        ASSERT_NE(nullptr, text);
        text->SetMaxLength(-1);
        text->SetValue(name);
    };
    struct Case
    {
        const char* what;
        std::function<void()> set;
        wxString path;
        const char* mentions;
    };
    // Each error gives the owner and the name's byte length, and every error also mentions 1023.
    // The 342 three-byte characters make 1026 bytes.
    const Case cases[] = {
        {"user name", [&] { unbounded(AddUser(7, ""), long1024); }, "x", "user 7 is 1024 bytes"},
        {"user name in three-byte letters", [&] { unbounded(AddUser(9, ""), wide); }, "x",
         "user 9 is 1026 bytes"},
        {"group name", [&] { unbounded(AddGroup(4, ""), long1024); }, "x", "group 4 is 1024 bytes"},
        {"audio preset name",
         [&] {
             auto* audio = new oxOrvaneAudioSetting();
             unbounded(audio, long1024);
             g_AudioSettingPool->Add(audio);
         },
         "x", "audio preset \"xxx"},
        {"security preset name",
         [&] {
             auto* security = new oxOrvaneSecuritySetting("", nullptr);
             unbounded(security, wide);
             g_SecuritySettingPool->Add(security);
         },
         "x", "security preset"},
        {"user-interface preset name",
         [&] {
             g_UISettingPool->Add(new oxOrvaneUISetting("Belt", nullptr));
             auto* ui = new oxOrvaneUISetting("", nullptr);
             unbounded(ui, long1024);
             g_UISettingPool->Add(ui);
         },
         "x", "user-interface preset 2 is 1024 bytes"},
        {"configuration name", [] {}, "/shows/" + long1024 + ".ovx", "configuration name is 1024 bytes"},
    };
    for (const Case& c : cases)
    {
        ClearPools();
        c.set();
        oxOrvaneBinary encoder(c.path, 0);
        EXPECT_EQ(encoder.Encode(), nullptr) << c.what;
        EXPECT_EQ(encoder.GetLength(), 0u) << c.what;
        EXPECT_NE(encoder.GetError().Find(c.mentions), wxNOT_FOUND) << c.what << ": " << encoder.GetError();
        EXPECT_NE(encoder.GetError().Find("1023"), wxNOT_FOUND) << c.what << ": " << encoder.GetError();
    }

    // The longest name a user keeps, in four-byte characters, fits the area.
    ClearPools();
    // Without the lifted limit, the user's name property keeps a shorter name than was given, and
    // the encoder accepts it.
    AddUser(7, wxString(wxUniChar(0x1F3A4), 1000));
    oxOrvaneBinary longest("x", 0);
    EXPECT_NE(longest.Encode(), nullptr) << longest.GetError();

    // One byte less fits the area; the name is cut to its field.
    ClearPools();
    // 1023 bytes plus the zero fill the area exactly, so both names pass the area. The
    // configuration name then comes back whole, while the user name is cut to its field.
    unbounded(AddUser(7, ""), wxString('x', 1023));
    const Bytes image = EncodePools("/shows/" + wxString('n', 1023) + ".ovx");
    ASSERT_FALSE(image.empty());
    oxOrvaneBinary decoder;
    ASSERT_TRUE(decoder.Decode(image.data(), image.size(), nullptr, nullptr)) << decoder.GetError();
    EXPECT_EQ(decoder.GetConfigName(), wxString('n', 1023));
    auto* back = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front());
    // The name starts at 18 (header 4, six tags and the end pair): 253 - 18.
    EXPECT_EQ(back->GetUserName(), wxString('x', 235));
}

// 1300 users at about 230 bytes each need close to 300000 bytes, above the 256000-byte buffer. The
// error's fourth word is the size needed, and the text also names the limit. Removing users 1001
// to 1300 brings the image within it.
TEST_F(ImageTest, ConfigurationLargerThanTheBufferIsRefusedWithTheSizeItNeeds)
{
    // Each user: 32 six-byte entries, tags and name, about 230 bytes.
    for (unsigned int id = 1; id <= 1300; ++id)
    {
        oxOrvaneUser* u = AddUser(id, "U");
        for (oxOrvaneChannel* c : u->GetChannels())
            c->m_ID = 1, c->Alternative_ID = 2;
    }
    oxOrvaneBinary encoder("x", 0);
    EXPECT_EQ(encoder.Encode(), nullptr);
    EXPECT_EQ(encoder.GetLength(), 0u);
    unsigned long needed = 0;
    const wxString error = encoder.GetError();
    ASSERT_TRUE(error.AfterFirst(' ').AfterFirst(' ').AfterFirst(' ').BeforeFirst(' ').ToULong(&needed)) << error;
    EXPECT_GT(needed, 256000u) << error;
    EXPECT_NE(error.Find("256000"), wxNOT_FOUND) << error;

    // Within the limit the same users fit.
    for (unsigned int id = 1001; id <= 1300; ++id)
        g_UserPool->Remove(g_UserPool->GetList()->back(), false, true, true);
    oxOrvaneBinary smaller("x", 0);
    EXPECT_NE(smaller.Encode(), nullptr) << smaller.GetError();
    EXPECT_LE(smaller.GetLength(), 256000u);
}

// ---------------------------------------------------------------------------
// Damaged images: rejected, nothing read outside, nothing changed.

TEST_F(ImageTest, DamagedImagesAreRejectedAndLeaveTheConfigurationAlone)
{
    // Each case damages one field of the hand-written image. Unless the checksum itself is under
    // test, the image is resealed, so the decoder must catch the damaged field. The decoder must
    // fail with an error, report time stamp 0 and leave unchanged the full configuration loaded
    // before it.
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool reseal;
    };
    // set8 and put build damage functions that overwrite one byte or a little-endian 32-bit word.
    auto set8 = [](std::size_t at, int v) { return [=](Bytes& b) { b[at] = static_cast<std::uint8_t>(v); }; };
    auto put = [](std::size_t at, std::uint32_t v) {
        return [=](Bytes& b) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
    };
    // Offsets follow the RecordsImage layout. Group 1 is at 40 and group 3 at 46; user 254 is at
    // 64, with its length at 65, channel count at 66 and name offset at 67. User 255 is at 90 with
    // its identifier word at 92, and its name's zero is at 151. The settings block is at 156,
    // audio at 284, security at 312, generic at 336 and the user-interface record at 348. 360 is
    // the total length.
    const Case cases[] = {
        {"wrong magic", set8(2, 'v'), true},
        {"length field below the header", put(4, 16), true},
        {"length field past the buffer", put(4, 364), true},
        {"group list offset inside the header", put(16, 4), true},
        {"group list offset at the end", put(16, 360), true},
        {"group list offset far out", put(16, 0xFFFFFFFF), true},
        {"user list offset at the last byte", put(20, 359), true},
        {"settings offset without room for its header", put(24, 358), true},
        {"settings offset far out", put(24, 0xFFFFFFF0), true},
        {"security list offset outside", put(156 + 4, 204), true},
        {"user-interface list offset far out", put(156 + 16, 0xFFFFFFFF), true},
        {"group record length 0", set8(41, 0), true},
        {"group identifier 0 with a length", set8(40, 0), true},
        {"group identifier 251", set8(46, 251), true},
        {"group identifier twice", set8(46, 1), true},
        {"group name without its end", [](Bytes& b) { b[44] = 'c', b[45] = 'd'; }, true},
        {"user record length 0", set8(65, 0), true},
        {"user identifier 0 in long form", [](Bytes& b) { b[92] = 0, b[93] = 0; }, true},
        {"user identifier 3001", [](Bytes& b) { b[92] = 0xB9, b[93] = 0x0B; }, true},
        {"user identifier twice", [](Bytes& b) { b[92] = 254, b[93] = 0; }, true},
        {"255 channel entries", set8(66, 255), true},
        {"name offset at the record end", set8(67, 26), true},
        {"name offset in the next record", set8(67, 60), true},
        {"name offset before the channels", set8(67, 2), true},
        {"user settings without their end", set8(84, 9), true},
        {"user name without its end", set8(151, 'x'), true},
        {"audio record past the image", [](Bytes& b) { b[284] = 200; }, true},
        {"audio values without their end", set8(302, 8), true},
        {"audio name offset past the record", set8(286, 24), true},
        {"security record past the image", set8(312, 60), true},
        {"security name without its end", [](Bytes& b) { b[324] = 'x', b[325] = 'x', b[326] = 'x', b[327] = 'x'; },
         true},
        {"generic record length 0", set8(336, 0), true},
        {"generic record shorter than 8", [](Bytes& b) { b[336] = 4, b[340] = 0, b[341] = 0; }, true},
        {"user-interface record past the image", set8(348, 13), true},
        {"user-interface entries cut short", set8(350, 7), true},
        {"user-interface name without its end", [](Bytes& b) { b[357] = 'x', b[358] = 'y', b[359] = 'z'; }, true},
        {"list without its end marker", [](Bytes& b) { b[358] = 4, b[359] = 0; }, true},
        {"flipped byte", [](Bytes& b) { b[200] ^= 0x01; }, false},
        {"checksum off by one", [](Bytes& b) { b[8] ^= 0x01; }, false},
    };

    // The full configuration is loaded first so that any partial decode would change its
    // description.
    BuildFullConfiguration();
    const std::string before = oxtest::DescribeConfiguration();
    const Bytes intact = RecordsImage();
    for (const Case& c : cases)
    {
        Bytes image = intact;
        c.damage(image);
        if (c.reseal)
            oxtest::SealChecksum(image);
        oxOrvaneBinary decoder;
        EXPECT_FALSE(DecodeExact(image, decoder)) << c.what;
        EXPECT_FALSE(decoder.GetError().empty()) << c.what;
        EXPECT_EQ(decoder.GetTimeStamp(), 0u) << c.what;
        EXPECT_EQ(oxtest::DescribeConfiguration(), before) << c.what;
    }
    // The same image undamaged is taken.
    oxOrvaneBinary decoder;
    EXPECT_TRUE(DecodeExact(intact, decoder)) << decoder.GetError();
}

// Images of tiny records fill the 256000 bytes with far more presets than a
// configuration can use, and would cost gigabytes and minutes to take in.
// More presets of a kind than the bound refuse the image, naming the count,
// before anything is built; up to the bound they are taken.
TEST_F(ImageTest, ImageWithMorePresetsOfAKindThanAConfigurationTakesIsRefused)
{
    BuildRecordsConfiguration();
    const std::string before = oxtest::DescribeConfiguration();
    struct Case
    {
        const char* what;
        oxtest::TinyRecords records;
        const char* mentions;
    };
    // Fills the counts of minimal records of each kind for TinyRecordsImage.
    auto tiny = [](int users, int audio, int security, int colours, int ui) {
        oxtest::TinyRecords n;
        n.users = users;
        n.audio = audio;
        n.security = security;
        n.colours = colours;
        n.ui = ui;
        return n;
    };
    // The bounds are 3000 audio and security presets, 64 colour settings and 1000 user-interface
    // presets. Each refused image still fits the buffer, so only the count bound refuses it.
    const Case cases[] = {
        // As the image fuzzer found them.
        {"colour entries", tiny(0, 0, 0, 127894, 0), "127894 colour settings"},
        {"tiny user-interface presets", tiny(0, 0, 0, 0, 51157), "51157 user-interface presets"},
        {"users choosing among many presets", tiny(3000, 3000, 0, 0, 36859), "36859 user-interface presets"},
        // One past the bound.
        {"audio presets", tiny(0, 3001, 0, 0, 0), "3001 audio presets"},
        {"security presets", tiny(0, 0, 3001, 0, 0), "3001 security presets"},
        {"colour settings", tiny(0, 0, 0, 65, 0), "65 colour settings"},
        {"user-interface presets", tiny(0, 0, 0, 0, 1001), "1001 user-interface presets"},
    };
    const std::size_t largest = oxOrvaneBinary::BUFFER_SIZE;
    for (const Case& c : cases)
    {
        const Bytes image = oxtest::TinyRecordsImage(c.records);
        ASSERT_LE(image.size(), largest) << c.what;
        oxOrvaneBinary decoder;
        EXPECT_FALSE(DecodeExact(image, decoder)) << c.what;
        EXPECT_NE(decoder.GetError().Find(c.mentions), wxNOT_FOUND) << c.what << ": " << decoder.GetError();
        EXPECT_EQ(before, oxtest::DescribeConfiguration()) << c.what;
    }

    // At the bound, 3000 users, 3000 security presets and 64 colour settings are all taken.
    const Bytes atTheBound = oxtest::TinyRecordsImage(tiny(3000, 0, 3000, 64, 0));
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(atTheBound, decoder)) << decoder.GetError();
    EXPECT_EQ(3000u, g_UserPool->GetCount());
    EXPECT_EQ(3000u, g_SecuritySettingPool->GetCount());
    EXPECT_EQ(64u, g_ColorSettingPool->GetCount());
    auto* last = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->back());
    // The user's choice found its preset (which has an empty name).
    EXPECT_EQ(3000 % 256, last->m_SecuritySetting.GetValue());
    EXPECT_EQ(wxString(), last->m_SecuritySetting.GetDisplayString());
}

// What the decoder refuses is not sent either.
TEST_F(ImageTest, ConfigurationWithMorePresetsOfAKindThanAnImageCarriesIsNotSent)
{
    // The program's colour pool takes no more than an image carries; the
    // encoder holds to it whatever pool it is given.
    bxPool unbounded(2147483647);
    bxPool* const bounded = g_ColorSettingPool;
    g_ColorSettingPool = &unbounded;
    struct Restore
    {
        bxPool* pool;
        ~Restore()
        {
            g_ColorSettingPool->Clear(false, true);
            g_ColorSettingPool = pool;
        }
    } restore{bounded};
    // 65 colour settings is one above the 64 an image carries. Removing one then lets the encoder
    // through.
    for (int i = 0; i < 65; ++i)
        g_ColorSettingPool->Add(new oxOrvaneColorSetting("Idle", nullptr, 1), false, true);
    oxOrvaneBinary encoder("x", 0);
    EXPECT_EQ(encoder.Encode(), nullptr);
    EXPECT_EQ(encoder.GetLength(), 0u);
    EXPECT_NE(encoder.GetError().Find("65 colour settings"), wxNOT_FOUND) << encoder.GetError();
    g_ColorSettingPool->Remove(g_ColorSettingPool->GetList()->back(), false, true, true);
    oxOrvaneBinary fits("x", 0);
    EXPECT_NE(fits.Encode(), nullptr) << fits.GetError();
}

// Every prefix shorter than the image, from 0 bytes up, must be refused in an exactly sized block.
// A length field of 256004, with that many bytes present, is refused as above the largest image. A
// null pointer with a non-zero size is refused too, and none of it changes the configuration.
TEST_F(ImageTest, EveryTruncationAndOversizeIsRejected)
{
    BuildFullConfiguration();
    const std::string before = oxtest::DescribeConfiguration();
    const Bytes image = RecordsImage();
    for (std::size_t size = 0; size < image.size(); ++size)
    {
        oxOrvaneBinary decoder;
        EXPECT_FALSE(DecodeExact(image, size, decoder)) << size;
    }
    // A length field above the largest image, with that many bytes present.
    Bytes huge = image;
    huge.resize(256004, 0);
    for (int i = 0; i < 4; ++i)
        huge[4 + i] = static_cast<std::uint8_t>(256004u >> (8 * i));
    oxtest::SealChecksum(huge);
    oxOrvaneBinary decoder;
    EXPECT_FALSE(DecodeExact(huge, decoder));
    EXPECT_NE(decoder.GetError().Find("256000"), wxNOT_FOUND) << decoder.GetError();
    EXPECT_FALSE(decoder.Decode(nullptr, 1000, nullptr, nullptr));
    EXPECT_EQ(oxtest::DescribeConfiguration(), before);
}

// The clear and the additions come inside one announced bulk update, so
// that the views rebuild once.
TEST_F(ImageTest, DecodingNotifiesTheClearAndEachAddition)
{
    AddGroup(9, "Old");
    // Collects the integer code of each pool-changed event the group pool sends.
    struct Recorder : wxEvtHandler
    {
        std::vector<int> codes;
        void OnPool(wxCommandEvent& e) { codes.push_back(e.GetInt()); }
    } recorder;
    recorder.Bind(bxEVT_POOL_CHANGED, &Recorder::OnPool, &recorder);
    g_GroupPool->AddEventHandler(&recorder);
    oxOrvaneBinary decoder;
    ASSERT_TRUE(DecodeExact(RecordsImage(), decoder));
    g_GroupPool->RemoveEventHandler(&recorder);
    // Old group 9 is cleared and groups 1 and 3 are added, all between one begin and one end of
    // update.
    EXPECT_EQ(recorder.codes, (std::vector<int>{bxPOOL_BEGIN_UPDATE, bxPOOL_CLEARED, bxPOOL_OBJECT_ADDED,
                                                bxPOOL_OBJECT_ADDED, bxPOOL_END_UPDATE}));
}

} // namespace
