#ifndef BX_LIBRARY_OBJECT_PROMPT_H
#define BX_LIBRARY_OBJECT_PROMPT_H

#include <wx/defs.h>
#include <wx/string.h>

// Every message box and question of the system goes through the current
// prompt, so tests can answer from a script and the model needs no window.
// Styles and answers are the toolkit's message-box flags (wxOK, wxYES_NO,
// wxCANCEL, wxICON_*) and results (wxOK, wxYES, wxNO, wxCANCEL).
class bxPrompt
{
public:
    virtual ~bxPrompt() = default;
    virtual int ShowMessage(const wxString& message, const wxString& caption, long style) = 0;
};

// Used until the application installs its own: writes the message to
// standard error and gives the answer a dialog would preselect.
class bxConsolePrompt : public bxPrompt
{
public:
    int ShowMessage(const wxString& message, const wxString& caption, long style) override;
};

bxPrompt& bxGetPrompt();
// Installs a prompt (null restores the console prompt); returns the one it
// replaces. The caller keeps ownership.
bxPrompt* bxSetPrompt(bxPrompt* prompt);

// Convenience: the system's usual message box.
int bxMessageBox(const wxString& message, const wxString& caption = "Message",
                 long style = wxOK | wxCENTRE);

#endif
