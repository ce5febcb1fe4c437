#include "library/widgets/messageboxprompt.h"

#include <wx/msgdlg.h>

int bxMessageBoxPrompt::ShowMessage(const wxString& message, const wxString& caption, long style)
{
    return wxMessageBox(message, caption, style, m_Parent);
}
