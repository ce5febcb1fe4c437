#ifndef BX_TESTS_DATAVIEW_LISTOBJECTS_H
#define BX_TESTS_DATAVIEW_LISTOBJECTS_H

// Simple list objects for the filter field, the object lists and the print
// sheet: an ID that compares as a number and a name, both list columns.

#include "tests/library/propertygridbaseclasses/testobjects.h"

namespace bxtest
{

class PlainTextProperty : public TextProperty
{
public:
    wxString GetDisplayString() const override { return m_Value; }
};

class NumberTextProperty : public PlainTextProperty
{
public:
    int Compare(const bxProperty* other) const override
    {
        const long mine = wxAtol(m_Value);
        const long theirs = wxAtol(other->GetValueAsString(0));
        return mine == theirs ? 0 : (mine < theirs ? -1 : 1);
    }
    bool IsNumeric() const override { return true; }
    double GetValueAsDouble() const override { return wxAtof(m_Value); }
};

class Person : public bxObjectWithProperties
{
public:
    explicit Person(const wxString& id = "1", const wxString& name = wxString(),
                    const wxString& kind = "Orvane_User")
    {
        m_Generic.InitNameless(this, "Generic");
        AddProperty(&m_Generic);
        m_Id.Init(this, "ID", id, bxPROPERTY_LIST_COLUMN);
        AddProperty(&m_Id);
        m_Name.Init(this, "Name", name, bxPROPERTY_LIST_COLUMN);
        AddProperty(&m_Name);
        SetXmlElementName(kind);
    }
    void Activate() override { ++m_Activations; }

    bxCategoryProperty m_Generic;
    NumberTextProperty m_Id;
    PlainTextProperty m_Name;
    int m_Activations = 0;
};

} // namespace bxtest

#endif
