/*
 * Routes every message box through one process-wide current prompt, and falls back to a console
 * prompt when none is installed.
 */
#include "library/object/prompt.h"

#include <cstdio>

namespace
{
bxConsolePrompt g_ConsolePrompt;
bxPrompt* g_CurrentPrompt = nullptr;
}

int bxConsolePrompt::ShowMessage(const wxString& message, const wxString& caption, long style)
{
    std::fprintf(stderr, "[%s] %s\n", caption.utf8_str().data(), message.utf8_str().data());
    // A yes/no question gets wxNO only with wxNO_DEFAULT set, else wxYES; every other style gets
    // wxOK.
    if (style & wxYES_NO)
        return (style & wxNO_DEFAULT) ? wxNO : wxYES;
    return wxOK;
}

bxPrompt& bxGetPrompt()
{
    return g_CurrentPrompt ? *g_CurrentPrompt : g_ConsolePrompt;
}

bxPrompt* bxSetPrompt(bxPrompt* prompt)
{
    bxPrompt* previous = g_CurrentPrompt;
    g_CurrentPrompt = prompt;
    return previous;
}

int bxMessageBox(const wxString& message, const wxString& caption, long style)
{
    return bxGetPrompt().ShowMessage(message, caption, style);
}
