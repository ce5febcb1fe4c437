// Pools, sorted pools and the filter engine over objects that only
// implement the property-source interface. This program links the object
// library and nothing above it, so a dependency of the pools on the
// property classes shows here as a link error.

#include "library/object/filter.h"
#include "library/object/pool.h"
#include "library/object/propertysource.h"
#include "library/object/sortedpool.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{

// A property value that holds its text as given, with a flag for whether it counts as a number.
class Value : public bxPropertyValue
{
public:
    Value(const wxString& name, const wxString& text, bool numeric)
        : m_Name(name), m_Text(text), m_Numeric(numeric)
    {
    }
    const wxString& GetName() const override { return m_Name; }
    // The int argument is ignored: every form of this value is the same text.
    wxString GetValueAsString(int) const override { return m_Text; }
    bool IsNumeric() const override { return m_Numeric; }
    double GetValueAsDouble() const override
    {
        // ToCDouble reads with "." as the decimal mark whatever the locale.
        double number = 0;
        m_Text.ToCDouble(&number);
        return number;
    }

    wxString m_Name;
    wxString m_Text;
    bool m_Numeric;
};

// An object of two values, "ID" (a number) and "Name".
class Item : public bxPropertySource
{
public:
    Item(int id, const wxString& name)
    {
        // The ID is kept as decimal text and flagged numeric, so GetValueAsDouble parses it back:
        // id 3 gives "3" and 3.0.
        m_Values.emplace("ID", Value("ID", wxString::Format("%d", id), true));
        m_Values.emplace("Name", Value("Name", name, false));
    }
    bool IsSelected() const override { return m_Selected; }
    // Only when notify is true is a selected or deselected notification sent; the tests pass
    // false, so no notification is sent.
    void SetSelected(bool on, bool notify) override
    {
        m_Selected = on;
        if (notify)
            Notify(bxNotification(on ? bxEVT_OBJECT_SELECTED : bxEVT_OBJECT_DESELECTED));
    }
    bxPropertyValue* FindValue(const wxString& name) const override
    {
        auto it = m_Values.find(name);
        // FindValue is const but hands out a non-const pointer, hence the const_cast.
        return it == m_Values.end() ? nullptr : const_cast<Value*>(&it->second);
    }
    wxString GetPropertyValueAsString(const wxString& name) override
    {
        // The name is cut at its first '.', so "Name.x" reads the Name value; an unknown name
        // gives an empty string.
        const bxPropertyValue* value = FindValue(name.BeforeFirst('.'));
        return value ? value->GetValueAsString(0) : wxString();
    }
    wxString GetPropertyDisplayString(const wxString& name) override { return GetPropertyValueAsString(name); }

    // The pools' lists name objects with properties; this source stands in.
    bxObjectWithProperties* AsListed() { return reinterpret_cast<bxObjectWithProperties*>(this); }

    bool m_Selected = false;
    std::map<wxString, Value> m_Values;
};

// The static_cast to Item holds only because every object these pools list here is an Item.
Item* Source(bxObjectWithProperties* listed)
{
    return static_cast<Item*>(bxAsPropertySource(listed));
}

// Concatenates each object's Name in list order, each followed by one space: "alpha alps ".
wxString Names(const bxObjectWithPropertiesPool& list)
{
    wxString names;
    for (bxObjectWithProperties* object : list)
        names += Source(object)->GetPropertyValueAsString("Name") + " ";
    return names;
}

} // namespace

TEST(PoolOverPropertySources, SelectsQueriesRemovesAndDeletesThroughTheInterface)
{
    bxPool pool(10);
    // The Name column is what Query matches against: "al" selects alpha and alps but not beta or
    // gamma.
    pool.GetFilter().AddColumn("Name", "Name");
    // Each liveness handle reports when its item has been deleted, without owning the item.
    std::vector<bxLiveness> alive;
    for (const char* name : {"alpha", "beta", "gamma", "alps"})
    {
        auto* item = new Item(static_cast<int>(alive.size()) + 1, name);
        alive.push_back(item->GetLiveness());
        // All four items start out selected, so GetSelected must narrow them by its filter text.
        item->SetSelected(true, false);
        pool.Add(item->AsListed(), false);
    }
    // Add keeps insertion order, so index 1 is beta.
    bxObjectWithProperties* beta = (*pool.GetList())[1];

    EXPECT_EQ(Names(*pool.Query("al")), "alpha alps ");
    bxObjectWithPropertiesPool selected;
    pool.GetSelected(selected, "Name==gamma");
    EXPECT_EQ(Names(selected), "gamma ");

    // With its last flag set, Remove also deletes beta, which the expired liveness shows.
    pool.Remove(beta, false, false, true);
    EXPECT_TRUE(alive[1].expired());
    pool.DeselectAll(false);
    EXPECT_EQ(pool.GetFirstSelected(), nullptr);

    // Clear with its delete flag frees the three objects still listed; beta's handle had already
    // expired.
    pool.Clear(false, true, true);
    EXPECT_EQ(pool.GetCount(), 0u);
    for (const bxLiveness& each : alive)
        EXPECT_TRUE(each.expired());
}

TEST(PoolOverPropertySources, SortedPoolOrdersByNumberThenText)
{
    // ID sorts first, as a number; Name only decides between equal IDs.
    bxSortedPool pool("ID,Name", 10);
    std::vector<std::unique_ptr<Item>> items;
    const struct
    {
        int id;
        const char* name;
    } entries[] = {{10, "ten"}, {9, "nine-b"}, {9, "nine-a"}, {100, "hundred"}};
    for (const auto& entry : entries)
    {
        items.push_back(std::make_unique<Item>(entry.id, entry.name));
        pool.Insert(items.back()->AsListed(), false);
    }
    EXPECT_EQ(Names(*pool.GetList()), "nine-a nine-b ten hundred ");
    // The items vector is declared after the pool and so is destroyed before it; clearing first
    // leaves the pool empty by then.
    pool.Clear(false);
}
