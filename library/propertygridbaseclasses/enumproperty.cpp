/*
 * Implements two properties that choose from a wxPGChoices list of labelled integers.
 * bxEnumProperty keeps the chosen value, its position and its label. bxEditEnumProperty also takes
 * a typed integer within a range, marked by position -1 with the typed text kept. Before building
 * a grid row or reading a variant, both let the owner refill the list through UpdateChoices, so
 * look-ups see the current entries. Setters mark the object modified only when value, position or
 * text change; restoring an undo copy sets all three without marking it.
 */
#include "library/propertygridbaseclasses/enumproperty.h"

#include "library/object/prompt.h"
#include "library/propertygridbaseclasses/numbertext.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/intl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

wxIMPLEMENT_DYNAMIC_CLASS(bxEnumProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxEditEnumProperty, bxObject);

namespace
{
// Position of the first entry holding the value, -1 when none does.
int FirstEntryWithValue(const wxPGChoices& choices, int value)
{
    // A linear search; when several entries share a value the first one wins.
    for (unsigned int i = 0; i < choices.GetCount(); ++i)
        if (choices.GetValue(i) == value)
            return static_cast<int>(i);
    return -1;
}

wxString FormatInt(int value)
{
    return wxString::Format("%d", value);
}
}

// ---------------------------------------------------------------------------
// bxEnumProperty

bxEnumProperty::bxEnumProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

bxEnumProperty::bxEnumProperty(bxObjectWithProperties* owner, const wxString& label,
                               const wxPGChoices& choices, const wxString& name, int flags, int value)
{
    bxProperty::Init(owner, label, name, flags);
    // The list is in place before SetValue so that the value's label can be looked up.
    m_Choices = choices;
    SetValue(value);
}

void bxEnumProperty::SetValue(int value)
{
    const int i = FirstEntryWithValue(m_Choices, value);
    if (value != m_Value)
        SetModified(true);
    m_Value = value;
    // A value absent from the list is kept, with the translated "?" as its text.
    m_Text = i == -1 ? wxGetTranslation("?") : m_Choices.GetLabel(i);
}

wxPGProperty* bxEnumProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    if (GetOwner())
        GetOwner()->UpdateChoices(this, m_Choices);
    // The row is given the integer value, not the entry's position.
    auto* row = new wxEnumProperty(GetLabel(), GetName(), m_Choices, m_Value);
    if (grid)
        grid->Append(row);
    return row;
}

void bxEnumProperty::SaveToXml(wxXmlNode* element)
{
    // XML holds the integer value, e.g. "3", never the label.
    if (element)
        element->AddAttribute(GetXmlName(), FormatInt(m_Value));
}

bool bxEnumProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    if (gridProperty)
        SetValue(gridProperty->GetValue(), 0);
    return false;
}

bxValueCopy* bxEnumProperty::CopyValue()
{
    return new bxValueCopyOf<bxEnumValue>({m_Value, m_Index, m_Text});
}

void bxEnumProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    if (auto* typed = dynamic_cast<const bxValueCopyOf<bxEnumValue>*>(copy))
    {
        m_Value = typed->m_Value.value;
        m_Index = typed->m_Value.index;
        m_Text = typed->m_Value.text;
    }
}

void bxEnumProperty::SetValue(const wxVariant& value, int)
{
    // A null variant or a property without an owner leaves everything unchanged.
    if (value.IsNull() || !GetOwner())
        return;
    GetOwner()->UpdateChoices(this, m_Choices);
    const int oldValue = m_Value;
    const int oldIndex = m_Index;
    m_Index = FirstEntryWithValue(m_Choices, bxVariantNumber(value));
    if (m_Index == -1)
        m_Index = 0; // an unknown value falls back to the first entry
    // Guards an empty list: position 0 then lies outside it, and value and text are kept.
    if (m_Index < static_cast<int>(m_Choices.GetCount()))
    {
        m_Value = m_Choices.GetValue(m_Index);
        m_Text = m_Choices.GetLabel(m_Index);
    }
    // A change of position alone also counts, e.g. the same value found at another position after
    // the list was rebuilt.
    if (m_Value != oldValue || m_Index != oldIndex)
        SetModified(true);
}

void bxEnumProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty)
        return;
    const wxVariant rowValue = gridProperty->GetValue();
    // The row becomes unspecified when it already is, has a null value, or holds a different
    // leading integer.
    if (gridProperty->IsValueUnspecified() || rowValue.IsNull() ||
        bxVariantLeadingInteger(rowValue) != m_Value)
        gridProperty->SetValueToUnspecified();
}

wxString bxEnumProperty::GetValueAsString(int) const
{
    return FormatInt(m_Value);
}

wxString bxEnumProperty::GetDisplayString() const
{
    return m_Text;
}

int bxEnumProperty::Compare(const bxProperty* other) const
{
    const int theirs = other ? other->GetValueAsInt() : 0;
    // Compares integer values; a null property counts as 0.
    return m_Value == theirs ? 0 : (m_Value < theirs ? -1 : 1);
}

int bxEnumProperty::GetValueAsInt() const
{
    return m_Value;
}

wxVariant bxEnumProperty::GetValueAsVariant() const
{
    return wxVariant(static_cast<long>(m_Value));
}

bool bxEnumProperty::IsNumeric() const
{
    return true;
}

double bxEnumProperty::GetValueAsDouble() const
{
    return m_Value;
}

// ---------------------------------------------------------------------------
// bxEditEnumProperty

bxEditEnumProperty::bxEditEnumProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

bxEditEnumProperty::bxEditEnumProperty(bxObjectWithProperties* owner, const wxString& label,
                                       const wxPGChoices& choices, const wxString& name, int flags,
                                       int index)
{
    bxProperty::Init(owner, label, name, flags);
    m_Choices = choices;
    m_Index = index;
    // The unsigned cast also rejects negative positions: -1 becomes 4294967295, which is never
    // below the count.
    if (static_cast<unsigned int>(m_Index) >= m_Choices.GetCount())
    {
        // Reported, and the value is left alone rather than read from
        // outside the list.
        wxFAIL_COND_MSG_AT((int)m_Choices.GetCount() > (unsigned int)m_Index, "no such entry", __FILE__,
                           __LINE__, "bxEditEnumProperty::bxEditEnumProperty");
        return;
    }
    m_Value = m_Choices.GetValue(m_Index);
    m_Text = m_Choices.GetLabel(m_Index);
}

void bxEditEnumProperty::SetRange(int min, int max)
{
    m_Min = min;
    m_Max = max;
}

int bxEditEnumProperty::FindEntry(int value) const
{
    return FirstEntryWithValue(m_Choices, value);
}

void bxEditEnumProperty::SetValue(int value)
{
    // A refused value shows a message and leaves value, position and text unchanged.
    if (value > m_Max || value < m_Min)
    {
        bxMessageBox(wxString::Format(wxGetTranslation("Please fill in a value between %d and %d"), m_Min,
                                      m_Max));
        return;
    }
    const int i = FindEntry(value);
    if (value != m_Value || i != m_Index)
        SetModified(true);
    m_Index = i;
    m_Value = value;
    // A value missing from the list gets position -1 and its decimal text, so it behaves as a
    // typed value.
    m_Text = i == -1 ? FormatInt(value) : m_Choices.GetLabel(i);
}

wxString bxEditEnumProperty::GetRowText() const
{
    // A typed value shows exactly as it was typed.
    if (m_Index == -1)
        return m_Text;
    const int i = FindEntry(m_Value);
    // An entry that has left the list shows as its number, which reads
    // back as the same value.
    return i == -1 ? FormatInt(m_Value) : m_Choices.GetLabel(i);
}

wxPGProperty* bxEditEnumProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    if (GetOwner())
        GetOwner()->UpdateChoices(this, m_Choices);
    // The row starts from its text rather than a position, so it stays right after the list is
    // rebuilt.
    auto* row = new wxEditEnumProperty(GetLabel(), GetName(), m_Choices, GetRowText());
    if (grid)
        grid->Append(row);
    return row;
}

void bxEditEnumProperty::SaveToXml(wxXmlNode* element)
{
    // XML gets the chosen entry's value in decimal, or the typed text.
    if (element)
        element->AddAttribute(GetXmlName(), GetValueAsString(0));
}

bool bxEditEnumProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    if (gridProperty)
        SetValue(gridProperty->GetValue(), 0);
    return false;
}

bxValueCopy* bxEditEnumProperty::CopyValue()
{
    return new bxValueCopyOf<bxEnumValue>({m_Value, m_Index, m_Text});
}

void bxEditEnumProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    if (auto* typed = dynamic_cast<const bxValueCopyOf<bxEnumValue>*>(copy))
    {
        m_Value = typed->m_Value.value;
        m_Index = typed->m_Value.index;
        m_Text = typed->m_Value.text;
    }
}

void bxEditEnumProperty::SetValue(const wxVariant& value, int)
{
    // The owner refills a list that follows the groups or presets before a
    // value is looked up in it.
    if (GetOwner())
        GetOwner()->UpdateChoices(this, m_Choices);
    const int oldValue = m_Value;
    const int oldIndex = m_Index;
    const wxString oldText = m_Text;

    // A variant whose number matches an entry's value selects that entry and its label; only
    // otherwise is the text read as a typed integer.
    const int i = FindEntry(bxVariantNumber(value));
    if (i != -1)
    {
        m_Index = i;
        m_Value = m_Choices.GetValue(i);
        m_Text = m_Choices.GetLabel(i);
    }
    else
    {
        const wxString text = bxVariantText(value);
        int32_t typed = 0;
        if (!bxReadWholeInt32(text, &typed))
            return; // neither an entry's number nor an integer
        if (typed > m_Max || typed < m_Min)
        {
            bxMessageBox(wxString::Format(wxGetTranslation("Please fill in a number between %d and %d"),
                                          m_Min, m_Max));
            return;
        }
        m_Value = typed;
        // Position -1 marks a typed value, and the text is kept as written.
        m_Index = -1;
        m_Text = text;
    }
    // The text is compared too, so a typed value retyped in another form counts as a change.
    if (m_Value != oldValue || m_Index != oldIndex || m_Text != oldText)
        SetModified(true);
}

void bxEditEnumProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty)
        return;
    if (gridProperty->IsValueUnspecified())
    {
        gridProperty->SetValueToUnspecified();
        return;
    }
    wxVariant rowValue = gridProperty->GetValue();
    // Compared as shown text, not as numbers, so a row holding another label or another typed text
    // becomes unspecified.
    if (gridProperty->ValueToString(rowValue, 0) != GetRowText())
        gridProperty->SetValueToUnspecified();
}

wxString bxEditEnumProperty::GetValueAsString(int) const
{
    return m_Index == -1 ? m_Text : FormatInt(m_Value);
}

wxString bxEditEnumProperty::GetDisplayString() const
{
    return m_Text;
}

int bxEditEnumProperty::Compare(const bxProperty* other) const
{
    const int theirs = other ? other->GetValueAsInt() : 0;
    return m_Value == theirs ? 0 : (m_Value < theirs ? -1 : 1);
}

wxString bxEditEnumProperty::GetChangeConfirmation(wxPGProperty* gridProperty)
{
    wxString newText;
    // A row in a grid gives its shown string; a detached row converts its value; with no row the
    // new text stays empty.
    if (gridProperty && gridProperty->GetGrid())
        newText = gridProperty->GetValueAsString();
    else if (gridProperty)
    {
        wxVariant rowValue = gridProperty->GetValue();
        newText = gridProperty->ValueToString(rowValue, 0);
    }
    return wxGetTranslation("Are you sure you want to change the ") + GetLabel() +
           wxGetTranslation(" from '") + GetRowText() + wxGetTranslation("' to '") + newText +
           wxGetTranslation("'?");
}

int bxEditEnumProperty::GetValueAsInt() const
{
    return m_Value;
}

wxVariant bxEditEnumProperty::GetValueAsVariant() const
{
    // Unlike bxEnumProperty, the variant carries the row text, not the integer.
    return wxVariant(GetRowText());
}

bool bxEditEnumProperty::IsNumeric() const
{
    return true;
}

double bxEditEnumProperty::GetValueAsDouble() const
{
    return m_Value;
}
