#include "library/object/sharedtext.h"

#include <wx/hashmap.h>

#include <mutex>
#include <unordered_set>

namespace
{
struct TextHash
{
    size_t operator()(const wxString& text) const { return wxStringHash()(text); }
};

// Node-based, so a stored text never moves once it is in.
struct Store
{
    std::mutex lock;
    std::unordered_set<wxString, TextHash> texts;
};

Store& TheStore()
{
    // Never destroyed: holders in static objects may still read their texts
    // while the program shuts down.
    static Store* store = new Store;
    return *store;
}
}

const wxString& bxSharedText::Empty()
{
    static const wxString* empty = new wxString;
    return *empty;
}

const wxString* bxSharedText::Intern(const wxString& text)
{
    if (text.empty())
        return &Empty();
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    return &*store.texts.insert(text).first;
}

size_t bxSharedText::GetStoredCount()
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> hold(store.lock);
    return store.texts.size();
}
