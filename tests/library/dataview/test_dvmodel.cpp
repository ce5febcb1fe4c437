/*
 * Checks bxObjectWithPropertiesDVModel over a flat object list whose objects also form a tree: the
 * root lists the top-level objects in list order, and each node lists its children. Further tests
 * cover the item each object records once handed out, the level-by-level order of GetAllItems,
 * column comparison in both directions, texts per column and through a column map, and the refusal
 * of edits and of null items. DVModelTest builds the tree in a NodeSet and points the model's
 * m_Objects at its list. The model is reference counted, so it is released with DecRef. The last
 * test checks the expander triangles and colour of bxRendererNative.
 */
#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "library/dataview/renderernative.h"
#include "tests/library/dataview/dvtestobjects.h"
#include "tests/support/assertcapture.h"

#include <gtest/gtest.h>

using bxtest::Names;
using bxtest::Node;

namespace
{

// a(1) with children a1, a2 (a2 with a21); b(2); c(3) with child c1.
// The list holds the children before some parents, so order in the list
// and order in the tree differ.
class DVModelTest : public testing::Test
{
protected:
    DVModelTest()
    {
        a = nodes.Add(10, "a");
        a2 = nodes.Add(12, "a2");
        a->AddChild(a2);
        b = nodes.Add(20, "b");
        a1 = nodes.Add(11, "a1");
        // a1 goes in front of a2 among a's children.
        a->RemoveChild(a2);
        a->AddChild(a1);
        a->AddChild(a2);
        c = nodes.Add(30, "c");
        c1 = nodes.Add(31, "c1", c);
        a21 = nodes.Add(121, "a21", a2);
        // The template decides the columns; the rows come only from m_Objects, which is set
        // directly.
        model = new bxObjectWithPropertiesDVModel(&templateNode);
        model->m_Objects = &nodes.list;
    }
    ~DVModelTest() override { model->DecRef(); }

    Node templateNode;
    bxtest::NodeSet nodes;
    Node *a, *a1, *a2, *a21, *b, *c, *c1;
    bxObjectWithPropertiesDVModel* model;
};

TEST_F(DVModelTest, RootListsTopLevelObjectsInListOrderAndNodesTheirChildren)
{
    wxDataViewItemArray top;
    // The children are in the list too, but only the three objects without a parent appear under
    // the root.
    EXPECT_EQ(model->GetChildren(wxDataViewItem(), top), 3u);
    EXPECT_EQ(Names(top), "a,b,c");

    struct Case
    {
        Node* node;
        const char* children;
        bool container;
    };
    for (const Case& k : {Case{a, "a1,a2", true}, Case{a2, "a21", true}, Case{b, "", false},
                          Case{c1, "", false}})
    {
        wxDataViewItemArray children;
        model->GetChildren(wxDataViewItem(k.node), children);
        EXPECT_EQ(Names(children), k.children) << k.node->m_Name.GetValue();
        EXPECT_EQ(model->IsContainer(wxDataViewItem(k.node)), k.container) << k.node->m_Name.GetValue();
    }
    // The invisible root item counts as a container.
    EXPECT_TRUE(model->IsContainer(wxDataViewItem()));
}

TEST_F(DVModelTest, HandingOutAnItemRecordsItOnTheObjectAndParentsMatchChildren)
{
    // An object has no item until the model hands one out.
    EXPECT_EQ(a1->GetItem(), nullptr);
    wxDataViewItemArray all;
    model->GetAllItems(all);
    for (const wxDataViewItem& item : all)
    {
        auto* node = static_cast<Node*>(item.GetID());
        // The item's ID is the object pointer itself, and handing it out stores that pointer on
        // the object.
        EXPECT_EQ(node->GetItem(), node);
        // Every item's parent lists it among its children.
        wxDataViewItemArray siblings;
        model->GetChildren(model->GetParent(item), siblings);
        EXPECT_NE(siblings.Index(item), wxNOT_FOUND) << node->m_Name.GetValue();
    }
    EXPECT_EQ(templateNode.GetItem(), &templateNode);
}

TEST_F(DVModelTest, AllItemsAreTopLevelFirstThenLevelByLevel)
{
    wxDataViewItemArray all;
    EXPECT_EQ(model->GetAllItems(all), 7u);
    // The top level comes first, then all children (a1, a2, c1), then the grandchild a21.
    EXPECT_EQ(Names(all), "a,b,c,a1,a2,c1,a21");
}

TEST_F(DVModelTest, NoListMeansNoRows)
{
    model->m_Objects = nullptr;
    wxDataViewItemArray items;
    EXPECT_EQ(model->GetChildren(wxDataViewItem(), items), 0u);
    EXPECT_EQ(model->GetAllItems(items), 0u);
}

TEST_F(DVModelTest, CompareFollowsThePropertyInBothDirections)
{
    const wxDataViewItem ia(a), ib(b), ia1(a1);
    // Column 0 is "ID" (numbers), column 1 "Name" (text).
    struct Case
    {
        wxDataViewItem first, second;
        unsigned column;
        int ascending;
    };
    for (const Case& k : {Case{ia, ib, 0, -1}, Case{ib, ia, 0, 1}, Case{ia, ia, 0, 0},
                          Case{ia1, ib, 1, -1}, Case{ib, ia1, 1, 1}})
    {
        EXPECT_EQ(model->Compare(k.first, k.second, k.column, true), k.ascending);
        // Descending returns the negated ascending result.
        EXPECT_EQ(model->Compare(k.first, k.second, k.column, false), -k.ascending);
    }
    // Numbers compare as numbers, not as texts.
    c->m_Id.SetValue(9);
    EXPECT_EQ(model->Compare(wxDataViewItem(c), ib, 0, true), -1);
}

TEST_F(DVModelTest, CompareIsEqualWithoutItemOrProperty)
{
    EXPECT_EQ(model->Compare(wxDataViewItem(), wxDataViewItem(a), 0, true), 0);
    EXPECT_EQ(model->Compare(wxDataViewItem(a), wxDataViewItem(), 0, false), 0);
    // The trailing column has no property.
    EXPECT_EQ(model->Compare(wxDataViewItem(a), wxDataViewItem(b), 2, true), 0);
    // Only one of the two carries "Rank", the third column of a ranked template.
    Node rankedTemplate(0, "", true);
    auto* ranked = new bxObjectWithPropertiesDVModel(&rankedTemplate);
    Node low(5, "low", true), high(6, "high", true), plain(1, "plain");
    EXPECT_EQ(ranked->Compare(wxDataViewItem(&low), wxDataViewItem(&high), 2, true), -1);
    // When only one side carries Rank, the comparison reports equal in either direction.
    EXPECT_EQ(ranked->Compare(wxDataViewItem(&low), wxDataViewItem(&plain), 2, true), 0);
    EXPECT_EQ(ranked->Compare(wxDataViewItem(&plain), wxDataViewItem(&high), 2, false), 0);
    ranked->DecRef();
}

TEST_F(DVModelTest, TextsPerColumnAndMappedColumns)
{
    EXPECT_EQ(model->GetColumnCount(), 2u);
    struct Case
    {
        unsigned column;
        const char* text;
    };
    // Columns without a property, whether just past the end or far beyond it, give an empty text.
    for (const Case& k : {Case{0, "11"}, Case{1, "a1"}, Case{2, ""}, Case{7, ""}})
    {
        wxVariant value;
        model->GetValue(value, wxDataViewItem(a1), k.column);
        EXPECT_EQ(value.GetString(), k.text) << k.column;
    }
    wxArrayInt map;
    map.Add(1);
    map.Add(0);
    // The map sends view column 0 to model column 1 and view column 1 to model column 0.
    model->SetColumnMap(map);
    wxVariant value;
    model->GetValue(value, wxDataViewItem(a1), 0);
    EXPECT_EQ(value.GetString(), "a1");
    model->GetValue(value, wxDataViewItem(a1), 1);
    EXPECT_EQ(value.GetString(), "11");
}

TEST_F(DVModelTest, ReadOnlyAndNullItemIsRefused)
{
    wxVariant value("x");
    // The model is read-only: SetValue refuses and leaves the name as it was.
    EXPECT_FALSE(model->SetValue(value, wxDataViewItem(a), 1));
    EXPECT_EQ(a->m_Name.GetValue(), "a");
    EXPECT_FALSE(model->IsEnabled(wxDataViewItem(a), 0));
    wxDataViewItemAttr attr;
    EXPECT_FALSE(model->GetAttr(wxDataViewItem(), 0, attr));

    bxtest::AssertCapture capture;
    wxVariant nothing;
    // A null item triggers the "item.IsOk()" assertion, which AssertCapture catches, and the value
    // stays null.
    model->GetValue(nothing, wxDataViewItem(), 0);
    EXPECT_TRUE(capture.Fired("item.IsOk()"));
    EXPECT_TRUE(nothing.IsNull());
}

TEST(DVModelNoTemplate, HasNoColumns)
{
    // Without a template there are no columns, and the none index is -1.
    auto* model = new bxObjectWithPropertiesDVModel(nullptr);
    EXPECT_EQ(model->GetColumnCount(), 0u);
    EXPECT_EQ(model->GetNoneIndex(), -1);
    model->DecRef();
}

TEST(ExpanderShape, TrianglesPerState)
{
    struct Case
    {
        wxRect rect;
        int flags;
        std::array<wxPoint, 4> points;
        wxPoint offset;
    };
    // 0.6 and 0.8 scale a 10 x 10 button to a 6-pixel triangle, offset by 2;
    // odd sizes show the truncation and the integer halves.
    const Case cases[] = {
        {wxRect(0, 0, 10, 10), wxCONTROL_EXPANDED, {{{0, 0}, {6, 0}, {3, 4}, {0, 0}}}, {2, 2}},
        {wxRect(0, 0, 10, 10), 0, {{{0, 0}, {0, 6}, {4, 3}, {0, 0}}}, {2, 2}},
        {wxRect(5, 7, 11, 9), wxCONTROL_EXPANDED, {{{0, 0}, {6, 0}, {3, 4}, {0, 0}}}, {7, 9}},
        {wxRect(5, 7, 11, 9), wxCONTROL_CURRENT, {{{0, 0}, {0, 5}, {5, 2}, {0, 0}}}, {7, 9}},
        {wxRect(0, 0, 16, 16), wxCONTROL_EXPANDED | wxCONTROL_CURRENT,
         {{{0, 0}, {9, 0}, {4, 7}, {0, 0}}}, {3, 3}},
    };
    // For example, 16 × 16 expanded and current: 16 × 0.6 truncates to 9, 9 × 0.8 truncates to 7,
    // and (16 − 9) / 2 gives the offset 3.
    for (const Case& k : cases)
    {
        const auto shape = bxRendererNative::GetExpanderShape(k.rect, k.flags);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(shape.points[i], k.points[i]) << k.rect.width << "x" << k.rect.height << " flags "
                                                     << k.flags << " point " << i;
        EXPECT_EQ(shape.offset, k.offset);
    }
    // The expander colour is a fixed grey that does not depend on the state.
    EXPECT_EQ(bxRendererNative::GetExpanderColour(), wxColour(150, 150, 150));
}

} // namespace
