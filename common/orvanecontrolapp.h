#ifndef OX_COMMON_ORVANECONTROLAPP_H
#define OX_COMMON_ORVANECONTROLAPP_H

#include <wx/app.h>

#include <memory>

class bxMessageBoxPrompt;
class oxOrvaneControlFrame;

// Starts the program: the message boxes become real dialogs, and the main
// frame is created and shown. No command-line option is read.
class oxOrvaneControlApp : public wxApp
{
public:
    oxOrvaneControlApp();
    ~oxOrvaneControlApp() override;
    bool OnInit() override;
    int OnExit() override;

    // The program's main window, as the start creates it (not shown).
    static oxOrvaneControlFrame* CreateMainFrame();

private:
    std::unique_ptr<bxMessageBoxPrompt> m_Prompt;
};

#endif
