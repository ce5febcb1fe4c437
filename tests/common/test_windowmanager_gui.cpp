// The main window shown under a window manager writes nothing on standard
// error. A decorated frame's first show waits for the manager to tell its
// border sizes, and a frame laid out then at no size makes GTK complain of
// its tool bar; bare Xvfb, without a manager, never shows this.
#include "common/mainframe.h"
#include "tests/common/mainframefixture.h"
#include "tests/support/stderrcapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs openbox on this display for the test's lifetime; not running where
// it is not installed.
class WindowManager
{
public:
    WindowManager()
    {
        if (std::system("command -v openbox >/dev/null 2>&1") != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Give it time to take the display (a bounded wait; it needs well
        // under a second).
        bxtest::RunLoopFor(1500);
    }
    ~WindowManager()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
        }
    }
    bool Running() const { return m_Pid > 0; }

private:
    pid_t m_Pid = -1;
};

class WindowManagerStart : public bxtest::MainFrameTest
{
};

TEST_F(WindowManagerStart, TheMainWindowShowsWithoutToolkitComplaints)
{
    WindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << "openbox is not installed";
    bxtest::StderrCapture capture;
    Start();
    m_Frame->Show();
    bxtest::RunLoopFor(1000);
    EXPECT_EQ(capture.Stop(), "");
    EXPECT_TRUE(m_Frame->IsShown());
    EXPECT_TRUE(CloseAnswering(wxNO));
}
} // namespace
