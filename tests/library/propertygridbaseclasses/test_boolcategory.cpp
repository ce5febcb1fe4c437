/*
 * Tests how bxBoolProperty turns text, variants and XML attributes into its value and writes them
 * back, how it compares, copies and tracks its modified flag, and that bxCategoryProperty holds no
 * value but keeps an expanded state of its own.
 */
#include "tests/library/propertygridbaseclasses/testobjects.h"

#include <gtest/gtest.h>

TEST(BoolProperty, TextConversions)
{
    // Only "yes" and "True" match as words, and case matters, so "true", "TRUE" and "Yes" are
    // false. Any other text is true when its leading integer is nonzero: "-3" and "  12abc" are
    // true, while "-0", "abc" and "" are false. A number too large for an int still reads as true.
    struct Case
    {
        const char* text;
        bool value;
    } cases[] = {
        {"yes", true},   {"True", true},   {"1", true},    {"7", true},     {"-3", true},
        {"  12abc", true}, {"no", false},  {"False", false}, {"0", false},  {"", false},
        {"true", false}, {"TRUE", false},  {"Yes", false}, {"abc", false},  {"-0", false},
        {"99999999999999999999", true},
    };
    for (const auto& c : cases)
    {
        bxBoolProperty p;
        // Each property starts at the opposite value, so every case has to change it.
        p.Init(nullptr, "On", bxPG_LABEL, 0, !c.value);
        p.SetValue(wxVariant(wxString(c.text)), 0);
        EXPECT_EQ(p.GetValue(), c.value) << '"' << c.text << '"';
    }
    bxBoolProperty p;
    p.SetValue(wxVariant(true), 0);
    EXPECT_TRUE(p.GetValue());
    p.SetValue(wxVariant(false), 0);
    EXPECT_FALSE(p.GetValue());
}

TEST(BoolProperty, TextForms)
{
    bxBoolProperty p;
    p.Init(nullptr, "Call Send", bxPG_LABEL, 0, true);
    // The stored text is lower case "yes" and "no", the displayed text is capitalised, and the
    // number is 1 or 0.
    EXPECT_EQ(p.GetValueAsString(0), "yes");
    EXPECT_EQ(p.GetDisplayString(), "Yes");
    EXPECT_EQ(p.GetValueAsInt(), 1);
    EXPECT_EQ(p.GetValueAsDouble(), 1.0);
    EXPECT_TRUE(p.IsNumeric());
    EXPECT_TRUE(p.GetValueAsVariant().GetBool());
    p.SetValue(false);
    EXPECT_EQ(p.GetValueAsString(0), "no");
    EXPECT_EQ(p.GetDisplayString(), "No");
}

TEST(BoolProperty, XmlAndCopyFormsReadBack)
{
    for (bool value : {false, true})
    {
        bxtest::TestObject source, target;
        source.m_Enabled.SetValue(value);
        target.m_Enabled.SetValue(!value);
        wxXmlNode parent(wxXML_ELEMENT_NODE, "P");
        source.SaveToXml(&parent);
        // SaveToXml adds one element under parent; the Enabled attribute, written as "True" or
        // "False", sits on that element's second child.
        EXPECT_EQ(parent.GetChildren()->GetChildren()->GetNext()->GetAttribute("Enabled"),
                  value ? "True" : "False");
        target.LoadFromXml(parent.GetChildren());
        EXPECT_EQ(target.m_Enabled.GetValue(), value);

        target.m_Enabled.SetValue(!value);
        target.CopyFrom(&source); // through "yes"/"no"
        EXPECT_EQ(target.m_Enabled.GetValue(), value);
    }
}

TEST(BoolProperty, AMissingAttributeReadsAsFalse)
{
    bxtest::TestObject o;
    o.m_Enabled.SetValue(true);
    wxXmlNode element(wxXML_ELEMENT_NODE, "Test_Object");
    // The element has its Program_Audio child but no Enabled attribute.
    new wxXmlNode(&element, wxXML_ELEMENT_NODE, "Program_Audio");
    o.LoadFromXml(&element);
    EXPECT_FALSE(o.m_Enabled.GetValue());
}

TEST(BoolProperty, ModifiedFlagFollowsChanges)
{
    bxBoolProperty p;
    p.Init(nullptr, "On", bxPG_LABEL, 0, false);
    // Once the flag is cleared, setting the value the property already holds leaves it cleared; a
    // real change through text sets it.
    p.SetModified(false);
    p.SetValue(false);
    EXPECT_FALSE(p.IsModified());
    p.SetValue(wxVariant("yes"), 0);
    EXPECT_TRUE(p.IsModified());
}

TEST(BoolProperty, CompareAndCopies)
{
    bxBoolProperty off, on;
    off.Init(nullptr, "A", bxPG_LABEL, 0, false);
    on.Init(nullptr, "B", bxPG_LABEL, 0, true);
    // false orders before true.
    EXPECT_EQ(off.Compare(&on), -1);
    EXPECT_EQ(on.Compare(&off), 1);
    EXPECT_EQ(on.Compare(&on), 0);

    // CopyValue returns a snapshot that is released with FreeValueCopy after it has been restored.
    bxValueCopy* copy = on.CopyValue();
    on.SetValue(false);
    on.SetValueFromCopy(copy);
    EXPECT_TRUE(on.GetValue());
    on.FreeValueCopy(copy);
}

TEST(CategoryProperty, CarriesNoValue)
{
    bxCategoryProperty c;
    c.InitNameless(nullptr, "Program Audio");
    EXPECT_TRUE(c.IsCategory());
    EXPECT_EQ(c.GetName(), "Program Audio");
    // A category has no flags, no value copy and a null variant, and SetValue further down leaves
    // its text empty.
    EXPECT_EQ(c.GetFlags(), 0);
    EXPECT_EQ(c.GetValueAsString(0), "");
    EXPECT_EQ(c.CopyValue(), nullptr);
    EXPECT_TRUE(c.GetValueAsVariant().IsNull());
    EXPECT_TRUE(c.GetExpanded());
    c.SetExpanded(false);
    EXPECT_FALSE(c.GetExpanded());
    EXPECT_FALSE(c.IsExpanded()); // the base flag is not used by categories
    c.SetValue(wxVariant("x"), 0);
    EXPECT_EQ(c.GetValueAsString(0), "");
}
