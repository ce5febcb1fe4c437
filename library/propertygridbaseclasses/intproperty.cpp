#include "library/propertygridbaseclasses/intproperty.h"

#include "library/object/pool.h"
#include "library/propertygridbaseclasses/numbertext.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include <limits>
#include <unordered_set>

wxIMPLEMENT_DYNAMIC_CLASS(bxIntProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxUIntProperty, bxObject);

namespace
{
// A 64-bit reading brought to 32 unsigned bits: negative values keep their
// two's-complement bits, so "-1" is 4294967295.
unsigned int ToUnsignedBits(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min())
        value = std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<uint32_t>::max())
        value = std::numeric_limits<uint32_t>::max();
    return static_cast<unsigned int>(static_cast<uint32_t>(value));
}

// Wraps a value that steps past one end of the range to the other end. A
// value outside the range on the other side is kept: files and devices may
// hold such values.
template <class T>
T Wrap(T value, T current, T min, T max, bool* upward)
{
    *upward = value >= current;
    if (*upward && value > max)
        return min;
    if (!*upward && value < min)
        return max;
    return value;
}

// Moves the value on, in the direction of the change, until no other
// object of the pool holds it, or until max - min clashes have been met.
// 'read' gives the value another object's property holds.
template <class T, class Read>
T WalkToFreeValue(const bxProperty* self, bxPool* pool, T value, bool upward, T min, T max, Read read)
{
    // The number of clashes allowed is the 32-bit difference, in the
    // class's own signedness: a one-value range allows none, and the full
    // signed range comes out as -1 and is never checked.
    const T allowed = static_cast<T>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min));
    if (static_cast<int64_t>(allowed) < 1)
        return value;

    // The other objects' values do not change during the walk, so they are
    // read once; a walk over a full pool then costs one pass, not one per
    // candidate.
    const wxString name = self->GetName();
    std::unordered_set<T> taken;
    for (bxObjectWithProperties* object : *pool->GetList())
    {
        bxProperty* theirs = object ? object->FindProperty(name) : nullptr;
        if (theirs && theirs != self)
            taken.insert(read(theirs->GetValueAsString(0)));
    }

    for (int64_t attempt = 1;; ++attempt)
    {
        if (attempt > static_cast<int64_t>(allowed) || taken.count(value) == 0)
            return value;
        int64_t next = static_cast<int64_t>(value) + (upward ? 1 : -1);
        if (upward && next > static_cast<int64_t>(max))
            next = min;
        else if (!upward && next < static_cast<int64_t>(min))
            next = max;
        value = static_cast<T>(next);
    }
}

// The integer of a grid row's value, 0 for an unspecified row.
int64_t RowInteger(wxPGProperty* row)
{
    return bxVariantLeadingInteger(row->GetValue());
}

template <class T>
int CompareValues(T a, T b)
{
    return a == b ? 0 : (a < b ? -1 : 1);
}
}

// ---------------------------------------------------------------------------
// bxIntProperty

bxIntProperty::bxIntProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

void bxIntProperty::Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name,
                         int flags, int value)
{
    bxProperty::Init(owner, label, name, flags);
    m_Value = value;
}

void bxIntProperty::SetRange(int min, int max)
{
    m_Min = min;
    m_Max = max;
}

int bxIntProperty::UniqueCheck(int value, bool upward)
{
    if (!m_Pool)
    {
        wxFAIL_COND_MSG_AT(m_Pool, "no pool to keep the value unique in", __FILE__, __LINE__,
                           "bxIntProperty::UniqueCheck");
        return value;
    }
    return WalkToFreeValue<int>(this, m_Pool, value, upward, m_Min, m_Max, [](const wxString& text) {
        return static_cast<int>(bxSaturateToInt32(bxReadLeadingInteger(text)));
    });
}

int bxIntProperty::Adjust(int value)
{
    bool upward = true;
    value = Wrap(value, m_Value, m_Min, m_Max, &upward);
    if (HasFlag(bxPROPERTY_UNIQUE))
        value = UniqueCheck(value, upward);
    return value;
}

void bxIntProperty::SetValue(int value)
{
    value = Adjust(value);
    if (value != m_Value)
        SetModified(true);
    m_Value = value;
}

wxPGProperty* bxIntProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* row = new wxIntProperty(GetLabel(), GetName(), m_Value);
    wxPGRegisterEditorClass(SpinCtrl);
    row->SetEditor(wxPGEditor_SpinCtrl);
    if (grid)
        grid->Append(row);
    return row;
}

void bxIntProperty::SaveToXml(wxXmlNode* element)
{
    if (element)
        element->AddAttribute(GetXmlName(), GetValueAsString(0));
}

bool bxIntProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    if (!gridProperty)
        return false;
    const int64_t typed = RowInteger(gridProperty);
    m_Value = Adjust(bxSaturateToInt32(typed));
    return m_Value != typed;
}

bxValueCopy* bxIntProperty::CopyValue()
{
    return new bxValueCopyOf<int>(m_Value);
}

void bxIntProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    if (auto* typed = dynamic_cast<const bxValueCopyOf<int>*>(copy))
        m_Value = typed->m_Value;
}

void bxIntProperty::SetValue(const wxVariant& value, int)
{
    SetValue(static_cast<int>(bxSaturateToInt32(bxVariantLeadingInteger(value))));
}

void bxIntProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty)
        return;
    if (gridProperty->IsValueUnspecified() || RowInteger(gridProperty) != m_Value)
        gridProperty->SetValueToUnspecified();
}

wxString bxIntProperty::GetValueAsString(int) const
{
    return wxString::Format("%d", m_Value);
}

int bxIntProperty::Compare(const bxProperty* other) const
{
    return CompareValues(m_Value, other ? other->GetValueAsInt() : 0);
}

int bxIntProperty::GetValueAsInt() const
{
    return m_Value;
}

wxVariant bxIntProperty::GetValueAsVariant() const
{
    return wxVariant(static_cast<long>(m_Value));
}

bool bxIntProperty::IsNumeric() const
{
    return true;
}

double bxIntProperty::GetValueAsDouble() const
{
    return m_Value;
}

// ---------------------------------------------------------------------------
// bxUIntProperty

bxUIntProperty::bxUIntProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

void bxUIntProperty::Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name,
                          int flags, unsigned int value)
{
    bxProperty::Init(owner, label, name, flags);
    m_Value = value;
}

void bxUIntProperty::SetRange(unsigned int min, unsigned int max)
{
    m_Min = min;
    m_Max = max;
}

unsigned int bxUIntProperty::ReadUnsigned(const wxString& text)
{
    return ToUnsignedBits(bxReadLeadingInteger(text));
}

unsigned int bxUIntProperty::UniqueCheck(unsigned int value, bool upward)
{
    if (!m_Pool)
    {
        wxFAIL_COND_MSG_AT(m_Pool, "no pool to keep the value unique in", __FILE__, __LINE__,
                           "bxUIntProperty::UniqueCheck");
        return value;
    }
    return WalkToFreeValue<unsigned int>(this, m_Pool, value, upward, m_Min, m_Max, ReadUnsigned);
}

unsigned int bxUIntProperty::Adjust(unsigned int value)
{
    bool upward = true;
    value = Wrap(value, m_Value, m_Min, m_Max, &upward);
    if (HasFlag(bxPROPERTY_UNIQUE))
        value = UniqueCheck(value, upward);
    return value;
}

void bxUIntProperty::SetValue(unsigned int value)
{
    value = Adjust(value);
    if (value != m_Value)
        SetModified(true);
    m_Value = value;
}

wxPGProperty* bxUIntProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* row = new wxUIntProperty(GetLabel(), GetName(), static_cast<unsigned long>(m_Value));
    if (m_Base == 10)
    {
        wxPGRegisterEditorClass(SpinCtrl);
        row->SetEditor(wxPGEditor_SpinCtrl);
    }
    row->SetAttribute(wxPG_UINT_BASE, m_Base);
    if (grid)
        grid->Append(row);
    return row;
}

void bxUIntProperty::SaveToXml(wxXmlNode* element)
{
    if (element)
        element->AddAttribute(GetXmlName(), GetValueAsString(0));
}

bool bxUIntProperty::SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty*)
{
    if (!gridProperty)
        return false;
    const int64_t typed = RowInteger(gridProperty);
    m_Value = Adjust(ToUnsignedBits(typed));
    return static_cast<int64_t>(m_Value) != typed;
}

bxValueCopy* bxUIntProperty::CopyValue()
{
    return new bxValueCopyOf<unsigned int>(m_Value);
}

void bxUIntProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    if (auto* typed = dynamic_cast<const bxValueCopyOf<unsigned int>*>(copy))
        m_Value = typed->m_Value;
}

void bxUIntProperty::SetValue(const wxVariant& value, int)
{
    SetValue(ToUnsignedBits(bxVariantLeadingInteger(value)));
}

void bxUIntProperty::MergeIntoGridProperty(wxPGProperty* gridProperty)
{
    if (!gridProperty)
        return;
    if (gridProperty->IsValueUnspecified() || ToUnsignedBits(RowInteger(gridProperty)) != m_Value)
        gridProperty->SetValueToUnspecified();
}

wxString bxUIntProperty::GetValueAsString(int) const
{
    // The signed print of the 32 bits, as the files hold it.
    return wxString::Format("%d", static_cast<int32_t>(m_Value));
}

int bxUIntProperty::Compare(const bxProperty* other) const
{
    const unsigned int theirs = other ? static_cast<unsigned int>(other->GetValueAsInt()) : 0u;
    return CompareValues(m_Value, theirs);
}

int bxUIntProperty::GetValueAsInt() const
{
    return static_cast<int32_t>(m_Value);
}

wxVariant bxUIntProperty::GetValueAsVariant() const
{
    // The grid's unsigned row reads a long as unsigned; on a platform with
    // a 64-bit long the value must not be sign-extended.
    return wxVariant(static_cast<long>(m_Value));
}

bool bxUIntProperty::IsNumeric() const
{
    return true;
}

double bxUIntProperty::GetValueAsDouble() const
{
    return m_Value;
}
