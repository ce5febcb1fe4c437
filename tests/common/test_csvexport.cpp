// The spreadsheet export: the whole text of a small configuration against
// a file written by hand, and the quoting of fields that would split a row.
#include "common/csvexport.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

using bxtest::GlobalPoolsTest;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

oxOrvaneGroup* AddGroup(int id, const wxString& name)
{
    auto* group = new oxOrvaneGroup(name);
    group->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(g_GroupPool->Add(group));
    return group;
}

oxOrvaneUser* AddUser(int id, const wxString& name)
{
    auto* user = new oxOrvaneUser(nullptr);
    user->SetUserName(name);
    user->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(g_UserPool->Add(user));
    return user;
}

void SetChannel(oxOrvaneUser& user, int number, int target, bool isUser, int talk, int callSend, int callReceive,
                int listen, int priority, int enhanced, int display)
{
    oxOrvaneChannel* c = user.FindChannel(number - 1);
    ASSERT_NE(c, nullptr);
    c->m_ID = target;
    c->Is_User = isUser ? 1 : 0;
    c->Talk_Enable = static_cast<int8_t>(talk);
    c->Call_Send = static_cast<uint8_t>(callSend);
    c->Call_Receive = static_cast<uint8_t>(callReceive);
    c->Channel_Enabled = static_cast<uint8_t>(listen);
    c->Priority = priority;
    c->Channel_Enhanced = static_cast<uint8_t>(enhanced);
    c->Alternative_ID = display;
}

class CsvExportTest : public GlobalPoolsTest
{
protected:
    // Groups and users are added out of order, so the export's own sorting
    // shows; numbers that would sort wrongly as text (9 and 10) are there.
    void BuildShow()
    {
        AddGroup(10, "Truck, rear");
        AddGroup(2, "Stage");
        AddGroup(1, "FOH");

        m_Director = AddUser(10, "Director");
        m_Director->m_CueMode.SetValue(2);
        m_Director->SetRemoteEnable(true);
        m_Director->m_DefaultPriority.SetValue(2);
        m_Director->m_Group.SetValue(2);
        m_Director->m_Volume.SetValue(-12);
        m_Director->m_Dim.SetValue(-6);
        m_Director->m_Pincode.SetValue(wxVariant(wxString("1234")), 0);
        m_Director->m_Announcement.SetValue(10);
        //                         nr target user talk send recv listen prio enh display
        SetChannel(*m_Director, 1, 1, false, 0, 1, 0, 1, 3, 0, 256 + 9);
        SetChannel(*m_Director, 3, 9, true, 3, 0, 1, 0, 0, 1, 2);
        SetChannel(*m_Director, 4, 77, false, 2, 1, 1, 1, 0, 0, -1);  // no such group
        SetChannel(*m_Director, 5, 2, false, 7, 1, 1, 1, 1, 0, -1);   // unknown talk mode
        SetChannel(*m_Director, 6, 99, false, 1, 1, 1, 1, 0, 0, 10);  // display names a group

        AddUser(9, "Say \"Hi\"");
        oxOrvaneUser* cam = AddUser(2, "Cam, 1");
        cam->m_Description.SetValue("Alpha"); // sorts before the default description
    }

    oxOrvaneUser* m_Director = nullptr;
};

TEST_F(CsvExportTest, WholeTextMatchesTheHandWrittenFile)
{
    BuildShow();
    const std::string golden = ReadAll(std::string(OX_TEST_DATA_DIR) + "/csvexport_golden.csv");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Utf8(oxMakeCsvExport("Show Night")), golden);
}

TEST_F(CsvExportTest, AChannelAimedAtTargetZeroLeavesOnlyListenAndEnhancedEmpty)
{
    oxOrvaneUser* user = AddUser(4, "Floor");
    //                   nr target user talk send recv listen prio enh display
    SetChannel(*user, 2, 0, false, 1, 1, 0, 1, 3, 1, -1);
    // Call send, call receive and priority come from the row's texts, which
    // mark a channel without a usable target as mixed.
    EXPECT_TRUE(oxMakeCsvExport("x").Contains("Enhanced, Display Name\n2,,Latch/Momentary,<..>,<..>,,<..>,,\n\n\n"))
        << oxMakeCsvExport("x");
}

TEST_F(CsvExportTest, WithoutFileOrObjects)
{
    EXPECT_EQ(Utf8(oxMakeCsvExport(wxString())),
              "File: .ovc\n\nUSERS:\n\n\n\nGROUPS:\n\nID, Name, Short Name\n");
}

TEST_F(CsvExportTest, ExportDeselectsEveryUserButNoGroup)
{
    BuildShow();
    for (bxObjectWithProperties* o : *g_UserPool->GetList())
        o->SetSelected(true, false);
    for (bxObjectWithProperties* o : *g_GroupPool->GetList())
        o->SetSelected(true, false);
    oxMakeCsvExport("x");
    for (bxObjectWithProperties* o : *g_UserPool->GetList())
        EXPECT_FALSE(o->IsSelected());
    for (bxObjectWithProperties* o : *g_GroupPool->GetList())
        EXPECT_TRUE(o->IsSelected());
    // The users stay in their pool, in their order.
    ASSERT_EQ(g_UserPool->GetCount(), 3u);
    EXPECT_EQ(g_UserPool->GetList()->front(), m_Director);
}

TEST(CsvField, QuotesOnlyWhatWouldSplitARow)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"Plain text", "Plain text"},
        {" spaced ", " spaced "},
        {"semi;colon", "semi;colon"},
        {"a,b", "\"a,b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oxCsvField(c.in), wxString(c.out)) << c.in;
}

TEST_F(CsvExportTest, FileNameWithCommaStaysOneField)
{
    EXPECT_TRUE(Utf8(oxMakeCsvExport("Act 1, Scene 2")).rfind("\"File: Act 1, Scene 2.ovc\"\n\n", 0) == 0);
}

TEST_F(CsvExportTest, FileIsUtf8WithoutMarkAndReplacesOldContent)
{
    AddGroup(3, wxString::FromUTF8("B\xC3\xBChne"));
    const wxString path = wxFileName::CreateTempFileName("csvexport");
    {
        wxFFile old(path, "wb");
        old.Write(std::string(5000, 'x').data(), 5000);
    }
    ASSERT_TRUE(oxWriteCsvExport(path, "Show"));
    const std::string written = ReadAll(path.ToStdString());
    wxRemoveFile(path);
    EXPECT_EQ(written, "File: Show.ovc\n\nUSERS:\n\n\n\nGROUPS:\n\nID, Name, Short Name\n3,B\xC3\xBChne,\n");
}

TEST_F(CsvExportTest, UnwritablePathIsReported)
{
    EXPECT_FALSE(oxWriteCsvExport("/nonexistent-folder/x.csv", "x"));
}

} // namespace
