#include "library/object/pool.h"

#include "library/object/filter.h"
#include "library/object/propertysource.h"

#include <algorithm>
#include <unordered_map>

bxPool::bxPool(int maxCount) : m_MaxCount(maxCount)
{
    // A stamp of its own from the start, so that what was kept about an
    // earlier pool at the same address is never taken for this one's.
    Touch(true);
}

bxFilter& bxPool::GetFilter()
{
    if (!m_Filter)
        m_Filter = std::make_unique<bxFilter>(&m_Content);
    return *m_Filter;
}

bxPool::~bxPool() = default;

void bxPool::Touch(bool layout)
{
    static unsigned long s_Stamp = 0;
    m_Version = ++s_Stamp;
    if (layout)
        m_LayoutVersion = m_Version;
}

bool bxPool::Add(bxObjectWithProperties* object, bool notify, bool allowDuplicate)
{
    if (static_cast<long long>(m_Content.size()) >= m_MaxCount)
        return false;
    const size_t before = m_Content.size();
    if (!allowDuplicate)
        m_Content.erase(std::remove(m_Content.begin(), m_Content.end(), object), m_Content.end());
    Touch(m_Content.size() != before);
    m_Content.push_back(object);
    if (notify)
        Notify(bxNotification(bxEVT_POOL_CHANGED, object, bxPOOL_OBJECT_ADDED));
    return true;
}

void bxPool::Remove(bxObjectWithProperties* object, bool notify, bool firstOnly, bool deleteObject)
{
    bool found = false;
    for (size_t i = 0; i < m_Content.size();)
    {
        if (m_Content[i] != object)
        {
            ++i;
            continue;
        }
        m_Content.erase(m_Content.begin() + static_cast<long>(i));
        Touch(true);
        found = true;
        if (notify)
            Notify(bxNotification(bxEVT_POOL_CHANGED, object, bxPOOL_OBJECT_REMOVED));
        // Deleting the object takes all its entries, so none is left dangling.
        if (firstOnly && !deleteObject)
            break;
    }
    // An object held in several entries is deleted once, after its last
    // entry is gone, so no entry ever points at a deleted object.
    if (found && deleteObject)
        delete bxAsPropertySource(object);
}

void bxPool::Clear(bool notify, bool deleteObjects, bool deselect)
{
    Touch(true);
    // Nobody hears of the objects one by one, so they can go at once
    // instead of being taken off the front one after the other.
    if (!deselect && !deleteObjects)
        m_Content.clear();
    // Objects held more than once are rare; only they need their other
    // entries removed before the delete.
    const unsigned long untouched = m_Version;
    std::unordered_map<bxObjectWithProperties*, size_t> held;
    if (deleteObjects)
    {
        held.reserve(m_Content.size());
        for (bxObjectWithProperties* object : m_Content)
            ++held[object];
    }
    while (!m_Content.empty())
    {
        bxObjectWithProperties* object = m_Content.front();
        if (deselect)
        {
            // The notification may add, remove or clear; what counts is
            // where this object stands afterwards. An object a handler took
            // out is no longer the pool's to unlink or delete.
            bxAsPropertySource(object)->SetSelected(false, notify);
            auto it = std::find(m_Content.begin(), m_Content.end(), object);
            if (it == m_Content.end())
                continue;
            m_Content.erase(it);
            Touch(true);
        }
        else
        {
            m_Content.erase(m_Content.begin());
        }
        if (deleteObjects)
        {
            // Remove the object's other entries before deleting it once.
            // A handler may have added entries, so the count is a hint
            // only when nobody was notified.
            auto it = held.find(object);
            if (deselect || m_Version != untouched || it == held.end() || it->second > 1)
                m_Content.erase(std::remove(m_Content.begin(), m_Content.end(), object), m_Content.end());
            delete bxAsPropertySource(object);
        }
    }
    if (notify)
        Notify(bxNotification(bxEVT_POOL_CHANGED, nullptr, bxPOOL_CLEARED));
}

void bxPool::BeginUpdate()
{
    Notify(bxNotification(bxEVT_POOL_CHANGED, nullptr, bxPOOL_BEGIN_UPDATE));
}

void bxPool::EndUpdate()
{
    Notify(bxNotification(bxEVT_POOL_CHANGED, nullptr, bxPOOL_END_UPDATE));
}

void bxPool::DeselectAll(bool notify)
{
    // Handlers of the notifications may add, remove, clear or delete
    // objects: work on a copy, and while the content changes, skip objects
    // that have left the pool or are gone.
    const bxObjectWithPropertiesPool snapshot = m_Content;
    std::vector<bxLiveness> alive;
    alive.reserve(snapshot.size());
    for (bxObjectWithProperties* object : snapshot)
        alive.push_back(bxAsPropertySource(object)->GetLiveness());
    const unsigned long version = m_Version;
    for (size_t i = 0; i < snapshot.size(); ++i)
    {
        if (alive[i].expired())
            continue;
        if (m_Version != version &&
            std::find(m_Content.begin(), m_Content.end(), snapshot[i]) == m_Content.end())
            continue;
        bxAsPropertySource(snapshot[i])->SetSelected(false, notify);
    }
}

void bxPool::AddEventHandlerToAll(wxEvtHandler* handler)
{
    for (bxObjectWithProperties* object : m_Content)
        bxAsPropertySource(object)->AddEventHandler(handler);
}

bxObjectWithPropertiesPool* bxPool::Query(const wxString& filter)
{
    return GetFilter().GetFiltered(filter);
}

bxObjectWithProperties* bxPool::GetObjectByIndex(int index, const wxString& filter)
{
    bxObjectWithPropertiesPool* result = Query(filter);
    if (index < 0 || index >= static_cast<int>(result->size()))
        return nullptr;
    return (*result)[index];
}

bxObjectWithProperties* bxPool::GetFirstSelected(const wxString& filter)
{
    for (bxObjectWithProperties* object : *Query(filter))
        if (bxAsPropertySource(object)->IsSelected())
            return object;
    return nullptr;
}

void bxPool::GetSelected(bxObjectWithPropertiesPool& list, const wxString& filter)
{
    for (bxObjectWithProperties* object : *Query(filter))
        if (bxAsPropertySource(object)->IsSelected())
            list.push_back(object);
}
