/*
 * Tests the security-setting preset. Each of its thirteen permission booleans maps to one bit of a
 * denied word: a permission set to false sets its bit, and bits from 13 up are dropped. The tests
 * check that the two standard presets, an XML save followed by a load, and cloning all keep that
 * word. They also check that the load reads permissions only from the "Securtity" category
 * element.
 */
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "tests/common/orvaneobjects/presetxml.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using oxtest::Child;
using oxtest::XmlParent;

// Owns the presets that the create and load calls put in the pool, which holds raw pointers. The
// destructor deletes each one.
struct PresetList
{
    bxObjectWithPropertiesPool list;
    ~PresetList()
    {
        for (bxObjectWithProperties* o : list)
            delete o;
    }
    // The static_cast relies on every pool entry having been made by the security-setting create
    // or load calls.
    oxOrvaneSecuritySetting* at(size_t i) const { return static_cast<oxOrvaneSecuritySetting*>(list.at(i)); }
};

TEST(SecuritySetting, NewPresetAllowsEverything)
{
    oxOrvaneSecuritySetting named("Crew", nullptr);
    oxOrvaneSecuritySetting unnamed;
    EXPECT_EQ("Crew", named.GetName());
    EXPECT_EQ("New Security Setting", unnamed.GetName());
    for (oxOrvaneSecuritySetting* s : {&named, &unnamed})
    {
        EXPECT_EQ(0u, s->GetDeniedBits());
        // The name property carries no flags. The description is hidden and holds fixed text.
        EXPECT_EQ(0, s->FindPropertyByLabel("Name")->GetFlags());
        EXPECT_TRUE(s->FindPropertyByLabel("Description")->HasFlag(bxPROPERTY_HIDDEN));
        EXPECT_EQ("Orvane Security Setting", s->FindPropertyByLabel("Description")->GetValueAsString(0));
        EXPECT_EQ("Orvane_Security_Setting", s->GetXmlElementName());
        EXPECT_EQ(nullptr, s->GetUndoController());
    }
}

// Each permission, refused alone, sets exactly its own bit of the word the
// devices take; the grid order and the bit order differ.
TEST(SecuritySetting, EachPermissionHasItsDeniedBit)
{
    const struct
    {
        const char* label;
        unsigned bit;
    } cases[] = {
        {"Access Setup", 0},
        {"Access Temporary Channels", 1},
        {"Access to User Selection", 2},
        {"Access to Channel Assignments", 3},
        {"Can configure Program Audio", 4},
        {"Can configure Audio Settings", 5},
        {"Can Clone", 6},
        {"Can configure Options", 7},
        {"Can configure Line In", 8},
        {"Can configure Line Out", 9},
        {"Can configure IO", 10},
        {"Can Mute Volume", 11},
        {"Can adjust Channel Mix Volumes", 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        oxOrvaneSecuritySetting s("x", nullptr);
        // The dynamic_cast makes a wrong label or a non-boolean property fail the assert here
        // instead of crashing on the next line.
        auto* p = dynamic_cast<bxBoolProperty*>(s.FindPropertyByLabel(c.label));
        ASSERT_NE(nullptr, p);
        p->SetValue(false);
        EXPECT_EQ(1u << c.bit, s.GetDeniedBits());

        // and back: the word refuses that permission only
        oxOrvaneSecuritySetting t("y", nullptr);
        t.SetDeniedBits(1u << c.bit);
        EXPECT_FALSE(dynamic_cast<bxBoolProperty*>(t.FindPropertyByLabel(c.label))->GetValue());
        EXPECT_EQ(1u << c.bit, t.GetDeniedBits());
    }
}

TEST(SecuritySetting, DeniedWordIgnoresBitsAboveThePermissions)
{
    oxOrvaneSecuritySetting s("x", nullptr);
    // 0xFFFFE000 covers bits 13 to 31 and 0x0005 covers bits 0 and 2, so only 0x0005 survives.
    // Permission indices run from 0 to 12, so 13 and -1 both give nullptr.
    s.SetDeniedBits(0xFFFFE000u | 0x0005u);
    EXPECT_EQ(0x0005u, s.GetDeniedBits());
    EXPECT_EQ(nullptr, s.Permission(13));
    EXPECT_EQ(nullptr, s.Permission(-1));
}

TEST(SecuritySetting, StandardSetIsUnlockedThenAlcatraz)
{
    PresetList presets;
    oxOrvaneSecuritySetting::CreateStandardSettings(presets.list);
    ASSERT_EQ(2u, presets.list.size());
    EXPECT_EQ("Unlocked", presets.at(0)->GetName());
    EXPECT_EQ(0u, presets.at(0)->GetDeniedBits());
    EXPECT_EQ("Alcatraz", presets.at(1)->GetName());
    // 0x1FFF has all thirteen low bits set, so Alcatraz refuses every permission.
    EXPECT_EQ(0x1FFFu, presets.at(1)->GetDeniedBits());
}

TEST(SecuritySetting, SavesUnderTheMisspelledCategoryAndLoadsBack)
{
    oxOrvaneSecuritySetting original("Stage", nullptr);
    // 0x0A41 sets bits 0, 6, 9 and 11: Access Setup, Can Clone, Can configure Line Out and Can
    // Mute Volume.
    original.SetDeniedBits(0x0A41);
    XmlParent parent;
    original.SaveToXml(parent.get());

    wxXmlNode* element = Child(parent.get(), "Orvane_Security_Setting");
    ASSERT_NE(nullptr, element);
    // Permissions are written under a "Securtity" child and never under "Security". The name is an
    // attribute of the "Generic" child.
    ASSERT_NE(nullptr, Child(element, "Securtity"));
    EXPECT_EQ(nullptr, Child(element, "Security"));
    EXPECT_EQ("False", Child(element, "Securtity")->GetAttribute("Can_Clone"));
    EXPECT_EQ("Stage", Child(element, "Generic")->GetAttribute("Name"));

    PresetList loaded;
    oxOrvaneSecuritySetting::LoadListXml(parent.get(), loaded.list);
    ASSERT_EQ(1u, loaded.list.size());
    EXPECT_EQ("Stage", loaded.at(0)->GetName());
    EXPECT_EQ(0x0A41u, loaded.at(0)->GetDeniedBits());
}

TEST(SecuritySetting, CorrectlySpelledCategoryLoadsNoPermissions)
{
    oxOrvaneSecuritySetting a("A", nullptr);
    oxOrvaneSecuritySetting b("B", nullptr);
    a.Permission(6)->SetValue(false); // Can Clone
    a.Permission(0)->SetValue(false);
    b.Permission(6)->SetValue(false);
    XmlParent parent;
    b.SaveToXml(parent.get());
    // An unrelated "Other" element is placed among the presets. The load skips it and still
    // returns both presets.
    parent.get()->InsertChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Other"), parent.get()->GetChildren());
    a.SaveToXml(parent.get());
    // the first element carries its permissions under the usual spelling
    Child(Child(parent.get(), "Orvane_Security_Setting"), "Securtity")->SetName("Security");

    PresetList loaded;
    oxOrvaneSecuritySetting::LoadListXml(parent.get(), loaded.list);
    ASSERT_EQ(2u, loaded.list.size());
    EXPECT_EQ("A", loaded.at(0)->GetName());
    // A's element is the first one, the one renamed, so its two refused permissions are not read
    // back and A loads with nothing denied.
    EXPECT_EQ(0u, loaded.at(0)->GetDeniedBits());
    EXPECT_EQ("B", loaded.at(1)->GetName());
    // 0x40 is bit 6, Can Clone, read from B's unchanged "Securtity" child.
    EXPECT_EQ(0x40u, loaded.at(1)->GetDeniedBits());
}

TEST(SecuritySetting, CloneCopiesNameAndPermissions)
{
    oxOrvaneSecuritySetting source("Guests", nullptr);
    // Masking with 0x1FFF leaves 0x1234 unchanged, because its highest bit is 12.
    source.SetDeniedBits(0x1234 & 0x1FFF);
    std::unique_ptr<bxObjectWithProperties> copy(source.Clone(&source));
    auto* clone = dynamic_cast<oxOrvaneSecuritySetting*>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Guests", clone->GetName());
    EXPECT_EQ(source.GetDeniedBits(), clone->GetDeniedBits());

    // Clone with nullptr gives a blank preset with an empty name and nothing denied, instead of a
    // copy of the object it is called on.
    std::unique_ptr<bxObjectWithProperties> blank(source.Clone(nullptr));
    EXPECT_EQ("", static_cast<oxOrvaneSecuritySetting*>(blank.get())->GetName());
    EXPECT_EQ(0u, static_cast<oxOrvaneSecuritySetting*>(blank.get())->GetDeniedBits());
}

} // namespace
