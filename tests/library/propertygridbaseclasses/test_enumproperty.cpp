#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "tests/support/assertcapture.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

// The groups that exist; the user's group choices follow them.
struct GroupList
{
    std::vector<std::pair<wxString, int>> groups;
};

wxPGChoices MakeChoices(std::vector<std::pair<wxString, int>> entries)
{
    wxPGChoices choices;
    for (const auto& e : entries)
        choices.Add(e.first, e.second);
    return choices;
}

// A user-like object: a talk mode (enum), a program-audio group and a PIN
// code (edit-enums). The group list is shared and rebuilt from the groups
// whenever a property asks, as the application's user does.
class User : public bxObjectWithProperties
{
public:
    User(GroupList* groups, wxPGChoices groupChoices) : m_Groups(groups)
    {
        m_Category.InitNameless(this, "Generic");
        AddProperty(&m_Category);
        m_Mode = bxEnumProperty(this, "Mode",
                                MakeChoices({{"Disabled", 0}, {"Latch", 2}, {"Momentary", 3}}),
                                bxPG_LABEL, 0, 2);
        AddProperty(&m_Mode);
        m_Group = bxEditEnumProperty(this, "Group", groupChoices, bxPG_LABEL, 0, 0);
        AddProperty(&m_Group);
        m_Pin = bxEditEnumProperty(this, "PIN Code", MakeChoices({{"No Pincode", 0}}), bxPG_LABEL, 0, 0);
        m_Pin.SetRange(0, 9999);
        AddProperty(&m_Pin);
        SetXmlElementName("User");
    }

    void UpdateChoices(bxProperty* property, wxPGChoices& choices) override
    {
        ++m_UpdateCalls;
        if (property != &m_Group || !m_Groups)
            return;
        // Rebuilt in place, so every user sharing the list sees it.
        wxPGChoicesData* data = choices.GetDataPtr();
        data->Clear();
        data->Insert(-1, wxPGChoiceEntry("None", 0));
        for (const auto& g : m_Groups->groups)
            data->Insert(-1, wxPGChoiceEntry(g.first, g.second));
        data->Insert(-1, wxPGChoiceEntry("Local IFB", 251));
    }

    GroupList* m_Groups;
    int m_UpdateCalls = 0;
    bxCategoryProperty m_Category;
    bxEnumProperty m_Mode;
    bxEditEnumProperty m_Group;
    bxEditEnumProperty m_Pin;
};

// A shared group list as the application keeps it: one list for all users.
wxPGChoices SharedGroupChoices()
{
    return MakeChoices({{"None", 0}, {"Local IFB", 251}});
}

// The text a detached grid row shows.
wxString RowText(wxPGProperty* row)
{
    wxVariant value = row->GetValue();
    return row->ValueToString(value, 0);
}

wxString SaveAttribute(bxProperty& p)
{
    wxXmlNode element(wxXML_ELEMENT_NODE, "Generic");
    p.SaveToXml(&element);
    return element.GetAttribute(p.GetXmlName(), "<missing>");
}

} // namespace

// ---------------------------------------------------------------------------
// Enum

TEST(EnumProperty, TakesOnlyListedValuesFromVariantsElseTheFirstEntry)
{
    struct Case
    {
        wxVariant in;
        int value;
        const char* text;
    } cases[] = {
        {wxVariant("3"), 3, "Momentary"},
        {wxVariant("7"), 0, "Disabled"},           // not listed: first entry
        {wxVariant(""), 0, "Disabled"},            // empty text reads as 0
        {wxVariant("3.9"), 3, "Momentary"},        // cut toward zero
        {wxVariant(" 2 apples"), 2, "Latch"},      // leading number
        {wxVariant(3L), 3, "Momentary"},           // a grid row's value
        {wxVariant(2.7), 2, "Latch"},
    };
    for (const auto& c : cases)
    {
        User u(nullptr, SharedGroupChoices());
        u.m_Mode.SetValue(c.in, 0);
        EXPECT_EQ(u.m_Mode.GetValue(), c.value) << c.in.MakeString();
        EXPECT_EQ(u.m_Mode.GetDisplayString(), c.text) << c.in.MakeString();
        EXPECT_EQ(u.m_Mode.GetValueAsString(0), wxString::Format("%d", c.value));
    }
}

TEST(EnumProperty, VariantRulesAtTheEdges)
{
    User u(nullptr, SharedGroupChoices());
    // A negative entry: the number is cut toward zero, not down.
    u.m_Mode.GetChoices().Add("Minus", -1);
    u.m_Mode.SetValue(wxVariant("-1.7"), 0);
    EXPECT_EQ(u.m_Mode.GetValue(), -1);
    EXPECT_EQ(u.m_Mode.GetIndex(), 3);

    // A null variant changes nothing.
    u.m_Mode.SetModified(false);
    u.m_Mode.SetValue(wxVariant(), 0);
    EXPECT_EQ(u.m_Mode.GetValue(), -1);
    EXPECT_FALSE(u.m_Mode.IsModified());

    // Without an owner nothing happens either.
    bxEnumProperty detached(nullptr, "Mode", MakeChoices({{"A", 1}}), bxPG_LABEL, 0, 1);
    detached.SetValue(wxVariant("7"), 0);
    EXPECT_EQ(detached.GetValue(), 1);

    // An empty list leaves the value as it was.
    bxEnumProperty empty(&u, "Empty", wxPGChoices(), bxPG_LABEL, 0, 0);
    empty.SetValue(5);
    empty.SetValue(wxVariant("7"), 0);
    EXPECT_EQ(empty.GetValue(), 5);
}

TEST(EnumProperty, IntSetterKeepsAnUnlistedValueWithAQuestionMark)
{
    User u(nullptr, SharedGroupChoices());
    u.m_Mode.SetModified(false);
    u.m_Mode.SetValue(9);
    EXPECT_EQ(u.m_Mode.GetValue(), 9);
    EXPECT_EQ(u.m_Mode.GetDisplayString(), "?");
    EXPECT_EQ(u.m_Mode.GetValueAsString(0), "9");
    EXPECT_TRUE(u.m_Mode.IsModified());
    EXPECT_EQ(SaveAttribute(u.m_Mode), "9");

    u.m_Mode.SetModified(false);
    u.m_Mode.SetValue(9);
    EXPECT_FALSE(u.m_Mode.IsModified());
}

TEST(EnumProperty, XmlRoundTripAndMissingAttribute)
{
    User a(nullptr, SharedGroupChoices());
    a.m_Mode.SetValue(wxVariant("3"), 0);
    wxXmlNode parent(wxXML_ELEMENT_NODE, "Users");
    a.SaveToXml(&parent);

    User b(nullptr, SharedGroupChoices());
    b.m_Mode.SetValue(wxVariant("2"), 0);
    b.LoadFromXml(parent.GetChildren());
    EXPECT_EQ(b.m_Mode.GetValue(), 3);

    // A missing attribute reads as 0: the entry of value 0 ...
    wxXmlNode bare(wxXML_ELEMENT_NODE, "User");
    bare.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Generic"));
    EXPECT_FALSE(b.m_Mode.LoadFromXml(&bare));
    EXPECT_EQ(b.m_Mode.GetValue(), 0);
    // ... or, without one, the first entry.
    bxEnumProperty noZero(&b, "Mode", MakeChoices({{"Low", 4}, {"High", 8}}), bxPG_LABEL, 0, 8);
    noZero.SetCategory("Generic");
    noZero.LoadFromXml(&bare);
    EXPECT_EQ(noZero.GetValue(), 4);
}

TEST(EnumProperty, AsksTheOwnerForTheCurrentList)
{
    GroupList groups;
    User u(&groups, SharedGroupChoices());
    // The owner's hook runs before the value is looked up.
    const int before = u.m_UpdateCalls;
    u.m_Mode.SetValue(wxVariant("2"), 0);
    EXPECT_EQ(u.m_UpdateCalls, before + 1);
    std::unique_ptr<wxPGProperty> row(u.m_Mode.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(u.m_UpdateCalls, before + 2);
    EXPECT_EQ(row->GetValue().GetLong(), 2);
    EXPECT_EQ(RowText(row.get()), "Latch");
}

TEST(EnumProperty, CopyCompareAndMerge)
{
    User a(nullptr, SharedGroupChoices()), b(nullptr, SharedGroupChoices());
    a.m_Mode.SetValue(wxVariant("3"), 0);
    b.m_Mode.SetValue(wxVariant("0"), 0);
    EXPECT_EQ(a.m_Mode.Compare(&b.m_Mode), 1);
    EXPECT_EQ(b.m_Mode.Compare(&a.m_Mode), -1);
    EXPECT_EQ(a.m_Mode.Compare(&a.m_Mode), 0);

    // Undo copies restore value, index and text.
    bxValueCopy* copy = a.m_Mode.CopyValue();
    a.m_Mode.SetValue(wxVariant("2"), 0);
    a.m_Mode.SetValueFromCopy(copy);
    a.m_Mode.FreeValueCopy(copy);
    EXPECT_EQ(a.m_Mode.GetValue(), 3);
    EXPECT_EQ(a.m_Mode.GetIndex(), 2);
    EXPECT_EQ(a.m_Mode.GetDisplayString(), "Momentary");

    // Two objects shown at once: the row turns unspecified when they differ.
    std::unique_ptr<wxPGProperty> row(a.m_Mode.AddPropertyToPropertyGrid(nullptr));
    a.m_Mode.MergeIntoGridProperty(row.get());
    EXPECT_FALSE(row->IsValueUnspecified());
    b.m_Mode.MergeIntoGridProperty(row.get());
    EXPECT_TRUE(row->IsValueUnspecified());
    a.m_Mode.MergeIntoGridProperty(row.get());
    EXPECT_TRUE(row->IsValueUnspecified());
}

// ---------------------------------------------------------------------------
// Edit-enum

TEST(EditEnumProperty, TypedTextsAndEntryNumbers)
{
    struct Case
    {
        const char* in;
        int value;
        int index;
        const char* text;
    } cases[] = {
        {"251", 251, 1, "Local IFB"},
        {"17", 17, -1, "17"},        // typed
        {" -17", -17, -1, " -17"},   // the typed text is kept as given
        {"abc", 0, 0, "None"},       // its number is 0
        {"", 0, 0, "None"},          // a missing XML attribute
        {"12abc", 251, 1, "Local IFB"},   // no entry 12, not an integer: unchanged
        {"1.5", 251, 1, "Local IFB"},     // not an integer: unchanged
        {"99999999999", 251, 1, "Local IFB"}, // does not fit 32 bits: unchanged
        {"251.9", 251, 1, "Local IFB"},   // entry found by the cut number
    };
    for (const auto& c : cases)
    {
        User u(nullptr, SharedGroupChoices());
        u.m_Group.SetValue(251);
        u.m_Group.SetModified(false);
        u.m_Group.SetValue(wxVariant(c.in), 0);
        EXPECT_EQ(u.m_Group.GetValue(), c.value) << c.in;
        EXPECT_EQ(u.m_Group.GetIndex(), c.index) << c.in;
        EXPECT_EQ(u.m_Group.GetText(), c.text) << c.in;
        EXPECT_EQ(u.m_Group.IsModified(), c.value != 251) << c.in;
    }

    // With an entry of value 12, '12abc' chooses it.
    User u(nullptr, MakeChoices({{"None", 0}, {"Twelve", 12}}));
    u.m_Group.SetValue(wxVariant("12abc"), 0);
    EXPECT_EQ(u.m_Group.GetText(), "Twelve");
    // A grid row gives the entry's value when the text names an entry.
    u.m_Group.SetValue(wxVariant(0L), 0);
    EXPECT_EQ(u.m_Group.GetText(), "None");
}

TEST(EditEnumProperty, OutOfRangeValuesAreRefusedThroughThePrompt)
{
    User u(nullptr, SharedGroupChoices());
    bxtest::ScriptedPrompt prompt;

    u.m_Pin.SetValue(wxVariant("1234"), 0);
    EXPECT_EQ(u.m_Pin.GetValue(), 1234);
    EXPECT_EQ(u.m_Pin.GetIndex(), -1);
    EXPECT_TRUE(prompt.shown.empty());

    u.m_Pin.SetModified(false);
    u.m_Pin.SetValue(wxVariant("12345"), 0);
    u.m_Pin.SetValue(wxVariant("-1"), 0);
    u.m_Pin.SetValue(10000);
    EXPECT_EQ(u.m_Pin.GetValue(), 1234);
    EXPECT_EQ(u.m_Pin.GetText(), "1234");
    EXPECT_FALSE(u.m_Pin.IsModified());
    ASSERT_EQ(prompt.shown.size(), 3u);
    EXPECT_EQ(prompt.shown[0].message, "Please fill in a number between 0 and 9999");
    EXPECT_EQ(prompt.shown[1].message, "Please fill in a number between 0 and 9999");
    EXPECT_EQ(prompt.shown[2].message, "Please fill in a value between 0 and 9999");
    for (const auto& shown : prompt.shown)
    {
        EXPECT_EQ(shown.caption, "Message");
        EXPECT_TRUE(shown.style & wxOK);
        EXPECT_TRUE(shown.style & wxCENTRE);
    }

    // The int setter within range: an entry by value, else the number.
    u.m_Pin.SetValue(0);
    EXPECT_EQ(u.m_Pin.GetText(), "No Pincode");
    EXPECT_EQ(u.m_Pin.GetIndex(), 0);
    u.m_Pin.SetValue(42);
    EXPECT_EQ(u.m_Pin.GetText(), "42");
    EXPECT_EQ(u.m_Pin.GetIndex(), -1);
    EXPECT_EQ(prompt.shown.size(), 3u);
}

TEST(EditEnumProperty, XmlWritesTheTypedTextOrTheEntryValue)
{
    User u(nullptr, SharedGroupChoices());
    u.m_Group.SetValue(wxVariant("251"), 0);
    EXPECT_EQ(SaveAttribute(u.m_Group), "251");
    u.m_Group.SetValue(wxVariant("17"), 0);
    EXPECT_EQ(SaveAttribute(u.m_Group), "17");

    // A missing attribute takes the entry of value 0 ...
    wxXmlNode bare(wxXML_ELEMENT_NODE, "User");
    bare.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Generic"));
    u.LoadFromXml(&bare);
    EXPECT_EQ(u.m_Group.GetText(), "None");
    // ... and without one the value stays.
    User v(nullptr, MakeChoices({{"One", 1}}));
    v.m_Group.SetValue(wxVariant("17"), 0);
    v.LoadFromXml(&bare);
    EXPECT_EQ(v.m_Group.GetValue(), 17);
}

// The chosen value survives a rebuild of the shared list: saving, the grid
// row and object copies all carry the value the user chose, not whatever
// entry now stands at the old position.
TEST(EditEnumProperty, ChosenValueSurvivesRebuildsOfTheSharedList)
{
    GroupList groups;
    wxPGChoices shared = SharedGroupChoices();
    User a(&groups, shared), b(&groups, shared);

    a.m_Group.SetValue(wxVariant("251"), 0);
    ASSERT_EQ(a.m_Group.GetIndex(), 1); // "Local IFB" was second

    // Groups are added; b's row rebuilds the list that a shares.
    groups.groups = {{"Stage", 3}, {"Foyer", 7}};
    std::unique_ptr<wxPGProperty> rowB(b.m_Group.AddPropertyToPropertyGrid(nullptr));
    ASSERT_EQ(a.m_Group.GetChoices().GetCount(), 4u);
    ASSERT_EQ(a.m_Group.GetChoices().GetLabel(1), "Stage");

    EXPECT_EQ(SaveAttribute(a.m_Group), "251");
    std::unique_ptr<wxPGProperty> rowA(a.m_Group.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(RowText(rowA.get()), "Local IFB");
    EXPECT_EQ(a.m_Group.GetValueAsVariant().GetString(), "Local IFB");

    // Merging two users with the same group keeps the row's text.
    b.m_Group.SetValue(wxVariant("251"), 0);
    b.m_Group.MergeIntoGridProperty(rowA.get());
    EXPECT_FALSE(rowA->IsValueUnspecified());
    EXPECT_EQ(a.m_Group.Compare(&b.m_Group), 0);

    // Duplicating the user keeps "Local IFB" (not "None").
    User copy(&groups, shared);
    copy.CopyFrom(&a);
    EXPECT_EQ(copy.m_Group.GetValue(), 251);
    EXPECT_EQ(copy.m_Group.GetDisplayString(), "Local IFB");

    // A typed value and a PIN code copy as well.
    a.m_Pin.SetValue(wxVariant("1234"), 0);
    a.m_Mode.SetValue(wxVariant("3"), 0);
    copy.CopyFrom(&a);
    EXPECT_EQ(copy.m_Pin.GetValue(), 1234);
    EXPECT_EQ(copy.m_Pin.GetIndex(), -1);
    EXPECT_EQ(copy.m_Mode.GetValue(), 3);

    // The chosen group is removed: the value stays and shows as its
    // number, which reads back as the same value.
    a.m_Group.SetValue(wxVariant("7"), 0);
    groups.groups = {{"Stage", 3}};
    std::unique_ptr<wxPGProperty> rowGone(a.m_Group.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(RowText(rowGone.get()), "7");
    EXPECT_EQ(SaveAttribute(a.m_Group), "7");
    EXPECT_EQ(a.m_Group.GetValue(), 7);
}

TEST(EditEnumProperty, CompareUsesValuesAndUndoRestoresAll)
{
    User a(nullptr, SharedGroupChoices()), b(nullptr, SharedGroupChoices());
    a.m_Group.SetValue(wxVariant("251"), 0);
    b.m_Group.SetValue(wxVariant("17"), 0);
    EXPECT_EQ(a.m_Group.Compare(&b.m_Group), 1);
    EXPECT_EQ(b.m_Group.Compare(&a.m_Group), -1);
    EXPECT_EQ(a.m_Group.Compare(&a.m_Group), 0);
    EXPECT_TRUE(a.m_Group.IsNumeric());
    EXPECT_EQ(a.m_Group.GetValueAsDouble(), 251.0);

    bxValueCopy* copy = b.m_Group.CopyValue();
    b.m_Group.SetValue(wxVariant("0"), 0);
    b.m_Group.SetModified(false);
    b.m_Group.SetValueFromCopy(copy);
    b.m_Group.FreeValueCopy(copy);
    EXPECT_EQ(b.m_Group.GetValue(), 17);
    EXPECT_EQ(b.m_Group.GetIndex(), -1);
    EXPECT_EQ(b.m_Group.GetText(), "17");
    EXPECT_FALSE(b.m_Group.IsModified());
}

TEST(EditEnumProperty, GridRowTextAndChangeQuestion)
{
    User u(nullptr, SharedGroupChoices());
    u.m_Group.SetValue(wxVariant("17"), 0);
    std::unique_ptr<wxPGProperty> row(u.m_Group.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(RowText(row.get()), "17");

    // The row hands its value to the variant setter unchanged.
    row->SetValue(wxVariant(251L));
    EXPECT_FALSE(u.m_Group.SetValueFromGridProperty(row.get(), nullptr));
    EXPECT_EQ(u.m_Group.GetText(), "Local IFB");

    // The question names what the user sees.
    u.m_Group.SetValue(wxVariant("251"), 0);
    row->SetValue(wxVariant("None"));
    EXPECT_TRUE(u.m_Group.GetChangeConfirmation(row.get()).StartsWith(
        "Are you sure you want to change the Group from 'Local IFB' to '"));
}

TEST(EditEnumProperty, ConstructorIndexOutsideTheListIsReported)
{
    bxtest::AssertCapture capture;
    bxEditEnumProperty p(nullptr, "Group", SharedGroupChoices(), bxPG_LABEL, 0, 2);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].condition, "(int)m_Choices.GetCount() > (unsigned int)m_Index");
    EXPECT_EQ(capture.Reports()[0].function, "bxEditEnumProperty::bxEditEnumProperty");
    EXPECT_EQ(p.GetValue(), 0);
}
