/*
 * Tests for bxPool, a list of bxObjectWithProperties pointers with a fixed capacity. The pool
 * announces each change as a bxEVT_POOL_CHANGED event whose integer is a code (added, removed,
 * cleared, begin or end of update) and whose client data is the affected object, if any. Add,
 * Remove and Clear take flags that turn off notification, allow a duplicate entry, limit removal
 * to the first entry or delete the objects. PoolItem deletion counters show that an object held
 * twice is deleted once. Queries and selection helpers run a filter expression over the pool's
 * content, and DeselectAll and AddEventHandlerToAll act on every held object.
 */
#include "library/object/pool.h"
#include "tests/library/object/poolobjects.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using bxtest::EventRecorder;
using bxtest::PoolItem;

namespace
{

// The integers of the pool-changed events a recorder saw, in order.
std::vector<int> PoolCodes(const EventRecorder& recorder)
{
    std::vector<int> codes;
    for (const auto& e : recorder.OfType(bxEVT_POOL_CHANGED))
        codes.push_back(e.integer);
    return codes;
}

std::vector<bxObjectWithProperties*> Content(bxPool& pool)
{
    // A copy of the pool's list, so tests can compare it with an expected vector by value.
    return *pool.GetList();
}

// Three items owned by the test unless a pool deletes them.
struct PoolFixture : testing::Test
{
    PoolFixture()
    {
        for (int i = 0; i < 3; ++i)
            items.push_back(std::make_unique<PoolItem>(i + 1, wxString::Format("item%d", i + 1)));
        a = items[0].get();
        b = items[1].get();
        c = items[2].get();
        // The recorder observes only the pool, so it sees item events only when a test also
        // registers it on an item.
        pool.AddEventHandler(&recorder);
    }

    // Declared so that the pool goes before its observer.
    EventRecorder recorder;
    bxPool pool{100};
    std::vector<std::unique_ptr<PoolItem>> items;
    PoolItem* a;
    PoolItem* b;
    PoolItem* c;
};

} // namespace

TEST(Pool, AFullPoolRefusesFurtherObjectsSilently)
{
    std::vector<std::unique_ptr<PoolItem>> items;
    EventRecorder recorder;
    // Capacity 250, so the 251st item has no room.
    bxPool pool(250);
    for (int i = 0; i < 251; ++i)
        items.push_back(std::make_unique<PoolItem>(i, "x"));
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(pool.Add(items[i].get()));

    pool.AddEventHandler(&recorder);
    EXPECT_FALSE(pool.Add(items[250].get()));
    // Even an object already present is refused rather than moved.
    EXPECT_FALSE(pool.Add(items[0].get()));
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_EQ(pool.GetCount(), 250u);
    EXPECT_EQ(pool.GetList()->front(), items[0].get());
    EXPECT_EQ(pool.GetList()->back(), items[249].get());

    // Removing one entry silently frees a slot, and the item that was refused before now fits.
    pool.Remove(items[3].get(), false);
    EXPECT_TRUE(pool.Add(items[250].get()));
}

TEST_F(PoolFixture, EveryChangeAnnouncesItsCode)
{
    pool.Add(a);
    // Added with notification off, so b leaves no code.
    pool.Add(b, false);
    // The update bracket adds its own begin and end codes but does not hold back the added notice
    // for c between them.
    pool.BeginUpdate();
    pool.Add(c);
    pool.EndUpdate();
    pool.Remove(a);
    // Silent, so only a's removal appears among the codes.
    pool.Remove(b, false);
    pool.Clear();

    EXPECT_EQ(PoolCodes(recorder), (std::vector<int>{bxPOOL_OBJECT_ADDED, bxPOOL_BEGIN_UPDATE,
                                                     bxPOOL_OBJECT_ADDED, bxPOOL_END_UPDATE,
                                                     bxPOOL_OBJECT_REMOVED, bxPOOL_CLEARED}));
    EXPECT_EQ(pool.GetCount(), 0u);
    const auto& e = recorder.events;
    ASSERT_EQ(e.size(), 6u);
    // Added and removed carry the object; the others nothing.
    const void* expected[] = {a, nullptr, c, nullptr, a, nullptr};
    for (size_t i = 0; i < e.size(); ++i)
    {
        EXPECT_EQ(e[i].clientData, expected[i]) << "event " << i;
        EXPECT_EQ(e[i].sender, &pool);
        EXPECT_EQ(e[i].id, -1);
    }
    // No call in this test produces bxPOOL_OBJECT_CHANGED; the test only checks its value.
    EXPECT_EQ(bxPOOL_OBJECT_CHANGED, 6004);
}

TEST_F(PoolFixture, ReAddingMovesTheObjectToTheEndWithOneAddedNotice)
{
    pool.Add(a, false);
    pool.Add(b, false);
    pool.Add(a, false, true); // a duplicate entry on request
    ASSERT_EQ(Content(pool), (std::vector<bxObjectWithProperties*>{a, b, a}));

    // A plain Add of an object already present drops every entry of it and appends one, turning
    // {a, b, a} into {b, a}, and reports a single added code with no removed codes.
    EXPECT_TRUE(pool.Add(a));
    EXPECT_EQ(Content(pool), (std::vector<bxObjectWithProperties*>{b, a}));
    EXPECT_EQ(PoolCodes(recorder), (std::vector<int>{bxPOOL_OBJECT_ADDED}));
}

TEST_F(PoolFixture, RemoveTakesEveryEntryOrOnlyTheFirst)
{
    for (auto* o : {a, b, a, c, a})
        pool.Add(o, false, true);

    // Limited to the first entry, this removes only the leading a, leaving {b, a, c, a}; the plain
    // Remove then takes both remaining a entries, one removed code per entry, three in all.
    pool.Remove(a, true, true);
    EXPECT_EQ(Content(pool), (std::vector<bxObjectWithProperties*>{b, a, c, a}));
    pool.Remove(a);
    EXPECT_EQ(Content(pool), (std::vector<bxObjectWithProperties*>{b, c}));
    EXPECT_EQ(PoolCodes(recorder), std::vector<int>(3, bxPOOL_OBJECT_REMOVED));

    recorder.Clear();
    // Removing an object that is not held announces nothing and changes nothing.
    pool.Remove(a); // not in the pool
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(pool.GetCount(), 2u);
}

// An object held in several entries must be deleted once, never twice, and
// no entry may be left pointing at it.
TEST(Pool, RemovingOrClearingAnObjectHeldTwiceDeletesItOnce)
{
    struct Case
    {
        const char* what;
        void (*act)(bxPool&, bxObjectWithProperties*);
    };
    const Case cases[] = {
        {"remove all", [](bxPool& p, bxObjectWithProperties* o) { p.Remove(o, true, false, true); }},
        {"remove first", [](bxPool& p, bxObjectWithProperties* o) { p.Remove(o, true, true, true); }},
        {"clear", [](bxPool& p, bxObjectWithProperties*) { p.Clear(true, true, true); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        int deletions = 0;
        // Only twice counts deletions; it occupies two entries, one on each side of other.
        auto* twice = new PoolItem(1, "twice", "", false, &deletions);
        auto* other = new PoolItem(2, "other");
        EventRecorder recorder;
        bxPool pool(10);
        pool.AddEventHandler(&recorder);
        pool.Add(twice, false, true);
        pool.Add(other, false, true);
        pool.Add(twice, false, true);

        test.act(pool, twice);
        EXPECT_EQ(deletions, 1);
        // Nothing left behind points at the deleted object.
        if (pool.GetCount() > 0)
        {
            EXPECT_EQ(*pool.GetList(), (std::vector<bxObjectWithProperties*>{other}));
            // When entries remain, other is removed with deletion so that each case frees every
            // object it made.
            pool.Remove(other, false, false, true);
        }
    }
}

TEST(Pool, ClearDeselectsEachObjectThenAnnouncesOnceAndDeletes)
{
    int deletions = 0;
    EventRecorder recorder;
    bxPool pool(10);
    pool.AddEventHandler(&recorder);
    std::vector<bxObjectWithProperties*> objects;
    for (int i = 0; i < 3; ++i)
    {
        auto* item = new PoolItem(i, "x", "", false, &deletions);
        // Each item starts selected and reports to the same recorder, so its deselected event can
        // be ordered against the pool's notice.
        item->SetSelected(true, false);
        item->AddEventHandler(&recorder);
        pool.Add(item, false);
        objects.push_back(item);
    }

    pool.Clear(true, true, true);

    std::vector<std::pair<wxEventType, const void*>> seen;
    for (const auto& e : recorder.events)
        if (e.type == bxEVT_OBJECT_DESELECTED || e.type == bxEVT_POOL_CHANGED)
            seen.emplace_back(e.type, e.sender);
    const std::vector<std::pair<wxEventType, const void*>> expected = {
        {bxEVT_OBJECT_DESELECTED, objects[0]},
        {bxEVT_OBJECT_DESELECTED, objects[1]},
        {bxEVT_OBJECT_DESELECTED, objects[2]},
        {bxEVT_POOL_CHANGED, &pool}};
    // Every object is deselected, in pool order, before the single pool-changed event.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(PoolCodes(recorder), (std::vector<int>{bxPOOL_CLEARED}));
    EXPECT_EQ(recorder.Count(bxEVT_POOL_CHANGED), 1u); // no removed notices
    // Each of the three items is deleted once.
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(pool.GetCount(), 0u);
}

TEST_F(PoolFixture, ClearWithoutNotifyIsSilentAndLeavesObjectsAlone)
{
    a->SetSelected(true, false);
    a->AddEventHandler(&recorder);
    pool.Add(a, false);
    pool.Add(b, false);
    // Nothing is announced and a, which the test still owns, is not deleted, yet its selection is
    // cleared without a deselected event.
    pool.Clear(false, false, true);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(pool.GetCount(), 0u);
    a->RemoveEventHandler(&recorder);
}

TEST_F(PoolFixture, QueriesSeeOnlyWhatPassesTheFilter)
{
    for (auto* o : {a, b, c})
        pool.Add(o, false);
    b->SetSelected(true, false);
    c->SetSelected(true, false);

    EXPECT_EQ(*pool.Query(), (std::vector<bxObjectWithProperties*>{a, b, c}));
    EXPECT_EQ(*pool.Query("GenericID>1"), (std::vector<bxObjectWithProperties*>{b, c}));

    EXPECT_EQ(pool.GetObjectByIndex(0), a);
    // Indexes count over the filtered list: index 0 among IDs above 1 is b, index 2 lies past its
    // two entries and gives null, and a negative index gives null too.
    EXPECT_EQ(pool.GetObjectByIndex(0, "GenericID>1"), b);
    EXPECT_EQ(pool.GetObjectByIndex(2, "GenericID>1"), nullptr);
    EXPECT_EQ(pool.GetObjectByIndex(-1), nullptr);

    // The first selected object skips unselected a; with a filter only passing objects count, and
    // item1 passes but is not selected, so the result is null.
    EXPECT_EQ(pool.GetFirstSelected(), b);
    EXPECT_EQ(pool.GetFirstSelected("GenericName==item3"), c);
    EXPECT_EQ(pool.GetFirstSelected("GenericName==item1"), nullptr);

    bxObjectWithPropertiesPool selected{a};
    pool.GetSelected(selected); // appends, does not empty the list first
    EXPECT_EQ(selected, (std::vector<bxObjectWithProperties*>{a, b, c}));
    selected.clear();
    // Only b: c is selected but fails ID below 3, and a passes but is not selected.
    pool.GetSelected(selected, "GenericID<3");
    EXPECT_EQ(selected, (std::vector<bxObjectWithProperties*>{b}));
}

TEST_F(PoolFixture, DeselectAllAndObserveAllReachEveryObject)
{
    for (auto* o : {a, b, c})
        pool.Add(o, false);
    EventRecorder observer;
    // Registers the observer on each held object but not on the pool itself.
    pool.AddEventHandlerToAll(&observer);
    for (auto* o : {a, b, c})
        EXPECT_TRUE(o->HasEventHandler(&observer));
    EXPECT_FALSE(pool.HasEventHandler(&observer));

    a->SetSelected(true, false);
    c->SetSelected(true, false);
    pool.DeselectAll();
    // Only the two objects that were selected send a deselected event; b, which was not, sends
    // none.
    EXPECT_EQ(observer.Count(bxEVT_OBJECT_DESELECTED), 2u);
    EXPECT_EQ(pool.GetFirstSelected(), nullptr);

    b->SetSelected(true, false);
    observer.Clear();
    // With false the deselection still happens but sends no events.
    pool.DeselectAll(false);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_FALSE(b->IsSelected());
    // The observer is a local that goes before the fixture's items, whose destruction would
    // otherwise notify it.
    for (auto* o : {a, b, c})
        o->RemoveEventHandler(&observer);
}
