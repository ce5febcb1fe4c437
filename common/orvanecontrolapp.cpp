#include "common/orvanecontrolapp.h"

#include "common/mainframe.h"
#include "library/widgets/messageboxprompt.h"

#include <wx/intl.h>
#include <wx/sysopt.h>

oxOrvaneControlApp::oxOrvaneControlApp() = default;

oxOrvaneControlApp::~oxOrvaneControlApp()
{
    if (m_Prompt && &bxGetPrompt() == m_Prompt.get())
        bxSetPrompt(nullptr);
}

bool oxOrvaneControlApp::OnInit()
{
    // The base initialisation is not called: it would parse the command line.
    wxSystemOptions::SetOption("mac.listctrl.always_use_generic", 1);
    m_Prompt = std::make_unique<bxMessageBoxPrompt>();
    bxSetPrompt(m_Prompt.get());
    oxOrvaneControlFrame* frame = CreateMainFrame();
    // The program's ACN endpoint opens once the frame exists to hear it.
    frame->OpenConnection();
    SetTopWindow(frame);
    frame->Show(true);
    return true;
}

oxOrvaneControlFrame* oxOrvaneControlApp::CreateMainFrame()
{
    // A plain desktop window. On GTK the no-border style asks the window
    // manager for no title bar (where the file name shows) and no resizing:
    // the window could be neither moved nor made larger than it opens.
    return new oxOrvaneControlFrame(nullptr, wxID_ANY, _("Orvane Control"), wxDefaultPosition, wxDefaultSize,
                                    wxDEFAULT_FRAME_STYLE);
}

int oxOrvaneControlApp::OnExit()
{
    if (m_Prompt && &bxGetPrompt() == m_Prompt.get())
        bxSetPrompt(nullptr);
    return wxApp::OnExit();
}
