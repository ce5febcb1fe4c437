#include "library/object/pool.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/numbereditor.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "tests/support/assertcapture.h"

#include <gtest/gtest.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include <memory>
#include <vector>

namespace
{

// An object with a signed and an unsigned identifier, both ranged 1 to
// 3000 like a user's identifier.
class Item : public bxObjectWithProperties
{
public:
    explicit Item(bxPool* pool = nullptr, int flags = 0, int value = 0)
    {
        m_Category.InitNameless(this, "Generic");
        AddProperty(&m_Category);
        m_Id.Init(this, "ID", bxPG_LABEL, flags, value);
        m_Id.SetRange(1, 3000);
        m_Id.SetPool(pool);
        AddProperty(&m_Id);
        m_UId.Init(this, "UID", bxPG_LABEL, flags, static_cast<unsigned int>(value));
        m_UId.SetRange(1, 3000);
        m_UId.SetPool(pool);
        AddProperty(&m_UId);
        SetXmlElementName("Item");
    }

    bxCategoryProperty m_Category;
    bxIntProperty m_Id;
    bxUIntProperty m_UId;
};

// A pool holding objects whose identifiers are the given values.
struct PoolOf
{
    explicit PoolOf(std::vector<int> values) : pool(3000)
    {
        for (int v : values)
        {
            items.push_back(std::make_unique<Item>(&pool, bxPROPERTY_UNIQUE, v));
            pool.Add(items.back().get(), false);
        }
    }
    bxPool pool;
    std::vector<std::unique_ptr<Item>> items;
};

wxString RowText(wxPGProperty* row)
{
    wxVariant value = row->GetValue();
    return row->ValueToString(value, 0);
}

} // namespace

TEST(IntProperty, WrapsPastOneEndToTheOther)
{
    struct Case
    {
        int current;
        int set;
        int expected;
    } cases[] = {
        {3000, 3001, 1},  // up past the top
        {1, 0, 3000},     // down past the bottom
        {5, 5000, 1},     // any value past the top
        {5, 3000, 3000},  // the ends themselves are kept
        {5, 1, 1},
        // Outside the range on the other side the value is kept: down from
        // above the top, up from below the bottom.
        {5000, 4000, 4000},
        {-10, -5, -5},
        {0, -5, 3000},    // down from 0 (below the range) past the bottom
    };
    for (const auto& c : cases)
    {
        Item signedItem(nullptr, 0, c.current), unsignedItem(nullptr, 0, c.current);
        signedItem.m_Id.SetValue(c.set);
        EXPECT_EQ(signedItem.m_Id.GetValue(), c.expected) << c.current << " -> " << c.set;
        if (c.current >= 0 && c.set >= 0)
        {
            unsignedItem.m_UId.SetValue(static_cast<unsigned int>(c.set));
            EXPECT_EQ(unsignedItem.m_UId.GetValue(), static_cast<unsigned int>(c.expected))
                << c.current << " -> " << c.set;
        }
    }
}

TEST(IntProperty, UnsignedWrapUsesUnsignedComparisons)
{
    // "-1" is 4294967295, which is upward from 5 and past the top.
    Item item(nullptr, 0, 5);
    item.m_UId.SetValue(wxVariant("-1"), 0);
    EXPECT_EQ(item.m_UId.GetValue(), 1u);
    // The signed property sees -1 as downward past the bottom.
    item.m_Id.SetValue(wxVariant("-1"), 0);
    EXPECT_EQ(item.m_Id.GetValue(), 3000);
}

TEST(IntProperty, ModifiedFlagOnlyWhenTheStoredValueChanges)
{
    Item item(nullptr, 0, 3000);
    item.m_Id.SetModified(false);
    item.m_Id.SetValue(3000);
    EXPECT_FALSE(item.m_Id.IsModified());
    item.m_Id.SetValue(3001); // wraps to 1
    EXPECT_TRUE(item.m_Id.IsModified());

    // Init, undo copies: no range, no flag.
    item.m_Id.SetModified(false);
    bxValueCopy* copy = item.m_Id.CopyValue();
    item.m_Id.Init(&item, "ID", bxPG_LABEL, 0, 9999);
    EXPECT_EQ(item.m_Id.GetValue(), 9999);
    item.m_Id.SetValueFromCopy(copy);
    item.m_Id.FreeValueCopy(copy);
    EXPECT_EQ(item.m_Id.GetValue(), 1);
    EXPECT_FALSE(item.m_Id.IsModified());
}

TEST(IntProperty, UniqueValuesMoveOnInTheDirectionOfTheChange)
{
    struct Case
    {
        int current;
        int set;
        int expected;
    } cases[] = {
        {0, 2, 4},      // upward: 2 and 3 are taken
        {9, 3, 3000},   // downward: 3, 2, 1 taken, then the value wraps
        {9, 5, 5},      // free
        {9, 9, 9},
        {3000, 3001, 4}, // wraps to 1, then moves on upward
    };
    for (const auto& c : cases)
    {
        PoolOf others({1, 2, 3});
        Item item(&others.pool, bxPROPERTY_UNIQUE, c.current);
        others.pool.Add(&item, false); // its own value never clashes
        item.m_Id.SetValue(c.set);
        EXPECT_EQ(item.m_Id.GetValue(), c.expected) << c.current << " -> " << c.set;
        item.m_UId.SetValue(static_cast<unsigned int>(c.set));
        EXPECT_EQ(item.m_UId.GetValue(), static_cast<unsigned int>(c.expected)) << c.current << " -> " << c.set;
        others.pool.Remove(&item, false);
    }
}

TEST(IntProperty, UniquenessGivesUpAfterMaxMinusMinClashes)
{
    // Every value of the range 1 to 3 is held elsewhere: after two clashes
    // the last candidate is kept although it clashes.
    PoolOf others({1, 2, 3});
    Item item(&others.pool, bxPROPERTY_UNIQUE, 0);
    item.m_Id.SetRange(1, 3);
    item.m_UId.SetRange(1, 3);
    item.m_Id.SetValue(1);
    item.m_UId.SetValue(1u);
    EXPECT_EQ(item.m_Id.GetValue(), 3);
    EXPECT_EQ(item.m_UId.GetValue(), 3u);

    // A one-value range is never checked.
    item.m_Id.SetRange(2, 2);
    item.m_Id.SetValue(2);
    EXPECT_EQ(item.m_Id.GetValue(), 2);

    // Nor is the signed class's full range (its width does not fit 32 bits).
    item.m_Id.SetRange(-2147483647 - 1, 2147483647);
    item.m_Id.SetValue(1);
    EXPECT_EQ(item.m_Id.GetValue(), 1);
    // The unsigned full range is.
    Item fresh(&others.pool, bxPROPERTY_UNIQUE, 0);
    fresh.m_UId.SetRange(0, 4294967295u);
    fresh.m_UId.SetValue(1u);
    EXPECT_EQ(fresh.m_UId.GetValue(), 4u);
}

TEST(IntProperty, UniqueReadsOtherValuesFromTheirText)
{
    // Other objects' unsigned identifiers near the top of the range are
    // written "-2", "-1"; they must still clash as unsigned values.
    PoolOf others({});
    Item a(&others.pool, 0, 0), b(&others.pool, 0, 0);
    a.m_UId.SetRange(0, 4294967295u);
    b.m_UId.SetRange(0, 4294967295u);
    a.m_UId.SetValue(4294967295u);
    others.pool.Add(&a, false);
    others.pool.Add(&b, false);
    b.m_UId.SetFlags(bxPROPERTY_UNIQUE);
    b.m_UId.SetValue(4294967294u);
    b.m_UId.SetValue(4294967295u); // upward into a's value, wraps to 0
    EXPECT_EQ(b.m_UId.GetValue(), 0u);
}

TEST(IntProperty, MissingPoolIsReportedAndTheValueKept)
{
    Item item(nullptr, bxPROPERTY_UNIQUE, 1);
    {
        bxtest::AssertCapture capture;
        item.m_Id.SetValue(7);
        item.m_UId.SetValue(8u);
        EXPECT_EQ(capture.Reports().size(), 2u);
        EXPECT_EQ(capture.Reports()[0].condition, "m_Pool");
        EXPECT_EQ(capture.Reports()[0].function, "bxIntProperty::UniqueCheck");
        EXPECT_EQ(capture.Reports()[1].function, "bxUIntProperty::UniqueCheck");
    }
    EXPECT_EQ(item.m_Id.GetValue(), 7);
    EXPECT_EQ(item.m_UId.GetValue(), 8u);
}

TEST(IntProperty, MissingXmlAttributeReadsAsZeroAndCountsAsDownward)
{
    PoolOf others({250});
    Item item(&others.pool, bxPROPERTY_UNIQUE, 5);
    item.m_Id.SetRange(1, 250);
    item.m_UId.SetRange(1, 250);
    wxXmlNode element(wxXML_ELEMENT_NODE, "Item");
    element.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Generic"));
    item.LoadFromXml(&element);
    // 0 wraps to 250, which is taken, so the next free value below it.
    EXPECT_EQ(item.m_Id.GetValue(), 249);
    EXPECT_EQ(item.m_UId.GetValue(), 249u);
}

TEST(IntProperty, TextForms)
{
    struct Case
    {
        const char* in;
        int value;
    } cases[] = {
        {"42", 42}, {" -12abc", -12}, {"+7", 7}, {"", 0}, {"abc", 0},
        {"99999999999", 2147483647}, // saturates at the 32-bit limit
        {"-99999999999", -2147483647 - 1},
        {"3.9", 3},
    };
    for (const auto& c : cases)
    {
        bxIntProperty p; // full range, no uniqueness
        p.SetValue(wxVariant(c.in), 0);
        EXPECT_EQ(p.GetValue(), c.value) << c.in;
        EXPECT_EQ(p.GetValueAsString(0), wxString::Format("%d", c.value));
    }
    bxIntProperty p;
    p.SetValue(wxVariant(-5L), 0);
    EXPECT_EQ(p.GetValue(), -5);
    p.SetValue(wxVariant(true), 0);
    EXPECT_EQ(p.GetValue(), 1);
}

TEST(UIntProperty, PrintsSignedAndReadsBackUnsigned)
{
    struct Case
    {
        const char* in;
        unsigned int value;
        const char* text;
    } cases[] = {
        {"-1", 4294967295u, "-1"},
        {"4294967295", 4294967295u, "-1"},
        {"2147483648", 2147483648u, "-2147483648"},
        {"-2147483648", 2147483648u, "-2147483648"},
        {"2147483647", 2147483647u, "2147483647"},
        {"17", 17u, "17"},
        {"", 0u, "0"},
    };
    for (const auto& c : cases)
    {
        bxUIntProperty p;
        p.Init(nullptr, "Value", bxPG_LABEL, 0, 0);
        p.SetValue(wxVariant(c.in), 0);
        EXPECT_EQ(p.GetValue(), c.value) << c.in;
        EXPECT_EQ(p.GetValueAsString(0), c.text) << c.in;
        EXPECT_EQ(p.GetValueAsInt(), static_cast<int>(c.value)) << c.in;
        EXPECT_EQ(p.GetValueAsDouble(), static_cast<double>(c.value)) << c.in;
    }

    // Through XML and back.
    Item a(nullptr, 0, 0), b(nullptr, 0, 0);
    a.m_UId.SetRange(0, 4294967295u);
    b.m_UId.SetRange(0, 4294967295u);
    a.m_UId.SetValue(4294967295u);
    wxXmlNode parent(wxXML_ELEMENT_NODE, "Items");
    a.SaveToXml(&parent);
    EXPECT_EQ(parent.GetChildren()->GetChildren()->GetAttribute("UID"), "-1");
    b.LoadFromXml(parent.GetChildren());
    EXPECT_EQ(b.m_UId.GetValue(), 4294967295u);

    // It sorts after 1: the comparison is unsigned.
    Item one(nullptr, 0, 1);
    EXPECT_EQ(b.m_UId.Compare(&one.m_UId), 1);
    EXPECT_EQ(one.m_UId.Compare(&b.m_UId), -1);
    EXPECT_EQ(b.m_UId.Compare(&a.m_UId), 0);
    // The signed class compares signed.
    one.m_Id.Init(&one, "ID", bxPG_LABEL, 0, -1);
    Item two(nullptr, 0, 2);
    EXPECT_EQ(one.m_Id.Compare(&two.m_Id), -1);
}

TEST(IntProperty, GridEditsAreWrappedAndTheRowCorrected)
{
    Item item(nullptr, 0, 5);
    item.m_Id.SetRange(1, 10);
    std::unique_ptr<wxPGProperty> row(item.m_Id.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(RowText(row.get()), "5");
    // The number editor keeps its up and down arrows.
    EXPECT_EQ(row->GetEditorClass(), bxNumberEditor::Get());
    EXPECT_NE(dynamic_cast<const wxPGSpinCtrlEditor*>(row->GetEditorClass()), nullptr);

    item.m_Id.SetModified(false);
    row->SetValue(wxVariant(0L));
    EXPECT_TRUE(item.m_Id.SetValueFromGridProperty(row.get(), nullptr));
    EXPECT_EQ(item.m_Id.GetValue(), 10);
    EXPECT_FALSE(item.m_Id.IsModified()); // the grid announces the change
    row->SetValue(wxVariant(7L));
    EXPECT_FALSE(item.m_Id.SetValueFromGridProperty(row.get(), nullptr));
    EXPECT_EQ(item.m_Id.GetValue(), 7);

    // Unique edits from the grid move on too.
    PoolOf others({8});
    item.m_Id.SetPool(&others.pool);
    item.m_Id.SetFlags(bxPROPERTY_UNIQUE);
    row->SetValue(wxVariant(8L));
    EXPECT_TRUE(item.m_Id.SetValueFromGridProperty(row.get(), nullptr));
    EXPECT_EQ(item.m_Id.GetValue(), 9);

    // Merge: differing values make the row unspecified.
    Item other(nullptr, 0, 9);
    std::unique_ptr<wxPGProperty> shown(item.m_Id.AddPropertyToPropertyGrid(nullptr));
    other.m_Id.MergeIntoGridProperty(shown.get());
    EXPECT_FALSE(shown->IsValueUnspecified());
    other.m_Id.SetValue(3);
    other.m_Id.MergeIntoGridProperty(shown.get());
    EXPECT_TRUE(shown->IsValueUnspecified());
}

TEST(UIntProperty, GridRowsFollowTheBase)
{
    Item item(nullptr, 0, 255);
    item.m_UId.SetRange(0, 4294967295u);
    std::unique_ptr<wxPGProperty> decimal(item.m_UId.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(decimal->GetEditorClass(), bxNumberEditor::Get());
    EXPECT_EQ(RowText(decimal.get()), "255");

    item.m_UId.SetBase(16);
    std::unique_ptr<wxPGProperty> hex(item.m_UId.AddPropertyToPropertyGrid(nullptr));
    EXPECT_NE(hex->GetEditorClass(), bxNumberEditor::Get());
    EXPECT_EQ(hex->GetAttribute(wxPG_UINT_BASE).GetLong(), 16);
    EXPECT_EQ(RowText(hex.get()).Upper(), "FF");

    // The top value reaches the row without sign extension.
    item.m_UId.SetBase(10);
    item.m_UId.SetValue(4294967295u);
    std::unique_ptr<wxPGProperty> top(item.m_UId.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(RowText(top.get()), "4294967295");
    top->SetValue(item.m_UId.GetValueAsVariant());
    EXPECT_EQ(RowText(top.get()), "4294967295");
    item.m_UId.MergeIntoGridProperty(top.get());
    EXPECT_FALSE(top->IsValueUnspecified());
    EXPECT_FALSE(item.m_UId.SetValueFromGridProperty(top.get(), nullptr));
    EXPECT_EQ(item.m_UId.GetValue(), 4294967295u);
}

TEST(IntProperty, UniqueFindsTheLastFreeValueOfAFullPool)
{
    // Users 1 to 2999 exist; a new user asking for 1 gets 3000, and one
    // asking downward from 3000 for 2999 gets 3000 again after wrapping.
    std::vector<int> values;
    for (int v = 1; v < 3000; ++v)
        values.push_back(v);
    PoolOf others(values);
    Item item(&others.pool, bxPROPERTY_UNIQUE, 0);
    item.m_UId.SetValue(1u);
    EXPECT_EQ(item.m_UId.GetValue(), 3000u);
    item.m_Id.SetValue(1);
    EXPECT_EQ(item.m_Id.GetValue(), 3000);
    item.m_Id.SetValue(2999);
    EXPECT_EQ(item.m_Id.GetValue(), 3000);
}
