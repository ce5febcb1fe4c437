/*
 * Tests the base behaviour of bxProperty through TextProperty: defaults after construction, how
 * Init picks the name and the XML name, the MakeXmlName and SplitString text helpers, and reading
 * a value from an element or from its category child. It also checks the confirmation text, the
 * base answers to virtual queries, assignment, and that changing one object's texts leaves other
 * objects of the class unchanged.
 */
#include "tests/library/propertygridbaseclasses/testobjects.h"

#include <gtest/gtest.h>

using bxtest::TextProperty;

TEST(PropertyBase, ConstructionDefaults)
{
    TextProperty p;
    // Before Init there is no id (-1), no owner and no name, and the property counts as modified.
    EXPECT_EQ(p.GetId(), -1);
    EXPECT_EQ(p.GetTag(), 0);
    EXPECT_EQ(p.GetFlags(), 0);
    EXPECT_TRUE(p.IsModified());
    EXPECT_FALSE(p.IsExpanded());
    EXPECT_EQ(p.GetOwner(), nullptr);
    EXPECT_TRUE(p.GetName().empty());
}

TEST(PropertyBase, InitTakesTheLabelAsNameOnlyForThePlaceholder)
{
    TextProperty byLabel, named;
    // Passing bxPG_LABEL as the name makes the label the name. A real name such as "gain" is kept,
    // and the label stays separate.
    byLabel.bxProperty::Init(nullptr, "Gain (dB)", bxPG_LABEL, bxPROPERTY_HIDDEN);
    named.bxProperty::Init(nullptr, "Gain (dB)", "gain", 0);
    EXPECT_EQ(byLabel.GetName(), "Gain (dB)");
    EXPECT_EQ(byLabel.GetFlags(), bxPROPERTY_HIDDEN);
    EXPECT_EQ(named.GetName(), "gain");
    EXPECT_EQ(named.GetLabel(), "Gain (dB)");
    // The XML name comes from the label either way, and a later label
    // change does not rename it.
    EXPECT_EQ(byLabel.GetXmlName(), "Gain_dB");
    EXPECT_EQ(named.GetXmlName(), "Gain_dB");
    named.SetLabel("Other");
    EXPECT_EQ(named.GetXmlName(), "Gain_dB");
}

TEST(PropertyBase, MakeXmlName)
{
    TextProperty p;
    p.Init(nullptr, "Input (1)");
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "Input_1"}, // empty: the property's own XML name
        {"Level <A & B>", "Level_A__B"},
        {"it's \"quoted\" (x)", "its_quoted_x"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.MakeXmlName(c.text), c.expected) << c.text;
}

// Pieces are trimmed, and empty pieces between separators are kept. What follows a final separator
// is dropped: "a, ," gives "a" and "". A blank text gives no pieces at all.
TEST(PropertyBase, SplitString)
{
    struct Case
    {
        const char* text;
        std::vector<wxString> pieces;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"  a , b ,c  ", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}}, // nothing after a final separator
        {"a, ,", {"a", ""}},
        {"", {}},
        {"   ", {}},
        {",a", {"", "a"}},
    };
    for (const auto& c : cases)
    {
        const wxArrayString got = bxProperty::SplitString(c.text, ',');
        ASSERT_EQ(got.size(), c.pieces.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.pieces[i]) << c.text << " piece " << i;
    }
}

TEST(PropertyBase, LoadingAMissingAttributeSetsTheValueFromAnEmptyText)
{
    TextProperty p;
    p.Init(nullptr, "Name", "before");
    wxXmlNode element(wxXML_ELEMENT_NODE, "Generic");
    // With no attribute the call returns false, but it still sets the value once, from empty text.
    EXPECT_FALSE(p.LoadValueFromXmlNode(&element));
    EXPECT_EQ(p.m_SetCount, 1);
    EXPECT_EQ(p.m_Value, "");

    element.AddAttribute("Name", "after");
    EXPECT_TRUE(p.LoadValueFromXmlNode(&element));
    EXPECT_EQ(p.m_Value, "after");

    // An attribute that is present but empty reads as empty and says so.
    wxXmlNode empty(wxXML_ELEMENT_NODE, "Generic");
    empty.AddAttribute("Name", "");
    EXPECT_FALSE(p.LoadValueFromXmlNode(&empty));
    EXPECT_EQ(p.m_Value, "");
}

TEST(PropertyBase, LoadFromXmlLooksInTheCategoryElement)
{
    TextProperty p;
    p.Init(nullptr, "Name", "before");
    p.SetCategory("Generic");
    wxXmlNode object(wxXML_ELEMENT_NODE, "Orvane_User");
    // LoadFromXml looks for a child named after the category; without one it returns false and
    // makes no set call.
    EXPECT_FALSE(p.LoadFromXml(&object)); // no category element: untouched
    EXPECT_EQ(p.m_SetCount, 0);
    auto* category = new wxXmlNode(&object, wxXML_ELEMENT_NODE, "Generic");
    category->AddAttribute("Name", "loaded");
    EXPECT_TRUE(p.LoadFromXml(&object));
    EXPECT_EQ(p.m_Value, "loaded");
}

TEST(PropertyBase, ChangeConfirmationText)
{
    TextProperty p;
    p.Init(nullptr, "Gain", "3");
    // Without a grid row the new text is empty; the grid supplies its row.
    EXPECT_EQ(p.GetChangeConfirmation(nullptr), "Are you sure you want to change the Gain from '3' to ''?");
}

TEST(PropertyBase, BaseDefaults)
{
    TextProperty p;
    p.Init(nullptr, "X");
    p.SetId(0x2200);
    p.SetTag(2);
    EXPECT_EQ(p.GetDisplayString(), "<>"); // overridden here; base is the value text
    EXPECT_FALSE(p.IsCategory());
    EXPECT_FALSE(p.IsNumeric());
    EXPECT_FALSE(p.IsMulti());
    // HasId and GetItemTag look only at the property's own id and tag, so any id gives tag 2.
    EXPECT_TRUE(p.HasId(0x2200));
    EXPECT_FALSE(p.HasId(0x2201));
    EXPECT_EQ(p.GetItemTag(12345), 2);
    EXPECT_EQ(p.GetValueAsInt(), 0);
    EXPECT_EQ(p.GetValueAsDouble(), 0.0);
    // The base class adds nothing to a grid and returns null.
    EXPECT_EQ(p.AddPropertyToPropertyGrid(nullptr), nullptr);
    p.SetExpanded(true);
    EXPECT_TRUE(p.IsExpanded());
}

TEST(PropertyBase, AssignmentCopiesEveryFieldIncludingTheOwner)
{
    bxtest::TestObject a, b;
    b.m_Name = a.m_Name;
    // Assignment copies the owner pointer too, so b's property still points at a until SetOwner
    // puts it back on b.
    EXPECT_EQ(b.m_Name.GetOwner(), &a);
    EXPECT_EQ(b.m_Name.GetName(), "GenericName");
    b.m_Name.SetOwner(&b);
}

// Objects of one class hold equal texts; changing the texts of one
// object's property must leave the same property of every other object
// as it was.
TEST(PropertyBase, ChangingOneObjectsTextsLeavesTheOthersAlone)
{
    struct Case
    {
        const char* what;
        void (*change)(bxProperty&);
        const wxString& (*read)(const bxProperty&);
        const char* before;
        const char* after;
    };
    // Each case changes one text on one object, then checks a second object and one made
    // afterwards. SetXmlName runs MakeXmlName, so "New Name (x)" is stored as "New_Name_x".
    const Case cases[] = {
        {"name", [](bxProperty& p) { p.SetName("Renamed"); },
         [](const bxProperty& p) -> const wxString& { return p.GetName(); }, "GenericName", "Renamed"},
        {"label", [](bxProperty& p) { p.SetLabel("Relabelled"); },
         [](const bxProperty& p) -> const wxString& { return p.GetLabel(); }, "Name", "Relabelled"},
        {"category", [](bxProperty& p) { p.SetCategory("Other"); },
         [](const bxProperty& p) -> const wxString& { return p.GetCategory(); }, "Generic", "Other"},
        {"XML name", [](bxProperty& p) { p.SetXmlName("New Name (x)"); },
         [](const bxProperty& p) -> const wxString& { return p.GetXmlName(); }, "Name", "New_Name_x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bxtest::TestObject changed, other;
        c.change(changed.m_Name);
        EXPECT_EQ(c.read(changed.m_Name), c.after);
        EXPECT_EQ(c.read(other.m_Name), c.before);
        bxtest::TestObject later;
        EXPECT_EQ(c.read(later.m_Name), c.before);
    }
}
