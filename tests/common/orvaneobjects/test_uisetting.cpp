/*
 * Tests the UI-setting preset: its fixed enum properties (mode switches, two encoders and two
 * pages of 18 buttons) and their record IDs, the binary record it encodes and decodes, and the XML
 * it saves and loads. The record starts with a little-endian two-byte total length and a two-byte
 * offset of the name. Two-byte (id, value) entries follow, one for each shown property, then the
 * zero-ended name. IDs of 250 and up take a four-byte entry that starts with 255. Visibility links
 * all of this: a property is shown once it has a value, UpdateCategoryVisibility makes its
 * category follow, and only shown properties are encoded or saved.
 */
#include "common/orvaneobjects/orvaneuisetting.h"
#include "library/network/byteorder.h"
#include "tests/common/orvaneobjects/presetxml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using oxtest::Child;
using oxtest::XmlParent;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;

// Encodes into a 1024-byte buffer and trims it to where the writer stopped, so an empty result
// means nothing was written; the encode call must still report success.
Bytes Encode(oxOrvaneUISetting& preset, int position = 0)
{
    Bytes out(1024);
    bxByteWriter w(out.data(), out.size());
    EXPECT_TRUE(preset.EncodeBinary(w, position));
    out.resize(w.Position());
    return out;
}

// The labels of the properties (categories included) that are not hidden,
// after the first category, in order.
std::vector<wxString> Visible(oxOrvaneUISetting& preset)
{
    std::vector<wxString> shown;
    // Categories are properties too, so a shown category's label comes just before its shown
    // members; the first category, Generic, is skipped by name.
    for (bxProperty* p : *preset.GetProperties())
        if (!p->HasFlag(bxPROPERTY_HIDDEN) && p->GetCategory() != "Generic")
            shown.push_back(p->GetName());
    return shown;
}

TEST(UISetting, NewPresetShowsOnlyItsName)
{
    oxOrvaneUISetting preset("Director", nullptr);
    EXPECT_EQ("Director", preset.GetName());
    EXPECT_EQ("UISetting", preset.GetXmlElementName());
    // Description exists but starts hidden, so a fresh preset shows nothing after Generic.
    EXPECT_TRUE(preset.FindPropertyByLabel("Description")->HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_TRUE(Visible(preset).empty());
    // The preset keeps the undo controller it was built with, here null.
    EXPECT_EQ(nullptr, preset.GetUndoController());
    // both pages label their buttons alike, with names by category
    EXPECT_EQ(preset.Button(1, 3)->GetLabel(), preset.Button(2, 3)->GetLabel());
    // Labels repeat across pages ("Button 3"), so lookups must go by name, which differs per
    // category; FindProperty with that name returns the page 2 button itself.
    EXPECT_NE(preset.Button(1, 3)->GetName(), preset.Button(2, 3)->GetName());
    EXPECT_EQ(preset.Button(2, 3), preset.FindProperty(preset.Button(2, 3)->GetName()));
}

TEST(UISetting, IdentifiersAndTagsOfTheRecord)
{
    oxOrvaneUISetting preset("x", nullptr);
    // Each row pairs a property with its record ID and tag: mode switches 1–6, encoders 16–17,
    // page 1 buttons 32–49 with tag 0 and page 2 buttons 64–81 with tag 4; FindPropertyById must
    // return the same object.
    const struct
    {
        bxEnumProperty* property;
        int id;
        int tag;
    } cases[] = {
        {&preset.UserInterfaceMode(), 1, 4}, {&preset.DisplayFlip(), 2, 4},  {&preset.ChannelAnnounce(), 3, 4},
        {&preset.FlexChannel(), 4, 4},       {&preset.ShiftPage(), 5, 4},    {&preset.TalkButton(), 6, 4},
        {preset.Encoder(1), 16, 4},          {preset.Encoder(2), 17, 4},     {preset.Button(1, 1), 32, 0},
        {preset.Button(1, 18), 49, 0},       {preset.Button(2, 1), 64, 4},   {preset.Button(2, 18), 81, 4},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(nullptr, c.property);
        EXPECT_EQ(c.id, c.property->GetId()) << c.property->GetName();
        EXPECT_EQ(c.tag, c.property->GetTag()) << c.property->GetName();
        EXPECT_EQ(c.property, preset.FindPropertyById(c.id));
    }
    // Accessors return null past two pages, 18 buttons or two encoders rather than clamping.
    EXPECT_EQ(nullptr, preset.Button(3, 1));
    EXPECT_EQ(nullptr, preset.Button(1, 19));
    EXPECT_EQ(nullptr, preset.Encoder(3));
}

TEST(UISetting, ButtonFunctionsSkipTheGapBeforeTheChannels)
{
    oxOrvaneUISetting preset("x", nullptr);
    bxEnumProperty* b = preset.Button(1, 1);
    // A value that is not among the button's choices, such as 12 or 64, is stored as 0 and shows
    // "Default"; channel N is value 31 + N, so 32 is Channel 1 and 63 is Channel 32.
    const struct
    {
        int value;
        int stored;
        const char* text;
    } cases[] = {{0, 0, "Default"},      {11, 11, "Audio Switch"}, {12, 0, "Default"},  {31, 31, "No Function"},
                 {32, 32, "Channel 1"}, {63, 63, "Channel 32"},   {64, 0, "Default"}};
    for (const auto& c : cases)
    {
        b->SetValue(wxVariant(static_cast<long>(c.value)), 0);
        EXPECT_EQ(c.stored, b->GetValue()) << c.value;
        EXPECT_EQ(c.text, b->GetDisplayString()) << c.value;
    }
}

TEST(UISetting, NewPresetEncodesWithoutEntriesAndDecodesToNothing)
{
    oxOrvaneUISetting preset("Cam", nullptr);
    // Bytes 8,0 are the total length and 4,0 the name offset; no property is shown, so no entries
    // sit between header and name.
    EXPECT_THAT(Encode(preset), ElementsAre(8, 0, 4, 0, 'C', 'a', 'm', 0));

    oxOrvaneUISetting unnamed(wxString(), nullptr);
    // An empty name is written as "---" in the record only.
    EXPECT_THAT(Encode(unnamed), ElementsAre(8, 0, 4, 0, '-', '-', '-', 0));
    EXPECT_EQ("", unnamed.GetName()); // the preset itself keeps its empty name

    const Bytes record = Encode(preset);
    bxByteReader in(record.data(), record.size());
    oxOrvaneUISetting decoded(wxString(), nullptr);
    // A record without entries is read to its end, but the decoded preset keeps its empty name and
    // shows nothing, unlike a record that has at least one entry.
    ASSERT_TRUE(decoded.DecodeBinary(in));
    EXPECT_EQ(record.size(), in.Position());
    EXPECT_EQ("", decoded.GetName());
    EXPECT_TRUE(Visible(decoded).empty());
}

TEST(UISetting, SingleVisibleButtonRoundTrip)
{
    oxOrvaneUISetting preset("Cam", nullptr);
    // Clearing the flags shows the button; UpdateCategoryVisibility then shows Buttons Page 2 as
    // well.
    preset.Button(2, 3)->SetFlags(0);
    preset.Button(2, 3)->SetValue(32);
    preset.UpdateCategoryVisibility();
    const Bytes record = Encode(preset);
    // Button(2, 3) has ID 66, so its entry is 66, 32, which moves the name offset to 6 and the
    // length to 10.
    EXPECT_THAT(record, ElementsAre(10, 0, 6, 0, 66, 32, 'C', 'a', 'm', 0));

    bxByteReader in(record.data(), record.size());
    oxOrvaneUISetting decoded(wxString(), nullptr);
    ASSERT_TRUE(decoded.DecodeBinary(in));
    EXPECT_EQ("Cam", decoded.GetName());
    EXPECT_EQ(32, decoded.Button(2, 3)->GetValue());
    // Decoding a value shows that property and, with it, its category.
    EXPECT_THAT(Visible(decoded), ElementsAre("Buttons Page 2", decoded.Button(2, 3)->GetName()));
}

TEST(UISetting, EntriesFollowTheRecordOrder)
{
    oxOrvaneUISetting preset("", nullptr);
    // Clearing every flag, including those of categories and Description, shows everything so that
    // every entry is written.
    for (bxProperty* p : *preset.GetProperties())
        p->SetFlags(0);
    preset.TalkButton().SetValue(1);
    preset.Button(1, 18)->SetValue(40);
    const Bytes record = Encode(preset);
    std::vector<int> ids;
    std::vector<int> values;
    // Every entry here is narrow, two bytes from offset 4; the cap of 44 keeps the loop off the
    // "---" name and zero that follow.
    for (size_t i = 4; i + 1 < record.size() && ids.size() < 44; i += 2)
    {
        ids.push_back(record[i]);
        values.push_back(record[i + 1]);
    }
    std::vector<int> expected = {1, 2, 3, 4, 5, 6, 16, 17};
    for (int id = 32; id <= 49; ++id)
        expected.push_back(id);
    for (int id = 64; id <= 81; ++id)
        expected.push_back(id);
    // Six mode switches, two encoders and 2 × 18 buttons make 44 entries in ID order; nothing else
    // adds an entry even when shown.
    EXPECT_THAT(ids, ElementsAreArray(expected));
    // Talk Button, ID 6, is the sixth entry at index 5; page 1 button 18 sits at index 8 + 17 =
    // 25.
    EXPECT_EQ(1, values[5]);  // Talk Button
    EXPECT_EQ(40, values[25]); // page 1, button 18
    // The name offset is 4 + 44 × 2 = 92, read little-endian from bytes 2 and 3.
    EXPECT_EQ(4 + 88, record[2] | record[3] << 8);
}

TEST(UISetting, PositionOutsideTheRecordRangeWritesNothing)
{
    oxOrvaneUISetting preset("x", nullptr);
    // Positions -1 and 65535 produce no bytes while encoding still reports success; 65534 still
    // encodes.
    EXPECT_TRUE(Encode(preset, -1).empty());
    EXPECT_TRUE(Encode(preset, 65535).empty());
    EXPECT_FALSE(Encode(preset, 65534).empty());
}

TEST(UISetting, WideIdentifiersUseTheFourByteEntry)
{
    bxObjectWithProperties owner;
    wxPGChoices choices;
    choices.Add("a", 0);
    choices.Add("b", 7);
    bxEnumProperty wide(&owner, "Wide", choices, bxPG_LABEL, 0, 7);
    // Below 250 an entry is id, value; from 250 it is 255, value, then the ID little-endian, so
    // 300 = 0x012C gives 255, 7, 0x2C, 0x01, while 65535 and -1 write nothing.
    const struct
    {
        int id;
        Bytes bytes;
    } cases[] = {{249, {249, 7}}, {250, {255, 7, 250, 0}}, {300, {255, 7, 0x2C, 0x01}},
                 {65534, {255, 7, 0xFE, 0xFF}}, {65535, {}}, {-1, {}}};
    for (const auto& c : cases)
    {
        wide.SetId(c.id);
        Bytes out(8);
        bxByteWriter w(out.data(), out.size());
        // EncodeProperty is static and reports success even when it writes nothing.
        EXPECT_TRUE(oxOrvaneUISetting::EncodeProperty(w, &wide));
        out.resize(w.Position());
        EXPECT_EQ(c.bytes, out) << c.id;
    }
    wide.SetId(300);
    wide.SetFlags(bxPROPERTY_HIDDEN);
    Bytes out(8);
    bxByteWriter w(out.data(), out.size());
    EXPECT_TRUE(oxOrvaneUISetting::EncodeProperty(w, &wide));
    // A hidden property writes no entry, whatever its ID.
    EXPECT_EQ(0u, w.Position());

    // A wide entry naming a known property sets it; an unknown one is passed over.
    oxOrvaneUISetting preset("x", nullptr);
    // The bytes are 255,5,66,0 (wide form of ID 66, value 5), 255,9,0x2C,0x01 (ID 300, which the
    // preset lacks) and 16,2 (encoder 1, value 2); each call takes one entry.
    const Bytes entries = {255, 5, 66, 0, 255, 9, 0x2C, 0x01, 16, 2};
    bxByteReader in(entries.data(), entries.size());
    while (in.Remaining() > 0)
        ASSERT_TRUE(preset.DecodeProperty(in));
    EXPECT_EQ(5, preset.Button(2, 3)->GetValue());
    // Decoding clears every flag of the property it sets, so the property is shown.
    EXPECT_EQ(0, preset.Button(2, 3)->GetFlags());
    EXPECT_EQ(2, preset.Encoder(1)->GetValue());
}

TEST(UISetting, DecodedValueOutsideTheChoicesTakesTheFirst)
{
    oxOrvaneUISetting preset("x", nullptr);
    // 9 is outside the choices, so the first choice, value 0, is taken, and the property is still
    // shown as decoded.
    const Bytes entry = {2, 9}; // Display Flip has four choices
    bxByteReader in(entry.data(), entry.size());
    ASSERT_TRUE(preset.DecodeProperty(in));
    EXPECT_EQ(0, preset.DisplayFlip().GetValue());
    EXPECT_FALSE(preset.DisplayFlip().HasFlag(bxPROPERTY_HIDDEN));
}

// A damaged record changes nothing and leaves the reader where it was.
TEST(UISetting, DamagedRecordsAreRefused)
{
    // Each case fails one check: under 4 header bytes, length 2 below the 4-byte header, length 12
    // beyond 8 bytes, name offset 9 beyond length 8, a lone 255 with no value before the name at
    // 7, and a wide entry with only 3 of its 4 bytes before the name at 9.
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut", {8, 0, 4}},
        {"length below the header", {2, 0, 4, 0}},
        {"length past the data", {12, 0, 6, 0, 66, 32, 'A', 0}},
        {"name offset past the length", {8, 0, 9, 0, 66, 32, 'A', 0}},
        {"entry cut short", {9, 0, 7, 0, 66, 32, 255, 'A', 0}},
        {"wide entry cut short", {11, 0, 9, 0, 66, 32, 255, 1, 2, 'A', 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        oxOrvaneUISetting preset("keep", nullptr);
        bxByteReader in(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(preset.DecodeBinary(in));
        // A refused record leaves the reader at 0, and the preset's name, visibility and values
        // are unchanged.
        EXPECT_EQ(0u, in.Position());
        EXPECT_EQ("keep", preset.GetName());
        EXPECT_TRUE(Visible(preset).empty());
        EXPECT_EQ(0, preset.Button(2, 3)->GetValue());
    }
}

TEST(UISetting, NameWithoutZeroByteEndsWithTheRecord)
{
    // two records back to back; the first's name runs to its end
    const Bytes two = {8, 0, 6, 0, 16, 1, 'A', 'B', 8, 0, 6, 0, 17, 2, 'C', 0};
    // Each record is 8 bytes with name offset 6 and one entry (16,1 then 17,2); the first name,
    // 'A','B', has no zero and ends at its record's length, and the reader moves on by that
    // length.
    bxByteReader in(two.data(), two.size());
    oxOrvaneUISetting first("", nullptr);
    oxOrvaneUISetting second("", nullptr);
    ASSERT_TRUE(first.DecodeBinary(in));
    ASSERT_TRUE(second.DecodeBinary(in));
    EXPECT_EQ("AB", first.GetName());
    EXPECT_EQ("C", second.GetName());
    EXPECT_EQ(1, first.Encoder(1)->GetValue());
    EXPECT_EQ(2, second.Encoder(2)->GetValue());
    // Both records were taken exactly, with no byte left over.
    EXPECT_EQ(0u, in.Remaining());
}

TEST(UISetting, LongNamesAreCutOnACharacterBoundary)
{
    // Name bytes are capped at 251 before the zero: 250 'a' plus the two-byte character would make
    // 252, so the name is cut after the 250th byte and not inside the character.
    oxOrvaneUISetting preset(wxString(250, 'a') + wxString::FromUTF8("\xC3\xA9xyz"), nullptr);
    const Bytes record = Encode(preset);
    ASSERT_EQ(4u + 250u + 1u, record.size()); // the two-byte character would pass 251
    EXPECT_EQ(0, record.back());

    // Here 249 + 2 = 251 bytes fit exactly, and 'x' would make 252, so the character stays and
    // "xyz" is dropped.
    oxOrvaneUISetting fits(wxString(249, 'a') + wxString::FromUTF8("\xC3\xA9xyz"), nullptr);
    fits.Encoder(1)->SetFlags(0); // an entry, so that decoding reads the name
    const Bytes kept = Encode(fits);
    // The record is a 4-byte header, one 2-byte encoder entry, a 251-byte name and the zero.
    ASSERT_EQ(4u + 2u + 251u + 1u, kept.size());
    bxByteReader in(kept.data(), kept.size());
    oxOrvaneUISetting decoded("", nullptr);
    ASSERT_TRUE(decoded.DecodeBinary(in));
    EXPECT_EQ(wxString(249, 'a') + wxString::FromUTF8("\xC3\xA9"), decoded.GetName());
}

TEST(UISetting, SavesOnlyVisiblePropertiesAndLoadsThemVisible)
{
    oxOrvaneUISetting preset("Floor", nullptr);
    preset.Button(2, 3)->SetFlags(0);
    preset.Button(2, 3)->SetValue(33);
    preset.Encoder(1)->SetFlags(0);
    preset.Encoder(1)->SetValue(2);
    preset.UpdateCategoryVisibility();

    XmlParent parent;
    // Saving writes one child element per category, with spaces as underscores, and one attribute
    // per shown property, so Buttons Page 1 gets no attributes.
    preset.SaveToXml(parent.get());
    wxXmlNode* element = Child(parent.get(), "UISetting");
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(0, oxtest::CountAttributes(Child(element, "Buttons_Page_1")));
    EXPECT_EQ(1, oxtest::CountAttributes(Child(element, "Buttons_Page_2")));
    EXPECT_EQ("33", Child(element, "Buttons_Page_2")->GetAttribute("Button_3"));
    EXPECT_EQ(1, oxtest::CountAttributes(Child(element, "Generic_Buttons_and_Encoders")));
    EXPECT_EQ("2", Child(element, "Generic_Buttons_and_Encoders")->GetAttribute("Encoder_1"));
    // saving marks the hidden ones not saved, the visible ones plain
    EXPECT_EQ(bxPROPERTY_HIDDEN | bxPROPERTY_NOT_SAVED, preset.Button(1, 1)->GetFlags());
    EXPECT_EQ(0, preset.Button(2, 3)->GetFlags());

    bxObjectWithPropertiesPool list;
    // The loader adds one preset per UISetting element to the pool; the unique_ptr deletes it when
    // the test ends.
    oxOrvaneUISetting::LoadListXml(parent.get(), list);
    ASSERT_EQ(1u, list.size());
    std::unique_ptr<oxOrvaneUISetting> loaded(static_cast<oxOrvaneUISetting*>(list[0]));
    EXPECT_EQ("Floor", loaded->GetName());
    EXPECT_EQ(33, loaded->Button(2, 3)->GetValue());
    EXPECT_EQ(2, loaded->Encoder(1)->GetValue());
    // Loading shows exactly the properties that have attributes, together with their categories,
    // in property order.
    EXPECT_THAT(Visible(*loaded), ElementsAre("Buttons Page 2", loaded->Button(2, 3)->GetName(),
                                              "Generic Buttons and Encoders", loaded->Encoder(1)->GetName()));
}

// Loading shows exactly the button, encoder and mode properties the file
// gives a value; the Generic category's hidden Description stays hidden
// whatever the file says, and so does a property with an empty value.
TEST(UISetting, LoadingKeepsHiddenPropertiesHidden)
{
    struct Case
    {
        const char* xml;
        const char* label;
        const char* category; // as the file names it
        bool shown;
        std::size_t visible; // after Generic, categories included
    };
    // For example, Button_2="5" shows Button 2 and its category (2 visible) while Button 3 beside
    // it stays hidden; an empty Button_2 counts as no value.
    const Case cases[] = {
        {"<Generic Name=\"A\" Description=\"Shown?\"/>", "Description", "Generic", false, 0},
        {"<Buttons_Page_1 Button_2=\"\"/>", "Button 2", "Buttons_Page_1", false, 0},
        {"<Buttons_Page_1 Button_2=\"5\"/>", "Button 2", "Buttons_Page_1", true, 2},
        {"<Buttons_Page_1 Button_2=\"5\"/>", "Button 3", "Buttons_Page_1", false, 2},
        {"<Buttons_Page_2/>", "Button 1", "Buttons_Page_2", false, 0},
        {"<Generic_Buttons_and_Encoders Shift_Page=\"1\"/>", "Talk Button", "Generic_Buttons_and_Encoders", false, 2},
        {"<Generic_Buttons_and_Encoders Shift_Page=\"1\"/>", "Shift Page", "Generic_Buttons_and_Encoders", true, 2},
    };
    for (const Case& c : cases)
    {
        // Each case wraps one category element in a UISetting inside a List root, then finds the
        // property by label and category, since labels such as "Button 2" repeat across pages.
        auto doc = oxtest::ParseXml(wxString("<List><UISetting>") + c.xml + "</UISetting></List>");
        ASSERT_TRUE(doc);
        bxObjectWithPropertiesPool list;
        oxOrvaneUISetting::LoadListXml(doc->GetRoot(), list);
        ASSERT_EQ(1u, list.size());
        std::unique_ptr<oxOrvaneUISetting> loaded(static_cast<oxOrvaneUISetting*>(list[0]));
        bxProperty* property = nullptr;
        for (bxProperty* p : *loaded->GetProperties())
            if (!property && p->GetLabel() == c.label && p->GetCategory() == c.category)
                property = p;
        ASSERT_NE(nullptr, property) << c.xml << " " << c.label;
        EXPECT_EQ(c.shown, !property->HasFlag(bxPROPERTY_HIDDEN)) << c.xml << " " << c.label;
        EXPECT_EQ(c.visible, Visible(*loaded).size()) << c.xml << " " << c.label;
    }
}

TEST(UISetting, CategoryVisibilityFollowsItsProperties)
{
    oxOrvaneUISetting preset("x", nullptr);
    // Showing one property of Generic Buttons and Encoders shows that category on update, while
    // Buttons Page 1 stays hidden.
    preset.ShiftPage().SetFlags(0);
    preset.UpdateCategoryVisibility();
    EXPECT_EQ(0, preset.FindPropertyByLabel("Generic Buttons and Encoders")->GetFlags());
    EXPECT_EQ(bxPROPERTY_HIDDEN, preset.FindPropertyByLabel("Buttons Page 1")->GetFlags());
    EXPECT_EQ(0, preset.FindPropertyByLabel("Generic")->GetFlags()); // the first is left alone

    // Hiding it again hides the category on the next update, so the update both shows and hides
    // categories.
    preset.ShiftPage().SetFlags(bxPROPERTY_HIDDEN);
    preset.UpdateCategoryVisibility();
    EXPECT_EQ(bxPROPERTY_HIDDEN, preset.FindPropertyByLabel("Generic Buttons and Encoders")->GetFlags());
}

TEST(UISetting, CloneShowsTheSameProperties)
{
    oxOrvaneUISetting source("Src", nullptr);
    source.Button(1, 7)->SetFlags(0);
    source.Button(1, 7)->SetValue(9);
    source.TalkButton().SetFlags(0);
    source.TalkButton().SetValue(1);
    source.UpdateCategoryVisibility();
    // Clone returns a new object that the unique_ptr owns; its name, values, shown set and encoded
    // record must match the source.
    std::unique_ptr<bxObjectWithProperties> copy(source.Clone(&source));
    auto* clone = static_cast<oxOrvaneUISetting*>(copy.get());
    EXPECT_EQ("Src", clone->GetName());
    EXPECT_EQ(Visible(source), Visible(*clone));
    EXPECT_EQ(9, clone->Button(1, 7)->GetValue());
    EXPECT_EQ(1, clone->TalkButton().GetValue());
    EXPECT_EQ(Encode(source), Encode(*clone));
}

} // namespace
