/*
 * Exercises PairProperty as a multi property: how dotted sub-item names are matched, how the list
 * of item ids and tags answers id and tag queries, and how a bxObjectWithProperties that holds one
 * resolves lookups and copies. The last test puts the property behind a nameless category, so
 * lookup strings are the category label, then the property name, then an optional "." and
 * sub-item.
 */
#include "tests/library/propertygridbaseclasses/testobjects.h"

#include <gtest/gtest.h>

using bxtest::PairProperty;

TEST(MultiProperty, MatchesOnlyFullSubItemNames)
{
    PairProperty p;
    p.Init(nullptr, "Input1");
    EXPECT_TRUE(p.GetMultiFlag());
    // A name matches only as base name, a dot and a whole sub-item name, compared
    // case-sensitively: "Input1.Mode2" and "Input1.mode" fail, and so does "Input1." with nothing
    // after the dot.
    struct Case
    {
        const char* text;
        bool matches;
    } cases[] = {
        {"Input1.Mode", true}, {"Input1.Option", true}, {"Input1", false},
        {"Mode", false},       {"Input1.", false},      {"Input1.Mode2", false},
        {"Input2.Mode", false}, {"Input1.mode", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.MatchesName(c.text), c.matches) << c.text;
}

TEST(MultiProperty, ItemsAndTags)
{
    PairProperty p;
    p.Init(nullptr, "GPIO");
    p.SetTag(7);
    // AddItem pairs an id with a tag, and GetItemTag returns that tag when asked for the id.
    p.AddItem(0x8100, 2);
    EXPECT_FALSE(p.IsMulti()); // one item is not yet several
    p.AddItem(0x8104, 4);
    EXPECT_TRUE(p.IsMulti());
    EXPECT_TRUE(p.HasId(0x8104));
    EXPECT_FALSE(p.HasId(0x8108));
    p.SetId(0x8108); // the property's own identifier is not consulted
    EXPECT_FALSE(p.HasId(0x8108));
    EXPECT_EQ(p.GetItemTag(0x8104), 4);
    EXPECT_EQ(p.GetItemTag(0x8100), 2);
    // Id 0 gives the property's own tag 7, while the unknown id 0x9999 gives 0.
    EXPECT_EQ(p.GetItemTag(0), 7);
    EXPECT_EQ(p.GetItemTag(0x9999), 0);

    wxArrayInt ids, tags;
    ids.Add(1);
    tags.Add(9);
    // SetItems swaps in the given id and tag arrays, so only id 1 with tag 9 is left and the
    // property is no longer multi.
    p.SetItems(ids, tags);
    EXPECT_FALSE(p.IsMulti());
    EXPECT_EQ(p.GetItemTag(1), 9);
    EXPECT_EQ(p.GetNames().size(), 2u); // the names stay
    p.GetNamesRef().Add("Extra");
    EXPECT_EQ(p.GetNames().size(), 3u);
}

namespace
{
class MultiObject : public bxObjectWithProperties
{
public:
    MultiObject()
    {
        m_Category.InitNameless(this, "Gpio");
        AddProperty(&m_Category);
        m_Pair.Init(this, "Input1");
        AddProperty(&m_Pair);
        m_Plain.Init(this, "Input1.Mode"); // a plain property that shadows nothing
        AddProperty(&m_Plain);
    }
    bxCategoryProperty m_Category;
    PairProperty m_Pair;
    bxtest::TextProperty m_Plain;
};
}

TEST(MultiProperty, ObjectsFindAndCopyMultiPropertiesBySubItemName)
{
    MultiObject a, b;
    // Both the bare name and a sub-item name give m_Pair, not m_Plain, even though m_Plain's own
    // name is "Input1.Mode".
    EXPECT_EQ(a.FindProperty("GpioInput1.Mode"), &a.m_Pair);
    EXPECT_EQ(a.FindProperty("GpioInput1"), &a.m_Pair);
    EXPECT_EQ(a.FindProperty("GpioInput1.Nothing"), nullptr);
    // The source gets a value and a flag so both can be checked on b; the "copied:" prefix shows
    // that PairProperty's own copy ran.
    a.m_Pair.m_Value = "x";
    a.m_Pair.SetFlags(bxPROPERTY_HIDDEN);
    b.CopyFrom(&a);
    // The multi property copies through its own operation, and takes the flags.
    EXPECT_EQ(b.m_Pair.m_Value, "copied:x");
    EXPECT_EQ(b.m_Pair.GetFlags(), bxPROPERTY_HIDDEN);
}
