#include "library/object/sortedpool.h"
#include "tests/library/object/poolobjects.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using bxtest::EventRecorder;
using bxtest::PoolItem;

namespace
{

std::vector<wxString> Keys(const bxSortedPool& pool)
{
    return std::vector<wxString>(pool.GetSortKeys().begin(), pool.GetSortKeys().end());
}

// "description/id" of each object, in pool order.
std::vector<wxString> Order(bxPool& pool)
{
    std::vector<wxString> out;
    for (bxObjectWithProperties* o : *pool.GetList())
        out.push_back(o->GetPropertyValueAsString("GenericDescription") + "/" +
                      o->GetPropertyValueAsString("GenericID"));
    return out;
}

} // namespace

TEST(SortedPool, KeysTextIsCutAtCommasAndTrimmed)
{
    const struct
    {
        const char* text;
        std::vector<wxString> keys;
    } cases[] = {
        {"GenericDescription, GenericID", {"GenericDescription", "GenericID"}},
        {" GenericName ", {"GenericName"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,b,", {"a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Keys(bxSortedPool(c.text, 10)), c.keys) << c.text;

    bxSortedPool pool(10);
    EXPECT_TRUE(Keys(pool).empty());
    pool.AddSortKey("b");
    pool.AddSortKey("a", 0);
    pool.AddSortKey("d", 7);
    pool.AddSortKey("c", 2);
    pool.AddSortKey("e", -1);
    EXPECT_EQ(Keys(pool), (std::vector<wxString>{"a", "b", "c", "d", "e"}));
}

TEST(SortedPool, NaturalOrder)
{
    // 1: the first sorts before the second, -1: after, 0: equal.
    const struct
    {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    } cases[] = {
        {L"abc", L"abc", 0},
        {L"9", L"10", 1},            // whole numbers by value
        {L"1e3", L"999", -1},
        {L" 5", L"7", 1},            // a leading blank still reads as a number
        {L"1.0", L"1", 0},
        {L"2", L"a", 1},             // numbers before texts
        {L"5 ", L"7", -1},           // a trailing blank makes it a text
        {L"1,5", L"1.5", -1},        // the decimal mark is always "."
        {L"x9", L"x10", 1},          // the digit rests are whole numbers
        {L"x10y", L"x9y", 1},        // the rests are not numbers: '1' < '9'
        {L"x07", L"x7", 1},          // equal numbers: the characters decide
        {L"x007", L"x07", -1},       // ... and then the shorter text
        {L"x2147483647", L"x999", -1},
        {L"x2147483648", L"x999", 1}, // too big for 32 bits: '2' < '9'
        {L"ab", L"abc", 1},
        {L"B", L"a", 1},             // case-sensitive, upper case first
        {L"\u00e9", L"z", 1},        // non-ASCII before ASCII
        {L"\u20ac", L"\u00e9", 1},   // Euro sign is 0x80, the lowest byte
        {L"\u0416", L"\u20ac", -1},  // no Windows-1252 form: the fixed byte
        {L"\u0416", L"\u00e9", 1},
        {L"\u0416a", L"\u03a9b", 1}, // such characters compare equal
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString(c.a) + " vs " + wxString(c.b));
        EXPECT_EQ(bxSortedPool::CompareNatural(c.a, c.b), c.expected);
        EXPECT_EQ(bxSortedPool::CompareNatural(c.b, c.a), -c.expected);
    }
    EXPECT_EQ(bxSortedPool::CompareDouble(1, 2), 1);
    EXPECT_EQ(bxSortedPool::CompareDouble(2, 1), -1);
    EXPECT_EQ(bxSortedPool::CompareDouble(2, 2), 0);
}

TEST(SortedPool, SortsByEachKeyInTurnAndAnnouncesEachInsert)
{
    PoolItem b7(7, "", "b"), a9(9, "", "a"), a3(3, "", "a");
    EventRecorder recorder;
    bxSortedPool pool("GenericDescription,GenericID", 3000);
    pool.AddEventHandler(&recorder);
    for (auto* o : {&b7, &a9, &a3})
        pool.Insert(o);
    EXPECT_EQ(Order(pool), (std::vector<wxString>{"a/3", "a/9", "b/7"}));
    ASSERT_EQ(recorder.events.size(), 3u);
    for (const auto& e : recorder.events)
    {
        EXPECT_EQ(e.type, bxEVT_POOL_CHANGED);
        EXPECT_EQ(e.integer, bxNOTIFY_NO_CODE);
        EXPECT_EQ(e.clientData, nullptr);
    }
    recorder.Clear();
    pool.Insert(&b7, false);
    EXPECT_TRUE(recorder.events.empty());
}

TEST(SortedPool, EqualKeysKeepInsertionOrder)
{
    std::vector<std::unique_ptr<PoolItem>> items;
    for (const char* name : {"first", "second", "third", "fourth"})
        items.push_back(std::make_unique<PoolItem>(5, name, "same"));
    PoolItem before(4, "before", "same"), after(6, "after", "same");
    for (bool hinted : {false, true})
    {
        SCOPED_TRACE(hinted ? "hinted" : "unhinted");
        bxSortedPool pool("GenericDescription,GenericID", 3000);
        pool.Insert(&after, false, hinted);
        for (auto& item : items)
            pool.Insert(item.get(), false, hinted);
        pool.Insert(&before, false, hinted);
        std::vector<wxString> names;
        for (bxObjectWithProperties* o : *pool.GetList())
            names.push_back(o->GetPropertyValueAsString("GenericName"));
        EXPECT_EQ(names, (std::vector<wxString>{"before", "first", "second", "third", "fourth", "after"}));
    }
}

// Mixed hinted and unhinted inserts in a shuffled order, on three keys (so
// that the group index has two levels), must give what a stable sort of
// the same sequence gives.
TEST(SortedPool, ShuffledInsertsOnSeveralKeysMatchAStableSort)
{
    const wchar_t* descriptions[] = {L"Desk 10", L"Desk 2", L"desk 3", L"10", L"9", L"\u00c4rger", L""};
    const wchar_t* names[] = {L"Mic", L"mic", L"Line 1", L"Line 12", L"Line 2"};
    std::mt19937 random(20240605);
    std::vector<std::unique_ptr<PoolItem>> items;
    for (int i = 0; i < 400; ++i)
        items.push_back(std::make_unique<PoolItem>(
            static_cast<long>(random() % 50), names[random() % 5], descriptions[random() % 7]));

    bxSortedPool pool("GenericDescription,GenericName,GenericID", 3000);
    std::vector<bxObjectWithProperties*> expected;
    for (auto& item : items)
    {
        pool.Insert(item.get(), false, random() % 2 == 0);
        expected.push_back(item.get());
    }

    auto sortsBefore = [](bxObjectWithProperties* x, bxObjectWithProperties* y) {
        const auto* a = static_cast<PoolItem*>(x);
        const auto* b = static_cast<PoolItem*>(y);
        int r = bxSortedPool::CompareNatural(a->m_Description.m_Value, b->m_Description.m_Value);
        if (r == 0)
            r = bxSortedPool::CompareNatural(a->m_Name.m_Value, b->m_Name.m_Value);
        if (r == 0)
            r = bxSortedPool::CompareDouble(a->m_Id.m_Value, b->m_Id.m_Value);
        return r == 1;
    };
    std::stable_sort(expected.begin(), expected.end(), sortsBefore);
    EXPECT_TRUE(*pool.GetList() == expected);
}

TEST(SortedPool, HintedInsertOfASortedSequenceKeepsItAsItIs)
{
    std::vector<std::unique_ptr<PoolItem>> items;
    for (const char* description : {"a", "b", "c"})
        for (int id = 1; id <= 100; ++id)
            items.push_back(std::make_unique<PoolItem>(id, "n", description));

    bxSortedPool pool("GenericDescription,GenericID", 3000);
    std::vector<long> reads;
    for (auto& item : items)
    {
        const long before = bxtest::ValueReads();
        pool.Insert(item.get(), false, true);
        reads.push_back(bxtest::ValueReads() - before);
    }
    ASSERT_EQ(pool.GetCount(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ((*pool.GetList())[i], items[i].get()) << i;
    // An insert reads the new object's values only, however full the pool:
    // the objects already in it are not read again.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_EQ(reads[i], reads[0]) << "insert " << i;
}

TEST(SortedPool, WithoutKeysInsertIsAdd)
{
    PoolItem a(3, "a"), b(2, "b"), c(1, "c"), d(0, "d");
    EventRecorder recorder;
    bxSortedPool pool(3);
    pool.AddEventHandler(&recorder);
    pool.Insert(&a);
    pool.Insert(&b);
    pool.Insert(&a); // moves to the end
    pool.Insert(&c);
    pool.Insert(&d); // full
    EXPECT_EQ(*pool.GetList(), (std::vector<bxObjectWithProperties*>{&b, &a, &c}));
    ASSERT_EQ(recorder.events.size(), 4u);
    for (const auto& e : recorder.events)
        EXPECT_EQ(e.integer, bxPOOL_OBJECT_ADDED);
}

TEST(SortedPool, SortedInsertNeitherChecksTheLimitNorMovesAnEarlierEntry)
{
    PoolItem a(2, "a"), b(1, "b");
    bxSortedPool pool("GenericID", 1);
    pool.Insert(&a, false);
    pool.Insert(&b, false);
    pool.Insert(&a, false);
    EXPECT_EQ(*pool.GetList(), (std::vector<bxObjectWithProperties*>{&b, &a, &a}));
    // Add still works, bypassing the order (and honouring the limit).
    EXPECT_FALSE(pool.Add(&b));
}

// Clear must drop the group index: records of the old content would start
// a later scan past the place where an object belongs.
TEST(SortedPool, ClearStartsTheGroupIndexAfresh)
{
    std::vector<std::unique_ptr<PoolItem>> items;
    auto make = [&](const char* description, const char* name, long id) {
        items.push_back(std::make_unique<PoolItem>(id, name, description));
        return items.back().get();
    };
    EventRecorder recorder;
    bxSortedPool pool("GenericDescription,GenericName,GenericID", 3000);
    for (int id = 1; id <= 4; ++id)
        pool.Insert(make("d", "a", id), false);
    pool.Insert(make("d", "b", 5), false); // its record starts at 4
    pool.AddEventHandler(&recorder);
    pool.Clear();
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].integer, bxPOOL_CLEARED);

    for (int id = 1; id <= 5; ++id)
        pool.Insert(make("e", "x", id), false);
    pool.Insert(make("d", "b", 9), false);
    EXPECT_EQ(Order(pool), (std::vector<wxString>{"d/9", "e/1", "e/2", "e/3", "e/4", "e/5"}));
}

TEST(SortedPool, KeysAnObjectLacksAreSkipped)
{
    PoolItem a(1, "a", "x"), b(2, "b", "x");
    bxSortedPool pool("NoSuchProperty,GenericName", 3000);
    pool.Insert(&b, false);
    pool.Insert(&a, false);
    EXPECT_EQ(*pool.GetList(), (std::vector<bxObjectWithProperties*>{&a, &b}));
}

// Remove and Add bypass the order; inserts afterwards must still see the
// list as it stands, and never the values of an object that is gone.
TEST(SortedPool, InsertsAfterRemoveAndAddSeeTheListAsItStands)
{
    std::vector<std::unique_ptr<PoolItem>> items;
    auto make = [&](long id) {
        items.push_back(std::make_unique<PoolItem>(id, "n", "d"));
        return items.back().get();
    };
    bxSortedPool pool("GenericID", 3000);
    PoolItem* three = make(3);
    pool.Insert(make(1), false);
    pool.Insert(three, false);
    pool.Insert(make(5), false);
    auto* gone = new PoolItem(4, "n", "d");
    pool.Insert(gone, false);
    pool.Remove(gone, false, false, true);
    pool.Add(make(9), false); // as many entries as before, one of them new
    pool.Insert(make(7), false);
    pool.Remove(three, false);
    pool.Insert(make(2), false);

    std::vector<wxString> ids;
    for (bxObjectWithProperties* o : *pool.GetList())
        ids.push_back(o->GetPropertyValueAsString("GenericID"));
    EXPECT_EQ(ids, (std::vector<wxString>{"1", "2", "5", "7", "9"}));
}
