// The window-free half of the filter field: completion, history and the
// filter text that is applied.
#include "library/dataview/filtercompletion.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
bxFilterCompletion WithCandidates(const std::vector<wxString>& labels)
{
    bxFilterCompletion engine;
    for (const wxString& label : labels)
        engine.AddCandidate(label);
    return engine;
}

struct CompletionCase
{
    const char* what;
    wxString field;
    int caret;
    bool wholeTyped;
    wxString expectText;
    wxString expectTail;
    int expectPoint;
    int expectCaret;
};

class CompletionTable : public testing::TestWithParam<CompletionCase>
{
};
}

TEST_P(CompletionTable, FieldTextTailAndPoint)
{
    const CompletionCase& c = GetParam();
    bxFilterCompletion engine = WithCandidates({"Name", "ID", "Nickname", "Group"});
    const bxCompletionResult r = engine.Complete(c.field, c.caret, c.wholeTyped);
    EXPECT_EQ(r.m_Text, c.expectText) << c.what;
    EXPECT_EQ(r.m_Suggestion, c.expectTail) << c.what;
    EXPECT_EQ(r.m_CompletionPoint, c.expectPoint) << c.what;
    EXPECT_EQ(r.m_Caret, c.expectCaret) << c.what;
    EXPECT_EQ(engine.GetCompletionPoint(), c.expectPoint) << c.what;
    EXPECT_EQ(engine.GetSuggestion(), c.expectTail) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Engine, CompletionTable,
    testing::Values(
        // The tail keeps the candidate's own letter case; the typed part stays as typed.
        CompletionCase{"lower-case prefix", "na", 2, false, "name", "me", 2, 2},
        CompletionCase{"upper-case prefix", "NI", 2, false, "NIckname", "ckname", 2, 2},
        CompletionCase{"first match wins", "n", 1, false, "name", "ame", 1, 1},
        CompletionCase{"no candidate", "xyz", 3, false, "xyz", "", 3, 3},
        CompletionCase{"exact label, nothing left to suggest", "id", 2, false, "id", "", 2, 2},
        CompletionCase{"empty field", "", 0, false, "", "", 0, 0},
        CompletionCase{"whole text typed ignores the caret", "gr", 0, true, "group", "oup", 2, 2},
        CompletionCase{"caret beyond the text counts as its end", "gr", 99, false, "group", "oup", 2, 2},
        // Editing inside a filter never throws away what follows the caret.
        CompletionCase{"caret inside a typed text", "Name=ab,ID=1", 6, false, "Name=ab,ID=1", "", 12, 6},
        CompletionCase{"caret at the start", "Group", 0, false, "Group", "", 5, 0}));

TEST(FilterCompletion, TypingOverAShownSuggestionReplacesIt)
{
    bxFilterCompletion engine = WithCandidates({"Name", "Nickname"});
    bxCompletionResult r = engine.Complete("n", 1, false);
    ASSERT_EQ(r.m_Text, "name");
    // The user types "i" at the caret: the old tail follows the caret.
    r = engine.Complete("ni" + r.m_Suggestion, 2, false);
    EXPECT_EQ(r.m_Text, "nickname");
    EXPECT_EQ(r.m_Suggestion, "ckname");
    // Backspace back to "n" brings the first candidate again.
    r = engine.Complete("n" + r.m_Suggestion, 1, false);
    EXPECT_EQ(r.m_Text, "name");
    EXPECT_EQ(r.m_Suggestion, "ame");
}

TEST(FilterCompletion, UpAndDownCycleThroughMatchesWithWrap)
{
    bxFilterCompletion engine = WithCandidates({"Name", "Nickname", "ID", "Number"});
    EXPECT_FALSE(engine.StepForward()); // nothing matched yet
    engine.Complete("n");
    ASSERT_EQ(engine.GetCandidateCount(), 3);
    std::vector<wxString> seen;
    for (int i = 0; i < 4; ++i)
    {
        seen.push_back(engine.Complete("n").m_Text);
        engine.StepForward();
    }
    EXPECT_EQ(seen, (std::vector<wxString>{"name", "nickname", "number", "name"}));
    engine.StepBack();
    engine.StepBack(); // from the first back to the last
    EXPECT_EQ(engine.Complete("n").m_Text, "number");
    // Fewer matches than the index: the first one again.
    EXPECT_EQ(engine.Complete("ni").m_Text, "nickname");
    EXPECT_EQ(engine.GetCandidateIndex(), 0);
    engine.Complete("zz");
    EXPECT_FALSE(engine.StepBack());
}

TEST(FilterCompletion, HistoryKeepsTwentyNewestFirstAndMovesRepeatsToFront)
{
    bxFilterCompletion engine;
    EXPECT_FALSE(engine.AddToHistory("   "));
    EXPECT_TRUE(engine.GetHistory().empty());
    for (int i = 1; i <= 21; ++i)
        EXPECT_TRUE(engine.AddToHistory(wxString::Format("  f%d ", i)));
    const wxArrayString& history = engine.GetHistory();
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(history[0], "f21");
    EXPECT_EQ(history[19], "f2"); // the oldest went
    // A repeat moves to the front and is neither doubled nor a new candidate.
    engine.AddToHistory("f10");
    EXPECT_EQ(history[0], "f10");
    EXPECT_EQ(history[1], "f21");
    EXPECT_EQ(history.size(), 20u);
    EXPECT_EQ(engine.GetCandidates().size(), 21u);
    // The exact comparison: another letter case is another entry.
    engine.AddToHistory("F10");
    EXPECT_EQ(history[0], "F10");
    EXPECT_EQ(history[1], "f10");
    // Past filters complete too, also ones the history dropped.
    EXPECT_EQ(engine.Complete("f1").m_Text, "f1");
    // f1, f10 to f19 and F10, in the order added.
    const wxArrayString matches = engine.GetCompletions("f1");
    ASSERT_EQ(matches.size(), 12u);
    EXPECT_EQ(matches[0], "f1");
    EXPECT_EQ(matches[11], "F10");
}

TEST(FilterCompletion, FilterTextIsTheTypedPartJoinedWithTheBaseFilter)
{
    struct Case
    {
        wxString field;
        int point;
        wxString base;
        wxString expect;
    } cases[] = {
        {"name", 2, "", "na"},                 // the grey tail is not applied
        {"name", 2, "ID>3", "na,ID>3"},
        {"name", 4, "ID>3", "name,ID>3"},      // accepted suggestion
        {"   ", 3, "", ""},                    // only blanks: the empty filter
        {"   ", 3, "ID>3", "ID>3"},
        {"", 0, "", ""},
        {"  Group=2  ", 11, "", "Group=2"},
        {"abc", -1, "x", "x"},
        {"abc", 99, "", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bxFilterCompletion::ComposeFilter(c.field, c.point, c.base), c.expect)
            << c.field << " @" << c.point << " + " << c.base;
}
