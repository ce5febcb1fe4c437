// The HTML of the print sheet, built without a window.
#include "library/widgets/printsheet.h"
#include "tests/library/dataview/listobjects.h"

#include <gtest/gtest.h>

namespace
{
// A kind that writes its own table and closes it in its footer.
class Custom : public bxtest::Person
{
public:
    using Person::Person;
    // Custom overrides all three print parts. Its footer closes its own table, and the sheet adds
    // neither a closing tag nor a kind label for it, as the last test below checks.
    wxString GetPrintHeader() override { return "<table id=\"own\">\n"; }
    wxString GetPrintRow() override { return "<tr><td>" + m_Name.m_Value + "</td></tr>\n"; }
    wxString GetPrintFooter() override { return "</table>\n<p>end</p>\n"; }
};

class PrintSheetTest : public testing::Test
{
protected:
    // The list columns come from a template object, as in the lists.
    PrintSheetTest() : columns{&template_.m_Id, &template_.m_Name} {}
    // A fixed date makes the sheet text exact. The defaults are the subtitle "Print List" and an
    // empty title.
    wxString Sheet(const bxObjectWithPropertiesPool& objects, const wxString& subtitle = "Print List",
                   const wxString& title = wxString())
    {
        return bxPrintSheet::BuildSheet(subtitle, title, objects, &columns, "Sat 12 Dec 2026 20:00:00");
    }
    // Each search starts one past the last hit, so overlapping matches count: "aa" in "aaa" counts
    // 2.
    static int Count(const wxString& text, const wxString& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != wxString::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    bxtest::Person template_;
    bxPropertyList columns;
};
}

TEST_F(PrintSheetTest, OneKindIsOneTableWithALabelRowAndAValueRowPerObject)
{
    bxtest::Person a("1", "Anna"), b("12", "Bob");
    // With an empty title the heading is "Print Sheet". Person's kind label "Orvane_User" opens a
    // table whose first row holds the column labels.
    EXPECT_EQ(Sheet({&a, &b}),
              "<html><body>\n<h1>Print Sheet</h1\n>"
              "<h4>Print List, Printed On Sat 12 Dec 2026 20:00:00</h4>\n\n<hr/>\n"
              "<b>Orvane_User</b>\n<p lign=\"center\">\n<table width=\"100%\">\n"
              "<tr><td>ID</td><td>Name</td></tr>\n"
              "<tr><td>1</td><td>Anna</td></tr>\n"
              "<tr><td>12</td><td>Bob</td></tr>\n"
              "</table>\n"
              "</html></body>\n");
}

TEST_F(PrintSheetTest, TwoKindsGiveTwoClosedTablesInOrderOfFirstAppearance)
{
    // The two groups sit on either side of a user, but the sheet collects objects by kind, in the
    // order each kind first appears.
    bxtest::Person group1("1", "Stage", "Orvane_Group"), user1("5", "Anna"), group2("2", "FOH", "Orvane_Group");
    const wxString sheet = Sheet({&group1, &user1, &group2});
    EXPECT_EQ(Count(sheet, "<table"), 2);
    EXPECT_EQ(Count(sheet, "</table>"), 2);
    const size_t groups = sheet.find("<b>Orvane_Group</b>");
    const size_t users = sheet.find("<b>Orvane_User</b>");
    ASSERT_NE(groups, wxString::npos);
    ASSERT_NE(users, wxString::npos);
    EXPECT_LT(groups, users);
    // The first table ends before the second kind begins: no nesting.
    EXPECT_LT(sheet.find("</table>"), users);
    // Both groups are in the first table, in list order.
    EXPECT_LT(sheet.find("<td>Stage</td>"), sheet.find("<td>FOH</td>"));
    EXPECT_LT(sheet.find("<td>FOH</td>"), sheet.find("</table>"));
    EXPECT_GT(sheet.find("<td>Anna</td>"), users);
}

TEST_F(PrintSheetTest, EveryWrittenTextIsEscaped)
{
    // Markup characters appear in the name, kind, title, subtitle and date, so every one of these
    // texts is checked for escaping.
    bxtest::Person odd("1", "R&D <Lead> \"A\"", "Kind<&>");
    const wxString sheet = bxPrintSheet::BuildSheet("Sub & <title>", "C:\\shows\\A&B <1>.show", {&odd},
                                                    &columns, "date <x>");
    EXPECT_NE(sheet.find("<td>R&amp;D &lt;Lead&gt; &quot;A&quot;</td>"), wxString::npos) << sheet;
    EXPECT_NE(sheet.find("<b>Kind&lt;&amp;&gt;</b>"), wxString::npos);
    EXPECT_NE(sheet.find("<h1>A&amp;B &lt;1&gt;</h1\n>"), wxString::npos);
    EXPECT_NE(sheet.find("<h4>Sub &amp; &lt;title&gt;, Printed On date &lt;x&gt;</h4>"), wxString::npos);
    EXPECT_EQ(sheet.find("<Lead>"), wxString::npos);
}

TEST_F(PrintSheetTest, HeadingIsTheBareFileNameOfTheTitle)
{
    // Heading cuts the directory at either kind of slash and then drops only the last extension:
    // "name.tar.gz" gives "name.tar". Dots in directory names do not count, and an empty title
    // stays empty.
    struct Case
    {
        wxString title;
        wxString heading;
    } cases[] = {
        {"/home/op/shows/Main Stage.orvane", "Main Stage"},
        {"C:\\Shows\\Tour 2026\\night.cfg", "night"},
        {"mixed/dir\\name.tar.gz", "name.tar"},
        {"Plain title", "Plain title"},
        {"/folder.with.dots/file", "file"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bxPrintSheet::Heading(c.title), c.heading) << c.title;
}

TEST_F(PrintSheetTest, EmptySubtitlePutsPrintedOnRightAfterTheTag)
{
    bxtest::Person a("1", "Anna");
    // With no subtitle there is no ", " before "Printed On", so the h4 begins with it.
    const wxString sheet = Sheet({&a}, wxString(), "/x/Venue.orvane");
    EXPECT_NE(sheet.find("<h1>Venue</h1\n><h4>Printed On Sat"), wxString::npos) << sheet;
}

TEST_F(PrintSheetTest, AKindThatWritesItsOwnPartsIsTakenAsItStands)
{
    // Its kind "Special" is never written, because Custom's header replaces the label and the
    // opening table.
    Custom own("1", "Anna", "Special");
    bxtest::Person plain("2", "Bob");
    const wxString sheet = Sheet({&own, &plain});
    EXPECT_NE(sheet.find("<table id=\"own\">\n<tr><td>Anna</td></tr>\n</table>\n<p>end</p>\n<b>Orvane_User</b>"),
              wxString::npos)
        << sheet;
    EXPECT_EQ(sheet.find("<b>Special</b>"), wxString::npos);
    EXPECT_EQ(Count(sheet, "</table>"), 2); // its own and the plain kind's, nothing doubled
}

TEST_F(PrintSheetTest, WithoutColumnsOnlyTheFramingIsWritten)
{
    bxtest::Person a("1", "Anna");
    // With null columns, no kind label, table or rows are written, only the heading, the subtitle
    // line and the rule.
    const wxString sheet = bxPrintSheet::BuildSheet("s", "t", {&a}, nullptr, "d");
    EXPECT_EQ(sheet, "<html><body>\n<h1>t</h1\n><h4>s, Printed On d</h4>\n\n<hr/>\n</html></body>\n");
}
