#ifndef BX_LIBRARY_OBJECT_POOL_H
#define BX_LIBRARY_OBJECT_POOL_H

#include "library/object/objectwithreference.h"

#include <memory>

class bxFilter;
class wxEvtHandler;

// The integer of bxEVT_POOL_CHANGED.
enum bxPoolNotificationCode
{
    bxPOOL_OBJECT_ADDED = 6002,
    bxPOOL_OBJECT_REMOVED = 6003,
    bxPOOL_OBJECT_CHANGED = 6004,
    bxPOOL_CLEARED = 6005,
    bxPOOL_BEGIN_UPDATE = 6006,
    bxPOOL_END_UPDATE = 6007,
};

// A bounded collection of objects in insertion order. It never owns its
// objects: removing or clearing deletes them only when asked to.
class bxPool : public bxObjectWithReference
{
public:
    explicit bxPool(int maxCount);
    ~bxPool() override;

    bool Add(bxObjectWithProperties* object, bool notify = true, bool allowDuplicate = false);
    void Remove(bxObjectWithProperties* object, bool notify = true, bool firstOnly = false,
                bool deleteObject = false);
    virtual void Clear(bool notify = true, bool deleteObjects = false, bool deselect = false);
    void BeginUpdate();
    void EndUpdate();

    bxObjectWithPropertiesPool* GetList() { return &m_Content; }
    const bxObjectWithPropertiesPool* GetList() const { return &m_Content; }
    int GetMaxCount() const { return m_MaxCount; }
    size_t GetCount() const { return m_Content.size(); }

    // Queries through the pool's filter engine; the returned list belongs
    // to the engine and is rebuilt by the next query.
    bxObjectWithPropertiesPool* Query(const wxString& filter = wxString());
    bxObjectWithProperties* GetObjectByIndex(int index, const wxString& filter = wxString());
    bxObjectWithProperties* GetFirstSelected(const wxString& filter = wxString());
    void GetSelected(bxObjectWithPropertiesPool& list, const wxString& filter = wxString());
    void DeselectAll(bool notify = true);
    void AddEventHandlerToAll(wxEvtHandler* handler);

    // Made on first use: each user keeps a pool of its devices, which is
    // never filtered.
    bxFilter& GetFilter();
    // Changes whenever the pool's own operations change its content, so
    // that loops which notify and indexes built over the content can tell
    // whether it changed. Stamps are unique across pools. The layout stamp
    // changes only when objects leave or are inserted before others; while
    // it stands, the content is the old content with objects appended.
    unsigned long GetVersion() const { return m_Version; }
    unsigned long GetLayoutVersion() const { return m_LayoutVersion; }

protected:
    std::unique_ptr<bxFilter> m_Filter;
    int m_MaxCount;
    bxObjectWithPropertiesPool m_Content;
    void Touch(bool layout);

    unsigned long m_Version = 0;
    unsigned long m_LayoutVersion = 0;
};

#endif
