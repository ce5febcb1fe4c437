/*
 * Tests the user object: its defaults and value ranges, the choice lists it fills from the global
 * group and preset pools, and its XML round trip including per-channel settings. It also covers
 * copying, per-channel mic state, and the list loader that keeps user IDs unique. Tests run under
 * the GlobalPoolsTest fixture and put groups, presets and users into the global pools, so choice
 * lists and ID checks see whatever those pools hold at that moment. Each user holds
 * oxCHANNEL_COUNT channel records; FindChannel reaches them by index and XML stores them with a
 * 1-based ChannelNr.
 */
#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/presetxml.h"
#include "tests/support/assertcapture.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/propgrid/property.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

using oxtest::Child;
using oxtest::XmlParent;

// The entries of a choice list as (value, label) pairs.
std::vector<std::pair<int, wxString>> Entries(const wxPGChoices& choices)
{
    std::vector<std::pair<int, wxString>> entries;
    // The pairs keep the list's own order, so tests check the order as well as the content.
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
        entries.emplace_back(choices.GetValue(i), choices.GetLabel(i));
    return entries;
}

template <class Property>
std::vector<std::pair<int, wxString>> ChoicesOf(oxOrvaneUser& user, Property& property)
{
    // UpdateChoices can give the property a new list (see the shared-list test), so the choices
    // are read only after it returns.
    user.UpdateChoices(&property, property.GetChoices());
    return Entries(property.GetChoices());
}

oxOrvaneGroup* AddGroup(unsigned id, const wxString& name)
{
    // The group gets its ID after construction and joins the global pool, where user choice lists
    // find it.
    auto* group = new oxOrvaneGroup(name, nullptr);
    group->SetID(id);
    g_GroupPool->Add(group, false);
    return group;
}

// Every saved property's machine text, by name.
std::vector<std::pair<wxString, wxString>> SavedValues(oxOrvaneUser& user)
{
    std::vector<std::pair<wxString, wxString>> values;
    // Categories and NOT_SAVED properties such as Status are left out, so the list matches what
    // XML keeps.
    for (bxProperty* p : *user.GetProperties())
        if (!p->IsCategory() && !p->HasFlag(bxPROPERTY_NOT_SAVED))
            values.emplace_back(p->GetName(), p->GetValueAsString(0));
    return values;
}

void ExpectSameChannels(oxOrvaneUser& a, oxOrvaneUser& b)
{
    // Compares each field that XML writes for a channel; live fields such as m_BlockFlag and
    // m_MicState are not compared.
    for (int i = 0; i < oxCHANNEL_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        const oxOrvaneChannel* x = a.FindChannel(i);
        const oxOrvaneChannel* y = b.FindChannel(i);
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->ChannelNr, y->ChannelNr);
        EXPECT_EQ(x->m_ID, y->m_ID);
        EXPECT_EQ(x->Is_User, y->Is_User);
        EXPECT_EQ(x->Talk_Enable, y->Talk_Enable);
        EXPECT_EQ(x->Call_Send, y->Call_Send);
        EXPECT_EQ(x->Call_Receive, y->Call_Receive);
        EXPECT_EQ(x->Channel_Enabled, y->Channel_Enabled);
        EXPECT_EQ(x->Priority, y->Priority);
        EXPECT_EQ(x->Channel_Enhanced, y->Channel_Enhanced);
        EXPECT_EQ(x->Alternative_ID, y->Alternative_ID);
    }
}

// Channel n gets values that differ per field and per channel.
void FillChannels(oxOrvaneUser& user, int seed)
{
    // Fields vary with k = index + seed, so a swapped or misnumbered channel shows up; with seed
    // 3, index 2 has k = 5, giving ID -1, Is_User 0, Talk_Enable 1, Call_Send 1, Call_Receive 0,
    // Channel_Enabled 1, Priority 1, Channel_Enhanced 0 and Alternative_ID 261.
    for (int i = 0; i < oxCHANNEL_COUNT; ++i)
    {
        oxOrvaneChannel* c = user.FindChannel(i);
        const int k = i + seed;
        // Every fifth k gets ID -1, the default, so unset channels go through the round trip too.
        c->m_ID = (k % 5 == 0) ? -1 : 1 + k % 250;
        c->Is_User = static_cast<uint8_t>(k % 3 == 0);
        c->Talk_Enable = static_cast<int8_t>(k % 4);
        c->Call_Send = static_cast<uint8_t>(k % 2);
        c->Call_Receive = static_cast<uint8_t>((k / 2) % 2);
        c->Channel_Enabled = static_cast<uint8_t>((k / 4) % 2);
        c->Priority = k % 4;
        c->Channel_Enhanced = static_cast<uint8_t>((k / 8) % 2);
        c->Alternative_ID = (k % 7 == 0) ? -1 : 256 + k;
    }
}

using User = bxtest::GlobalPoolsTest;

TEST_F(User, NewUserDefaults)
{
    oxOrvaneUser user;
    EXPECT_EQ("Orvane_User", user.GetXmlElementName());
    EXPECT_EQ(1u, user.GetID());
    EXPECT_EQ("Orvane User", user.GetUserName());
    EXPECT_EQ("Orvane User", user.m_Description.GetValue());
    EXPECT_TRUE(user.m_Description.HasFlag(bxPROPERTY_DISABLED));
    // Status is disabled, hidden and not saved, being live state and not a setting.
    EXPECT_EQ(bxPROPERTY_DISABLED | bxPROPERTY_HIDDEN | bxPROPERTY_NOT_SAVED, user.m_Status.GetFlags());
    EXPECT_EQ(oxOrvaneUser::DISCONNECTED, user.GetStatus());
    EXPECT_TRUE(user.m_ID.HasFlag(bxPROPERTY_UNIQUE));
    EXPECT_EQ(0, user.m_Announcement.GetValue());
    EXPECT_EQ(0, user.m_Emergency.GetValue());
    EXPECT_EQ(0, user.m_CueMode.GetValue());
    EXPECT_FALSE(user.m_Isolate.GetValue());
    // Default priority 1 shows "Normal Priority"; both preset references start at -1, which lists
    // as "None".
    EXPECT_EQ(1, user.m_DefaultPriority.GetValue());
    EXPECT_EQ("Normal Priority", user.m_DefaultPriority.GetDisplayString());
    EXPECT_EQ(-1, user.m_UISettings.GetValue());
    EXPECT_EQ(-1, user.m_AudioSettings.GetValue());
    EXPECT_EQ(0, user.m_Group.GetValue());
    EXPECT_EQ(-6, user.m_Volume.GetValue());
    EXPECT_EQ(0, user.m_Dim.GetValue());
    EXPECT_EQ(0, user.m_Pincode.GetValue());
    EXPECT_EQ("No Pincode", user.m_Pincode.GetDisplayString());
    EXPECT_EQ(0, user.m_SecuritySetting.GetValue());
    EXPECT_FALSE(user.GetRemoteEnable());
    EXPECT_FALSE(user.GetRemoteDisable());
    EXPECT_FALSE(user.GetMicActive());
    EXPECT_EQ(0u, user.GetDeviceList()->GetCount());
    // A user built without arguments takes the global undo controller.
    EXPECT_EQ(g_UndoController, user.GetUndoController());

    ASSERT_EQ(static_cast<size_t>(oxCHANNEL_COUNT), user.GetChannels().GetCount());
    int n = 1;
    // Channels are numbered 1 up to the count, each with ID -1, Talk_Enable 1 and Priority 0,
    // which IsDefault accepts.
    for (const oxOrvaneChannel* c : user.GetChannels())
    {
        EXPECT_EQ(n++, c->ChannelNr);
        EXPECT_EQ(-1, c->m_ID);
        EXPECT_EQ(1, c->Talk_Enable);
        EXPECT_EQ(0, c->Priority);
        EXPECT_TRUE(c->IsDefault());
    }
}

TEST_F(User, RangesOfIdVolumeAndPincode)
{
    oxOrvaneUser user;
    // Only the range is checked, not which value out-of-range text ends up as: ID 1 to 3000,
    // volume -30 to 6.
    const struct
    {
        bxProperty* property;
        const char* typed;
        long low, high;
    } ranged[] = {{&user.m_ID, "3001", 1, 3000}, {&user.m_ID, "0", 1, 3000},
                  {&user.m_Volume, "7", -30, 6},  {&user.m_Volume, "-31", -30, 6}};
    for (const auto& r : ranged)
    {
        r.property->SetValue(wxVariant(wxString(r.typed)), 0);
        const long v = r.property->GetValueAsInt();
        EXPECT_TRUE(v >= r.low && v <= r.high) << r.property->GetName() << " " << r.typed << " -> " << v;
    }

    // ScriptedPrompt records each prompt shown; a pincode above 9999 is refused with one message
    // naming that limit, and the old value stays.
    bxtest::ScriptedPrompt prompt;
    user.m_Pincode.SetValue(wxVariant(wxString("1234")), 0);
    EXPECT_EQ(1234, user.m_Pincode.GetValue());
    user.m_Pincode.SetValue(wxVariant(wxString("10000")), 0);
    EXPECT_EQ(1234, user.m_Pincode.GetValue()); // refused, kept
    ASSERT_EQ(1u, prompt.shown.size());
    EXPECT_NE(wxNOT_FOUND, prompt.shown[0].message.Find("9999"));
    user.m_Pincode.SetValue(wxVariant(wxString("0")), 0);
    // A pincode of 0 means none.
    EXPECT_EQ("No Pincode", user.m_Pincode.GetDisplayString());
}

TEST_F(User, IdIsUniqueAmongThePool)
{
    auto* first = new oxOrvaneUser;
    g_UserPool->Add(first, false);
    auto* second = new oxOrvaneUser;
    g_UserPool->Add(second, false);
    // ID 1 is taken by first, so second moves up to 2; first then asks for 2 and moves on to 3.
    second->SetID(1);
    EXPECT_EQ(2u, second->GetID());
    first->SetID(2);
    EXPECT_EQ(3u, first->GetID());
}

TEST_F(User, GroupChoicesFollowTheGroupPool)
{
    oxOrvaneUser user;
    using E = std::vector<std::pair<int, wxString>>;
    // Announcement and Emergency list "None" plus the pool's groups; m_Group also offers Local IFB
    // as 251.
    EXPECT_EQ((E{{0, "None"}}), ChoicesOf(user, user.m_Announcement));
    EXPECT_EQ((E{{0, "None"}, {251, "Local IFB"}}), ChoicesOf(user, user.m_Group));

    AddGroup(7, "Stage");
    oxOrvaneGroup* foh = AddGroup(3, "FOH");
    // Groups appear in pool order, 7 before 3, not sorted by ID.
    EXPECT_EQ((E{{0, "None"}, {7, "Stage"}, {3, "FOH"}}), ChoicesOf(user, user.m_Emergency));
    EXPECT_EQ((E{{0, "None"}, {251, "Local IFB"}, {7, "Stage"}, {3, "FOH"}}), ChoicesOf(user, user.m_Group));

    // A value is looked up in the list as it is when the value is set.
    user.m_Group.SetValue(wxVariant(wxString("3")), 0);
    EXPECT_EQ("FOH", user.m_Group.GetDisplayString());
    // The rename comes after the lists were last filled, yet Announcement set afterwards shows the
    // new name.
    foh->SetGroupName("Front of House");
    user.m_Announcement.SetValue(wxVariant(wxString("3")), 0);
    EXPECT_EQ("Front of House", user.m_Announcement.GetDisplayString());
    user.m_Group.SetValue(wxVariant(wxString("251")), 0);
    EXPECT_EQ(251, user.m_Group.GetValue());
    EXPECT_EQ("Local IFB", user.m_Group.GetDisplayString());
    // other properties' lists are left alone
    const E cue = Entries(user.m_CueMode.GetChoices());
    EXPECT_EQ(cue, ChoicesOf(user, user.m_CueMode));
}

// Users share lists built from the same pool; a change of the pool gives a
// user a new list without changing the one another user still holds.
TEST_F(User, SharedGroupListsAreReplacedNotChanged)
{
    using E = std::vector<std::pair<int, wxString>>;
    oxOrvaneGroup* stage = AddGroup(7, "Stage");
    oxOrvaneUser first;
    oxOrvaneUser second;
    EXPECT_EQ((E{{0, "None"}, {7, "Stage"}}), ChoicesOf(first, first.m_Announcement));
    EXPECT_EQ((E{{0, "None"}, {7, "Stage"}}), ChoicesOf(second, second.m_Announcement));

    stage->SetGroupName("Deck");
    AddGroup(9, "Pit");
    // Refilling the first user's list after the pool changed gives it a new list with the rename
    // and the new group.
    EXPECT_EQ((E{{0, "None"}, {7, "Deck"}, {9, "Pit"}}), ChoicesOf(first, first.m_Announcement));
    // the second user's list is as it was until it is refilled itself
    EXPECT_EQ((E{{0, "None"}, {7, "Stage"}}), Entries(second.m_Announcement.GetChoices()));
    // The second user's Emergency list, filled from the older pool, is also unchanged until its
    // own refill.
    EXPECT_EQ((E{{0, "None"}, {7, "Stage"}}), Entries(second.m_Emergency.GetChoices()));
    EXPECT_EQ((E{{0, "None"}, {7, "Deck"}, {9, "Pit"}}), ChoicesOf(second, second.m_Emergency));
    // A user built after the change starts with the current lists, with Local IFB added for
    // m_Group.
    oxOrvaneUser third;
    EXPECT_EQ((E{{0, "None"}, {7, "Deck"}, {9, "Pit"}}), Entries(third.m_Announcement.GetChoices()));
    EXPECT_EQ((E{{0, "None"}, {251, "Local IFB"}, {7, "Deck"}, {9, "Pit"}}), Entries(third.m_Group.GetChoices()));
}

TEST_F(User, PresetChoicesAreByPosition)
{
    oxOrvaneUser user;
    using E = std::vector<std::pair<int, wxString>>;
    // With empty pools, security offers only "-" at 0, and the UI and audio presets offer only
    // "None" at -1.
    EXPECT_EQ((E{{0, "-"}}), ChoicesOf(user, user.m_SecuritySetting));
    EXPECT_EQ((E{{-1, "None"}}), ChoicesOf(user, user.m_UISettings));
    EXPECT_EQ((E{{-1, "None"}}), ChoicesOf(user, user.m_AudioSettings));

    // Values are positions in each pool: Belt is 0 and Desk 1, and the standard audio setting
    // "Default" takes 0 ahead of Loud.
    oxOrvaneSecuritySetting::CreateStandardSettings(*g_SecuritySettingPool->GetList());
    g_UISettingPool->Add(new oxOrvaneUISetting("Belt", nullptr), false);
    g_UISettingPool->Add(new oxOrvaneUISetting("Desk", nullptr), false);
    oxOrvaneAudioSetting::CreateStandardSettings(*g_AudioSettingPool->GetList());
    auto* loud = new oxOrvaneAudioSetting;
    loud->m_Name.SetValue("Loud");
    g_AudioSettingPool->Add(loud, false);
    EXPECT_EQ((E{{0, "Unlocked"}, {1, "Alcatraz"}}), ChoicesOf(user, user.m_SecuritySetting));
    EXPECT_EQ((E{{-1, "None"}, {0, "Belt"}, {1, "Desk"}}), ChoicesOf(user, user.m_UISettings));
    EXPECT_EQ((E{{-1, "None"}, {0, "Default"}, {1, "Loud"}}), ChoicesOf(user, user.m_AudioSettings));

    user.m_SecuritySetting.SetValue(wxVariant(wxString("1")), 0);
    EXPECT_EQ("Alcatraz", user.m_SecuritySetting.GetDisplayString());
    user.m_UISettings.SetValue(wxVariant(wxString("1")), 0);
    EXPECT_EQ("Desk", user.m_UISettings.GetDisplayString());
    user.m_AudioSettings.SetValue(wxVariant(wxString("0")), 0);
    EXPECT_EQ("Default", user.m_AudioSettings.GetDisplayString());

    // A preset removed from the front moves the others up one position.
    bxObjectWithProperties* belt = g_UISettingPool->GetList()->front();
    g_UISettingPool->Remove(belt, false, true, true);
    // Desk now sits at position 0, the only entry after "None".
    EXPECT_EQ((E{{-1, "None"}, {0, "Desk"}}), ChoicesOf(user, user.m_UISettings));
}

TEST_F(User, WholeUserXmlReadsBackEqual)
{
    AddGroup(12, "Cams");
    oxOrvaneSecuritySetting::CreateStandardSettings(*g_SecuritySettingPool->GetList());
    g_UISettingPool->Add(new oxOrvaneUISetting("Belt", nullptr), false);
    g_UISettingPool->Add(new oxOrvaneUISetting("Desk", nullptr), false);
    oxOrvaneAudioSetting::CreateStandardSettings(*g_AudioSettingPool->GetList());
    oxOrvaneAudioSetting::CreateStandardSettings(*g_AudioSettingPool->GetList());

    oxOrvaneUser user;
    user.SetID(2417);
    // The name holds XML special characters, so the round trip also covers escaping.
    user.SetUserName("Camera <3> & \"Jib\"");
    user.m_Announcement.SetValue(12);
    user.m_Emergency.SetValue(12);
    user.m_CueMode.SetValue(2);
    user.m_Isolate.SetValue(true);
    user.m_DefaultPriority.SetValue(2);
    user.m_UISettings.SetValue(1);
    user.m_AudioSettings.SetValue(1);
    user.m_Group.SetValue(oxLOCAL_IFB);
    user.m_Volume.SetValue(-29);
    user.m_Dim.SetValue(-255);
    user.m_Pincode.SetValue(4321);
    user.m_SecuritySetting.SetValue(1);
    user.SetRemoteEnable(true);
    FillChannels(user, 3);

    XmlParent parent;
    user.SaveToXml(parent.get());
    wxXmlNode* element = Child(parent.get(), "Orvane_User");
    ASSERT_NE(nullptr, element);
    std::vector<wxString> children;
    for (wxXmlNode* c = element->GetChildren(); c; c = c->GetNext())
        children.push_back(c->GetName());
    // Child elements come in this order, with one Channel element per channel under Channels.
    EXPECT_EQ((std::vector<wxString>{"Channels", "Generic", "Program_Audio", "Security"}), children);
    EXPECT_EQ(32, oxtest::CountChildren(Child(element, "Channels")));
    wxXmlNode* channel = Child(element, "Channels")->GetChildren();
    std::vector<wxString> attributes;
    for (wxXmlAttribute* a = channel->GetAttributes(); a; a = a->GetNext())
        attributes.push_back(a->GetName());
    // Each channel's attributes are written in this order, ChannelNr first.
    EXPECT_EQ((std::vector<wxString>{"ChannelNr", "ID", "Is_User", "Talk_Enable", "Call_Send", "Call_Receive",
                                     "Channel_Enabled", "Priority", "Channel_Enhanced", "Alternative_ID"}),
              attributes);
    EXPECT_EQ("", Child(element, "Generic")->GetAttribute("Status", "")); // live state is not saved

    oxOrvaneUser loaded;
    loaded.LoadFromXml(element);
    // Loading into a fresh user must reproduce every saved property text, every channel field and
    // the remote switch.
    EXPECT_EQ(SavedValues(user), SavedValues(loaded));
    ExpectSameChannels(user, loaded);
    EXPECT_TRUE(loaded.GetRemoteEnable());
    EXPECT_FALSE(loaded.GetRemoteDisable());
    // m_UISettings 1 shows "Desk" because Desk is second in the UI-setting pool.
    EXPECT_EQ("Desk", loaded.m_UISettings.GetDisplayString());
    EXPECT_EQ(1, loaded.m_AudioSettings.GetValue());
}

TEST_F(User, RemoteSwitchesAreSavedAndFalseWhenAbsent)
{
    // Each pair is saved, then loaded into a user set to the opposite values, so the loaded values
    // can only come from the file.
    for (auto [enable, disable] : {std::pair{true, true}, {false, true}, {true, false}})
    {
        oxOrvaneUser user;
        user.SetRemoteEnable(enable);
        user.SetRemoteDisable(disable);
        XmlParent parent;
        user.SaveToXml(parent.get());
        oxOrvaneUser loaded;
        loaded.SetRemoteEnable(!enable);
        loaded.SetRemoteDisable(!disable);
        loaded.LoadFromXml(Child(parent.get(), "Orvane_User"));
        EXPECT_EQ(enable, loaded.GetRemoteEnable());
        EXPECT_EQ(disable, loaded.GetRemoteDisable());
    }
    // a file from before the switches were saved
    auto doc = oxtest::ParseXml("<Orvane_User><Generic ID=\"5\" Name=\"Old\"/></Orvane_User>");
    ASSERT_TRUE(doc);
    oxOrvaneUser old;
    old.SetRemoteEnable(true);
    old.SetRemoteDisable(true);
    // Without the switch attributes both come back false, and the earlier values are not kept.
    old.LoadFromXml(doc->GetRoot());
    EXPECT_EQ("Old", old.GetUserName());
    EXPECT_FALSE(old.GetRemoteEnable());
    EXPECT_FALSE(old.GetRemoteDisable());
}

TEST_F(User, ChannelElementsSelectChannelsByNumber)
{
    // ChannelNr is 1-based: 3 fills index 2, while 40, 0 and a missing number select no channel
    // and are dropped.
    auto doc = oxtest::ParseXml("<Orvane_User><Channels>"
                                "<Channel ChannelNr=\"3\" ID=\"9\" Priority=\"2\"/>"
                                "<Channel ChannelNr=\"40\" ID=\"8\"/>"
                                "<Channel ChannelNr=\"0\" ID=\"7\"/>"
                                "<Channel ID=\"6\"/>"
                                "</Channels><Generic/></Orvane_User>");
    ASSERT_TRUE(doc);
    oxOrvaneUser user;
    user.LoadFromXml(doc->GetRoot());
    for (int i = 0; i < oxCHANNEL_COUNT; ++i)
    {
        const oxOrvaneChannel* c = user.FindChannel(i);
        EXPECT_EQ(i == 2 ? 9 : -1, c->m_ID) << i;
        EXPECT_EQ(i == 2 ? 2 : 0, c->Priority) << i;
    }

    // Without a Channels element every channel stays default.
    auto bare = oxtest::ParseXml("<Orvane_User><Generic Name=\"X\"/></Orvane_User>");
    oxOrvaneUser plain;
    plain.LoadFromXml(bare->GetRoot());
    for (const oxOrvaneChannel* c : plain.GetChannels())
        EXPECT_TRUE(c->IsDefault() && c->m_ID == -1);
}

TEST_F(User, CopyFromTakesChannelsButKeepsLiveAndRemoteState)
{
    auto* source = new oxOrvaneUser;
    g_UserPool->Add(source, false);
    source->SetUserName("Source");
    source->m_Volume.SetValue(3);
    source->SetRemoteEnable(true);
    FillChannels(*source, 1);
    // The block flag and status are set on the source only to show that CopyFrom does not take
    // them.
    source->FindChannel(4)->m_BlockFlag = 1;
    source->m_Status.SetValue(oxOrvaneUser::CONNECTED); // as its device would report

    oxOrvaneUser target;
    target.FindChannel(5)->m_BlockFlag = 1;
    target.SetRemoteDisable(true);
    // CopyFrom takes the settings and channel fields but keeps the target's status, block flags
    // and remote switches: status stays disconnected, channel 4's flag stays 0 and channel 5's
    // stays 1.
    target.CopyFrom(source);
    EXPECT_EQ(oxOrvaneUser::DISCONNECTED, target.GetStatus()); // no device runs the copy
    EXPECT_EQ("Source", target.GetUserName());
    EXPECT_EQ(3, target.m_Volume.GetValue());
    ExpectSameChannels(*source, target);
    EXPECT_EQ(0, target.FindChannel(4)->m_BlockFlag);
    EXPECT_EQ(1, target.FindChannel(5)->m_BlockFlag);
    EXPECT_FALSE(target.GetRemoteEnable());
    EXPECT_TRUE(target.GetRemoteDisable());
}

TEST_F(User, MicStateByChannelIndex)
{
    oxOrvaneUser user;
    user.FindChannel(0)->m_ID = 4;
    user.FindChannel(1)->m_ID = 5;
    user.FindChannel(1)->Is_User = 1;
    // Channel 0 targets group 4; channel 1 targets ID 5 as a user, so only talking on channel 0
    // counts as talking to a group.
    user.SetChannelMicState(0, true);
    user.SetChannelMicState(1, true);
    EXPECT_TRUE(user.IsTalkingToGroup(4));
    EXPECT_FALSE(user.IsTalkingToGroup(5)); // a user target, not the group
    user.SetChannelMicState(0, false);
    EXPECT_FALSE(user.IsTalkingToGroup(4));
    // An unknown mic state counts as not talking.
    user.FindChannel(0)->m_MicState = oxMIC_STATE_UNKNOWN;
    EXPECT_FALSE(user.IsTalkingToGroup(4));

    // Indexes 32, 100 and -1 each fire the "chnlNr < 32" assertion, which AssertCapture catches so
    // the test can check that it fired.
    for (int bad : {32, 100, -1})
    {
        bxtest::AssertCapture capture;
        user.SetChannelMicState(bad, true);
        EXPECT_TRUE(capture.Fired("chnlNr < 32")) << bad;
    }
}

TEST_F(User, NameById)
{
    auto* a = new oxOrvaneUser;
    g_UserPool->Add(a, false);
    a->SetUserName("Alice");
    auto* b = new oxOrvaneUser;
    g_UserPool->Add(b, false);
    b->SetID(9);
    b->SetUserName("Bob");
    EXPECT_EQ("Bob", GetUserNameById(9, *g_UserPool->GetList()));
    // Alice keeps the default ID 1.
    EXPECT_EQ("Alice", GetUserNameById(1, *g_UserPool->GetList()));
    // An ID no user holds gives an empty name.
    EXPECT_EQ("", GetUserNameById(2, *g_UserPool->GetList()));
}

TEST_F(User, ListLoaderKeepsIdsUnique)
{
    auto* existing = new oxOrvaneUser;
    g_UserPool->Add(existing, false);
    existing->SetID(3000);
    // The file holds ID 5 twice and ID 3000, which the existing user already holds, plus a foreign
    // element that is skipped.
    auto doc = oxtest::ParseXml("<Users>"
                                "<Orvane_User><Generic ID=\"5\" Name=\"a\"/></Orvane_User>"
                                "<Other/>"
                                "<Orvane_User><Generic ID=\"5\" Name=\"b\"/></Orvane_User>"
                                "<Orvane_User><Generic ID=\"3000\" Name=\"c\"/></Orvane_User>"
                                "</Users>");
    ASSERT_TRUE(doc);
    // The return value counts the users loaded, here 3.
    EXPECT_EQ(3, oxOrvaneUser::LoadListXml(doc->GetRoot(), g_UserPool, nullptr));
    ASSERT_EQ(4u, g_UserPool->GetCount());
    std::vector<std::pair<unsigned, wxString>> got;
    for (bxObjectWithProperties* o : *g_UserPool->GetList())
    {
        auto* u = static_cast<oxOrvaneUser*>(o);
        got.emplace_back(u->GetID(), u->GetUserName());
    }
    // Pool order is the existing user first, then file order; the second 5 moves to 6, and 3000
    // wraps round to 1.
    EXPECT_EQ((std::vector<std::pair<unsigned, wxString>>{{3000, "Orvane User"}, {5, "a"}, {6, "b"}, {1, "c"}}),
              got);
    // loaded users still keep their IDs unique when edited
    static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(1))->SetID(6);
    // User "a" at index 1 asked for 6, which "b" holds, so it moved on to 7.
    EXPECT_EQ(7u, static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(1))->GetID());
}

// A taken ID moves upward to the next free one and wraps round from 3000
// to 1, skipping the taken ones there too.
TEST_F(User, ListLoaderWrapsRoundAtTheHighestId)
{
    struct Case
    {
        std::vector<unsigned> taken;
        unsigned loaded;
        unsigned expected;
    };
    // With 2999, 3000, 1 and 2 taken, loading 2999 tries 3000, wraps to 1, then 2, and lands on 3;
    // with 3000, 2 and 3 taken, loading 2 ends on 4.
    const Case cases[] = {
        {{3000}, 3000, 1},
        {{3000, 1}, 3000, 2},
        {{2999, 3000, 1, 2}, 2999, 3},
        {{3000, 2, 3}, 2, 4},
    };
    for (const Case& c : cases)
    {
        // Each case starts from an empty user pool.
        g_UserPool->Clear(false, true);
        for (unsigned id : c.taken)
        {
            auto* user = new oxOrvaneUser;
            // Turning UNIQUE off lets the test place fixed IDs as given; the flag is turned back
            // on before the user joins the pool.
            user->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
            user->SetID(id);
            user->m_ID.SetFlag(bxPROPERTY_UNIQUE, true);
            g_UserPool->Add(user, false);
        }
        auto doc = oxtest::ParseXml(
            wxString::Format("<Users><Orvane_User><Generic ID=\"%u\" Name=\"new\"/></Orvane_User></Users>", c.loaded));
        ASSERT_TRUE(doc);
        ASSERT_EQ(1, oxOrvaneUser::LoadListXml(doc->GetRoot(), g_UserPool, nullptr));
        // The loaded user is added at the back of the pool.
        auto* loaded = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->back());
        EXPECT_EQ("new", loaded->GetUserName());
        EXPECT_EQ(c.expected, loaded->GetID()) << "loaded " << c.loaded;
    }
}

} // namespace
