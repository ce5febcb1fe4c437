#include "library/propertygridbaseclasses/intproperty.h"

#include "library/object/pool.h"
#include "library/propertygridbaseclasses/numbereditor.h"
#include "library/propertygridbaseclasses/numbertext.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(bxIntProperty, bxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxUIntProperty, bxObject);

namespace
{
unsigned long s_UniqueComparisons = 0;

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

// The values that the objects of one pool hold in the property of one
// name, kept so that a unique set costs a look-up instead of a pass over
// the pool. It is built when first needed, follows appends to the pool,
// and is rebuilt when objects leave it; every write of a member's value
// goes through Store, which keeps the counts right. A property is counted
// by the index of every pool that holds its object. Properties of another
// class under that name make it unusable (they cannot report changes), and
// the walk then reads every object.
template <class Prop, class T>
class UniqueIndex
{
public:
    // The index of the pool and name, up to date, or null when one cannot
    // be kept.
    static UniqueIndex* For(bxPool* pool, const wxString& name)
    {
        auto& all = Indexes();
        std::unique_ptr<UniqueIndex>& slot = all[std::make_pair(pool, name)];
        if (!slot)
            slot.reset(new UniqueIndex(pool, name));
        UniqueIndex& index = *slot;
        if (index.m_Version != pool->GetVersion())
        {
            if (index.m_Layout != pool->GetLayoutVersion() || index.m_Seen > pool->GetCount())
                index.Reset();
            index.Extend();
        }
        return index.m_Usable ? &index : nullptr;
    }

    // A member's value changes (or a property is created or destroyed).
    static void Store(const Prop* property, T before, T after)
    {
        auto& members = Members();
        if (members.empty() || before == after)
            return;
        auto it = members.find(property);
        if (it == members.end())
            return;
        for (UniqueIndex* index : it->second)
        {
            index->Count(before, -1);
            index->Count(after, +1);
        }
    }

    static void Forget(const Prop* property)
    {
        auto& members = Members();
        if (members.empty())
            return;
        auto it = members.find(property);
        if (it == members.end())
            return;
        // Each reset takes the property off its list.
        const std::vector<UniqueIndex*> indexes = it->second;
        for (UniqueIndex* index : indexes)
            index->Reset();
    }

    // True when an object other than the one of 'self' holds the value.
    bool Taken(const Prop* self, T value) const
    {
        ++s_UniqueComparisons;
        auto it = m_Counts.find(value);
        if (it == m_Counts.end())
            return false;
        size_t others = it->second;
        if (self->GetValue() == value && Counts(self))
            --others;
        return others > 0;
    }

private:
    UniqueIndex(bxPool* pool, const wxString& name) : m_Pool(pool), m_Name(name) {}

    using Key = std::pair<bxPool*, wxString>;
    struct KeyHash
    {
        size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.first) ^ std::hash<std::wstring>()(key.second.ToStdWstring());
        }
    };
    static std::unordered_map<Key, std::unique_ptr<UniqueIndex>, KeyHash>& Indexes()
    {
        static std::unordered_map<Key, std::unique_ptr<UniqueIndex>, KeyHash> indexes;
        return indexes;
    }
    // For each counted property, the indexes that count it: usually one,
    // more while its object is held by several pools.
    static std::unordered_map<const Prop*, std::vector<UniqueIndex*>>& Members()
    {
        static std::unordered_map<const Prop*, std::vector<UniqueIndex*>> members;
        return members;
    }

    bool Counts(const Prop* property) const
    {
        const auto& members = Members();
        auto it = members.find(property);
        return it != members.end() && std::find(it->second.begin(), it->second.end(), this) != it->second.end();
    }

    void Count(T value, int delta)
    {
        if (delta > 0)
            ++m_Counts[value];
        else if (auto it = m_Counts.find(value); it != m_Counts.end() && --it->second == 0)
            m_Counts.erase(it);
    }

    void Reset()
    {
        auto& members = Members();
        for (const Prop* member : m_Members)
        {
            auto it = members.find(member);
            if (it == members.end())
                continue;
            it->second.erase(std::remove(it->second.begin(), it->second.end(), this), it->second.end());
            if (it->second.empty())
                members.erase(it);
        }
        m_Members.clear();
        m_Counts.clear();
        m_Seen = 0;
        m_Usable = true;
        // The pool itself may be gone by now; the next use rebuilds.
        m_Layout = 0;
        m_Version = 0;
    }

    void Extend()
    {
        const bxObjectWithPropertiesPool& content = *m_Pool->GetList();
        auto& members = Members();
        for (; m_Seen < content.size(); ++m_Seen)
        {
            bxObjectWithProperties* object = content[m_Seen];
            bxProperty* theirs = object ? object->FindProperty(m_Name) : nullptr;
            if (!theirs)
                continue;
            if (typeid(*theirs) != typeid(Prop))
            {
                m_Usable = false;
                continue;
            }
            const Prop* member = static_cast<const Prop*>(theirs);
            ++s_UniqueComparisons;
            // An object held twice counts once.
            std::vector<UniqueIndex*>& indexes = members[member];
            if (std::find(indexes.begin(), indexes.end(), this) != indexes.end())
                continue;
            indexes.push_back(this);
            m_Members.push_back(member);
            Count(member->GetValue(), +1);
        }
        m_Version = m_Pool->GetVersion();
        m_Layout = m_Pool->GetLayoutVersion();
    }

    bxPool* m_Pool;
    wxString m_Name;
    std::vector<const Prop*> m_Members;
    std::unordered_map<T, size_t> m_Counts;
    size_t m_Seen = 0;
    unsigned long m_Version = 0;
    unsigned long m_Layout = 0;
    bool m_Usable = true;
};

// Moves the value on, in the direction of the change, until no other
// object of the pool holds it, or until max - min clashes have been met.
// Other objects' values are read directly; the first clash moves on.
template <class Prop, class T, class Read>
T WalkToFreeValue(const Prop* self, bxPool* pool, T value, bool upward, T min, T max, Read read)
{
    // The number of clashes allowed is the 32-bit difference, in the
    // class's own signedness: a one-value range allows none, and the full
    // signed range comes out as -1 and is never checked.
    const T allowed = static_cast<T>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min));
    if (static_cast<int64_t>(allowed) < 1)
        return value;

    const UniqueIndex<Prop, T>* index = UniqueIndex<Prop, T>::For(pool, self->GetName());
    auto taken = [&](T candidate) {
        if (index)
            return index->Taken(self, candidate);
        for (bxObjectWithProperties* object : *pool->GetList())
        {
            bxProperty* theirs = object ? object->FindProperty(self->GetName()) : nullptr;
            if (!theirs || theirs == self)
                continue;
            ++s_UniqueComparisons;
            const T held = typeid(*theirs) == typeid(Prop) ? static_cast<const Prop*>(theirs)->GetValue()
                                                            : read(theirs->GetValueAsString(0));
            if (held == candidate)
                return true;
        }
        return false;
    };

    for (int64_t attempt = 1;; ++attempt)
    {
        if (attempt > static_cast<int64_t>(allowed) || !taken(value))
            return value;
        int64_t next = static_cast<int64_t>(value) + (upward ? 1 : -1);
        if (upward && next > static_cast<int64_t>(max))
            next = min;
        else if (!upward && next < static_cast<int64_t>(min))
            next = max;
        value = static_cast<T>(next);
    }
}

using IntIndex = UniqueIndex<bxIntProperty, int>;
using UIntIndex = UniqueIndex<bxUIntProperty, unsigned int>;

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

unsigned long bxUniqueValueComparisons()
{
    return s_UniqueComparisons;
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
    Store(value);
}

bxIntProperty::bxIntProperty(const bxIntProperty& other)
    : bxProperty(other), m_Min(other.m_Min), m_Max(other.m_Max), m_Pool(other.m_Pool)
{
    m_Value = other.m_Value;
}

bxIntProperty& bxIntProperty::operator=(const bxIntProperty& other)
{
    bxProperty::operator=(other);
    m_Min = other.m_Min;
    m_Max = other.m_Max;
    m_Pool = other.m_Pool;
    Store(other.m_Value);
    return *this;
}

bxIntProperty::~bxIntProperty()
{
    IntIndex::Forget(this);
}

void bxIntProperty::Store(int value)
{
    IntIndex::Store(this, m_Value, value);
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
    return WalkToFreeValue<bxIntProperty, int>(this, m_Pool, value, upward, m_Min, m_Max, [](const wxString& text) {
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
    Store(value);
}

wxPGProperty* bxIntProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* row = new wxIntProperty(GetLabel(), GetName(), m_Value);
    row->SetEditor(bxNumberEditor::Get());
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
    Store(Adjust(bxSaturateToInt32(typed)));
    return m_Value != typed;
}

bxValueCopy* bxIntProperty::CopyValue()
{
    return new bxValueCopyOf<int>(m_Value);
}

void bxIntProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    if (auto* typed = dynamic_cast<const bxValueCopyOf<int>*>(copy))
        Store(typed->m_Value);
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
    Store(value);
}

bxUIntProperty::bxUIntProperty(const bxUIntProperty& other)
    : bxProperty(other), m_Min(other.m_Min), m_Max(other.m_Max), m_Pool(other.m_Pool), m_Base(other.m_Base)
{
    m_Value = other.m_Value;
}

bxUIntProperty& bxUIntProperty::operator=(const bxUIntProperty& other)
{
    bxProperty::operator=(other);
    m_Min = other.m_Min;
    m_Max = other.m_Max;
    m_Pool = other.m_Pool;
    m_Base = other.m_Base;
    Store(other.m_Value);
    return *this;
}

bxUIntProperty::~bxUIntProperty()
{
    UIntIndex::Forget(this);
}

void bxUIntProperty::Store(unsigned int value)
{
    UIntIndex::Store(this, m_Value, value);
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
    return WalkToFreeValue<bxUIntProperty, unsigned int>(this, m_Pool, value, upward, m_Min, m_Max, ReadUnsigned);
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
    Store(value);
}

wxPGProperty* bxUIntProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    auto* row = new wxUIntProperty(GetLabel(), GetName(), static_cast<unsigned long>(m_Value));
    if (m_Base == 10)
    {
        row->SetEditor(bxNumberEditor::Get());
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
    Store(Adjust(ToUnsignedBits(typed)));
    return static_cast<int64_t>(m_Value) != typed;
}

bxValueCopy* bxUIntProperty::CopyValue()
{
    return new bxValueCopyOf<unsigned int>(m_Value);
}

void bxUIntProperty::SetValueFromCopy(const bxValueCopy* copy)
{
    if (auto* typed = dynamic_cast<const bxValueCopyOf<unsigned int>*>(copy))
        Store(typed->m_Value);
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
