/*
 * Implements the yes/no property, which holds one bool and maps it to each outward form: a
 * check-box row in the grid, a "True"/"False" XML attribute, the texts "yes"/"no" and "Yes"/"No",
 * a variant, and 1/0 as an integer or double. Every write through SetValue raises the modified
 * flag only when the value really changes. A restore from an undo copy writes the value directly
 * and leaves the flag alone.
 */
#include "library/propertygridbaseclasses/boolproperty.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

wxIMPLEMENT_DYNAMIC_CLASS(bxBoolProperty, bxObject);

bxBoolProperty::bxBoolProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

void bxBoolProperty::Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name,
                          int flags, bool value)
{
    bxProperty::Init(owner, label, name, flags);
    m_Value = value;
}

void bxBoolProperty::SetValue(bool value)
{
    // Only a real change marks the object modified, so setting the current value again leaves it
    // unmodified.
    if (value != m_Value)
        SetModified(true);
    m_Value = value;
}

wxPGProperty* bxBoolProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    // With a null grid the row is still built and returned, just not appended.
    auto* row = new wxBoolProperty(GetLabel(), GetName(), m_Value);
    row->SetEditor(wxPGEditor_CheckBox);
    if (grid)
        grid->Append(row);
    return row;
}

void bxBoolProperty::SaveToXml(wxXmlNode* element)
{
    if (element)
        element->AddAttribute(GetXmlName(), m_Value ? "True" : "False");
}

bool bxBoolProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    // Only the exact text "True" turns the value on; any other row text turns it off.
    if (gridProperty)
        SetValue(gridProperty->GetValueAsString() == "True");
    return false;
}

bxValueCopy* bxBoolProperty::CopyValue()
{
    return new bxValueCopyOf<bool>(m_Value);
}

void bxBoolProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    // A copy of another value type is ignored.
    if (auto* typed = dynamic_cast<const bxValueCopyOf<bool>*>(copy))
        m_Value = typed->m_Value;
}

namespace
{
// The leading decimal integer of a text after optional blanks and a sign;
// 0 when there is none.
long LeadingInteger(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && wxIsspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    // Reads digits after the optional sign, e.g. " -12x" skips the blank, takes the minus and
    // gives -12; "abc" gives 0.
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000L)
            break; // enough to know it is not zero
    }
    return negative ? -value : value;
}
}

void bxBoolProperty::SetValue(const wxVariant& value, int)
{
    bool on;
    if (value.GetType() == "bool")
    {
        on = value.GetBool();
    }
    else
    {
        const wxString text = value.GetString();
        // "yes" and "True" are on, and so is any text starting with a non-zero integer, e.g. "2"
        // or " -1"; "no", "False", "0", "true" and "" are off.
        on = text == "yes" || text == "True" || LeadingInteger(text) != 0;
    }
    SetValue(on);
}

void bxBoolProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty)
        return;
    // An unspecified row stays unspecified.
    if (gridProperty->IsValueUnspecified())
    {
        gridProperty->SetValueToUnspecified();
        return;
    }
    const wxString text = gridProperty->GetValue().GetString();
    // A row showing "1" or "0" that disagrees with this value becomes unspecified; any other row
    // text is left as it is.
    if ((text == "1" && !m_Value) || (text == "0" && m_Value))
        gridProperty->SetValueToUnspecified();
}

wxString bxBoolProperty::GetValueAsString(int) const
{
    return m_Value ? "yes" : "no";
}

wxString bxBoolProperty::GetDisplayString() const
{
    return m_Value ? "Yes" : "No";
}

int bxBoolProperty::Compare(const bxProperty* other) const
{
    auto* o = dynamic_cast<const bxBoolProperty*>(other);
    // A null or non-bool property counts as false.
    const bool theirs = o ? o->m_Value : false;
    if (m_Value == theirs)
        return 0;
    // False sorts before true: this false against theirs true gives -1.
    return (!m_Value && theirs) ? -1 : 1;
}

int bxBoolProperty::GetValueAsInt() const
{
    return m_Value ? 1 : 0;
}

wxVariant bxBoolProperty::GetValueAsVariant() const
{
    return wxVariant(m_Value);
}

bool bxBoolProperty::IsNumeric() const
{
    return true;
}

double bxBoolProperty::GetValueAsDouble() const
{
    return m_Value ? 1.0 : 0.0;
}
