#ifndef BX_LIBRARY_OBJECT_SHAREDTEXT_H
#define BX_LIBRARY_OBJECT_SHAREDTEXT_H

#include <wx/string.h>

// A text that many objects hold alike: the labels, names and keys that every
// object of a class gets from its constructor. Equal texts are stored once
// for the whole program and each holder keeps a pointer to that one copy, so
// thousands of users cost the texts once rather than thousands of times.
// Holders behave as a text of their own: assigning one never changes what
// another holder reads. The stored texts live until the program ends, so
// this suits texts from a small set, not values typed by the user.
class bxSharedText
{
public:
    bxSharedText() : m_Text(&Empty()) {}
    bxSharedText(const wxString& text) : m_Text(Intern(text)) {}
    bxSharedText& operator=(const wxString& text)
    {
        m_Text = Intern(text);
        return *this;
    }

    const wxString& Get() const { return *m_Text; }
    operator const wxString&() const { return *m_Text; }
    bool empty() const { return m_Text->empty(); }

    // The one stored copy equal to the text.
    static const wxString* Intern(const wxString& text);
    // How many different texts are stored.
    static size_t GetStoredCount();

private:
    static const wxString& Empty();

    const wxString* m_Text;
};

#endif
