/*
 * Exercises the colour settings and the generic setting through their public methods. For colour
 * settings it covers the standard nine-entry set, the status-to-name table, how a template from
 * the default constructor differs from a setting bound to a status, XML save and load, and
 * cloning. ColourList owns whatever objects a fill call puts into its pool. Generic-setting tests
 * that call LoadXml touch the global g_GenericSetting, so each sets it to nullptr before and
 * after, and the global never points at an object the test frees.
 */
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "tests/common/orvaneobjects/presetxml.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using oxtest::Child;
using oxtest::XmlParent;
using Colour = oxOrvaneColorSetting;

// Owns every object placed in its pool and deletes them all when it goes out of scope, since the
// tests free what CreateStandardSettings and LoadListXml put into the list.
struct ColourList
{
    bxObjectWithPropertiesPool list;
    ~ColourList()
    {
        for (bxObjectWithProperties* o : list)
            delete o;
    }
    // Casts without a check; this is correct only because the lists here hold nothing but colour
    // settings.
    Colour* at(size_t i) const { return static_cast<Colour*>(list.at(i)); }
};

// Behaviour 3 appears exactly on the rows whose blink colour differs from the colour (Priority,
// Alert, Attention); the rest have 0 and equal colours. Each standard entry is also checked to
// have no undo controller.
TEST(ColorSetting, StandardSetCoversTheNineStatusesInOrder)
{
    const struct
    {
        unsigned statusNr;
        const char* name;
        int color, blinkColor, behaviour;
    } expected[] = {
        {1, "Idle", Colour::BLUE, Colour::BLUE, 0},        {2, "Active", Colour::ORANGE, Colour::ORANGE, 0},
        {3, "Priority", Colour::ORANGE, Colour::BLUE, 3},  {4, "Talk", Colour::GREEN, Colour::GREEN, 0},
        {5, "Call", Colour::RED, Colour::RED, 0},          {6, "Alert", Colour::RED, Colour::BLUE, 3},
        {7, "Attention", Colour::ORANGE, Colour::RED, 3},  {8, "Hold", Colour::RED, Colour::RED, 0},
        {9, "Go", Colour::GREEN, Colour::GREEN, 0},
    };
    ColourList colours;
    Colour::CreateStandardSettings(colours.list);
    // ASSERT rather than EXPECT, because the loop below reads nine entries and must not run past a
    // shorter list.
    ASSERT_EQ(9u, colours.list.size());
    for (size_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const Colour* c = colours.at(i);
        EXPECT_EQ(expected[i].statusNr, c->GetStatusNr());
        EXPECT_EQ(expected[i].name, c->GetName());
        EXPECT_EQ(expected[i].color, c->GetColor());
        EXPECT_EQ(expected[i].blinkColor, c->GetBlinkColor());
        EXPECT_EQ(expected[i].behaviour, c->GetBehaviour());
        EXPECT_EQ(nullptr, c->GetUndoController());
    }
}

// Numbers 1 to 9 map to their own names, while 0 and anything past 9 (10, 12, 63) fall back to
// Idle.
TEST(ColorSetting, NameFollowsStatusNumberWithIdleForTheRest)
{
    const struct
    {
        unsigned statusNr;
        const char* name;
    } cases[] = {{0, "Idle"}, {1, "Idle"},      {2, "Active"}, {3, "Priority"}, {4, "Talk"},
                 {5, "Call"}, {6, "Alert"},     {7, "Attention"}, {8, "Hold"},  {9, "Go"},
                 {10, "Idle"}, {12, "Idle"},    {63, "Idle"}};
    for (const auto& c : cases)
    {
        // Starts from the name "before" so each case proves that SetNameFromStatus overwrote it.
        Colour setting("before", nullptr, c.statusNr);
        setting.SetNameFromStatus();
        EXPECT_EQ(c.name, setting.GetName()) << "status " << c.statusNr;
    }
}

// Templates made in the settings dialog differ from a status's setting in
// name, editability, status and two blink labels.
TEST(ColorSetting, TemplateDiffersFromStatusSetting)
{
    // status is tied to number 4 through its constructor. templ comes from the default
    // constructor, which gives it the template name, status 0 and no flags on the name.
    Colour status("Talk", nullptr, 4);
    Colour templ;
    EXPECT_EQ("New Color Setting", templ.GetName());
    EXPECT_EQ(0u, templ.GetStatusNr());
    EXPECT_EQ(0, templ.NameProperty().GetFlags());
    EXPECT_TRUE(status.NameProperty().HasFlag(bxPROPERTY_DISABLED));
    EXPECT_TRUE(status.FindPropertyByLabel("StatusNr")->HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_TRUE(status.FindPropertyByLabel("Description")->HasFlag(bxPROPERTY_HIDDEN));

    // Only the third argument, the behaviour, matters here. The two blink labels are where the
    // status's wording ("half a second") and the template's ("half second") part ways.
    status.SetColors(0, 0, Colour::BLINK_HALF_S);
    templ.SetColors(0, 0, Colour::BLINK_HALF_S);
    EXPECT_EQ("Blink every half a second", status.BehaviourProperty().GetDisplayString());
    EXPECT_EQ("Blink every half second", templ.BehaviourProperty().GetDisplayString());
    status.SetColors(0, 0, Colour::BLINK_QUARTER_S);
    templ.SetColors(0, 0, Colour::BLINK_QUARTER_S);
    EXPECT_EQ("Blink every quarter of a second", status.BehaviourProperty().GetDisplayString());
    EXPECT_EQ("Blink every quarter second", templ.BehaviourProperty().GetDisplayString());

    // The comma operator sets the colour first, then reads the colour row's text, all within one
    // expression.
    EXPECT_EQ("Purple", (templ.SetColors(Colour::PURPLE, 0, 0), templ.ColorProperty().GetDisplayString()));
}

TEST(ColorSetting, XmlRoundTripKeepsNameStatusAndColours)
{
    ColourList standard;
    Colour::CreateStandardSettings(standard.list);
    XmlParent parent;
    // Saves all nine under one parent. The first ColorSetting element is Idle's, with its Generic
    // and Color children.
    bxObjectWithProperties::SaveAllToXml(standard.list, parent.get());
    wxXmlNode* first = Child(parent.get(), "ColorSetting");
    ASSERT_NE(nullptr, first);
    EXPECT_NE(nullptr, Child(first, "Generic"));
    // Idle's blink colour BLUE is written as the attribute text "4".
    EXPECT_EQ("4", Child(first, "Color")->GetAttribute("Blink_Color"));

    ColourList loaded;
    // Loading from the same parent must give back nine settings in save order, compared field by
    // field against the originals.
    Colour::LoadListXml(parent.get(), loaded.list);
    ASSERT_EQ(9u, loaded.list.size());
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(standard.at(i)->GetName(), loaded.at(i)->GetName());
        EXPECT_EQ(standard.at(i)->GetStatusNr(), loaded.at(i)->GetStatusNr());
        EXPECT_EQ(standard.at(i)->GetColor(), loaded.at(i)->GetColor());
        EXPECT_EQ(standard.at(i)->GetBlinkColor(), loaded.at(i)->GetBlinkColor());
        EXPECT_EQ(standard.at(i)->GetBehaviour(), loaded.at(i)->GetBehaviour());
    }
}

TEST(ColorSetting, CloneTakesValuesAndFlags)
{
    Colour templ;
    // Giving a template a status number through SetStatusNr leaves its name editable. The clone
    // copies that flag state along with the number and all three colour values.
    templ.SetStatusNr(6);
    templ.SetColors(Colour::YELLOW, Colour::WHITE, Colour::BLINK_1S);
    std::unique_ptr<bxObjectWithProperties> copy(templ.Clone(&templ));
    auto* clone = static_cast<Colour*>(copy.get());
    EXPECT_EQ("New Color Setting", clone->GetName());
    EXPECT_EQ(0, clone->NameProperty().GetFlags()); // editable like its source
    EXPECT_EQ(6u, clone->GetStatusNr());
    EXPECT_EQ(Colour::YELLOW, clone->GetColor());
    EXPECT_EQ(Colour::WHITE, clone->GetBlinkColor());
    EXPECT_EQ(Colour::BLINK_1S, clone->GetBehaviour());
}

// ---------------------------------------------------------------------------

TEST(GenericSetting, DefaultsKeepTheCustomAddressUnused)
{
    // CreateDefault hands back a new object, owned here by the unique_ptr.
    std::unique_ptr<oxOrvaneGenericSetting> g(oxOrvaneGenericSetting::CreateDefault());
    EXPECT_EQ("GenericSetting", g->GetXmlElementName());
    EXPECT_EQ("Generic", g->GetPropertyValueAsString("GenericName"));
    EXPECT_TRUE(g->FindPropertyByLabel("Name")->HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_TRUE(g->FindPropertyByLabel("Description")->HasFlag(bxPROPERTY_HIDDEN));
    EXPECT_EQ("Orvane Generic Setting", g->GetPropertyValueAsString("GenericDescription"));
    // Custom multicast starts switched off, while the address field already holds 239.1.1.1.
    EXPECT_FALSE(g->GetUseCustomMulticast());
    EXPECT_EQ("239.1.1.1", g->GetCustomMulticastAddress());
    EXPECT_FALSE(g->GetReadOutBlocked());
    EXPECT_EQ(0u, g->GetTechPincode());
    EXPECT_EQ(nullptr, g->GetUndoController());

    // unused, the devices are given no address; in use, the custom one
    EXPECT_EQ(0u, g->GetEffectiveMulticastAddress());
    // Turning the switch on makes the effective address the custom one packed into 32 bits with
    // the first octet highest: 239 = 0xEF followed by 0x01, 0x01, 0x01 gives 0xEF010101.
    g->SetUseCustomMulticast(true);
    EXPECT_EQ(0xEF010101u, g->GetEffectiveMulticastAddress());
}

TEST(GenericSetting, TechPincodeStaysWithinFourDigits)
{
    std::unique_ptr<oxOrvaneGenericSetting> g(oxOrvaneGenericSetting::CreateDefault());
    g->SetTechPincode(9999);
    EXPECT_EQ(9999u, g->GetTechPincode());
    // Values are typed through the property row, as the grid would, not through SetTechPincode;
    // 4294967295 is the largest unsigned 32-bit value. Only the upper bound is checked, not the
    // exact value kept.
    for (unsigned typed : {10000u, 65535u, 4294967295u})
    {
        g->FindPropertyByLabel("Tech Pincode")->SetValue(wxVariant(wxString::Format("%u", typed)), 0);
        EXPECT_LE(g->GetTechPincode(), 9999u) << typed;
    }
}

TEST(GenericSetting, LoadXmlTakesTheLastElementAndRoundTrips)
{
    std::unique_ptr<oxOrvaneGenericSetting> first(oxOrvaneGenericSetting::CreateDefault());
    std::unique_ptr<oxOrvaneGenericSetting> second(oxOrvaneGenericSetting::CreateDefault());
    second->SetUseCustomMulticast(true);
    second->SetCustomMulticastAddress("239.7.8.9");
    second->SetReadOutBlocked(true);
    second->SetTechPincode(4711);
    XmlParent parent;
    second->SaveToXml(parent.get()); // stands after the first once that is saved
    first->SaveToXml(parent.get());
    // Both elements are GenericSetting. The loaded values below are second's, the element the
    // comment above places last.
    ASSERT_EQ(2, oxtest::CountChildren(parent.get()));

    // Cleared first so the check below proves that LoadXml itself stores the new object in the
    // global. Cleared again right after, because loaded frees that object when the test ends.
    g_GenericSetting = nullptr;
    std::unique_ptr<oxOrvaneGenericSetting> loaded(oxOrvaneGenericSetting::LoadXml(parent.get()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.get(), g_GenericSetting);
    g_GenericSetting = nullptr;
    EXPECT_TRUE(loaded->GetUseCustomMulticast());
    EXPECT_EQ("239.7.8.9", loaded->GetCustomMulticastAddress());
    EXPECT_TRUE(loaded->GetReadOutBlocked());
    EXPECT_EQ(4711u, loaded->GetTechPincode());
    EXPECT_EQ("Generic", loaded->GetPropertyValueAsString("GenericName"));

    // A parent with no children and a null node both return nullptr, and the global set just
    // before must be left as it was.
    XmlParent empty;
    g_GenericSetting = first.get();
    EXPECT_EQ(nullptr, oxOrvaneGenericSetting::LoadXml(empty.get()));
    EXPECT_EQ(nullptr, oxOrvaneGenericSetting::LoadXml(nullptr));
    EXPECT_EQ(first.get(), g_GenericSetting); // nothing read, nothing replaced
    g_GenericSetting = nullptr;
}

// Clone takes the source as its argument and must carry over the switch, the address text and the
// pincode.
TEST(GenericSetting, CloneCopiesEveryValue)
{
    std::unique_ptr<oxOrvaneGenericSetting> g(oxOrvaneGenericSetting::CreateDefault());
    g->SetUseCustomMulticast(true);
    g->SetCustomMulticastAddress("239.255.0.1");
    g->SetTechPincode(12);
    std::unique_ptr<bxObjectWithProperties> copy(g->Clone(g.get()));
    auto* clone = static_cast<oxOrvaneGenericSetting*>(copy.get());
    EXPECT_TRUE(clone->GetUseCustomMulticast());
    EXPECT_EQ("239.255.0.1", clone->GetCustomMulticastAddress());
    EXPECT_EQ(12u, clone->GetTechPincode());
}

} // namespace
