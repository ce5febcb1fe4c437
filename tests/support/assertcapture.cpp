/*
 * Sends toolkit assertion reports either into the innermost live AssertCapture or, when none
 * lives, into a test failure at the reported file and line. Captures nest as a stack: each saves
 * the previous one and restores it when destroyed.
 */
#include "tests/support/assertcapture.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>
#include <wx/app.h>

namespace bxtest
{

namespace
{
// Innermost live capture; null sends reports to ADD_FAILURE_AT.
AssertCapture* g_Capture = nullptr;
}

void OnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
              const wxString& message)
{
    if (g_Capture)
    {
        g_Capture->m_Reports.push_back({file, line, function, condition, message});
        return;
    }
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << function.utf8_str().data() << ": "
        << condition.utf8_str().data() << " " << message.utf8_str().data();
}

AssertCapture::AssertCapture() : m_Outer(g_Capture)
{
    g_Capture = this;
}

AssertCapture::~AssertCapture()
{
    // Restoring the saved one assumes captures end in reverse order of creation.
    g_Capture = m_Outer;
}

bool AssertCapture::Fired(const wxString& text) const
{
    for (const auto& r : m_Reports)
        if (r.condition.Contains(text) || r.message.Contains(text))
            return true;
    return false;
}

void InstallAssertHandler()
{
    wxSetAssertHandler(&OnAssert);
}

void FlushPendingEvents()
{
    // Bounded: a handler that keeps queueing must not hang the test.
    wxAppConsole* app = wxAppConsole::GetInstance();
    // At most 100 rounds; does nothing when no application object exists.
    for (int i = 0; i < 100 && app && app->HasPendingEvents(); ++i)
        app->ProcessPendingEvents();
}

} // namespace bxtest
