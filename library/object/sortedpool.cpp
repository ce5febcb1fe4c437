#include "library/object/sortedpool.h"

#include "library/object/codepage.h"
#include "library/object/filter.h"
#include "library/object/propertysource.h"

#include <wx/hashmap.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

// ---------------------------------------------------------------------------
// Natural order

namespace
{

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// False for texts the number conversion would refuse at its first
// non-blank character (most names), which spares the conversion.
bool MayBeNumber(const wxString& text)
{
    for (wxUniChar c : text)
    {
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        if (IsDigit(c))
            return true;
        switch (c.GetValue())
        {
        case '+': case '-': case '.':
            return true;
        default:
            return false;
        }
    }
    return false;
}

// A text prepared once for natural-order comparisons: its 8-bit form, and
// whether it reads as a whole number.
struct NaturalText
{
    explicit NaturalText(const wxString& text)
    {
        isNumber = MayBeNumber(text) && bxParseDouble(text, &number);
        bytes.reserve(text.length());
        for (wxUniChar c : text)
        {
            const unsigned char byte = bxCharToWindows1252(c);
            bytes.push_back(static_cast<char>(byte));
            if (byte == 0x81)
                exact = false;
        }
        // Several characters share the stand-in byte; only the text itself
        // can tell whether two such texts are equal.
        if (!exact)
            original = std::make_unique<wxString>(text);
        digitTail = bytes.size();
        while (digitTail > 0 && IsDigit(bytes[digitTail - 1]))
            --digitTail;
    }

    bool SameText(const NaturalText& other) const
    {
        if (exact && other.exact)
            return bytes == other.bytes;
        return !exact && !other.exact && *original == *other.original;
    }

    // Compared as a signed byte, as the order was first defined.
    int SignedByte(size_t position) const { return static_cast<signed char>(bytes[position]); }

    // The rest of the text from the position, when it is entirely a
    // base-10 number that fits a signed 32-bit integer.
    bool RestAsInt32(size_t from, long long* value) const
    {
        if (from < digitTail || from >= bytes.size())
            return false;
        long long v = 0;
        for (size_t i = from; i < bytes.size(); ++i)
        {
            v = v * 10 + (bytes[i] - '0');
            if (v > INT_MAX)
                return false;
        }
        *value = v;
        return true;
    }

    std::string bytes;
    bool exact = true;
    std::unique_ptr<wxString> original; // only when not exact
    bool isNumber = false;
    double number = 0;
    // Where the run of digits that ends the text begins (its length if none).
    size_t digitTail = 0;
};

int CompareNaturalTexts(const NaturalText& a, const NaturalText& b)
{
    if (a.SameText(b))
        return 0;
    if (a.isNumber && b.isNumber)
        return bxSortedPool::CompareDouble(a.number, b.number);
    if (a.isNumber)
        return 1;
    if (b.isNumber)
        return -1;

    const size_t common = std::min(a.bytes.size(), b.bytes.size());
    for (size_t i = 0; i < common; ++i)
    {
        const int byteA = a.SignedByte(i);
        const int byteB = b.SignedByte(i);
        long long numberA = 0, numberB = 0;
        if (IsDigit(a.bytes[i]) && IsDigit(b.bytes[i]) && a.RestAsInt32(i, &numberA) &&
            b.RestAsInt32(i, &numberB))
        {
            if (numberA != numberB)
                return numberA < numberB ? 1 : -1;
            if (byteA != byteB)
                return byteA < byteB ? 1 : -1;
            // Equal numbers made up the rest of both texts.
            break;
        }
        if (byteA != byteB)
            return byteA < byteB ? 1 : -1;
    }
    return a.bytes.size() <= b.bytes.size() ? 1 : -1;
}

} // namespace

int bxSortedPool::CompareDouble(double a, double b)
{
    if (a == b)
        return 0;
    return a < b ? 1 : -1;
}

int bxSortedPool::CompareNatural(const wxString& a, const wxString& b)
{
    return CompareNaturalTexts(NaturalText(a), NaturalText(b));
}

// ---------------------------------------------------------------------------
// Group index

// Keyed by the records' own value texts, so a record's text is stored once.
struct bxMarkerList::Index
{
    struct Hash
    {
        size_t operator()(const wxString* text) const { return wxStringHash()(*text); }
    };
    struct Equal
    {
        bool operator()(const wxString* a, const wxString* b) const { return *a == *b; }
    };
    std::unordered_map<const wxString*, bxMarker*, Hash, Equal> byValue;
};

bxMarkerList::bxMarkerList() = default;

bxMarkerList::~bxMarkerList() = default;

bxMarker* bxMarkerList::Find(const wxString& value) const
{
    if (!m_Index)
        return nullptr;
    auto it = m_Index->byValue.find(&value);
    return it == m_Index->byValue.end() ? nullptr : it->second;
}

bxMarker* bxMarkerList::Add(const wxString& value, int start, int depth)
{
    auto marker = std::make_unique<bxMarker>();
    marker->m_Value = value;
    marker->m_Start = start;
    marker->m_Depth = depth;
    bxMarker* added = marker.get();
    m_Records.push_back(std::move(marker));
    // Most records never get children; the look-up is made on demand.
    if (!m_Index)
        m_Index = std::make_unique<Index>();
    m_Index->byValue.emplace(&added->m_Value, added);
    return added;
}

void bxMarkerList::Clear()
{
    m_Index.reset();
    m_Records.clear();
}

// ---------------------------------------------------------------------------
// Sorted pool

// One object's key values, read when the object is inserted and kept with
// its entry: the comparisons of later inserts then touch a few compact
// records instead of looking properties up on every object they pass.
struct bxSortedPool::Entry
{
    struct Value
    {
        Value(const bxPropertyValue* property, const wxString& valueText)
            : present(property != nullptr), text(valueText)
        {
            if (property && property->IsNumeric())
            {
                numeric = true;
                number = property->GetValueAsDouble();
            }
        }

        bool present;
        bool numeric = false;
        double number = 0;
        NaturalText text;
    };

    // With groupValues, also collects the object's value text of each key
    // as the group index compares it (GetPropertyValueAsString); that is
    // the text read here unless the key carries a "." or found a multi
    // property by one of its item names.
    Entry(bxObjectWithProperties* entryObject, const wxArrayString& keys,
          wxArrayString* groupValues = nullptr)
        : object(entryObject), count(keys.size())
    {
        if (count > InlineValues)
            more.reserve(count - InlineValues);
        for (size_t key = 0; key < count; ++key)
        {
            const bxPropertyValue* property = bxAsPropertySource(object)->FindValue(keys[key]);
            const wxString text = property ? property->GetValueAsString(0) : wxString();
            if (key < InlineValues)
                inlineValues[key].emplace(property, text);
            else
                more.emplace_back(property, text);
            if (!groupValues)
                continue;
            if (keys[key].find('.') == wxString::npos && (!property || property->GetName() == keys[key]))
                groupValues->Add(text);
            else
                groupValues->Add(bxAsPropertySource(object)->GetPropertyValueAsString(keys[key]));
        }
    }

    const Value& At(size_t key) const
    {
        return key < InlineValues ? *inlineValues[key] : more[key - InlineValues];
    }

    // The values of the first keys live in the entry itself, so that a
    // comparison reads one block.
    static constexpr size_t InlineValues = 3;

    bxObjectWithProperties* object;
    size_t count;
    std::optional<Value> inlineValues[InlineValues];
    std::vector<Value> more;
};

bxSortedPool::bxSortedPool(int maxCount) : bxPool(maxCount)
{
}

bxSortedPool::bxSortedPool(const wxString& keys, int maxCount) : bxPool(maxCount)
{
    // Empty pieces between commas are kept as (empty) keys; nothing
    // follows a final comma.
    size_t begin = 0;
    while (begin < keys.length())
    {
        size_t end = keys.find(',', begin);
        if (end == wxString::npos)
            end = keys.length();
        wxString key = keys.substr(begin, end - begin);
        key.Trim(true).Trim(false);
        m_SortKeys.Add(key);
        begin = end + 1;
    }
}

bxSortedPool::~bxSortedPool()
{
    ClearEntries();
}

void bxSortedPool::AddSortKey(const wxString& name, int position)
{
    if (position < 0 || position >= static_cast<int>(m_SortKeys.size()))
        m_SortKeys.Add(name);
    else
        m_SortKeys.Insert(name, static_cast<size_t>(position));
    // The entries hold one value per key.
    ClearEntries();
}

int bxSortedPool::Compare(const Entry& a, const Entry& b)
{
    // A key that either object lacks is skipped.
    for (size_t key = 0; key < a.count && key < b.count; ++key)
    {
        const Entry::Value& x = a.At(key);
        const Entry::Value& y = b.At(key);
        if (!x.present || !y.present)
            continue;
        const int result = x.numeric && y.numeric ? CompareDouble(x.number, y.number)
                                                  : CompareNaturalTexts(x.text, y.text);
        if (result != 0)
            return result;
    }
    return 0;
}

void bxSortedPool::ClearEntries()
{
    for (Entry* entry : m_Entries)
        delete entry;
    m_Entries.clear();
}

void bxSortedPool::SyncEntries()
{
    // Add and Remove bypass the order and the entries; rebuild the entries
    // from the list as it stands.
    ClearEntries();
    m_Entries.reserve(m_Content.size());
    for (bxObjectWithProperties* object : m_Content)
        m_Entries.push_back(new Entry(object, m_SortKeys));
}

const bxSortedPool::Entry* bxSortedPool::EntryAt(int position)
{
    const size_t index = static_cast<size_t>(position);
    if (m_Entries.size() != m_Content.size() || m_Entries[index]->object != m_Content[index])
        SyncEntries();
    return m_Entries[index];
}

int bxSortedPool::FindPlace(const Entry& entry, int start)
{
    // The list from the start on is in order, so the first object that the
    // new one sorts before is found by halving; objects that compare equal
    // are passed over, which keeps equal keys in insertion order.
    int low = start;
    int high = static_cast<int>(m_Content.size());
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (Compare(entry, *EntryAt(middle)) == 1)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

void bxSortedPool::AddChain(bxMarker* parent, const wxArrayString& values, int start)
{
    // No record is made for the last key.
    const int deepest = static_cast<int>(m_SortKeys.size()) - 2;
    for (int depth = parent->m_Depth + 1; depth <= deepest; ++depth)
        parent = parent->m_Children.Add(values[static_cast<size_t>(depth)], start, depth);
}

void bxSortedPool::Insert(bxObjectWithProperties* object, bool notify, bool hinted)
{
    if (m_SortKeys.empty())
    {
        Add(object, notify, false);
        return;
    }

    wxArrayString values;
    auto entry = std::make_unique<Entry>(object, m_SortKeys, &values);

    // The deepest group record that matches the object's key values.
    bxMarker* matched = nullptr;
    bxMarkerList* level = &m_Groups;
    for (size_t key = 0; key < m_SortKeys.size(); ++key)
    {
        bxMarker* found = level->Find(values[key]);
        if (!found)
            break;
        matched = found;
        if (found->m_Children.IsEmpty())
            break;
        level = &found->m_Children;
    }

    const int count = static_cast<int>(m_Content.size());
    auto within = [count](int position) { return position >= 0 && position < count ? position : 0; };

    int place;
    if (!matched)
    {
        // A new top-level group; its records start at the list head.
        bxMarker* top = m_Groups.Add(values[0], 0, 0);
        place = FindPlace(*entry, 0);
        AddChain(top, values, 0);
        m_AppendHint = count + 1; // the list count once the object is in
    }
    else
    {
        place = -1;
        if (hinted)
        {
            // The scan from the hint on ends in an append when the object
            // sorts before nothing there; the list being in order, that is
            // when it does not sort before the last object.
            if (count == 0 || Compare(*entry, *EntryAt(count - 1)) != 1)
            {
                place = count;
                m_AppendHint = place + 1;
            }
        }
        if (place < 0)
            place = FindPlace(*entry, within(matched->m_Start));
        AddChain(matched, values, place);
    }

    if (m_Entries.size() != m_Content.size())
        SyncEntries();
    Touch(place != count);
    m_Content.insert(m_Content.begin() + place, object);
    m_Entries.insert(m_Entries.begin() + place, entry.get());
    entry.release();

    if (notify)
        Notify(bxNotification(bxEVT_POOL_CHANGED, nullptr, bxNOTIFY_NO_CODE));
}

void bxSortedPool::Clear(bool notify, bool deleteObjects, bool deselect)
{
    m_Groups.Clear();
    ClearEntries();
    bxPool::Clear(notify, deleteObjects, deselect);
}
