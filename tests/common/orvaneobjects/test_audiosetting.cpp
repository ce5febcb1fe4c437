// Audio presets and the "Load Audio Settings" property with its button.
#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/modelfakes.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <memory>

namespace
{
// The values both constructors must give. Gain is checked as a raw code, 60, against a maximum of
// 80.
void ExpectDefaults(const oxOrvaneAudioSetting& a)
{
    EXPECT_EQ(a.m_Name.GetValue(), "New Audio Setting");
    EXPECT_EQ(a.m_Description.GetValue(), "Orvane Audio Setting");
    EXPECT_TRUE(a.m_Description.HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_EQ(a.m_Source.GetValue(), 0);
    EXPECT_EQ(a.m_SideTone.GetRawValue(), 0);
    EXPECT_EQ(a.m_BiasVoltage.GetValue(), 0);
    EXPECT_EQ(a.m_Gain.GetRawValue(), 60);
    EXPECT_EQ(a.m_Gain.GetMaximum(), 80);
    EXPECT_EQ(a.m_AutoGain.GetValue(), 0);
    EXPECT_EQ(a.m_Threshold.GetValue(), 190);
    EXPECT_EQ(a.m_Threshold.GetText(), "Off");
    EXPECT_EQ(a.m_GateHold.GetValue(), 0);
    EXPECT_EQ(a.GetUndoController(), nullptr);
}

// A node built with a parent is appended to that parent's children, and the parent's tree deletes
// it.
wxXmlNode* Element(wxXmlNode* parent, const wxString& name)
{
    return new wxXmlNode(parent, wxXML_ELEMENT_NODE, name);
}

using AudioTest = bxtest::GlobalPoolsTest;
}

TEST(AudioSetting, BothConstructorsGiveTheDefaults)
{
    oxOrvaneAudioSetting plain;
    ExpectDefaults(plain);
    // The name argument does not change the default name.
    oxOrvaneAudioSetting named("ignored", nullptr);
    ExpectDefaults(named);
    EXPECT_EQ(plain.GetXmlElementName(), "AudioSetting");
    EXPECT_EQ(plain.GetColumnLabels(), wxArrayString(2, std::array<wxString, 2>{"Side Tone", "Gain"}.data()));
}

TEST(AudioSetting, StandardSetIsOnePresetNamedDefault)
{
    bxObjectWithPropertiesPool list;
    testing::internal::CaptureStdout();
    oxOrvaneAudioSetting::CreateStandardSettings(list);
    // CreateStandardSettings announces itself on stdout. The exact text is part of its behavior.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Creating Standard Audio Settings..\n");
    ASSERT_EQ(list.size(), 1u);
    auto* preset = dynamic_cast<oxOrvaneAudioSetting*>(list[0]);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->m_Name.GetValue(), "Default");
    EXPECT_EQ(preset->m_Threshold.GetValue(), 190);
    EXPECT_EQ(preset->m_Gain.GetRawValue(), 60);
    // The test deletes the preset itself.
    delete preset;
}

TEST(AudioSetting, XmlRoundTripAndOnlyDirectPresetChildrenLoad)
{
    oxOrvaneAudioSetting a;
    a.m_Name.SetValue("Loud stage");
    a.m_Source.SetValue(2);
    a.m_SideTone.SetRawValue(230);
    a.m_BiasVoltage.SetValue(1);
    a.m_Gain.SetRawValue(61);
    a.m_AutoGain.SetValue(3);
    a.m_Threshold.SetValue(60);
    a.m_GateHold.SetValue(2);

    wxXmlNode root(wxXML_ELEMENT_NODE, "AudioSettings");
    a.SaveToXml(&root);
    wxXmlNode* audio = bxObjectWithProperties::FindChildElement(root.GetChildren(), "Audio");
    ASSERT_NE(audio, nullptr);
    // The saved attributes are display values, not raw codes: gain code 61 is written as 60.5 and
    // side-tone code 230 as -12.5. Loading back must restore the raw codes.
    EXPECT_EQ(audio->GetAttribute("Gain"), "60.5");
    EXPECT_EQ(audio->GetAttribute("Side_Tone"), "-12.5");
    EXPECT_EQ(audio->GetAttribute("Auto_Gain"), "3");
    // Something else among the children, and a preset one level down.
    Element(Element(&root, "Other"), "AudioSetting");

    bxObjectWithPropertiesPool list;
    oxOrvaneAudioSetting::LoadListXml(&root, list);
    ASSERT_EQ(list.size(), 1u);
    auto* b = dynamic_cast<oxOrvaneAudioSetting*>(list[0]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_Name.GetValue(), "Loud stage");
    EXPECT_EQ(b->m_Source.GetValue(), 2);
    EXPECT_EQ(b->m_SideTone.GetRawValue(), 230);
    EXPECT_EQ(b->m_BiasVoltage.GetValue(), 1);
    EXPECT_EQ(b->m_Gain.GetRawValue(), 61);
    EXPECT_EQ(b->m_AutoGain.GetValue(), 3);
    EXPECT_EQ(b->m_Threshold.GetValue(), 60);
    EXPECT_EQ(b->m_GateHold.GetValue(), 2);

    // Clone with a source copies that source's values. Clone with nullptr gives a preset with
    // defaults.
    std::unique_ptr<bxObjectWithProperties> c(a.Clone(b));
    auto* clone = dynamic_cast<oxOrvaneAudioSetting*>(c.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_Gain.GetRawValue(), 61);
    EXPECT_EQ(clone->m_Threshold.GetValue(), 60);
    std::unique_ptr<bxObjectWithProperties> fresh(a.Clone(nullptr));
    ExpectDefaults(*dynamic_cast<oxOrvaneAudioSetting*>(fresh.get()));
    // The test deletes the loaded preset itself.
    delete b;
}

namespace
{
// A recording device that also carries the property under test.
struct Device : bxtest::FakeDevice
{
    Device() { m_Load.Init(this, "Load Audio Settings", bxPG_LABEL, 0); }
    oxAudioSettingsProperty m_Load;
};

class LoadAudioTest : public bxtest::GlobalPoolsTest
{
protected:
    // Two presets in the global pool at indexes 0 and 1, and three devices, of which a and c are
    // selected.
    void SetUp() override
    {
        for (const char* name : {"Default", "Podium"})
        {
            auto* preset = new oxOrvaneAudioSetting();
            preset->m_Name.SetValue(name);
            g_AudioSettingPool->Add(preset);
        }
        for (Device* d : {&a, &b, &c})
            g_DevicePool->Add(d);
        a.SetSelected(true, false);
        c.SetSelected(true, false);
    }
    // The devices are fixture members, so they are removed from the pool before the fixture
    // destroys them.
    void TearDown() override { g_DevicePool->Clear(false, false); }

    // Sends a button event with no grid and no window, as the property would get it from its row.
    bool PressButton(oxAudioSettingsProperty& p)
    {
        wxCommandEvent button(wxEVT_BUTTON);
        return p.OnEvent(nullptr, nullptr, button);
    }

    Device a, b, c;
};
}

// The choices are built only when the grid row is created. Until then a set value stays -1, and
// pressing the button succeeds but loads nothing.
TEST_F(LoadAudioTest, NeverSavedAndNothingBeforeTheChoicesExist)
{
    EXPECT_TRUE(a.m_Load.HasFlag(bxPROPERTY_NOT_SAVED));
    a.m_Load.SetValue(wxVariant(1L), 0);
    EXPECT_EQ(a.m_Load.GetChosenValue(), -1);
    EXPECT_EQ(a.m_Load.GetValueAsInt(), -1);
    EXPECT_TRUE(PressButton(a.m_Load));
    EXPECT_TRUE(a.loadedPresets.empty());
}

TEST_F(LoadAudioTest, ButtonLoadsTheChosenPresetIntoEverySelectedDevice)
{
    std::unique_ptr<wxPGProperty> row(a.m_Load.AddPropertyToPropertyGrid(nullptr));
    auto* button = dynamic_cast<oxButtonProperty*>(row.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetOwnerProperty(), &a.m_Load);
    EXPECT_EQ(button->GetEditorClass(), wxPGEditor_ChoiceAndButton);
    // "None" with value -1 comes first, then the presets in pool order with their pool index as
    // value. So "Podium" is label 2 with value 1.
    ASSERT_EQ(a.m_Load.GetChoices().GetCount(), 3u);
    EXPECT_EQ(a.m_Load.GetChoices().GetLabel(0), "None");
    EXPECT_EQ(a.m_Load.GetChoices().GetValue(0), -1);
    EXPECT_EQ(a.m_Load.GetChoices().GetLabel(2), "Podium");
    EXPECT_EQ(a.m_Load.GetChoices().GetValue(2), 1);

    // With "None" the button does nothing.
    EXPECT_TRUE(PressButton(a.m_Load));
    EXPECT_TRUE(a.loadedPresets.empty());

    // A value chosen in the row reaches the property only through SetValueFromGridProperty.
    row->SetValue(wxVariant(1L));
    a.m_Load.SetValueFromGridProperty(row.get(), nullptr);
    EXPECT_EQ(a.m_Load.GetChosenValue(), 1);
    EXPECT_EQ(a.m_Load.GetValueAsString(0), "");

    // The row hands its button to the property.
    wxCommandEvent press(wxEVT_BUTTON);
    EXPECT_TRUE(button->OnEvent(nullptr, nullptr, press));
    auto* podium = dynamic_cast<oxOrvaneAudioSetting*>(g_AudioSettingPool->GetList()->at(1));
    // The preset goes to every selected device, a itself included, and b is skipped.
    EXPECT_EQ(a.loadedPresets, std::vector<oxOrvaneAudioSetting*>{podium});
    EXPECT_TRUE(b.loadedPresets.empty());
    EXPECT_EQ(c.loadedPresets, std::vector<oxOrvaneAudioSetting*>{podium});

    // Other events load nothing.
    wxCommandEvent other(wxEVT_CHOICE);
    EXPECT_TRUE(a.m_Load.OnEvent(nullptr, nullptr, other));
    EXPECT_EQ(a.loadedPresets.size(), 1u);
}

TEST_F(LoadAudioTest, APresetThatIsGoneLoadsNothing)
{
    std::unique_ptr<wxPGProperty> row(a.m_Load.AddPropertyToPropertyGrid(nullptr));
    a.m_Load.SetValue(wxVariant(1L), 0);
    // The chosen index now points past the pool, so the press reports failure and no device loads
    // anything.
    g_AudioSettingPool->Remove(g_AudioSettingPool->GetList()->at(1), false, true, true);
    EXPECT_FALSE(PressButton(a.m_Load));
    EXPECT_TRUE(a.loadedPresets.empty());
    EXPECT_TRUE(c.loadedPresets.empty());
}
