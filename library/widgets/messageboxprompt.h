/*
 * Declares a prompt that shows messages in the toolkit's message dialog over a parent window,
 * which may be null and can be changed with SetParent.
 */
#ifndef BX_LIBRARY_WIDGETS_MESSAGEBOXPROMPT_H
#define BX_LIBRARY_WIDGETS_MESSAGEBOXPROMPT_H

#include "library/object/prompt.h"

class wxWindow;

// The production prompt: the toolkit's message box.
class bxMessageBoxPrompt : public bxPrompt
{
public:
    explicit bxMessageBoxPrompt(wxWindow* parent = nullptr) : m_Parent(parent) {}
    int ShowMessage(const wxString& message, const wxString& caption, long style) override;
    void SetParent(wxWindow* parent) { m_Parent = parent; }

private:
    wxWindow* m_Parent;
};

#endif
