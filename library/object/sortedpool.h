#ifndef BX_LIBRARY_OBJECT_SORTEDPOOL_H
#define BX_LIBRARY_OBJECT_SORTEDPOOL_H

#include "library/object/pool.h"

#include <wx/arrstr.h>

#include <memory>
#include <vector>

struct bxMarker;

// Records of one level of the group index, in creation order, with a
// look-up by value so that finding a group does not walk the level.
class bxMarkerList
{
public:
    bxMarkerList();
    ~bxMarkerList();
    bxMarkerList(const bxMarkerList&) = delete;
    bxMarkerList& operator=(const bxMarkerList&) = delete;

    bxMarker* Find(const wxString& value) const;
    bxMarker* Add(const wxString& value, int start, int depth);
    void Clear();
    bool IsEmpty() const { return m_Records.empty(); }
    size_t GetCount() const { return m_Records.size(); }

private:
    struct Index;
    std::vector<std::unique_ptr<bxMarker>> m_Records;
    std::unique_ptr<Index> m_Index;
};

// One group of the index: the objects whose first depth+1 key values equal
// the values on the path down to this record. The start position lies at
// or before the list index of the group's first object.
struct bxMarker
{
    wxString m_Value;
    int m_Start = 0;
    int m_Depth = 0;
    bxMarkerList m_Children;
};

// A pool kept in the order of a list of property names. Numeric properties
// compare as numbers, everything else in natural order; objects with equal
// keys stay in insertion order. It is filled by Insert and emptied by
// Clear: Add and Remove still work but bypass the ordering, and the group
// index does not follow removals. An object's key values are read when it
// is inserted; a later change of them neither moves it nor counts when
// later objects are placed around it.
class bxSortedPool : public bxPool
{
public:
    explicit bxSortedPool(int maxCount);
    // The keys text is a comma-separated list of property names.
    bxSortedPool(const wxString& keys, int maxCount);
    ~bxSortedPool() override;

    // -1 or a position beyond the count appends.
    void AddSortKey(const wxString& name, int position = -1);
    const wxArrayString& GetSortKeys() const { return m_SortKeys; }

    // Without sort keys this is Add(object, notify, false). Otherwise the
    // object goes after every object that does not sort after it, without
    // a check of the maximum count; hinted makes appending an already
    // sorted sequence cost one comparison per object.
    void Insert(bxObjectWithProperties* object, bool notify = true, bool hinted = false);
    void Clear(bool notify = true, bool deleteObjects = false, bool deselect = false) override;

    // Both return 1 when a sorts before b, -1 when after, 0 when equal.
    // Natural order: whole numbers before texts and by value; then
    // character by character (case-sensitive, Windows-1252 bytes taken as
    // signed, so non-ASCII sorts first), where two digit runs that make up
    // the rest of both texts compare by value; a prefix sorts first.
    static int CompareNatural(const wxString& a, const wxString& b);
    static int CompareDouble(double a, double b);

private:
    struct Entry;

    static int Compare(const Entry& a, const Entry& b);
    void ClearEntries();
    void SyncEntries();
    const Entry* EntryAt(int position);
    // The first position at or after start where the new object sorts
    // before the object there; the count when there is none.
    int FindPlace(const Entry& entry, int start);
    void AddChain(bxMarker* parent, const wxArrayString& values, int start);

    wxArrayString m_SortKeys;
    bxMarkerList m_Groups;
    int m_AppendHint = 0;
    // Each entry's key values, parallel to the content and owned by the
    // pool. Plain pointers, so that an insert moves them as one block.
    std::vector<Entry*> m_Entries;
};

#endif
