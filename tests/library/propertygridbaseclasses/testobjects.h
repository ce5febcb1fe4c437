/*
 * These are test doubles for the property base classes. TextProperty keeps a plain wxString: it
 * copies and restores it through bxValueCopyOf<wxString>, compares it by plain string order, and
 * counts every SetValue. PairProperty is a two-item multi property whose whole value is one
 * string. TestObject registers two nameless categories and their properties in a fixed order, and
 * logs which virtual hooks ran. ToXml renders an element tree as one compact line, so tests can
 * compare saved XML as text.
 */
#ifndef BX_TESTS_PROPERTYGRIDBASECLASSES_TESTOBJECTS_H
#define BX_TESTS_PROPERTYGRIDBASECLASSES_TESTOBJECTS_H

// A minimal text value class and a small object made of categories, text
// and bool properties, so the base classes can be tested on their own.

#include "library/propertygridbaseclasses/boolproperty.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/multiproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "tests/support/wxprint.h"

#include <wx/xml/xml.h>

#include <vector>

namespace bxtest
{

class TextProperty : public bxProperty
{
public:
    // The value is assigned directly instead of through SetValue, so m_SetCount starts at 0
    // whatever text is given.
    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& value = wxString(),
              int flags = 0)
    {
        bxProperty::Init(owner, label, bxPG_LABEL, flags);
        m_Value = value;
    }
    void SaveToXml(wxXmlNode* element) override { element->AddAttribute(GetXmlName(), m_Value); }
    bool SetValueFromGridProperty(wxPGProperty*, bxProperty*) override { return false; }
    bxValueCopy* CopyValue() override { return new bxValueCopyOf<wxString>(m_Value); }
    // The static_cast requires that the copy came from this class's CopyValue; a copy of any other
    // type would be misread.
    void SetValueFromCopy(const bxValueCopy* copy) override
    {
        m_Value = static_cast<const bxValueCopyOf<wxString>*>(copy)->m_Value;
    }
    void SetValue(const wxVariant& value, int) override
    {
        // Lets tests tell a path that goes through SetValue from one that writes m_Value directly.
        ++m_SetCount;
        m_Value = value.GetString();
    }
    void MergeIntoGridProperty(wxPGProperty*) override {}
    wxString GetValueAsString(int) const override { return m_Value; }
    // The angle brackets make the display text easy to tell apart from GetValueAsString in
    // expected output.
    wxString GetDisplayString() const override { return "<" + m_Value + ">"; }
    // Reads the other side through GetValueAsString(0), so it works against any property; the
    // ordering is plain wxString order, where "10" sorts before "9".
    int Compare(const bxProperty* other) const override
    {
        const wxString theirs = other->GetValueAsString(0);
        return m_Value == theirs ? 0 : (m_Value < theirs ? -1 : 1);
    }
    wxVariant GetValueAsVariant() const override { return wxVariant(m_Value); }

    wxString m_Value;
    int m_SetCount = 0;
};

// A multi property whose value is a list of texts, one per sub-item.
class PairProperty : public bxMultiProperty
{
public:
    PairProperty()
    {
        m_ItemNames.Add("Mode");
        m_ItemNames.Add("Option");
    }
    void SaveToXml(wxXmlNode*) override {}
    bool SetValueFromGridProperty(wxPGProperty*, bxProperty*) override { return false; }
    void SetValue(const wxVariant& value, int) override { m_Value = value.GetString(); }
    void MergeIntoGridProperty(wxPGProperty*) override {}
    wxString GetValueAsString(int) const override { return m_Value; }
    int Compare(const bxProperty*) const override { return 0; }
    wxVariant GetValueAsVariant() const override { return wxVariant(m_Value); }
    // The "copied:" prefix shows that CopyFrom ran, not SetValue.
    void CopyFrom(bxMultiProperty* other) override
    {
        m_Value = "copied:" + other->GetValueAsString(0);
    }
    wxString m_Value;
};

// Categories "Generic" (ID, Name) and "Program Audio" (Group, Enabled).
class TestObject : public bxObjectWithProperties
{
public:
    // Properties are registered in the order given, each category ahead of the properties that
    // follow it; ID and Name are flagged as list columns, Group is not.
    explicit TestObject(bxSelectionContainer* container = nullptr) : bxObjectWithProperties(container)
    {
        m_Generic.InitNameless(this, "Generic");
        AddProperty(&m_Generic);
        m_Id.Init(this, "ID", "1", bxPROPERTY_LIST_COLUMN);
        AddProperty(&m_Id);
        m_Name.Init(this, "Name", "one", bxPROPERTY_LIST_COLUMN);
        AddProperty(&m_Name);
        m_Audio.InitNameless(this, "Program Audio");
        AddProperty(&m_Audio);
        m_Group.Init(this, "Group", "0");
        AddProperty(&m_Group);
        m_Enabled.Init(this, "Enabled", bxPG_LABEL, 0, false);
        AddProperty(&m_Enabled);
        SetXmlElementName("Test Object");
    }

    // Appended in call order, so tests can check the order in which hooks ran.
    std::vector<wxString> events; // what the virtual hooks saw
    void SaveExtraXml(wxXmlNode* element) override
    {
        events.push_back("SaveExtraXml");
        // Off by default, so saved XML has no Extra child unless a test switches it on.
        if (m_WriteExtra)
            element->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Extra"));
    }
    void AfterLoad(wxXmlNode*) override { events.push_back("AfterLoad"); }
    void OnSelected(bool on) override { events.push_back(on ? "OnSelected(1)" : "OnSelected(0)"); }

    bool m_WriteExtra = false;
    bxCategoryProperty m_Generic;
    TextProperty m_Id;
    TextProperty m_Name;
    bxCategoryProperty m_Audio;
    TextProperty m_Group;
    bxBoolProperty m_Enabled;
};

// Serialises a node (and its children) without the XML declaration, on one line.
inline wxString ToXml(wxXmlNode* node)
{
    // Attribute values are written unescaped, in the order the node stores them.
    wxString out = "<" + node->GetName();
    for (wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
        out += " " + a->GetName() + "=\"" + a->GetValue() + "\"";
    // A node with only text children is not empty here: the loop skips non-element children, so it
    // renders as "<x></x>".
    if (!node->GetChildren())
        return out + "/>";
    out += ">";
    for (wxXmlNode* c = node->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE)
            out += ToXml(c);
    return out + "</" + node->GetName() + ">";
}

} // namespace bxtest

#endif
