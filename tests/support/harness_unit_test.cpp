/*
 * Checks the non-GUI harness helpers: a ScriptedPrompt answers from its script, then with its
 * default, and puts the previous prompt back; an AssertCapture gathers toolkit assertions; and a
 * manual clock moves only when advanced.
 */
#include "library/object/clock.h"
#include "library/object/prompt.h"
#include "tests/support/assertcapture.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

TEST(Harness, ScriptedPromptAnswersInOrderThenDefaultAndRestores)
{
    bxPrompt* before = &bxGetPrompt();
    {
        bxtest::ScriptedPrompt prompt(wxCANCEL);
        prompt.Answer(wxYES);
        prompt.Answer(wxNO);
        EXPECT_EQ(bxMessageBox("first?", "Exit", wxYES_NO | wxCANCEL), wxYES);
        EXPECT_EQ(bxMessageBox("second?", "Exit", wxYES_NO | wxCANCEL), wxNO);
        // The script is used up, so this third call gets the default wxCANCEL. It passes no
        // caption, and the test expects "Message" to be recorded for it.
        EXPECT_EQ(bxMessageBox("third"), wxCANCEL);
        ASSERT_EQ(prompt.shown.size(), 3u);
        EXPECT_EQ(prompt.shown[0].message, "first?");
        EXPECT_EQ(prompt.shown[2].caption, "Message");
    }
    EXPECT_EQ(&bxGetPrompt(), before);
}

TEST(Harness, AssertCaptureCollectsReportsInsteadOfFailing)
{
    bxtest::AssertCapture capture;
    wxFAIL_MSG("m_ChannelPool");
    wxASSERT(1 + 1 == 3);
    ASSERT_EQ(capture.Reports().size(), 2u);
    EXPECT_TRUE(capture.Fired("m_ChannelPool"));
    EXPECT_TRUE(capture.Fired("1 + 1 == 3"));
    EXPECT_FALSE(capture.Fired("m_Status"));
}

TEST(Harness, ManualClockMovesOnlyWhenTold)
{
    bxManualClock clock(wxDateTime(5, wxDateTime::Mar, 2024, 10, 0, 0));
    bxClock* previous = bxSetClock(&clock);
    EXPECT_EQ(bxGetClock().MonotonicMs(), 0);
    clock.Advance(1500);
    EXPECT_EQ(bxGetClock().MonotonicMs(), 1500);
    // The clock starts on a whole minute, so 1500 ms later Now reads second 1, with the half
    // second dropped.
    EXPECT_EQ(bxGetClock().Now().GetSecond(), 1);
    bxSetClock(previous);
    EXPECT_NE(&bxGetClock(), &clock);
}
