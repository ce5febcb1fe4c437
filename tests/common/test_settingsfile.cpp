// The settings document: built from the pools, written, read back into the
// pools, and refused without changes when the file is not a settings file.
#include "common/settingsfile.h"
#include "common/settingsshape.h"

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/cputime.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
std::vector<wxString> ChildNames(wxXmlNode* node)
{
    std::vector<wxString> names;
    for (wxXmlNode* c = node ? node->GetChildren() : nullptr; c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE)
            names.push_back(c->GetName());
    return names;
}

wxXmlNode* Child(wxXmlNode* node, const wxString& name)
{
    for (wxXmlNode* c = node->GetChildren(); c; c = c->GetNext())
        if (c->GetName() == name)
            return c;
    return nullptr;
}

class SettingsFile : public bxtest::GlobalPoolsTest
{
protected:
    SettingsFile()
    {
        m_Folder = wxFileName::CreateTempFileName("oxsettings");
        wxRemoveFile(m_Folder);
        wxFileName::Mkdir(m_Folder);
    }
    ~SettingsFile() override
    {
        delete g_GenericSetting;
        g_GenericSetting = nullptr;
        wxFileName::Rmdir(m_Folder, wxPATH_RMDIR_RECURSIVE);
    }

    wxString Path(const wxString& name) const { return m_Folder + "/" + name; }

    static oxOrvaneUser* AddUser(unsigned int id, const wxString& name)
    {
        auto* user = new oxOrvaneUser();
        user->SetID(id);
        user->SetUserName(name);
        g_UserPool->Add(user, false);
        return user;
    }
    static oxOrvaneGroup* AddGroup(unsigned int id, const wxString& name)
    {
        auto* group = new oxOrvaneGroup(name);
        group->SetID(id);
        g_GroupPool->Add(group, false);
        return group;
    }
    // Two presets of each kind, the second one named so it is recognised.
    static void AddTwoPresetsOfEachKind()
    {
        oxOrvaneSecuritySetting::CreateStandardSettings(*g_SecuritySettingPool->GetList());
        ASSERT_EQ(2u, g_SecuritySettingPool->GetCount());
        for (const char* name : {"Default", "Loud"})
        {
            auto* audio = new oxOrvaneAudioSetting();
            audio->m_Name.SetValue(name);
            g_AudioSettingPool->Add(audio, false);
        }
        g_UISettingPool->Add(new oxOrvaneUISetting("Belt", nullptr), false);
        g_UISettingPool->Add(new oxOrvaneUISetting("Desk", nullptr), false);
        oxOrvaneColorSetting::CreateStandardSettings(*g_ColorSettingPool->GetList());
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
        g_GenericSetting->SetTechPincode(4711);
    }

    static std::vector<unsigned int> UserIds()
    {
        std::vector<unsigned int> ids;
        for (auto* o : *g_UserPool->GetList())
            ids.push_back(static_cast<oxOrvaneUser*>(o)->GetID());
        return ids;
    }

    // Saves the pools, then loads the file back into emptied pools.
    oxSettingsLoadResult SaveAndReload(const wxString& layout, std::vector<wxString>* layouts = nullptr,
                                       void (*edit)(wxXmlDocument&) = nullptr)
    {
        auto document = oxBuildSettingsDocument(layout);
        if (edit)
            edit(*document);
        wxString error;
        EXPECT_TRUE(oxWriteSettingsDocument(*document, Path("show.ovx"), error)) << error;
        for (bxPool* pool : {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool,
                             g_ColorSettingPool, g_UISettingPool})
            pool->Clear(false, true);
        delete g_GenericSetting;
        g_GenericSetting = nullptr;
        g_ConfigTimeStamp = 0;
        auto read = oxReadSettingsDocument(Path("show.ovx"), error);
        EXPECT_TRUE(read) << error;
        if (!read)
            return {};
        return oxApplySettingsDocument(*read, nullptr, nullptr, [layouts](const wxString& text) {
            if (layouts)
                layouts->push_back(text);
        });
    }

    wxString m_Folder;
};

TEST_F(SettingsFile, DocumentHasTheRootTheChildOrderAndThePoolOrder)
{
    AddTwoPresetsOfEachKind();
    AddGroup(9, "Pit");
    AddGroup(3, "Deck");
    AddUser(30, "Zed");
    AddUser(2, "Amy");
    AddUser(17, "Bob");
    g_ConfigTimeStamp = 0xFFFFFFFEu;

    auto document = oxBuildSettingsDocument("layout text");
    wxXmlNode* root = document->GetRoot();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("OrvaneControl", root->GetName());
    EXPECT_EQ("1.0", root->GetAttribute("version", ""));
    EXPECT_EQ("1.0", document->GetVersion());
    EXPECT_EQ((std::vector<wxString>{"TimeStamp", "Perspective", "Groups", "Users", "AudioSettings",
                                     "SecuritySettings", "ColorSettings", "UISettings", "GenericSettings"}),
              ChildNames(root));
    // A stamp with the top bit set is written negative.
    EXPECT_EQ("-2", Child(root, "TimeStamp")->GetAttribute("LatestModification", ""));
    EXPECT_EQ("layout text", Child(root, "Perspective")->GetAttribute("Layout", ""));
    EXPECT_EQ(std::vector<wxString>(3, "Orvane_User"), ChildNames(Child(root, "Users")));
    EXPECT_EQ((std::vector<wxString>{"Orvane_Group", "Orvane_Group"}), ChildNames(Child(root, "Groups")));
    EXPECT_EQ((std::vector<wxString>{"AudioSetting", "AudioSetting"}), ChildNames(Child(root, "AudioSettings")));
    EXPECT_EQ((std::vector<wxString>{"GenericSetting"}), ChildNames(Child(root, "GenericSettings")));
    std::vector<wxString> userIds;
    for (wxXmlNode* u = Child(root, "Users")->GetChildren(); u; u = u->GetNext())
        userIds.push_back(Child(u, "Generic")->GetAttribute("ID", ""));
    EXPECT_EQ((std::vector<wxString>{"30", "2", "17"}), userIds);

    delete g_GenericSetting;
    g_GenericSetting = nullptr;
    g_ConfigTimeStamp = 0x80000000u;
    document = oxBuildSettingsDocument("");
    EXPECT_EQ("-2147483648", Child(document->GetRoot(), "TimeStamp")->GetAttribute("LatestModification", ""));
    EXPECT_EQ(nullptr, Child(document->GetRoot(), "GenericSettings"));
}

TEST_F(SettingsFile, RoundTripKeepsUsersGroupsPresetReferencesAndRemoteSwitches)
{
    AddTwoPresetsOfEachKind();
    AddGroup(7, "Stage");
    AddGroup(2, "Cams");
    oxOrvaneUser* cam = AddUser(2417, "Camera & \"Jib\"");
    cam->m_SecuritySetting.SetValue(1);
    cam->m_AudioSettings.SetValue(1);
    cam->m_UISettings.SetValue(1);
    cam->m_Announcement.SetValue(7);
    cam->SetRemoteEnable(true);
    cam->SetRemoteDisable(true);
    oxOrvaneUser* plain = AddUser(5, "Plain");
    plain->SetRemoteDisable(true);
    g_ConfigTimeStamp = 0x9ABCDEF0u;

    std::vector<wxString> layouts;
    const auto result = SaveAndReload("perspective", &layouts);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(0x9ABCDEF0u, g_ConfigTimeStamp);
    EXPECT_EQ(std::vector<wxString>{"perspective"}, layouts);
    ASSERT_EQ(2u, g_UserPool->GetCount());
    EXPECT_EQ((std::vector<unsigned int>{2417, 5}), UserIds());
    auto* loaded = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0));
    EXPECT_EQ("Camera & \"Jib\"", loaded->GetUserName());
    EXPECT_EQ("Alcatraz", loaded->m_SecuritySetting.GetDisplayString());
    EXPECT_EQ(1, loaded->m_AudioSettings.GetValue());
    EXPECT_EQ("Loud", loaded->m_AudioSettings.GetDisplayString());
    EXPECT_EQ("Desk", loaded->m_UISettings.GetDisplayString());
    EXPECT_EQ(7, loaded->m_Announcement.GetValue());
    EXPECT_TRUE(loaded->GetRemoteEnable());
    EXPECT_TRUE(loaded->GetRemoteDisable());
    auto* second = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(1));
    EXPECT_FALSE(second->GetRemoteEnable());
    EXPECT_TRUE(second->GetRemoteDisable());
    ASSERT_EQ(2u, g_GroupPool->GetCount());
    EXPECT_EQ(7u, static_cast<oxOrvaneGroup*>(g_GroupPool->GetList()->at(0))->GetID());
    EXPECT_EQ("Cams", static_cast<oxOrvaneGroup*>(g_GroupPool->GetList()->at(1))->GetGroupName());
    EXPECT_EQ(2u, g_AudioSettingPool->GetCount());
    EXPECT_EQ(2u, g_UISettingPool->GetCount());
    ASSERT_NE(nullptr, g_GenericSetting);
    EXPECT_EQ(4711u, g_GenericSetting->GetTechPincode());
}

TEST_F(SettingsFile, NamesWithCharactersXmlCannotHoldStillGiveAReadableFile)
{
    // Such names come from devices or pasted text; the file must load again.
    AddUser(1, wxString("Cam") + wxUniChar(0x01) + "era\tB");
    AddUser(2, wxString(wxUniChar(0x1F)) + "Jib" + wxUniChar(0x0C) + wxString::FromUTF8(" \xc3\xa9"));
    AddGroup(3, wxString("Pit") + wxUniChar(0x0B));
    const auto result = SaveAndReload("");
    EXPECT_TRUE(result.warnings.empty());
    ASSERT_EQ(2u, g_UserPool->GetCount());
    EXPECT_EQ("Camera\tB", static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0))->GetUserName());
    EXPECT_EQ(wxString::FromUTF8("Jib \xc3\xa9"),
              static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(1))->GetUserName());
    ASSERT_EQ(1u, g_GroupPool->GetCount());
    EXPECT_EQ("Pit", static_cast<oxOrvaneGroup*>(g_GroupPool->GetList()->at(0))->GetGroupName());
}

// Every name and description, whichever object holds it, set to texts of
// the characters whose written form is longest: as long as an object keeps,
// one longer, and as long as the texts that once made the program's own file
// unreadable (their written form just over 64 KiB). The file must load again
// and give back what the objects held, and its longest value stays far below
// what the reader takes.
TEST_F(SettingsFile, EveryNameAndDescriptionComesBackFromItsOwnFile)
{
    struct Character
    {
        const char* name;
        wxString text;
        std::size_t unreadableAt;
    };
    const Character characters[] = {
        {"quote, written &quot;", "\"", 10923},
        {"ampersand, written &amp;", "&", 13108},
        {"CJK, three bytes", wxString::FromUTF8("\xe5\x8f\xb0"), 21846},
        {"emoji, four bytes", wxString::FromUTF8("\xf0\x9f\x8e\xa4"), 16385},
        {"ASCII", "a", 65537},
    };
    const std::size_t kept = oxMAX_TEXT_LENGTH;
    for (const Character& c : characters)
        for (const std::size_t length : {kept, kept + 1, c.unreadableAt})
        {
            SCOPED_TRACE(wxString::Format("%zu x %s", length, c.name).utf8_string());
            for (bxPool* pool : {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool,
                                 g_ColorSettingPool, g_UISettingPool})
                pool->Clear(false, true);
            delete g_GenericSetting;
            g_GenericSetting = nullptr;
            AddTwoPresetsOfEachKind();
            AddUser(1, wxString());
            AddGroup(1, wxString());
            wxString text;
            for (std::size_t i = 0; i < length; ++i)
                text += c.text;
            const std::vector<bxPool*> pools = {g_GroupPool, g_UserPool, g_AudioSettingPool,
                                                g_SecuritySettingPool, g_ColorSettingPool, g_UISettingPool};
            auto eachText = [&pools](const std::function<void(bxProperty&)>& visit) {
                std::vector<bxObjectWithProperties*> objects{g_GenericSetting};
                for (bxPool* pool : pools)
                    objects.insert(objects.end(), pool->GetList()->begin(), pool->GetList()->end());
                for (bxObjectWithProperties* object : objects)
                    for (const char* name : {"Name", "Description"})
                    {
                        bxProperty* property = object->FindPropertyByLabel(name);
                        ASSERT_NE(nullptr, property) << name;
                        visit(*property);
                    }
            };
            eachText([&text](bxProperty& property) { property.SetValue(wxVariant(text)); });

            const auto result = SaveAndReload("");
            EXPECT_TRUE(result.warnings.empty());
            if (g_UserPool->GetCount() != 1 || g_GroupPool->GetCount() != 1 || !g_GenericSetting)
            {
                ADD_FAILURE() << "the file did not load";
                continue;
            }
            const wxString expected = text.Left(kept);
            int checked = 0;
            wxArrayString wrong;
            eachText([&expected, &checked, &wrong](bxProperty& property) {
                ++checked;
                if (property.GetValueAsString() != expected)
                    wrong.Add(wxString::Format("%s of %zu characters", property.GetLabel(),
                                               property.GetValueAsString().length()));
            });
            EXPECT_GE(checked, 2 * 7);
            EXPECT_TRUE(wrong.empty()) << wxJoin(wrong, ',');

            wxFFile file(Path("show.ovx"), "rb");
            std::string bytes(static_cast<std::size_t>(file.Length()), '\0');
            ASSERT_EQ(bytes.size(), file.Read(&bytes[0], bytes.size()));
            std::size_t longest = 0;
            for (std::size_t open = bytes.find('"'); open != std::string::npos; open = bytes.find('"', open + 1))
            {
                const std::size_t close = bytes.find('"', open + 1);
                ASSERT_NE(std::string::npos, close);
                longest = std::max(longest, close - open - 1);
                open = close;
            }
            EXPECT_LT(longest, oxSETTINGS_MAX_ITEM / 10);
        }
}

TEST_F(SettingsFile, PresetReferencesHoldWhateverTheElementOrder)
{
    AddTwoPresetsOfEachKind();
    AddGroup(7, "Stage");
    oxOrvaneUser* user = AddUser(1, "Front");
    user->m_SecuritySetting.SetValue(1);
    user->m_AudioSettings.SetValue(1);
    user->m_UISettings.SetValue(1);
    user->m_Group.SetValue(7);
    // Users first, presets and groups after them, generic setting last.
    const auto result = SaveAndReload("", nullptr, [](wxXmlDocument& doc) {
        wxXmlNode* root = doc.GetRoot();
        wxXmlNode* users = Child(root, "Users");
        root->RemoveChild(users);
        root->InsertChild(users, root->GetChildren());
    });
    EXPECT_TRUE(result.warnings.empty());
    ASSERT_EQ(1u, g_UserPool->GetCount());
    auto* loaded = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0));
    EXPECT_EQ(1, loaded->m_SecuritySetting.GetValue());
    EXPECT_EQ(1, loaded->m_AudioSettings.GetValue());
    EXPECT_EQ(1, loaded->m_UISettings.GetValue());
    EXPECT_EQ(7, loaded->m_Group.GetValue());
}

TEST_F(SettingsFile, AnEmptyDocumentLoadsWithDefaults)
{
    wxFFile file(Path("bare.ovx"), "w");
    file.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneControl>"
               "<Users><Orvane_User><Generic ID=\"4\" Name=\"Old\"/></Orvane_User></Users>"
               "<Unknown/></OrvaneControl>\n");
    file.Close();
    g_ConfigTimeStamp = 1234;
    wxString error;
    auto document = oxReadSettingsDocument(Path("bare.ovx"), error);
    ASSERT_TRUE(document) << error;
    oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
    EXPECT_EQ(0u, g_ConfigTimeStamp);
    EXPECT_EQ(2u, g_SecuritySettingPool->GetCount());
    EXPECT_EQ(1u, g_AudioSettingPool->GetCount());
    EXPECT_GT(g_ColorSettingPool->GetCount(), 0u);
    EXPECT_EQ(0u, g_UISettingPool->GetCount());
    EXPECT_NE(nullptr, g_GenericSetting);
    ASSERT_EQ(1u, g_UserPool->GetCount());
    auto* user = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(0));
    EXPECT_EQ("Old", user->GetUserName());
    // Files from before the remote switches were saved read them as off.
    EXPECT_FALSE(user->GetRemoteEnable());
    EXPECT_FALSE(user->GetRemoteDisable());
}

// A file without presets gets the standard ones; its users refer to them,
// and each reference shows the name of the preset it holds.
TEST_F(SettingsFile, UsersOfAFileWithoutPresetsReferToTheStandardOnes)
{
    wxFFile file(Path("nopresets.ovx"), "w");
    file.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneControl><Users>"
               "<Orvane_User><Generic ID=\"4\" Name=\"Plain\" Audio_Settings=\"-1\"/></Orvane_User>"
               "<Orvane_User><Generic ID=\"5\" Name=\"Set\" Audio_Settings=\"0\"/>"
               "<Security Security_Setting=\"1\"/></Orvane_User>"
               "</Users></OrvaneControl>\n");
    file.Close();
    wxString error;
    auto document = oxReadSettingsDocument(Path("nopresets.ovx"), error);
    ASSERT_TRUE(document) << error;
    oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
    ASSERT_EQ(2u, g_UserPool->GetCount());
    const struct
    {
        const char* name;
        int security;
        const char* securityText;
        int audio;
        const char* audioText;
    } cases[] = {{"Plain", 0, "Unlocked", -1, "None"}, {"Set", 1, "Alcatraz", 0, "Default"}};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        auto* user = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->at(i));
        EXPECT_EQ(cases[i].name, user->GetUserName());
        EXPECT_EQ(cases[i].security, user->m_SecuritySetting.GetValue());
        EXPECT_EQ(cases[i].securityText, user->m_SecuritySetting.GetDisplayString());
        EXPECT_EQ(cases[i].audio, user->m_AudioSettings.GetValue());
        EXPECT_EQ(cases[i].audioText, user->m_AudioSettings.GetDisplayString());
    }
}

TEST_F(SettingsFile, AFileThatIsNotASettingsFileIsRefused)
{
    struct Case
    {
        const char* name;
        const char* content; // null: no file at all
    };
    const Case cases[] = {
        {"missing.ovx", nullptr},
        {"empty.ovx", ""},
        {"text.ovx", "just some words"},
        {"truncated.ovx", "<?xml version=\"1.0\"?><OrvaneControl><Users><Orvane_User>"},
        {"otherroot.ovx", "<?xml version=\"1.0\"?><OtherControl><Users/></OtherControl>"},
        {"binary.ovx", "\x01\x02OrV\xff\xfe"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.content)
        {
            wxFFile file(Path(c.name), "wb");
            file.Write(c.content, strlen(c.content));
        }
        wxString error;
        EXPECT_FALSE(oxReadSettingsDocument(Path(c.name), error));
        EXPECT_TRUE(error.Contains(c.name)) << error;
    }
}

TEST_F(SettingsFile, IdsOutOfRangeOrUsedTwiceAreReportedAndMadeUnique)
{
    wxFFile file(Path("ids.ovx"), "w");
    file.Write("<?xml version=\"1.0\"?><OrvaneControl>"
               "<Users>"
               "<Orvane_User><Generic ID=\"5\" Name=\"First\"/></Orvane_User>"
               "<Orvane_User><Generic ID=\"5\" Name=\"Twin\"/></Orvane_User>"
               "<Orvane_User><Generic ID=\"3005\" Name=\"Far\"/></Orvane_User>"
               "<Orvane_User><Generic ID=\"6\" Name=\"Fine\"/></Orvane_User>"
               "</Users><Groups>"
               "<Orvane_Group><Generic ID=\"0\" Name=\"Zero\"/></Orvane_Group>"
               "<Orvane_Group><Generic ID=\"1\" Name=\"One\"/></Orvane_Group>"
               "</Groups></OrvaneControl>");
    file.Close();
    wxString error;
    auto document = oxReadSettingsDocument(Path("ids.ovx"), error);
    ASSERT_TRUE(document) << error;
    const auto result = oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
    ASSERT_EQ(3u, result.warnings.size());
    EXPECT_TRUE(result.warnings[0].Contains("'Zero'")) << result.warnings[0];
    EXPECT_TRUE(result.warnings[1].Contains("'Twin'")) << result.warnings[1];
    EXPECT_TRUE(result.warnings[2].Contains("'Far'") && result.warnings[2].Contains("3005"))
        << result.warnings[2];
    const auto ids = UserIds();
    ASSERT_EQ(4u, ids.size());
    EXPECT_EQ(5u, ids[0]);
    EXPECT_EQ(6u, ids[3]);
    std::set<unsigned int> unique(ids.begin(), ids.end());
    EXPECT_EQ(4u, unique.size());
    for (unsigned int id : ids)
        EXPECT_TRUE(id >= 1 && id <= oxMAX_USER_ID) << id;
    ASSERT_EQ(2u, g_GroupPool->GetCount());
    EXPECT_NE(static_cast<oxOrvaneGroup*>(g_GroupPool->GetList()->at(0))->GetID(),
              static_cast<oxOrvaneGroup*>(g_GroupPool->GetList()->at(1))->GetID());
}

TEST_F(SettingsFile, EveryRenumberedUserIsReportedAcrossRepeatedLists)
{
    // A hand-merged file: a second "Users" list reusing an ID, and users
    // whose ID is missing or not a number.
    wxFFile file(Path("merged.ovx"), "w");
    file.Write("<?xml version=\"1.0\"?><OrvaneControl>"
               "<Users><Orvane_User><Generic ID=\"5\" Name=\"First\"/></Orvane_User></Users>"
               "<Users><Orvane_User><Generic ID=\"5\" Name=\"Again\"/></Orvane_User>"
               "<Orvane_User><Generic Name=\"NoId\"/></Orvane_User>"
               "<Orvane_User><Generic ID=\"seven\" Name=\"Word\"/></Orvane_User></Users>"
               "</OrvaneControl>");
    file.Close();
    wxString error;
    auto document = oxReadSettingsDocument(Path("merged.ovx"), error);
    ASSERT_TRUE(document) << error;
    const auto result = oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
    const auto ids = UserIds();
    ASSERT_EQ(4u, ids.size());
    EXPECT_EQ(5u, ids[0]);
    EXPECT_EQ(4u, std::set<unsigned int>(ids.begin(), ids.end()).size());
    ASSERT_EQ(3u, result.warnings.size());
    const char* names[] = {"'Again'", "'NoId'", "'Word'"};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(result.warnings[i].Contains(names[i])) << result.warnings[i];
        EXPECT_TRUE(result.warnings[i].Contains(wxString::Format("now has the ID %u", ids[i + 1])))
            << result.warnings[i];
    }
}

TEST_F(SettingsFile, FullPoolsSaveInBoundedTimeAndComeBackWhole)
{
    AddTwoPresetsOfEachKind();
    for (unsigned int id = oxMAX_USER_ID; id >= 1; --id)
        AddUser(id, wxString::Format("User %u", id));
    for (unsigned int id = 1; id <= oxMAX_GROUP_ID; ++id)
        AddGroup(id, wxString::Format("Group %u", id));
    auto document = oxBuildSettingsDocument("");
    wxString error;
    // Some 18 MB of XML: writing it must not grow a buffer write by write
    // (that took many minutes). Timed in processor time, as are the bounds
    // below: a busy machine delays the clock on the wall, not the work.
    const bxtest::CpuStopWatch watch;
    ASSERT_TRUE(oxWriteSettingsDocument(*document, Path("full.ovx"), error)) << error;
    EXPECT_LT(watch.Milliseconds(), 60000);
    document.reset();
    auto read = oxReadSettingsDocument(Path("full.ovx"), error);
    ASSERT_TRUE(read) << error;
    g_UserPool->Clear(false, true);
    g_GroupPool->Clear(false, true);
    const auto result = oxApplySettingsDocument(*read, nullptr, nullptr, nullptr);
    EXPECT_TRUE(result.warnings.empty());
    ASSERT_EQ(size_t(oxMAX_USER_ID), g_UserPool->GetCount());
    EXPECT_EQ(size_t(oxMAX_GROUP_ID), g_GroupPool->GetCount());
    const auto ids = UserIds();
    EXPECT_EQ(oxMAX_USER_ID, ids.front());
    EXPECT_EQ(1u, ids.back());
}

TEST_F(SettingsFile, PathAndNameRules)
{
    struct Case
    {
        const char* given;
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"/shows/show", "/shows/show.ovx", "show"},
        {"/shows/show.ovx", "/shows/show.ovx", "show"},
        {"/shows/show.OVX", "/shows/show.OVX.ovx", "show.OVX"},
        {"/shows/my.show", "/shows/my.show.ovx", "my.show"},
        {"relative", "relative.ovx", "relative"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(c.path, oxSettingsFilePath(c.given));
        EXPECT_EQ(c.name, oxSettingsFileName(oxSettingsFilePath(c.given)));
    }
}

TEST_F(SettingsFile, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    auto document = oxBuildSettingsDocument("");
    wxString error;
    // The target is a folder: the rename cannot replace it.
    wxFileName::Mkdir(Path("taken.ovx"));
    EXPECT_FALSE(oxWriteSettingsDocument(*document, Path("taken.ovx"), error));
    // With the system's reason.
    EXPECT_TRUE(error.Contains("taken.ovx") && error.Contains(wxSysErrorMsgStr(EISDIR))) << error;
    EXPECT_TRUE(wxFileName::DirExists(Path("taken.ovx")));
    EXPECT_FALSE(oxWriteSettingsDocument(*document, Path("nowhere/show.ovx"), error));
    wxArrayString left;
    wxDir::GetAllFiles(m_Folder, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_TRUE(left.empty()) << left[0];

    // A successful write replaces the old content whole.
    wxFFile old(Path("show.ovx"), "w");
    old.Write(wxString('x', 100000));
    old.Close();
    {
        // The disk takes no more than a few bytes of a file: the write
        // stops with the system's reason, and the old file stays whole.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
        const struct rlimit small = {100, limit.rlim_max};
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        const bool written = oxWriteSettingsDocument(*oxBuildSettingsDocument(wxString('p', 4000)), Path("show.ovx"),
                                                     error);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.Contains("show.ovx") && error.Contains(wxSysErrorMsgStr(EFBIG))) << error;
        wxFFile kept(Path("show.ovx"), "r");
        EXPECT_EQ(100000, kept.Length());
        left.clear();
        wxDir::GetAllFiles(m_Folder, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        EXPECT_EQ(1u, left.size());
    }
    ASSERT_TRUE(oxWriteSettingsDocument(*document, Path("show.ovx"), error)) << error;
    EXPECT_TRUE(oxReadSettingsDocument(Path("show.ovx"), error)) << error;
    left.clear();
    wxDir::GetAllFiles(m_Folder, &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(1u, left.size());
}

TEST_F(SettingsFile, SavingThroughALinkWritesTheLinkedFile)
{
    wxFileName::Mkdir(Path("shared"));
    {
        wxFFile old(Path("shared/real.ovx"), "w");
        old.Write("old");
    }
    ASSERT_EQ(0, symlink("shared/real.ovx", Path("show.ovx").utf8_str()));
    AddUser(3, "Linked");
    auto document = oxBuildSettingsDocument("");
    wxString error;
    ASSERT_TRUE(oxWriteSettingsDocument(*document, Path("show.ovx"), error)) << error;
    struct stat info;
    ASSERT_EQ(0, lstat(Path("show.ovx").utf8_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    EXPECT_TRUE(oxReadSettingsDocument(Path("shared/real.ovx"), error)) << error;
    wxArrayString left;
    wxDir::GetAllFiles(Path("shared"), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(1u, left.size()) << "no temporary file is left";
}
} // namespace

namespace
{
std::string Repeat(const std::string& text, std::size_t times)
{
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// A settings document whose root holds the given inner text.
std::string Settings(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneControl version=\"1.0\">" + inner +
           "</OrvaneControl>\n";
}

// Elements open at once, the root included.
std::string Nested(std::size_t depth, bool closed = true)
{
    const std::string open = "<OrvaneControl>" + Repeat("<A>", depth - 1);
    return closed ? open + Repeat("</A>", depth - 1) + "</OrvaneControl>" : open;
}

std::string Layout(std::size_t length)
{
    return Settings("<Perspective Layout=\"" + std::string(length, 'x') + "\"/>");
}

// The text in UTF-16 (little-endian, with its byte order mark); each '~'
// stands for U+3022, a letter of element names whose low byte is a quote.
std::string Utf16(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char c : text)
        bytes += c == '~' ? std::string("\x22\x30", 2) : std::string(1, c) + '\0';
    return bytes;
}

std::string Attributes(std::size_t count)
{
    std::string tag = "<Generic";
    for (std::size_t i = 0; i < count; ++i)
        tag += " a" + std::to_string(i) + "=\"1\"";
    return Settings(tag + "/>");
}
}

TEST_F(SettingsFile, FilesFarOutsideASettingsFileAreRefusedBeforeTheParserSeesThem)
{
    const std::size_t limit = oxSETTINGS_MAX_ITEM;
    struct Case
    {
        const char* name;
        std::string content;
        bool fits;
    };
    const Case cases[] = {
        {"as deep as allowed", Nested(oxSETTINGS_MAX_DEPTH), true},
        {"one level deeper", Nested(oxSETTINGS_MAX_DEPTH + 1), false},
        {"200000 levels", Nested(200000), false},
        {"200000 levels never closed", Nested(200000, false), false},
        {"many siblings, empty and closed", Settings(Repeat("<A/><B></B><C x=\"/\"></C>", 20000)), true},
        {"a '>' and a quote inside values", Settings(Repeat("<A x=\">\" y='\"'>", 60) + Repeat("</A>", 60)), true},
        {"attribute as long as allowed", Layout(limit), true},
        {"attribute one byte longer", Layout(limit + 1), false},
        {"attribute of 8 MiB", Layout(8u << 20), false},
        {"attribute never closed", Settings("<Perspective Layout=\"" + std::string(limit + 1, 'x')), false},
        // The program writes no text: one that is not blank holds at most
        // 64 bytes, so the pieces it is joined from stay few and short.
        {"text as long as allowed", Settings("<A>" + std::string(64, 't') + "</A>"), true},
        {"text one byte longer", Settings("<A>" + std::string(65, 't') + "</A>"), false},
        {"text of 64 KiB ending in 256 references",
         Settings(Repeat("<A>" + std::string(65536 - 256 * 6, 't') + Repeat("x&amp;", 256) + "</A>", 4)), false},
        {"blank text of 64 KiB", Settings("<A>" + Repeat(std::string(255, ' ') + "\n", 256) + "</A>"), true},
        {"CDATA as long as allowed", Settings("<A><![CDATA[" + std::string(64, 'c') + "]]></A>"), true},
        {"CDATA one byte longer", Settings("<A><![CDATA[" + std::string(65, 'c') + "]]></A>"), false},
        {"comment of 60 KiB", Settings("<!--" + std::string(60 * 1024, 'c') + "-->"), true},
        {"text of 1 MiB", Settings("<A>" + std::string(1u << 20, 't') + "</A>"), false},
        {"text of many lines", Settings("<A>" + Repeat("t&amp;\n", oxSETTINGS_MAX_TEXT_PIECES) + "</A>"), false},
        {"comment of 1 MiB", Settings("<!--" + std::string(1u << 20, 'c') + "-->"), false},
        {"CDATA of 1 MiB", Settings("<A><![CDATA[" + std::string(1u << 20, 'c') + "]]></A>"), false},
        {"instruction of 1 MiB", Settings("<?pi " + std::string(1u << 20, 'p') + "?>"), false},
        {"as many attributes as allowed", Attributes(oxSETTINGS_MAX_ATTRIBUTES), true},
        {"one attribute more", Attributes(oxSETTINGS_MAX_ATTRIBUTES + 1), false},
        {"tag of long attributes",
         Settings("<A" + Repeat(" a=\"" + std::string(limit, 'v') + "\"", oxSETTINGS_MAX_TAG / limit + 1) + "/>"),
         false},
        // A tag holds the longest value and 4 KiB more: from '<' to the
        // '>', 69632 bytes; "<A a=\"", the value, "\" b=\"", the second
        // value and "\"/" take 13 bytes besides the two values.
        {"tag as long as allowed", Settings("<A a=\"" + std::string(65536, 'v') + "\" b=\"" +
                                            std::string(69632 - 13 - 65536, 'w') + "\"/>"),
         true},
        {"tag one byte longer", Settings("<A a=\"" + std::string(65536, 'v') + "\" b=\"" +
                                         std::string(69632 - 13 - 65536 + 1, 'w') + "\"/>"),
         false},
        {"tag of two values of 40 KiB",
         Settings("<A a=\"" + std::string(40960, 'v') + "\" b=\"" + std::string(40960, 'w') + "\"/>"), false},
        {"UTF-16 with nesting between quote bytes",
         Utf16("<OrvaneControl>" + Repeat("<B~>" + Repeat("<A>", 100) + "<B~>", 3) +
               Repeat("</B~>" + Repeat("</A>", 100) + "</B~>", 3) + "</OrvaneControl>"),
         false},
        {"document type with entities",
         "<!DOCTYPE OrvaneControl [<!ENTITY e \"<A><A/></A>\">]><OrvaneControl>&e;</OrvaneControl>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fits, oxCheckSettingsShape(c.content.data(), c.content.size()) == oxSettingsShape::FITS);
        {
            wxFFile file(Path("odd.ovx"), "wb");
            file.Write(c.content.data(), c.content.size());
        }
        wxString error;
        const bxtest::CpuStopWatch watch;
        const auto document = oxReadSettingsDocument(Path("odd.ovx"), error);
        EXPECT_EQ(c.fits, document != nullptr) << error;
        if (!c.fits)
        {
            EXPECT_TRUE(error.Contains("odd.ovx")) << error;
            EXPECT_LT(watch.Milliseconds(), 5000) << "refused without parsing";
        }
    }
}

TEST_F(SettingsFile, ASavedFullConfigurationFitsWithRoomToSpare)
{
    AddTwoPresetsOfEachKind();
    for (unsigned int id = 1; id <= 50; ++id)
        AddUser(id, wxString::Format("User %u with a name as long as a desk label gets", id));
    for (unsigned int id = 1; id <= 50; ++id)
        AddGroup(id, wxString::Format("Group %u", id));
    // A layout as long as the program writes with every pane floating.
    const wxString layout(wxUniChar('p'), 4000);
    auto document = oxBuildSettingsDocument(layout);
    wxString error;
    ASSERT_TRUE(oxWriteSettingsDocument(*document, Path("real.ovx"), error)) << error;
    wxFFile file(Path("real.ovx"), "rb");
    std::string bytes(static_cast<std::size_t>(file.Length()), '\0');
    ASSERT_EQ(bytes.size(), file.Read(&bytes[0], bytes.size()));
    EXPECT_EQ(oxSettingsShape::FITS, oxCheckSettingsShape(bytes.data(), bytes.size()));
    // Even at a tenth of every bound.
    std::size_t longestTag = 0;
    for (std::size_t at = bytes.find('<'); at != std::string::npos; at = bytes.find('<', at + 1))
        longestTag = std::max(longestTag, bytes.find('>', at) - at);
    EXPECT_LT(longestTag, oxSETTINGS_MAX_TAG / 10);
}

namespace
{
// A settings document holding 'count' attribute values in all (the root's
// version among them), in tags of as many as an element may have.
std::string Values(std::size_t count)
{
    std::string inner;
    for (std::size_t left = count - 1; left > 0;)
    {
        const std::size_t here = std::min(left, oxSETTINGS_MAX_ATTRIBUTES);
        inner += "<A";
        for (std::size_t i = 0; i < here; ++i)
            inner += " a" + std::to_string(i) + "=\"\"";
        inner += "/>";
        left -= here;
    }
    return Settings(inner);
}

// A file of 'size' bytes that takes no room on the disk.
void SparseFile(const wxString& path, std::size_t size)
{
    wxFFile file(path, "wb");
    ASSERT_EQ(0, ftruncate(fileno(file.fp()), static_cast<off_t>(size)));
}
}

// The whole file is bounded: in bytes (the fullest configuration the program
// writes is some 52 MB), and in the elements, texts and values the parser
// would build a tree of. What lies beyond is refused before it is parsed.
TEST_F(SettingsFile, TheWholeFileIsBoundedInSizeAndInWhatItHolds)
{
    struct Case
    {
        const char* name;
        std::function<std::string()> content;
        bool fits;
    };
    const Case cases[] = {
        {"as many elements as allowed", [] { return Settings(Repeat("<A/>", oxSETTINGS_MAX_NODES - 1)); }, true},
        {"one element more", [] { return Settings(Repeat("<A/>", oxSETTINGS_MAX_NODES)); }, false},
        {"texts count as nodes", [] { return Settings(Repeat("<A>t</A>", oxSETTINGS_MAX_NODES / 2)); }, false},
        {"comments count as nodes", [] { return Settings(Repeat("<!---->", oxSETTINGS_MAX_NODES)); }, false},
        // The parser keeps each of these as a node of its own too.
        {"instructions count as nodes", [] { return Settings(Repeat("<?a?>", oxSETTINGS_MAX_NODES)); }, false},
        {"instructions after the root count as nodes",
         [] { return Settings("") + Repeat("<?a?>\n", oxSETTINGS_MAX_NODES); }, false},
        {"CDATA sections count as nodes",
         [] { return Settings("<A>" + Repeat("<![CDATA[c]]>", oxSETTINGS_MAX_NODES) + "</A>"); }, false},
        {"white space between elements does not count",
         [] { return Settings(Repeat("<A/>\n  ", oxSETTINGS_MAX_NODES - 1)); }, true},
        {"as many values as allowed", [] { return Values(oxSETTINGS_MAX_VALUES); }, true},
        {"one value more", [] { return Values(oxSETTINGS_MAX_VALUES + 1); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string content = c.content();
        EXPECT_EQ(c.fits, oxCheckSettingsShape(content.data(), content.size()) == oxSettingsShape::FITS);
        if (c.fits)
            continue;
        {
            wxFFile file(Path("odd.ovx"), "wb");
            file.Write(content.data(), content.size());
        }
        wxString error;
        const bxtest::CpuStopWatch watch;
        EXPECT_FALSE(oxReadSettingsDocument(Path("odd.ovx"), error));
        EXPECT_TRUE(error.Contains("far more elements or values")) << error;
        EXPECT_LT(watch.Milliseconds(), 5000) << "refused without parsing";
    }

    // A file larger than any settings file is not read at all: one of a
    // terabyte is refused for its length as fast, not for the memory its
    // bytes would take. The bound is 80 MiB: one of 81 MiB is refused too.
    for (const std::size_t size : {oxSETTINGS_MAX_FILE + 1, std::size_t(81) << 20, std::size_t(1) << 40})
    {
        SCOPED_TRACE(size);
        SparseFile(Path("huge.ovx"), size);
        wxString error;
        const bxtest::CpuStopWatch watch;
        EXPECT_FALSE(oxReadSettingsDocument(Path("huge.ovx"), error));
        EXPECT_LT(watch.Milliseconds(), 1000);
        EXPECT_TRUE(error.Contains("huge.ovx") && error.Contains("far longer than any settings file")) << error;
        EXPECT_TRUE(error.Contains(wxString::Format("%zu bytes long", size))) << error;
    }
}

// The presets of a list are made before their pool takes them: beyond what
// the pool takes (for the kinds without a limit, what a file holds) they are
// not made at all, and they are reported as any object beyond a limit. A
// file of thousands of lists is reported in a message of bounded length.
TEST_F(SettingsFile, ObjectsBeyondWhatAFileHoldsAreNotMadeAndAreReportedInShort)
{
    const std::string presets = Settings("<UISettings>" + Repeat("<UISetting/>", oxSETTINGS_MAX_PRESETS + 2) +
                                         "</UISettings><AudioSettings>" +
                                         Repeat("<AudioSetting/>", oxMAX_AUDIO_SETTINGS + 3) + "</AudioSettings>");
    wxString error;
    auto document = oxParseSettingsDocument(presets.data(), presets.size(), "presets", error);
    ASSERT_TRUE(document) << error;
    auto result = oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
    EXPECT_EQ(oxMAX_UI_SETTINGS, g_UISettingPool->GetCount());
    EXPECT_EQ(oxMAX_AUDIO_SETTINGS, g_AudioSettingPool->GetCount());
    EXPECT_EQ((std::vector<wxString>{"2002 user-interface settings beyond the limit of 1000 were not loaded.",
                                     "3 audio settings beyond the limit of 3000 were not loaded."}),
              std::vector<wxString>(result.warnings.begin(), result.warnings.end()));

    // A full user pool, then many more lists of users.
    std::string users;
    for (unsigned int id = 1; id <= oxMAX_USER_ID; ++id)
        users += "<Orvane_User><Generic ID=\"" + std::to_string(id) + "\"/></Orvane_User>";
    const std::string lists =
        Settings("<Users>" + users + "</Users>" + Repeat("<Users><Orvane_User/></Users>", 20000));
    document = oxParseSettingsDocument(lists.data(), lists.size(), "lists", error);
    ASSERT_TRUE(document) << error;
    const bxtest::CpuStopWatch watch;
    result = oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
    EXPECT_LT(watch.Milliseconds(), 15000) << "a full pool is not looked through for every list";
    EXPECT_EQ(size_t(oxMAX_USER_ID), g_UserPool->GetCount());
    ASSERT_EQ(20000u, result.warnings.size());
    const wxString message = oxLoadWarningsText(result.warnings);
    EXPECT_EQ(21u, wxSplit(message, '\n').size()) << message.Left(500);
    EXPECT_TRUE(message.EndsWith("... and 19980 more.")) << message.Right(100);
}

// A configuration that its own file could not give back is not written:
// the save refuses it, and the file on the disk stays as it was.
TEST_F(SettingsFile, AConfigurationTheReaderWouldRefuseIsNotWritten)
{
    {
        wxFFile old(Path("show.ovx"), "w");
        old.Write("old");
    }
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<wxXmlDocument>()> document;
        const char* says;
    };
    const Case cases[] = {
        {"more user-interface presets than a file holds",
         [] {
             auto document = oxBuildSettingsDocument("");
             wxXmlNode* list = Child(document->GetRoot(), "UISettings");
             for (std::size_t i = 0; i <= oxSETTINGS_MAX_PRESETS; ++i)
                 list->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "UISetting"));
             return document;
         },
         "user-interface presets"},
        {"a layout longer than any value",
         [] { return oxBuildSettingsDocument(wxString('p', oxSETTINGS_MAX_ITEM + 1)); },
         "far longer than any setting"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString error;
        EXPECT_FALSE(oxWriteSettingsDocument(*c.document(), Path("show.ovx"), error));
        EXPECT_TRUE(error.Contains(c.says)) << error;
        wxFFile file(Path("show.ovx"), "r");
        wxString text;
        file.ReadAll(&text);
        EXPECT_EQ("old", text);
    }
}

// Memory that runs out while a file is taken into the pools (not only while
// it is read) refuses the file with the message of any refused file, and the
// configuration in memory stays as it was: the same objects with their
// values, the generic setting, the time stamp and the undo steps. Memory
// runs out at each place the apply makes objects in turn, until one apply
// gets through and takes the file.
TEST_F(SettingsFile, MemoryRunningOutWhileAFileIsTakenLeavesTheConfigurationWhole)
{
    AddTwoPresetsOfEachKind();
    for (unsigned int id = 1; id <= 3; ++id)
    {
        AddGroup(id, wxString::Format("File group %u", id));
        AddUser(id, wxString::Format("File user %u", id));
    }
    g_ConfigTimeStamp = 1234;
    {
        wxString error;
        ASSERT_TRUE(oxWriteSettingsDocument(*oxBuildSettingsDocument("layout"), Path("show.ovx"), error)) << error;
    }
    for (bxPool* pool : {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool, g_ColorSettingPool,
                         g_UISettingPool})
        pool->Clear(false, true);
    delete g_GenericSetting;
    g_GenericSetting = nullptr;

    // The configuration in memory: other names, one preset of each kind.
    AddGroup(7, "Mine");
    oxOrvaneUser* mine = AddUser(9, "Mine");
    mine->SetUndoController(g_UndoController);
    auto* audio = new oxOrvaneAudioSetting();
    audio->m_Name.SetValue("My audio");
    g_AudioSettingPool->Add(audio, false);
    g_UISettingPool->Add(new oxOrvaneUISetting("My panel", nullptr), false);
    oxCreateStandardSettings();
    g_GenericSetting->SetTechPincode(99);
    oxOrvaneGenericSetting* const generic = g_GenericSetting;
    g_ConfigTimeStamp = 77;
    g_UndoController->BeginUndoStep();
    g_UndoController->AddUndoValue(&mine->m_Name, mine->m_Name.CopyValue());
    mine->SetUserName("Mine, edited");

    const std::vector<bxPool*> pools = {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool,
                                        g_ColorSettingPool, g_UISettingPool};
    std::vector<bxObjectWithPropertiesPool> before;
    std::vector<std::vector<wxString>> namesBefore;
    for (bxPool* pool : pools)
    {
        before.push_back(*pool->GetList());
        namesBefore.emplace_back();
        for (bxObjectWithProperties* object : *pool->GetList())
            namesBefore.back().push_back(object->GetPropertyValueAsString("Name"));
    }

    wxString error;
    auto document = oxReadSettingsDocument(Path("show.ovx"), error);
    ASSERT_TRUE(document) << error;
    int failAt = 0;
    for (; failAt < 200; ++failAt)
    {
        SCOPED_TRACE(failAt);
        int calls = 0;
        oxSetSettingsApplyProbe([&calls, failAt] {
            if (calls++ == failAt)
                throw std::bad_alloc();
        });
        // The file's window layout comes before its users; a refused file
        // must not rearrange the window either.
        std::vector<wxString> layouts;
        const oxSettingsLoadResult result = oxApplySettingsDocument(
            *document, nullptr, nullptr, [&layouts](const wxString& layout) { layouts.push_back(layout); });
        oxSetSettingsApplyProbe(nullptr);
        if (!result.refused)
        {
            EXPECT_EQ(std::vector<wxString>{"layout"}, layouts);
            break;
        }
        EXPECT_TRUE(layouts.empty());
        for (size_t i = 0; i < pools.size(); ++i)
        {
            ASSERT_TRUE(*pools[i]->GetList() == before[i]) << "pool " << i;
            std::vector<wxString> names;
            for (bxObjectWithProperties* object : *pools[i]->GetList())
                names.push_back(object->GetPropertyValueAsString("Name"));
            EXPECT_EQ(namesBefore[i], names) << "pool " << i;
        }
        EXPECT_EQ(generic, g_GenericSetting);
        EXPECT_EQ(99u, static_cast<unsigned>(g_GenericSetting->GetTechPincode()));
        EXPECT_EQ(77u, g_ConfigTimeStamp);
        EXPECT_TRUE(g_UndoController->CanUndo());
        EXPECT_TRUE(result.warnings.empty());
    }
    // Memory ran out at every place objects are made (presets, groups,
    // users), then the file was taken.
    EXPECT_GE(failAt, 6);
    EXPECT_LT(failAt, 200);
    EXPECT_EQ(3u, g_UserPool->GetCount());
    EXPECT_EQ("File user 1", static_cast<oxOrvaneUser*>(g_UserPool->GetList()->front())->GetUserName());
    EXPECT_EQ(1234u, g_ConfigTimeStamp);
    EXPECT_FALSE(g_UndoController->CanUndo());
    EXPECT_EQ("The file 'x.ovx' cannot be read: there is not enough memory.", oxSettingsNoMemoryText("x.ovx"));
}

#if !defined(__SANITIZE_ADDRESS__)
namespace
{
// In a child process: the address space is what it holds now and 'room'
// more, and the memory that earlier tests freed is taken first, so that it
// does not count as room.
void LimitAddressSpace(std::size_t room)
{
    const auto holds = [] {
        std::FILE* status = std::fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (!status || std::fscanf(status, "%lu", &pages) != 1)
            _exit(3);
        std::fclose(status);
        return pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
    };
    struct rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = holds();
    setrlimit(RLIMIT_AS, &limit);
    // Blocks are taken until none is left, largest first; the process ends
    // without giving them back.
    void* volatile taken = nullptr;
    for (std::size_t block = 1u << 16; block >= 64; block /= 4)
        while ((taken = std::malloc(block)) != nullptr)
        {
        }
    limit.rlim_cur = holds() + room;
    setrlimit(RLIMIT_AS, &limit);
}
}
#endif

// Memory that runs out while a file's presets are made, wherever it runs
// out, refuses the file: the user-interface presets are made by the
// thousand, each with its labels, and none of that may end the program.
// (Likewise in builds without the sanitizers.)
TEST_F(SettingsFile, MemoryRunningOutWhilePresetsAreMadeRefusesTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator does not throw";
#else
    const std::string content =
        Settings("<UISettings>" + Repeat("<UISetting/>", oxMAX_UI_SETTINGS) + "</UISettings>");
    wxString error;
    auto document = oxParseSettingsDocument(content.data(), content.size(), "presets", error);
    ASSERT_TRUE(document) << error;
    // A show in use, as many presets, which a refused file leaves as it was.
    ASSERT_FALSE(oxApplySettingsDocument(*document, nullptr, nullptr, nullptr).refused);
    // Room for a part of the presets, in steps across all of them.
    int failed = 0, refused = 0;
    for (std::size_t room = 1u << 20; room < (48u << 20); room += 512u << 10)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            LimitAddressSpace(room);
            // Taken or refused, the pool holds a whole show; memory that
            // ran out is never let through.
            try
            {
                const oxSettingsLoadResult result = oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
                _exit(g_UISettingPool->GetCount() != oxMAX_UI_SETTINGS ? 3 : result.refused ? 1 : 0);
            }
            catch (const std::bad_alloc&)
            {
                _exit(2);
            }
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        {
            ++failed;
            std::fprintf(stderr, "room %zu: %s %d\n", room, WIFEXITED(status) ? "exit" : "signal",
                         WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        }
        refused += WIFEXITED(status) && WEXITSTATUS(status) == 1;
    }
    EXPECT_EQ(0, failed);
    EXPECT_GT(refused, 0) << "memory ran out somewhere";
#endif
}

// Memory that runs out while a file is read refuses the file. (The
// sanitizers' allocator ends the program instead of throwing, so this runs
// in builds without them.)
TEST_F(SettingsFile, MemoryRunningOutWhileAFileIsReadRefusesTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator does not throw";
#else
    // Values of 64 KiB: 64 MB of file, 256 MB of text in the tree.
    const std::string content =
        Settings(Repeat("<A a=\"" + std::string(oxSETTINGS_MAX_ITEM - 100, 't') + "\"/>", 1000));
    {
        wxFFile file(Path("large.ovx"), "wb");
        file.Write(content.data(), content.size());
    }
    // Room for the file and a little more, or for the file and a part of
    // its tree: either way the file is refused before the parser builds
    // any of it, so the reader's peak grows by the file's bytes alone.
    for (const std::size_t room : {std::size_t(16) << 20, std::size_t(200) << 20})
    {
        SCOPED_TRACE(room);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            LimitAddressSpace(content.size() + room);
            // The peak from here on: the process's peak so far is reset.
            const auto peakKiB = [] {
                std::FILE* status = std::fopen("/proc/self/status", "r");
                long kib = 0;
                char line[256];
                while (status && std::fgets(line, sizeof line, status))
                    if (std::sscanf(line, "VmHWM: %ld", &kib) == 1)
                        break;
                if (status)
                    std::fclose(status);
                return kib;
            };
            if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w"))
            {
                std::fputs("5", clear);
                std::fclose(clear);
            }
            const long before = peakKiB();
            wxString error;
            const bool read = oxReadSettingsDocument(Path("large.ovx"), error) != nullptr;
            const long grownKiB = peakKiB() - before;
            const bool refused = !read && error.Contains("not enough memory");
            const bool early = grownKiB < static_cast<long>((content.size() + (64u << 20)) / 1024);
            if (!refused || !early)
                std::fprintf(stderr, "read: %d, %s, peak grew by %ld KiB\n", read,
                             static_cast<const char*>(error.utf8_str()), grownKiB);
            _exit(!refused ? 1 : !early ? 2 : 0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << "the reader ended with a signal";
        EXPECT_EQ(0, WEXITSTATUS(status));
    }
#endif
}
