#include "library/widgets/messageboxprompt.h"

#include "library/widgets/toplevelplacement.h"

#include <wx/msgdlg.h>

int bxMessageBoxPrompt::ShowMessage(const wxString& message, const wxString& caption, long style)
{
    // What the toolkit's message box function does, with the dialog at hand
    // so that its title can be seen to while it is on show.
    long dialogStyle = style;
    if (!(style & wxICON_NONE) && !(style & wxICON_MASK))
        dialogStyle |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    wxMessageDialog dialog(m_Parent, message, caption, dialogStyle);
    dialog.CallAfter([&dialog, caption] { bxShowMessageBoxTitle(&dialog, caption); });
    switch (dialog.ShowModal())
    {
    case wxID_OK:
        return wxOK;
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    case wxID_HELP:
        return wxHELP;
    default:
        return wxCANCEL;
    }
}
