// The order of the object lists, without a window.
#include "library/dataview/baselist.h"
#include "tests/library/dataview/listobjects.h"

#include <gtest/gtest.h>

namespace
{
// An object without the "ID" and "Name" columns.
class Other : public bxObjectWithProperties
{
public:
    Other()
    {
        m_Label.Init(this, "Label", "x");
        AddProperty(&m_Label);
    }
    bxtest::PlainTextProperty m_Label;
};
}

TEST(ListCompare, ByThePropertyLabelledLikeTheColumn)
{
    bxtest::Person two("2", "bob"), ten("10", "Anna"), alsoTwo("2", "Carl");
    Other other;
    struct Case
    {
        bxObjectWithProperties* a;
        bxObjectWithProperties* b;
        const char* label;
        bool ascending;
        int expect;
    } cases[] = {
        {&two, &ten, "ID", true, -1},  // numbers by value, not as texts
        {&two, &ten, "ID", false, 1},  // descending negates
        {&ten, &two, "ID", true, 1},
        {&two, &alsoTwo, "ID", true, 0},
        {&two, &alsoTwo, "ID", false, 0},
        {&ten, &two, "Name", true, -1}, // "Anna" < "bob"
        {&ten, &two, "Name", false, 1},
        {&two, &other, "ID", true, 0},  // either side lacks it: equal
        {&other, &two, "ID", false, 0},
        {&two, &ten, "Nickname", true, 0},
        {&two, &ten, "", true, 0},      // a column without label
        {nullptr, &ten, "ID", true, 0}, // a row without object
    };
    for (const Case& c : cases)
        EXPECT_EQ(bxBaseListPropertyGrid::CompareObjects(c.a, c.b, c.label, c.ascending), c.expect)
            << c.label << (c.ascending ? " ascending" : " descending");
}
