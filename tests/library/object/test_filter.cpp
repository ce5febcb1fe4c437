#include "library/object/filter.h"
#include "library/object/pool.h"
#include "tests/library/object/poolobjects.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

using bxtest::PoolItem;

namespace
{

// Objects named for what the expressions look for; the filter works on
// display texts, so "Enabled" reads "Yes" or "No".
struct FilterFixture : testing::Test
{
    FilterFixture()
    {
        Make(1, "John", "desk, left", true);
        Make(3, "MAJOR", "", false);
        Make(7, "jo", "", true);
        Make(12, "x,y", "", false);
        Make(20, "x+y", "", false);
    }

    void Make(long id, const char* name, const char* description, bool enabled)
    {
        items.push_back(std::make_unique<PoolItem>(id, name, description, enabled));
        source.push_back(items.back().get());
    }

    // The ids of the objects that pass, in source order.
    std::vector<long> Pass(bxFilter& filter, const wxString& text)
    {
        std::vector<long> ids;
        for (bxObjectWithProperties* o : *filter.GetFiltered(text))
            ids.push_back(static_cast<PoolItem*>(o)->m_Id.m_Value);
        return ids;
    }

    std::vector<std::unique_ptr<PoolItem>> items;
    bxObjectWithPropertiesPool source;
};

using Ids = std::vector<long>;
const Ids kAll = {1, 3, 7, 12, 20};

} // namespace

// The engine of a list view: the columns ID and Name are registered under
// their headings, so expressions may name a heading and a bare value
// searches those columns.
TEST_F(FilterFixture, ExpressionsOverRegisteredColumns)
{
    bxFilter filter(&source);
    filter.AddColumn("ID", "GenericID");
    filter.AddColumn("Name", "GenericName");
    filter.AddColumn("Other heading", "GenericName"); // same name: ignored
    ASSERT_EQ(filter.GetColumnNames().size(), 2u);

    const struct
    {
        const char* text;
        Ids expected;
    } cases[] = {
        {"", kAll},
        {"   ", {}},                    // one empty term
        {",Name=jo", {}},                // empty term in front
        {"Name=jo,,ID>0", {}},           // empty term between
        {"Name=jo,", {1, 3, 7}},         // nothing after a final ","
        {"Name=jo", {1, 3, 7}},          // contains, case-insensitive
        {" name = JO ", {1, 3, 7}},      // blanks and heading case ignored
        {"Name==jo", {7}},               // exact
        {"Name==Jo", {}},
        {"Name!=jo", {1, 3, 12, 20}},
        {"ID>5+ID<2", {1, 7, 12, 20}},   // "+": any alternative
        {"ID>5,ID<15", {7, 12}},         // ",": every term
        {"ID>abc", {}},                  // both sides must be numbers
        {"Name<5", {}},
        {"ID<1e1", {1, 3, 7}},
        {"ID== 12", {12}},
        {"Name=x\\,y", {12}},            // escaped separators are text
        {"Name=x\\+y", {20}},
        {"Name==x\\,y+Name==x\\+y", {12, 20}},
        {"Name=x\\", kAll},              // a dangling escape drops the term
        {"ohn", {1}},                    // bare: all columns
        {"1jo", {1}},                    // ... joined without separator
        {"ajor+20", {3, 20}},
        {"GenericName=JO", {1, 3, 7}},   // a property name works too
        {"GenericName.2==jo", {7}},      // a suffix after "." is ignored
        {"Description=jo", {}},          // unknown column: empty text
        {"Description!=jo", kAll},
        {"GenericEnabled==Yes", {1, 7}}, // display text, not "yes"
        {"GenericEnabled==yes", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pass(filter, c.text), c.expected) << "'" << c.text << "'";
}

// A pool's own engine has no columns: a bare value holds only when empty.
TEST_F(FilterFixture, APoolsOwnEngineSearchesNamedPropertiesOnly)
{
    bxFilter filter(&source);
    EXPECT_EQ(Pass(filter, "jo"), Ids{});
    EXPECT_EQ(Pass(filter, "Name=jo"), Ids{});
    EXPECT_EQ(Pass(filter, "GenericName=jo"), (Ids{1, 3, 7}));
    EXPECT_EQ(Pass(filter, "GenericID>5+="), kAll); // empty value: always holds

    bxPool pool(10);
    for (auto& item : items)
        pool.Add(item.get(), false);
    ASSERT_EQ(pool.Query("GenericID<4")->size(), 2u);
    EXPECT_EQ(pool.GetObjectByIndex(1, "GenericID<4"), items[1].get());
}

TEST_F(FilterFixture, OnlyTenAlternativesCount)
{
    bxFilter filter(&source);
    wxString term;
    for (int i = 0; i < 10; ++i)
        term += "GenericName==nobody+";
    EXPECT_EQ(filter.Parse(term + "GenericName==jo"), 10);
    EXPECT_EQ(Pass(filter, term + "GenericName==jo"), Ids{});
    EXPECT_EQ(Pass(filter, "GenericName==jo+" + term), Ids{7});
}

TEST(Filter, ParseFindsNameOperatorAndValue)
{
    const struct
    {
        const char* piece;
        const char* name;
        bxFilterOperator op;
        const char* value;
    } cases[] = {
        {"Name=Jo", "Name", bxFILTER_CONTAINS, "jo"}, // lower-cased
        {"Jo", "", bxFILTER_CONTAINS, "Jo"},
        {" Name == Jo ", "Name", bxFILTER_EQUAL, "Jo"},
        {"a==b==c", "a", bxFILTER_EQUAL, "c"},
        {"a!=b=c", "a", bxFILTER_NOT_EQUAL, "b=c"},
        {"a<=5", "a<", bxFILTER_CONTAINS, "5"}, // no "<=" operator
        {"ID<5", "ID", bxFILTER_LESS, "5"},
        {"ID>5<6", "ID>5", bxFILTER_LESS, "6"}, // "<" is looked for first
        {"ID>5", "ID", bxFILTER_GREATER, "5"},
    };
    bxFilter filter(nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.piece);
        ASSERT_EQ(filter.Parse(c.piece), 1);
        const bxFilterTerm& t = filter.GetAlternative(0);
        EXPECT_EQ(t.m_Name, c.name);
        EXPECT_EQ(t.m_Operator, c.op);
        EXPECT_EQ(t.m_Value, c.value);
    }
    EXPECT_EQ(filter.Parse(""), 0);
    EXPECT_EQ(filter.Parse("a+b"), 2);
}

TEST(Filter, SplitHonoursEscapesAndDropsOnlyTheFinalEmptyPiece)
{
    const struct
    {
        const char* text;
        std::vector<wxString> pieces;
    } cases[] = {
        {"", {}},
        {" ", {""}},
        {"a , b", {"a", "b"}},
        {"a,", {"a"}},
        {",a", {"", "a"}},
        {"a,,b", {"a", "", "b"}},
        {"a\\,b,c", {"a,b", "c"}},
        {"a\\,\\,b", {"a,,b"}},
        {"a,b\\", {"a"}},          // a held piece with nothing after it
        {"a\\+b", {"a\\+b"}},      // only the separator is escaped
    };
    for (const auto& c : cases)
    {
        const wxArrayString pieces = bxFilter::Split(c.text, ',');
        EXPECT_EQ(std::vector<wxString>(pieces.begin(), pieces.end()), c.pieces) << c.text;
    }
}

TEST_F(FilterFixture, FilteringIntoACallersListAlsoFiltersWhatItHeld)
{
    PoolItem kept(99, "jo kept"), dropped(98, "other");
    bxObjectWithPropertiesPool list{&kept, &dropped};
    bxFilter filter(&source);
    filter.GetFilteredInto(list, "GenericName=jo");
    EXPECT_EQ(list, (bxObjectWithPropertiesPool{&kept, items[0].get(), items[1].get(), items[2].get()}));

    // The engine's own result list is emptied by each call.
    filter.GetFiltered("GenericName==jo");
    EXPECT_EQ(filter.GetFiltered("GenericName==John")->size(), 1u);
}

TEST_F(FilterFixture, AColumnHeadingFallsBackToTheFirstNonEmptyColumn)
{
    bxFilter filter(&source);
    filter.AddColumn("Text", "GenericDescription");
    filter.AddColumn("text", "GenericName");
    EXPECT_EQ(filter.GetColumnValue(items[0].get(), "TEXT"), "desk, left");
    EXPECT_EQ(filter.GetColumnValue(items[1].get(), "TEXT"), "MAJOR");
    EXPECT_EQ(filter.GetColumnValue(items[1].get(), "GenericID"), "3");
    EXPECT_EQ(filter.GetColumnValue(items[1].get(), "Missing"), "");
}

TEST(Filter, NumbersAreWholeTextsWithADecimalPoint)
{
    auto check = [] {
        double value = 0;
        EXPECT_TRUE(bxParseDouble(" 2.5", &value));
        EXPECT_EQ(value, 2.5);
        for (const char* text : {"2,5", "2.5 ", "", "x"})
            EXPECT_FALSE(bxParseDouble(text, &value)) << text;
        wxString embedded("5");
        embedded.append(1, wxUniChar(0));
        embedded += "x";
        EXPECT_FALSE(bxParseDouble(embedded, &value));
    };
    check();
    // The same under a locale whose decimal mark is a comma, where one is
    // installed.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252"})
    {
        if (std::setlocale(LC_NUMERIC, name))
        {
            SCOPED_TRACE(name);
            check();
            break;
        }
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}
