#ifndef BX_TESTS_OBJECT_POOLOBJECTS_H
#define BX_TESTS_OBJECT_POOLOBJECTS_H

// Minimal value classes and a small object (category "Generic" with ID,
// Name, Description and Enabled) to exercise pools, sorted pools and the
// filter engine without the full property classes.

#include "library/propertygridbaseclasses/boolproperty.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/xml/xml.h>

namespace bxtest
{

// Every read of a value through the sorting and filtering interfaces;
// lets a test see how much work an operation did.
inline long& ValueReads()
{
    static long reads = 0;
    return reads;
}

// A whole number that reports itself numeric, so sorted pools compare it
// as a number.
class NumberProperty : public bxProperty
{
public:
    void Init(bxObjectWithProperties* owner, const wxString& label, long value, int flags = 0)
    {
        bxProperty::Init(owner, label, bxPG_LABEL, flags);
        m_Value = value;
    }
    void SaveToXml(wxXmlNode* element) override { element->AddAttribute(GetXmlName(), GetValueAsString(0)); }
    bool SetValueFromGridProperty(wxPGProperty*, bxProperty*) override { return false; }
    void SetValue(const wxVariant& value, int) override { value.GetString().ToLong(&m_Value); }
    void MergeIntoGridProperty(wxPGProperty*) override {}
    wxString GetValueAsString(int) const override
    {
        ++ValueReads();
        return wxString::Format("%ld", m_Value);
    }
    int Compare(const bxProperty* other) const override
    {
        const double theirs = other->GetValueAsDouble();
        return m_Value == theirs ? 0 : (m_Value < theirs ? -1 : 1);
    }
    wxVariant GetValueAsVariant() const override { return wxVariant(m_Value); }
    bool IsNumeric() const override { return true; }
    double GetValueAsDouble() const override
    {
        ++ValueReads();
        return static_cast<double>(m_Value);
    }

    long m_Value = 0;
};

// A plain text.
class TextProperty : public bxProperty
{
public:
    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& value, int flags = 0)
    {
        bxProperty::Init(owner, label, bxPG_LABEL, flags);
        m_Value = value;
    }
    void SaveToXml(wxXmlNode* element) override { element->AddAttribute(GetXmlName(), m_Value); }
    bool SetValueFromGridProperty(wxPGProperty*, bxProperty*) override { return false; }
    void SetValue(const wxVariant& value, int) override { m_Value = value.GetString(); }
    void MergeIntoGridProperty(wxPGProperty*) override {}
    wxString GetValueAsString(int) const override
    {
        ++ValueReads();
        return m_Value;
    }
    int Compare(const bxProperty* other) const override
    {
        const wxString theirs = other->GetValueAsString(0);
        return m_Value == theirs ? 0 : (m_Value < theirs ? -1 : 1);
    }
    wxVariant GetValueAsVariant() const override { return wxVariant(m_Value); }

    wxString m_Value;
};

// Property names: GenericID, GenericName, GenericDescription, GenericEnabled.
class PoolItem : public bxObjectWithProperties
{
public:
    PoolItem(long id, const wxString& name, const wxString& description = wxString(),
             bool enabled = false, int* deletions = nullptr)
        : m_Deletions(deletions)
    {
        m_Generic.InitNameless(this, "Generic");
        AddProperty(&m_Generic);
        m_Id.Init(this, "ID", id, bxPROPERTY_LIST_COLUMN);
        AddProperty(&m_Id);
        m_Name.Init(this, "Name", name, bxPROPERTY_LIST_COLUMN);
        AddProperty(&m_Name);
        m_Description.Init(this, "Description", description);
        AddProperty(&m_Description);
        m_Enabled.Init(this, "Enabled", bxPG_LABEL, 0, enabled);
        AddProperty(&m_Enabled);
    }
    ~PoolItem() override
    {
        if (m_Deletions)
            ++*m_Deletions;
    }

    bxCategoryProperty m_Generic;
    NumberProperty m_Id;
    TextProperty m_Name;
    TextProperty m_Description;
    bxBoolProperty m_Enabled;
    int* m_Deletions;
};

} // namespace bxtest

#endif
