#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include <memory>

namespace
{

bxStringProperty Text(const wxString& value)
{
    bxStringProperty p;
    p.Init(nullptr, "Name", bxPG_LABEL, 0, value);
    return p;
}

bxIpAddressProperty Address(const wxString& value)
{
    bxIpAddressProperty p;
    p.Init(nullptr, "Address", bxPG_LABEL, 0, value);
    return p;
}

// A setting with a name and a custom multicast address.
class Setting : public bxObjectWithProperties
{
public:
    Setting()
    {
        m_Category.InitNameless(this, "Generic");
        AddProperty(&m_Category);
        m_Name.Init(this, "Name", bxPG_LABEL, 0, "default");
        AddProperty(&m_Name);
        m_Address.Init(this, "Multicast Address", bxPG_LABEL, 0, "239.1.1.1");
        AddProperty(&m_Address);
        SetXmlElementName("Setting");
    }
    bxCategoryProperty m_Category;
    bxStringProperty m_Name;
    bxIpAddressProperty m_Address;
};

} // namespace

// A negative result means the own text sorts first (the sorted pool's own
// comparison has the opposite sign).
TEST(StringProperty, NaturalOrder)
{
    struct Case
    {
        const wchar_t* own;
        const wchar_t* other;
        int expected;
    } cases[] = {
        {L"2", L"10", -1},        // numbers as numbers
        {L"10", L"a", -1},        // numbers before words
        {L"-3.5", L"1e1", -1},
        {L"2", L"2.0", 0},        // equal numbers
        {L"x9", L"x10", -1},      // a trailing number by its value
        {L"User 2", L"User 10", -1},
        {L"x10y", L"x9y", -1},    // '10y' is no whole integer: characters decide
        {L"x007", L"x7", -1},     // equal numbers: the digits decide
        {L"ab", L"abc", -1},      // a text after its own beginning
        {L"B", L"a", -1},         // upper case before lower case
        {L"same", L"same", 0},
        {L"inf", L"1", 1},        // words that a C library reads as numbers
        {L"nan", L"a", 1},        // stay words
        {L"0x10", L"9", 1},
        {L"\u00e9", L"z", -1},    // beyond ASCII sorts first (signed bytes)
        {L"\u20ac", L"\u00e9", -1}, // the euro sign is byte 0x80
        {L"\u0100", L"\u20ac", 1},  // no Windows-1252 form: one fixed byte, 0x81
        // ... the same byte for all such characters: no decision, and a
        // walk that ends undecided on equal lengths gives -1.
        {L"\u0100", L"\u0101", -1},
        {L"x99999999999", L"x5", 1}, // beyond 32 bits: characters decide
    };
    for (const auto& c : cases)
    {
        const bxStringProperty a = Text(c.own), b = Text(c.other);
        EXPECT_EQ(a.Compare(&b), c.expected) << wxString(c.own) << " vs " << wxString(c.other);
        // The reverse comparison agrees, except where the text runs out on
        // both sides without a decision.
        if (wxString(c.own).length() != wxString(c.other).length() || c.expected == 0)
        {
            EXPECT_EQ(b.Compare(&a), -c.expected) << wxString(c.other) << " vs " << wxString(c.own);
        }
    }
}

TEST(StringProperty, ParseNumberAt)
{
    struct Case
    {
        const char* text;
        int position;
        int result;
        long value;
    } cases[] = {
        {"x10", 1, 3, 10},
        {"x007", 1, 2, 7},   // the digits of the integer, not of the text
        {"12", 0, 2, 12},
        {"x0", 1, 2, 0},
        {"x10y", 1, 0, 0},   // not a whole integer
        {"abc", 0, 0, 0},
        {"x", 1, 0, 0},      // nothing left
        {"x99999999999", 1, 0, 0}, // does not fit 32 bits
    };
    for (const auto& c : cases)
    {
        long value = 0;
        EXPECT_EQ(bxStringProperty::ParseNumberAt(c.text, c.position, &value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(StringProperty, LengthLimitAndModifiedFlag)
{
    bxStringProperty p = Text("abcdef");
    p.SetModified(false);
    p.SetMaxLength(3);
    EXPECT_EQ(p.GetValue(), "abc");
    EXPECT_FALSE(p.IsModified());

    p.SetValue("abc");
    EXPECT_FALSE(p.IsModified()); // the same text again
    p.SetValue("abcdef");          // longer, though it is cut back to the same
    EXPECT_TRUE(p.IsModified());
    EXPECT_EQ(p.GetValue(), "abc");
    p.SetValue(wxVariant("wxyz"), 0);
    EXPECT_EQ(p.GetValue(), "wxy");

    p.SetMaxLength(-1);
    const wxString longText(wxUniChar('n'), 5000);
    p.SetValue(longText);
    EXPECT_EQ(p.GetValue(), longText);
}

TEST(StringProperty, XmlCopyAndUndo)
{
    Setting a, b;
    a.m_Name.SetValue("Stage & \"Foyer\"");
    a.m_Address.SetValue("10.0.0.7");
    wxXmlNode parent(wxXML_ELEMENT_NODE, "Settings");
    a.SaveToXml(&parent);
    b.LoadFromXml(parent.GetChildren());
    EXPECT_EQ(b.m_Name.GetValue(), "Stage & \"Foyer\"");
    EXPECT_EQ(b.m_Address.GetAddress(), 0x0A000007u);

    // A missing attribute sets an empty text and the packed value 0.
    wxXmlNode bare(wxXML_ELEMENT_NODE, "Setting");
    bare.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Generic"));
    b.LoadFromXml(&bare);
    EXPECT_EQ(b.m_Name.GetValue(), "");
    EXPECT_EQ(b.m_Address.GetValue(), "");
    EXPECT_EQ(b.m_Address.GetAddress(), 0u);

    b.CopyFrom(&a);
    EXPECT_EQ(b.m_Address.GetAddress(), 0x0A000007u);

    // Undo restores the text and the matching packed address.
    bxValueCopy* copy = b.m_Address.CopyValue();
    b.m_Address.SetValue("192.168.0.1");
    b.m_Address.SetModified(false);
    b.m_Address.SetValueFromCopy(copy);
    b.m_Address.FreeValueCopy(copy);
    EXPECT_EQ(b.m_Address.GetValue(), "10.0.0.7");
    EXPECT_EQ(b.m_Address.GetAddress(), 0x0A000007u);
    EXPECT_FALSE(b.m_Address.IsModified());
}

TEST(IpAddressProperty, ParseAddress)
{
    struct Case
    {
        const char* text;
        uint32_t address;
    } cases[] = {
        {"192.168.1.10", 0xC0A8010Au},
        {"0.0.0.0", 0u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"10.0.0.1 ", 0x0A000001u},   // white space around the text
        {" 10.0.0.1", 0x0A000001u},
        {"010.001.0.1", 0x0A010001u}, // decimal, not octal
        // Anything but four decimal parts 0 to 255 is no address.
        {"", 0u},
        {"1.2.3", 0u},
        {"300.1.1.1", 0u},
        {"1.2.3.256", 0u},
        {"1.2.3.4.5", 0u},
        {"-1.2.3.4", 0u},
        {"+1.2.3.4", 0u},
        {"1.2.3.4x", 0u},
        {"1x.2.3.4", 0u},
        {"1..3.4", 0u},
        {"1.2.3.", 0u},
        {".1.2.3", 0u},
        {"a.b.c.d", 0u},
        {"1. 2.3.4", 0u},
        {"99999999999.1.1.1", 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bxIpAddressProperty::ParseAddress(c.text), c.address) << c.text;
}

TEST(IpAddressProperty, TextIsCutBeforeItIsPackedOnEveryWayIn)
{
    // 16 characters: the first 15 are an address, all 16 are not.
    const wxString typed = "192.168.100.2001";
    ASSERT_EQ(typed.length(), 16u);

    Setting s;
    s.m_Address.SetValue(typed);
    EXPECT_EQ(s.m_Address.GetValue(), "192.168.100.200");
    EXPECT_EQ(s.m_Address.GetAddress(), 0xC0A864C8u);

    s.m_Address.SetValue("1.1.1.1");
    s.m_Address.SetValue(wxVariant(typed), 0);
    EXPECT_EQ(s.m_Address.GetValue(), "192.168.100.200");
    EXPECT_EQ(s.m_Address.GetAddress(), 0xC0A864C8u);

    // Loading from XML goes the same way.
    wxXmlNode element(wxXML_ELEMENT_NODE, "Setting");
    auto* generic = new wxXmlNode(wxXML_ELEMENT_NODE, "Generic");
    generic->AddAttribute("Multicast_Address", typed);
    element.AddChild(generic);
    s.m_Address.SetValue("1.1.1.1");
    s.LoadFromXml(&element);
    EXPECT_EQ(s.m_Address.GetAddress(), bxIpAddressProperty::ParseAddress(s.m_Address.GetValue()));
    EXPECT_EQ(s.m_Address.GetAddress(), 0xC0A864C8u);

    // And an edit in the grid.
    std::unique_ptr<wxPGProperty> row(s.m_Address.AddPropertyToPropertyGrid(nullptr));
    row->SetValue(wxVariant("10.20.30.40"));
    EXPECT_FALSE(s.m_Address.SetValueFromGridProperty(row.get(), nullptr));
    EXPECT_EQ(s.m_Address.GetAddress(), 0x0A141E28u);
    row->SetValue(wxVariant("10.20.30.41    7")); // 16: only the cut text is an address
    s.m_Address.SetValueFromGridProperty(row.get(), nullptr);
    EXPECT_EQ(s.m_Address.GetValue(), "10.20.30.41    ");
    EXPECT_EQ(s.m_Address.GetAddress(), 0x0A141E29u);
}

TEST(IpAddressProperty, OrdersNumerically)
{
    const bxIpAddressProperty nine = Address("9.0.0.1"), ten = Address("10.0.0.1"),
                              high = Address("255.0.0.1"), bad = Address("x");
    EXPECT_EQ(nine.Compare(&ten), -1); // as texts "9..." would sort after "10..."
    EXPECT_EQ(high.Compare(&ten), 1);  // unsigned: the top byte does not make it negative
    EXPECT_EQ(ten.Compare(&high), -1);
    EXPECT_EQ(bad.Compare(&nine), -1);
    EXPECT_EQ(ten.Compare(&ten), 0);
    EXPECT_EQ(high.GetValueAsInt(), static_cast<int>(0xFF000001u));
    EXPECT_FALSE(high.IsNumeric());
}

namespace
{
// Runs what the property queued for after the edit.
void ProcessQueued()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}
} // namespace

TEST(StringProperty, GridRows)
{
    Setting s;
    std::unique_ptr<wxPGProperty> row(s.m_Name.AddPropertyToPropertyGrid(nullptr));
    row->SetValue(wxVariant("secret"));
    s.m_Name.SetMaxLength(4);
    s.m_Name.SetModified(false);
    bxtest::ScriptedPrompt prompt;
    // Cut to the limit; the row is to show the text that was kept, and the
    // operator hears of the cut once per edit, from its first object.
    EXPECT_TRUE(s.m_Name.SetValueFromGridProperty(row.get(), nullptr));
    EXPECT_EQ(s.m_Name.GetValue(), "secr");
    EXPECT_FALSE(s.m_Name.IsModified());
    // The word comes once the edit has gone through (queued).
    ProcessQueued();
    ASSERT_EQ(1u, prompt.shown.size());
    EXPECT_TRUE(prompt.shown[0].message.Contains("at most 4 characters")) << prompt.shown[0].message;
    Setting next;
    next.m_Name.SetMaxLength(4);
    EXPECT_TRUE(next.m_Name.SetValueFromGridProperty(row.get(), &s.m_Name));
    EXPECT_EQ(next.m_Name.GetValue(), "secr");
    ProcessQueued();
    EXPECT_EQ(1u, prompt.shown.size());
    // A text within the limit stays as typed, without a word.
    row->SetValue(wxVariant("sec"));
    EXPECT_FALSE(s.m_Name.SetValueFromGridProperty(row.get(), nullptr));
    EXPECT_EQ(s.m_Name.GetValue(), "sec");
    ProcessQueued();
    EXPECT_EQ(1u, prompt.shown.size());
    row->SetValue(wxVariant("secret"));

    // Merge: a differing text makes the row unspecified, and it stays so.
    Setting other;
    other.m_Name.SetValue("secret");
    other.m_Name.MergeIntoGridProperty(row.get());
    EXPECT_FALSE(row->IsValueUnspecified());
    s.m_Name.MergeIntoGridProperty(row.get());
    EXPECT_TRUE(row->IsValueUnspecified());
    other.m_Name.MergeIntoGridProperty(row.get());
    EXPECT_TRUE(row->IsValueUnspecified());
}
