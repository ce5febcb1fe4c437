// Faults of the object model that showed under the sanitizers or as wrong
// results: undo while observers react, pool loops whose notifications change
// the pool, unique values kept in an index, and numbers read from text.

#include "library/object/filter.h"
#include "library/object/numberreader.h"
#include "library/object/pool.h"
#include "library/object/sortedpool.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/numbertext.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "tests/library/propertygridbaseclasses/testobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{

// Runs a function on every event it receives.
class Reaction : public wxEvtHandler
{
public:
    // Takes ownership of the callback; the tests below build one per scenario and attach it to
    // objects so that pool or undo code meets a reacting observer.
    explicit Reaction(std::function<void(wxCommandEvent&)> run) : m_Run(std::move(run)) {}
    // Always returns true, so every event counts as handled, including the non-command ones that
    // are passed over.
    bool ProcessEvent(wxEvent& event) override
    {
        // Only command events reach the callback; the callbacks then pick the event type they care
        // about.
        if (auto* command = dynamic_cast<wxCommandEvent*>(&event))
            m_Run(*command);
        return true;
    }
    std::function<void(wxCommandEvent&)> m_Run;
};

// An object whose single signed identifier is unique among the pool it is given and ranged 1 to
// 3000.
class Numbered : public bxObjectWithProperties
{
public:
    explicit Numbered(bxPool* pool = nullptr, int value = 0)
    {
        m_Category.InitNameless(this, "Generic");
        AddProperty(&m_Category);
        // Init stores the value as given, before any range or pool exists, so a constructed object
        // holds its starting value unchecked until a later SetValue.
        m_Id.Init(this, "ID", bxPG_LABEL, bxPROPERTY_UNIQUE, value);
        m_Id.SetRange(1, 3000);
        // With a null pool a unique SetValue reports a failed assertion and keeps the value, so
        // tests that set values pass a pool.
        m_Id.SetPool(pool);
        AddProperty(&m_Id);
    }
    bxCategoryProperty m_Category;
    bxIntProperty m_Id;
};

} // namespace

// ---------------------------------------------------------------------------
// Undo while observers react

TEST(UndoWhileObserversReact, AnObserverDeletingAnotherObjectOfTheStepIsSafe)
{
    bxUndoController undo;
    bxtest::TestObject first;
    first.SetUndoController(&undo);
    // Heap-owned so the observer can destroy it in the middle of the undo.
    auto second = std::make_unique<bxtest::TestObject>();
    second->SetUndoController(&undo);

    // One step with three entries: the first object's name, then the second object's name and
    // identifier.
    undo.BeginUndoStep();
    for (bxtest::TextProperty* p : {&first.m_Name, &second->m_Name, &second->m_Id})
    {
        // The copy holds the value before the edit; the controller keeps it for the step.
        undo.AddUndoValue(p, p->CopyValue());
        p->m_Value = "edited";
    }
    // Restoring the first entry makes its observer delete the other object.
    Reaction deleter([&](wxCommandEvent& e) {
        // Destroying the second object here happens while Undo is still walking the step that
        // lists its two properties.
        if (e.GetEventType() == bxEVT_PROPERTY_CHANGED)
            second.reset();
    });
    first.AddEventHandler(&deleter);
    // Restoring the first entry fires the property-changed event that triggers the deletion.
    undo.Undo();
    first.RemoveEventHandler(&deleter);

    EXPECT_EQ(first.m_Name.m_Value, "one");
    EXPECT_EQ(second, nullptr);
    // Only the surviving entry was recorded for redo, and redo is safe.
    ASSERT_EQ(undo.GetRedoList().size(), 1u);
    // The two entries of the destroyed object were purged, so the redo step holds one entry rather
    // than three.
    EXPECT_EQ(undo.GetRedoList().front().size(), 1u);
    // Redo reapplies only the surviving entry and touches no freed property.
    undo.Redo();
    EXPECT_EQ(first.m_Name.m_Value, "edited");
}

TEST(UndoWhileObserversReact, AnObserverThatUndoesAgainOrClearsIsSafe)
{
    bxUndoController undo;
    bxtest::TestObject object;
    object.SetUndoController(&undo);
    // Three steps, each recording name and identifier before setting them: the name goes default,
    // then 1, 2, 3.
    for (const char* value : {"1", "2", "3"})
    {
        undo.BeginUndoStep();
        undo.AddUndoValue(&object.m_Name, object.m_Name.CopyValue());
        undo.AddUndoValue(&object.m_Id, object.m_Id.CopyValue());
        object.m_Name.m_Value = value;
        object.m_Id.m_Value = value;
    }
    int calls = 0;
    Reaction nested([&](wxCommandEvent& e) {
        // Only the first property-changed event re-enters; without the count each nested undo
        // would fire events that undo again.
        if (e.GetEventType() != bxEVT_PROPERTY_CHANGED || ++calls > 1)
            return;
        // Undo runs inside Undo, then Clear empties the lists the outer call is still working
        // through.
        undo.Undo();
        undo.Clear();
    });
    object.AddEventHandler(&nested);
    undo.Undo();
    object.RemoveEventHandler(&nested);
    // The outer undo restores step three's name, 2; the nested undo restores step two's, 1, which
    // is what remains.
    EXPECT_EQ(object.m_Name.m_Value, "1");
    // The nested Clear leaves no undo steps behind even though the outer call was in progress.
    EXPECT_FALSE(undo.CanUndo());
}

TEST(UndoPurge, DestroyedObjectsLeaveNoEntriesAndNewObjectsAtTheSameAddressAreRecorded)
{
    bxUndoController undo;
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::unique_ptr<bxtest::TestObject>> objects;
        for (int i = 0; i < 50; ++i)
        {
            objects.push_back(std::make_unique<bxtest::TestObject>());
            objects.back()->SetUndoController(&undo);
        }
        // Five steps, each recording all 50 names: 250 entries.
        for (int step = 0; step < 5; ++step)
        {
            undo.BeginUndoStep();
            for (auto& o : objects)
                undo.AddUndoValue(&o->m_Name, o->m_Name.CopyValue());
        }
        // Destroying 40 objects must purge their entries: 10 objects times 5 steps leaves 50.
        objects.erase(objects.begin() + 10, objects.end());
        size_t entries = 0;
        for (const bxUndoProperyList& step : undo.GetUndoList())
            entries += step.size();
        EXPECT_EQ(entries, 10u * 5u) << "round " << round;
        objects.clear();
        // The steps themselves stay, but every entry went with the last objects.
        for (const bxUndoProperyList& step : undo.GetUndoList())
            EXPECT_TRUE(step.empty());
        // Emptying between rounds keeps the per-round counts independent.
        undo.Clear();
    }
}

// A property destroyed on its own, a copy of a recorded property, and a new
// property that may take a destroyed one's address: each keeps its own
// history, and a destroyed property's entries are never applied.
TEST(UndoPurge, PropertiesDestroyedAloneOrCopiedKeepTheirHistoriesApart)
{
    bxUndoController undo;
    bxPool pool(10);
    // The object is not added to the pool, so its own unique sets meet no other value.
    Numbered object(&pool);
    object.SetUndoController(&undo);
    object.m_Id.SetValue(1);
    // A heap property attached to the object but not added to it, so it can be destroyed on its
    // own.
    auto* extra = new bxIntProperty;
    extra->Init(&object, "Extra", bxPG_LABEL, 0, 5);

    undo.BeginUndoStep();
    undo.AddUndoValue(&object.m_Id, object.m_Id.CopyValue());
    undo.AddUndoValue(extra, extra->CopyValue());
    object.m_Id.SetValue(2);
    extra->SetValue(6);
    {
        // Ending a copy ends nothing of the original's history.
        bxIntProperty copy(*extra);
    }
    // Nor does a copy keep the original's history alive.
    auto survivor = std::make_unique<bxIntProperty>(*extra);
    // Both entries apply: the identifier goes back to 1 and the extra property to 5, untouched by
    // the copies made from it.
    undo.Undo();
    EXPECT_EQ(object.m_Id.GetValue(), 1);
    EXPECT_EQ(extra->GetValue(), 5);
    undo.Redo();
    EXPECT_EQ(extra->GetValue(), 6);

    // Deleting the property must drop its entries from the redo step as well as the undo steps.
    delete extra;
    // A new property that may land at the deleted one's address; its history must start empty.
    auto* again = new bxIntProperty;
    again->Init(&object, "Again", bxPG_LABEL, 0, 7);
    undo.BeginUndoStep();
    undo.AddUndoValue(again, again->CopyValue());
    again->SetValue(8);

    undo.Undo();
    EXPECT_EQ(again->GetValue(), 7);
    // The older step now holds only the identifier's entry; the entry of the deleted property must
    // not be applied to the new one.
    undo.Undo();
    EXPECT_EQ(object.m_Id.GetValue(), 1);
    EXPECT_EQ(again->GetValue(), 7) << "an entry of the destroyed property was applied";
    ASSERT_EQ(undo.GetRedoList().size(), 2u);
    EXPECT_EQ(undo.GetRedoList().front().size(), 1u);
    // The back redo step held only this property's entry, so deleting it leaves that step empty.
    delete again;
    EXPECT_TRUE(undo.GetRedoList().back().empty());
}

// ---------------------------------------------------------------------------
// Pool loops that notify

// Each handler runs on every deselect notification of a pool loop: a clear
// that deselects, and a deselect of all. The objects are the test's to
// delete unless a handler deleted them.
TEST(PoolReentrancy, PoolLoopsSurviveHandlersThatChangeThePool)
{
    // Every handler action is tried against both pool loops: ten combinations.
    enum Change { RemoveIt, RemoveNext, ClearAll, AddOther, DeleteIt };
    enum Loop { ClearDeselecting, DeselectAll };
    for (Loop loop : {ClearDeselecting, DeselectAll})
        for (Change change : {RemoveIt, RemoveNext, ClearAll, AddOther, DeleteIt})
        {
            SCOPED_TRACE(testing::Message() << "loop " << loop << ", change " << change);
            bxPool pool(100);
            std::vector<bxtest::TestObject*> objects;
            // Liveness handles expire when their object is destroyed, letting the test see what a
            // handler deleted without touching freed memory.
            std::vector<bxLiveness> alive;
            for (int i = 0; i < 4; ++i)
            {
                objects.push_back(new bxtest::TestObject);
                alive.push_back(objects.back()->GetLiveness());
            }
            bxtest::TestObject extra;
            for (bxtest::TestObject* o : objects)
            {
                // All objects start selected so that each loop deselects every one and notifies
                // each time.
                o->SetSelected(true, false);
                pool.Add(o, false);
            }
            bool added = false;
            Reaction handler([&](wxCommandEvent& e) {
                if (e.GetEventType() != bxEVT_OBJECT_DESELECTED)
                    return;
                // The sender is the object being deselected right now.
                auto* sender = static_cast<bxObjectWithProperties*>(e.GetEventObject());
                switch (change)
                {
                case RemoveIt: pool.Remove(sender, false); break;
                case RemoveNext:
                    // The count check keeps index 1 valid once earlier handlers have shrunk the
                    // pool.
                    if (pool.GetCount() > 1)
                        pool.Remove((*pool.GetList())[1], false);
                    break;
                case ClearAll: pool.Clear(false); break;
                case AddOther:
                    // Adding only once stops the loop from growing the pool on every notification.
                    if (!added)
                        pool.Add(&extra, false), added = true;
                    break;
                // The fourth argument makes the pool delete the object, as the liveness check
                // below expects.
                case DeleteIt: pool.Remove(sender, false, false, true); break;
                }
            });
            for (bxtest::TestObject* o : objects)
                o->AddEventHandler(&handler);
            if (loop == ClearDeselecting)
            {
                // Whatever the handler did, the deselecting clear must leave the pool empty.
                pool.Clear(true, false, true);
                EXPECT_EQ(pool.GetCount(), 0u);
            }
            else
            {
                pool.DeselectAll(true);
                for (bxObjectWithProperties* o : *pool.GetList())
                    EXPECT_FALSE(o->IsSelected());
            }
            for (size_t i = 0; i < objects.size(); ++i)
            {
                // Only the deleting handler may destroy objects; in every other case they are
                // still alive and the test's to delete.
                EXPECT_EQ(alive[i].expired(), change == DeleteIt) << i;
                if (alive[i].expired())
                    continue;
                // The handler is detached first so deleting the object notifies nothing.
                objects[i]->RemoveEventHandler(&handler);
                delete objects[i];
            }
        }
}

TEST(PoolReentrancy, DeselectAllSkipsObjectsThatHandlersRemovedOrDeleted)
{
    bxPool pool(100);
    std::vector<std::unique_ptr<bxtest::TestObject>> objects;
    for (int i = 0; i < 5; ++i)
    {
        objects.push_back(std::make_unique<bxtest::TestObject>());
        objects.back()->SetSelected(true, false);
        pool.Add(objects.back().get(), false);
    }
    bxtest::TestObject* removed = objects[3].get();
    Reaction handler([&](wxCommandEvent& e) {
        // The handler acts once, when the first object in the list is deselected, before the loop
        // reaches the others.
        if (e.GetEventType() != bxEVT_OBJECT_DESELECTED || e.GetEventObject() != objects[0].get())
            return;
        // Deleted while still in the pool's list, so the loop must skip it rather than dereference
        // it.
        objects[1].reset(); // deleted while still listed
        pool.Remove(removed, false);
        // Re-adding moves the object to the end of the list; the loop still reaches and deselects
        // it.
        pool.Add(objects[4].get(), false); // moves to the end
    });
    objects[0]->AddEventHandler(&handler);
    pool.DeselectAll(true);
    objects[0]->RemoveEventHandler(&handler);
    EXPECT_FALSE(objects[0]->IsSelected());
    EXPECT_FALSE(objects[2]->IsSelected());
    // Removed before its turn, so the loop never deselected it.
    EXPECT_TRUE(removed->IsSelected()); // left the pool before its turn
    EXPECT_FALSE(objects[4]->IsSelected());
}

// ---------------------------------------------------------------------------
// Unique values

TEST(UniqueIndex, FollowsAppendsRemovalsAndEveryWayAValueChanges)
{
    bxPool pool(3000);
    std::vector<std::unique_ptr<Numbered>> items;
    for (int i = 1; i <= 5; ++i)
    {
        items.push_back(std::make_unique<Numbered>(&pool, 0));
        // Values 1 to i-1 are held when i is set, so each value is kept.
        items.back()->m_Id.SetValue(i);
        pool.Add(items.back().get(), false);
    }
    Numbered probe(&pool, 0);
    probe.m_Id.SetValue(3); // 3, 4, 5 held
    // Upward from 3: 3, 4 and 5 are held, so the value moves on to 6.
    EXPECT_EQ(probe.m_Id.GetValue(), 6);

    // Undo-style restore, a grid-less copy and an assignment all count.
    auto copy = std::unique_ptr<bxValueCopy>(items[0]->m_Id.CopyValue());
    items[0]->m_Id.SetValueFromCopy(copy.get()); // unchanged: 1
    items[1]->m_Id.SetValue(wxVariant("9"));     // 2 -> 9
    // Assignment copies the value 4 past the uniqueness check, leaving two holders of 4; the index
    // must still drop 3.
    items[2]->m_Id = items[3]->m_Id;             // 3 -> 4 (a duplicate by assignment)
    Numbered probe2(&pool, 0);
    probe2.m_Id.SetValue(2);
    // 2 was freed by the text set to 9, so it is kept.
    EXPECT_EQ(probe2.m_Id.GetValue(), 2);
    Numbered probe3(&pool, 0);
    probe3.m_Id.SetValue(9);
    // 9 is now held, so the set moves up to 10.
    EXPECT_EQ(probe3.m_Id.GetValue(), 10);

    // Removing and destroying objects frees their values.
    pool.Remove(items[1].get(), false);
    items[1].reset();
    Numbered probe4(&pool, 0);
    probe4.m_Id.SetValue(9);
    // The holder of 9 left the pool and was destroyed, so 9 is free again.
    EXPECT_EQ(probe4.m_Id.GetValue(), 9);

    // An object's own value does not clash with itself.
    items[0]->m_Id.SetValue(1);
    // The object's own entry is ignored, so setting its current value keeps it.
    EXPECT_EQ(items[0]->m_Id.GetValue(), 1);
}

// An object whose property another pool's index already counts: moved from
// pool A to pool B, or held by both. Each pool checks every object it holds.
TEST(UniqueIndex, AnObjectKnownToAnotherPoolStillCountsInEveryPoolThatHoldsIt)
{
    enum Move { MovedToB, HeldByBoth };
    for (Move move : {MovedToB, HeldByBoth})
    {
        SCOPED_TRACE(move == MovedToB ? "moved to B" : "held by both");
        bxPool a(100), b(100);
        auto shared = std::make_unique<Numbered>(&a, 0);
        shared->m_Id.SetValue(5);
        a.Add(shared.get(), false);
        Numbered probeA(&a, 0);
        // The probe is not in A, so only the shared object's 5 clashes and the probe moves up to
        // 6.
        probeA.m_Id.SetValue(5); // builds A's index, which counts the object
        ASSERT_EQ(probeA.m_Id.GetValue(), 6);

        if (move == MovedToB)
        {
            a.Remove(shared.get(), false);
            // When moved, the property points at B; when held by both it still points at A while B
            // holds it too.
            shared->m_Id.SetPool(&b);
        }
        b.Add(shared.get(), false);
        Numbered probeB(&b, 0);
        probeB.m_Id.SetValue(5);
        EXPECT_EQ(probeB.m_Id.GetValue(), 6) << "B accepted a duplicate";
        Numbered probeA2(&a, 0);
        probeA2.m_Id.SetValue(5);
        // A still holds the object only when held by both, so 5 is taken there just then.
        EXPECT_EQ(probeA2.m_Id.GetValue(), move == MovedToB ? 5 : 6);

        // A change of the value and the object's end reach both indexes.
        shared->m_Id.SetValue(20);
        for (Numbered* probe : {&probeA2, &probeB})
        {
            probe->m_Id.SetValue(5);
            EXPECT_EQ(probe->m_Id.GetValue(), 5);
            probe->m_Id.SetValue(20);
            // After the change to 20, each pool still holding the object moves the probe to 21; A
            // after the move keeps 20.
            EXPECT_EQ(probe->m_Id.GetValue(), (probe == &probeA2 && move == MovedToB) ? 20 : 21);
        }
        a.Remove(shared.get(), false);
        b.Remove(shared.get(), false);
        // Removed from both pools and destroyed, so 20 is free in both.
        shared.reset();
        for (Numbered* probe : {&probeA2, &probeB})
        {
            probe->m_Id.SetValue(20);
            EXPECT_EQ(probe->m_Id.GetValue(), 20);
        }
    }
}

TEST(UniqueIndex, ManyObjectsLoadWithDistinctValuesInOnePass)
{
    bxPool pool(3000);
    std::vector<std::unique_ptr<Numbered>> items;
    for (int i = 0; i < 3000; ++i)
    {
        items.push_back(std::make_unique<Numbered>(&pool, 0));
        // 7 and 3000 share no factor, so the values cover 1 to 3000 once each: i = 0 gives 1, 1
        // gives 8, 429 gives 4; no set clashes.
        items.back()->m_Id.SetValue(1 + (i * 7) % 3000);
        pool.Add(items.back().get(), false);
    }
    // Index 0 stays unused so values index the vector directly.
    std::vector<bool> seen(3001, false);
    for (auto& item : items)
    {
        const int v = item->m_Id.GetValue();
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3000);
        EXPECT_FALSE(seen[static_cast<size_t>(v)]) << v;
        seen[static_cast<size_t>(v)] = true;
    }
}

// ---------------------------------------------------------------------------
// Numbers read from text

TEST(NumberReading, OnlyPlainDecimalNumbersCountAndUnderflowIsZero)
{
    struct Case
    {
        const char* text;
        bool number;
        double value;
    };
    // Leading spaces and underflow to zero are accepted; infinities, NaN, hexadecimal, trailing
    // spaces, a bare exponent and a bare sign are not.
    const Case cases[] = {
        {"12", true, 12},        {" -2.5", true, -2.5},   {"1e3", true, 1000},
        {"1e-400", true, 0},     {"-1e-400", true, 0},    {"0.000e-999999999999", true, 0},
        {"inf", false, 0},       {"nan", false, 0},       {"Nan", false, 0},
        {"0x10", false, 0},      {"1e", false, 0},        {"5 ", false, 0},
        {"", false, 0},          {"-", false, 0},         {".5", true, 0.5},
    };
    for (const Case& c : cases)
    {
        // Both start at -1 so a stored 0 shows that the reader wrote it.
        double a = -1, b = -1;
        EXPECT_EQ(bxReadWholeDouble(c.text, &a), c.number) << c.text;
        EXPECT_EQ(bxParseDouble(c.text, &b), c.number) << c.text;
        if (c.number)
        {
            EXPECT_EQ(a, c.value) << c.text;
            EXPECT_EQ(b, c.value) << c.text;
        }
    }
    double big = 0;
    // Overflow is still a number, read as negative infinity.
    ASSERT_TRUE(bxReadWholeDouble("-1e400", &big));
    EXPECT_TRUE(std::isinf(big) && big < 0);
    // Variant text goes through the same reading, so underflow gives 0 there too.
    EXPECT_EQ(bxVariantNumber(wxVariant("1e-400")), 0);
    EXPECT_EQ(bxVariantNumber(wxVariant("-1e-400")), 0);
    EXPECT_EQ(bxSortedPool::CompareNatural("1e-400", "5"), 1); // 0 sorts before 5
}

TEST(NumberReading, WordsLikeNanSortAmongWordsAndTheOrderStaysConsistent)
{
    // The pool keeps its objects ordered by their GenericName values.
    bxSortedPool pool("GenericName", 100);
    std::vector<std::unique_ptr<bxtest::TestObject>> objects;
    for (const char* name : {"3", "Nan", "7", "1", "inf"})
    {
        objects.push_back(std::make_unique<bxtest::TestObject>());
        objects.back()->m_Name.m_Value = name;
        pool.Insert(objects.back().get(), false);
    }
    wxString order;
    for (bxObjectWithProperties* o : *pool.GetList())
        order += static_cast<bxtest::TestObject*>(o)->m_Name.m_Value + " ";
    // The numbers sort numerically first; Nan and inf, which the readers reject as numbers, follow
    // as words.
    EXPECT_EQ(order, "1 3 7 Nan inf ");
}

// The pools reach objects with properties through their interface at the
// same address.
TEST(PropertySource, AnObjectWithPropertiesIsItsOwnSource)
{
    bxtest::TestObject object;
    bxObjectWithProperties* asObject = &object;
    // The conversion gives the same address as a plain upcast to the source interface.
    EXPECT_EQ(bxAsPropertySource(asObject), static_cast<bxPropertySource*>(asObject));
    // Looking a value up through the source finds the object's own property.
    EXPECT_EQ(bxAsPropertySource(asObject)->FindValue("Name"), object.FindProperty("Name"));
}
