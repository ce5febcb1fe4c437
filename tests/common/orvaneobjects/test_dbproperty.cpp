// The dB level: raw value and text both ways, clamping, the editor's
// choices, the range a device reports, undo copies and XML.
#include "common/orvaneobjects/orvaneproperties.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <memory>

namespace
{
// One kind of dB level. Across the cases below, the text follows dB = (headroom − (maximum − raw))
// / 2: half a dB per raw step, with the top value at headroom / 2 dB. For main volume, raw 231
// gives (24 − 24) / 2 = 0.0 dB.
struct Level
{
    const char* what;
    // Top of the range in half-dB steps; 24 puts main volume's maximum at +12 dB.
    int headroom;
    // Raw values at or below this read as Mute (main volume 150 mutes, 151 reads −40.0 dB); −1 for
    // levels without a mute.
    int mute;
    // Lower and upper raw limits, handed to SetLimits after Init.
    int floor;
    int maximum;
};

// The device's "Main Volume", the audio preset's "Gain" and "Side Tone",
// and the line input's gain.
const Level kMainVolume{"main volume", 24, 150, 0, 255};
const Level kGain{"gain", 140, -1, 0, 80};
const Level kSideTone{"side tone", 0, 206, 0, 255};
const Level kLineInGain{"line in gain", 48, -1, 0, 60};

// Init takes the headroom and mute threshold, with the starting raw value last; the limits are
// applied after it.
void Make(oxDBProperty& p, const Level& l, int raw = 0)
{
    p.Init(nullptr, "Level", l.headroom, l.mute, bxPG_LABEL, 0, raw);
    p.SetLimits(l.floor, l.maximum);
}

// The text a detached row shows.
wxString RowText(wxPGProperty* row)
{
    // Formats the row's own value, so checks see what the grid row shows rather than the
    // property's text.
    wxVariant value = row->GetValue();
    return row->ValueToString(value, 0);
}

// Lists the editor's choices as label and value pairs. Values are in dB, with −200 for Mute.
std::vector<std::pair<wxString, int>> ChoicesOf(const oxDBProperty& p)
{
    std::vector<std::pair<wxString, int>> out;
    for (unsigned int i = 0; i < p.GetEditorChoices().GetCount(); ++i)
        out.emplace_back(p.GetEditorChoices().GetLabel(i), p.GetEditorChoices().GetValue(i));
    return out;
}
}

// Each text follows the formula on Level. Main volume 219 gives (24 − 36) / 2 = −6.0 and gain 61
// gives (140 − 19) / 2 = 60.5; a value at the maximum also carries "(Max)".
TEST(DBProperty, RawValueReadsAsDecibelsOrMute)
{
    const struct
    {
        const Level& level;
        int raw;
        const char* text;
    } cases[] = {
        {kMainVolume, 231, "0.0 dB"},   {kMainVolume, 255, "12.0 dB (Max)"}, {kMainVolume, 150, "Mute"},
        {kMainVolume, 0, "Mute"},       {kMainVolume, 151, "-40.0 dB"},      {kMainVolume, 219, "-6.0 dB"},
        {kMainVolume, 206, "-12.5 dB"}, {kGain, 80, "70.0 dB (Max)"},        {kGain, 0, "30.0 dB"},
        {kGain, 61, "60.5 dB"},         {kSideTone, 206, "Mute"},            {kSideTone, 207, "-24.0 dB"},
        {kSideTone, 255, "0.0 dB (Max)"}, {kLineInGain, 48, "18.0 dB"},      {kLineInGain, 60, "24.0 dB (Max)"},
    };
    for (const auto& k : cases)
    {
        oxDBProperty p;
        Make(p, k.level, k.raw);
        EXPECT_EQ(p.GetValueAsString(0), k.text) << k.level.what << " raw " << k.raw;
        EXPECT_EQ(p.GetValueAsInt(), k.raw);
        EXPECT_EQ(p.IsMuted(), wxString(k.text) == "Mute");
    }
}

// Typed dB becomes raw = maximum − headroom + 2 × dB, rounded and then clamped to floor..maximum.
// Main volume "+3.5" gives 231 + 7 = 238; gain "45.5" gives −60 + 91 = 31; gain "29" gives −2,
// which clamps to 0.
TEST(DBProperty, TextsSetTheRawValueRoundedAndClamped)
{
    const struct
    {
        const Level& level;
        const char* text;
        int raw;
    } cases[] = {
        {kMainVolume, "-6", 219},
        {kMainVolume, "-6.0 dB", 219},
        {kMainVolume, "  -12.5 dB", 206},
        {kMainVolume, "+3.5", 238},
        {kMainVolume, "12", 255},
        {kMainVolume, "100", 255},      // above the top: the maximum
        {kMainVolume, "-1000", 0},      // below the bottom: the floor
        {kMainVolume, "no number", 231}, // reads as 0 dB
        {kMainVolume, "", 231},
        {kMainVolume, "Mute", 0},
        {kMainVolume, "0.25", 232},     // half steps round to whole raw values
        {kMainVolume, "1e3", 233},      // only digits and a fraction count
        {kMainVolume, "-12,5 dB", 206}, // a decimal comma as typed in some languages
        {kGain, "30", 0},
        {kGain, "29", 0},
        {kGain, "70", 80},
        {kGain, "45.5", 31},
        {kSideTone, "-24", 207},
        {kSideTone, "Mute", 0},
    };
    for (const auto& k : cases)
    {
        oxDBProperty p;
        // Each case starts at raw 100, which no expected result equals, so every text must move
        // the value.
        Make(p, k.level, 100);
        p.SetValue(wxVariant(wxString(k.text)), 0);
        EXPECT_EQ(p.GetRawValue(), k.raw) << k.level.what << " '" << k.text << "'";
    }
}

// A null variant is ignored. A text or raw value equal to the current one leaves the modified flag
// clear; only 220 sets it.
TEST(DBProperty, NullVariantChangesNothingAndModifiedFollowsChanges)
{
    oxDBProperty p;
    Make(p, kMainVolume, 219);
    p.SetModified(false);
    p.SetValue(wxVariant(), 0);
    EXPECT_EQ(p.GetRawValue(), 219);
    EXPECT_FALSE(p.IsModified());
    p.SetValue(wxVariant("-6"), 0);
    EXPECT_FALSE(p.IsModified());
    p.SetRawValue(219);
    EXPECT_FALSE(p.IsModified());
    p.SetRawValue(220);
    EXPECT_TRUE(p.IsModified());
}

// With the floor raised to 160, above the mute threshold 150, "Mute" still lands on the floor,
// which no longer reads as Mute: (24 − 95) / 2 = −35.5 dB.
TEST(DBProperty, MuteSetsTheFloorEvenAboveTheThreshold)
{
    oxDBProperty p;
    Make(p, kMainVolume, 231);
    p.SetLimits(160, 255);
    p.SetValue(wxVariant("Mute"), 0);
    EXPECT_EQ(p.GetRawValue(), 160);
    EXPECT_FALSE(p.IsMuted());
    EXPECT_EQ(p.GetValueAsString(0), "-35.5 dB");
}

// After a floor of 10, a later call with floor 0 keeps 10, while its maximum of 200 is taken.
TEST(DBProperty, LimitsReplaceOnlyWhatIsGiven)
{
    oxDBProperty p;
    Make(p, kMainVolume);
    p.SetLimits(10, 255);
    EXPECT_EQ(p.GetFloor(), 10);
    EXPECT_EQ(p.GetMaximum(), 255);
    p.SetLimits(0, 200);
    EXPECT_EQ(p.GetFloor(), 10);
    EXPECT_EQ(p.GetMaximum(), 200);
}

// The "Max" choice sits at headroom / 2 dB: headroom 24 gives 12, 48 gives 24 and 0 gives 0. With
// headroom 0 there is no separate "0 dB" choice. SetRange takes headroom, floor and maximum, as
// the getters show.
TEST(DBProperty, EditorChoicesFollowTheHeadroomAndRange)
{
    using C = std::vector<std::pair<wxString, int>>;
    oxDBProperty p;
    Make(p, kMainVolume);
    EXPECT_EQ(ChoicesOf(p), (C{{"Mute", -200}, {"0 dB", 0}, {"Max", 12}}));
    Make(p, kSideTone);
    EXPECT_EQ(ChoicesOf(p), (C{{"Mute", -200}, {"Max", 0}}));

    // A device's report moves "Max" with the range.
    ASSERT_TRUE(p.SetRange(48, 0, 60));
    EXPECT_EQ(ChoicesOf(p), (C{{"Mute", -200}, {"0 dB", 0}, {"Max", 24}}));
    EXPECT_EQ(p.GetHeadroom(), 48);
    EXPECT_EQ(p.GetMaximum(), 60);
    ASSERT_TRUE(p.SetRange(0, 5, 200));
    EXPECT_EQ(ChoicesOf(p), (C{{"Mute", -200}, {"Max", 0}}));
    EXPECT_EQ(p.GetFloor(), 5);
}

// A refused range changes nothing: headroom, limits, modified flag and choices (Max still 12) stay
// as they were. A floor equal to the maximum is accepted and marks the property modified.
TEST(DBProperty, ARangeWithTheFloorAboveTheMaximumIsRefused)
{
    oxDBProperty p;
    Make(p, kMainVolume, 231);
    p.SetModified(false);
    EXPECT_FALSE(p.SetRange(48, 200, 100));
    EXPECT_EQ(p.GetHeadroom(), 24);
    EXPECT_EQ(p.GetFloor(), 0);
    EXPECT_EQ(p.GetMaximum(), 255);
    EXPECT_FALSE(p.IsModified());
    EXPECT_EQ(p.GetEditorChoices().GetValue(2), 12);
    EXPECT_TRUE(p.SetRange(24, 100, 100)); // a single value is a range
    EXPECT_TRUE(p.IsModified());
}

// Each case sets the detached row as the grid would and copies it back; choice labels, typed text
// and a choice's dB number all work. " 40 dB" clamps to main volume's maximum. Gain has no mute,
// so "Mute" goes to floor 0 and shows 30.0 dB.
TEST(DBProperty, GridRowTakesChoicesAndTypedTexts)
{
    const struct
    {
        const Level& level;
        wxVariant rowValue;
        int raw;
        const char* rowText;
    } cases[] = {
        {kMainVolume, wxVariant("Max"), 255, "12.0 dB (Max)"},
        {kMainVolume, wxVariant("0 dB"), 231, "0.0 dB"},
        {kMainVolume, wxVariant("Mute"), 0, "Mute"},
        {kMainVolume, wxVariant("-6"), 219, "-6.0 dB"},
        {kMainVolume, wxVariant(" 40 dB"), 255, "12.0 dB (Max)"},
        {kMainVolume, wxVariant(12L), 255, "12.0 dB (Max)"},
        {kMainVolume, wxVariant(-200L), 0, "Mute"},
        {kSideTone, wxVariant("Max"), 255, "0.0 dB (Max)"}, // "Max" means 0 dB here
        {kGain, wxVariant("Max"), 80, "70.0 dB (Max)"},
        {kGain, wxVariant("Mute"), 0, "30.0 dB"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.level.what + std::string(" ") + k.rowValue.MakeString().utf8_string());
        oxDBProperty p;
        Make(p, k.level, 100);
        // With no grid given, AddPropertyToPropertyGrid hands back a detached row that the test
        // owns.
        std::unique_ptr<wxPGProperty> row(p.AddPropertyToPropertyGrid(nullptr));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(RowText(row.get()), p.GetValueAsString(0));
        row->SetValue(k.rowValue);
        EXPECT_FALSE(p.SetValueFromGridProperty(row.get(), nullptr));
        EXPECT_EQ(p.GetRawValue(), k.raw);
        EXPECT_EQ(RowText(row.get()), k.rowText);
    }
}

// Once the texts differ, the row stays unspecified, even when a matching value is merged
// afterwards.
TEST(DBProperty, MergeMakesTheRowUnspecifiedWhenTextsDiffer)
{
    oxDBProperty a, same, other;
    Make(a, kMainVolume, 219);
    Make(same, kMainVolume, 219);
    Make(other, kMainVolume, 220);
    std::unique_ptr<wxPGProperty> row(a.AddPropertyToPropertyGrid(nullptr));
    same.MergeIntoGridProperty(row.get());
    EXPECT_FALSE(row->IsValueUnspecified());
    other.MergeIntoGridProperty(row.get());
    EXPECT_TRUE(row->IsValueUnspecified());
    a.MergeIntoGridProperty(row.get());
    EXPECT_TRUE(row->IsValueUnspecified());
}

// The copy is taken before SetRange and SetRawValue. Restoring it brings back all four range
// values, the raw value and the choices built from them.
TEST(DBProperty, UndoCopyRestoresRangeAndValue)
{
    oxDBProperty p;
    Make(p, kMainVolume, 219);
    std::unique_ptr<bxValueCopy> copy(p.CopyValue());
    p.SetRange(48, 10, 60);
    p.SetRawValue(12);
    p.SetValueFromCopy(copy.get());
    EXPECT_EQ(p.GetHeadroom(), 24);
    EXPECT_EQ(p.GetFloor(), 0);
    EXPECT_EQ(p.GetMaximum(), 255);
    EXPECT_EQ(p.GetMuteThreshold(), 150);
    EXPECT_EQ(p.GetRawValue(), 219);
    EXPECT_EQ(p.GetEditorChoices().GetValue(2), 12);
}

// The attribute holds dB to one decimal, so half steps survive. Main volume raw 120 is below the
// threshold 150 and is saved as "Mute", which reloads at the floor 0. Each reload starts from raw
// 99, so the load must overwrite it.
TEST(DBProperty, XmlKeepsHalfDecibelsAndMute)
{
    const struct
    {
        const Level& level;
        int raw;
        const char* attribute;
        int reloaded;
    } cases[] = {
        {kMainVolume, 206, "-12.5", 206},
        {kMainVolume, 255, "12.0", 255},
        {kMainVolume, 151, "-40.0", 151},
        {kMainVolume, 120, "Mute", 0}, // a muted level comes back at the floor
        {kGain, 61, "60.5", 61},
        {kGain, 0, "30.0", 0},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.attribute);
        oxDBProperty p;
        Make(p, k.level, k.raw);
        wxXmlNode element(wxXML_ELEMENT_NODE, "Audio");
        p.SaveToXml(&element);
        EXPECT_EQ(element.GetAttribute("Level"), k.attribute);
        oxDBProperty back;
        Make(back, k.level, 99);
        back.LoadValueFromXmlNode(&element);
        EXPECT_EQ(back.GetRawValue(), k.reloaded);
    }
}

// Compare reports 0 in both directions, however far apart the raw values are, and IsNumeric is
// false.
TEST(DBProperty, LevelsDoNotOrderAndAreCreatableByName)
{
    oxDBProperty low, high;
    Make(low, kMainVolume, 160);
    Make(high, kMainVolume, 250);
    EXPECT_EQ(low.Compare(&high), 0);
    EXPECT_EQ(high.Compare(&low), 0);
    EXPECT_FALSE(low.IsNumeric());
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("oxDBProperty"));
    EXPECT_NE(dynamic_cast<oxDBProperty*>(made.get()), nullptr);
}

// Each property kind must be registered with wxWidgets RTTI under its own class name. The button
// is an enum property, and the dB level derives from bxObject.
TEST(PropertyKinds, EveryKindIsCreatableByItsName)
{
    for (const char* name : {"oxDBProperty", "oxDeviceUserProperty", "oxAudioSettingsProperty", "oxButtonProperty"})
    {
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(wxString(made->GetClassInfo()->GetClassName()).utf8_str().data(), name);
    }
    EXPECT_TRUE(wxClassInfo::FindClass("oxButtonProperty")->IsKindOf(wxCLASSINFO(wxEnumProperty)));
    EXPECT_TRUE(wxClassInfo::FindClass("oxDBProperty")->IsKindOf(wxCLASSINFO(bxObject)));
}
