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
    auto* frame = new oxOrvaneControlFrame(nullptr, wxID_ANY, _("Orvane Control"), wxDefaultPosition,
                                           wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxNO_BORDER);
    // The program's ACN endpoint opens once the frame exists to hear it.
    frame->OpenConnection();
    SetTopWindow(frame);
    frame->Show(true);
    return true;
}

int oxOrvaneControlApp::OnExit()
{
    if (m_Prompt && &bxGetPrompt() == m_Prompt.get())
        bxSetPrompt(nullptr);
    return wxApp::OnExit();
}
