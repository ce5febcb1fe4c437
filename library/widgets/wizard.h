#ifndef BX_LIBRARY_WIDGETS_WIZARD_H
#define BX_LIBRARY_WIDGETS_WIZARD_H

#include <wx/arrstr.h>
#include <wx/sizer.h>
#include <wx/wizard.h>

class wxCheckListBox;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

// A wizard whose pages come from a factory: each page asks the wizard for
// its successor when it is built, so constructing the first page builds the
// whole chain, and a page whose answer changes asks again for what follows.
class bxWizard : public wxWizard
{
public:
    // The page id that, with no asking page, asks for the first page.
    static constexpr int FIRST_PAGE_ID = 6000;

    bxWizard(wxWindow* parent, const wxString& title, const wxBitmapBundle& bitmap = wxBitmapBundle());

    // A new page that follows the page with that id, or null when none does.
    virtual wxWizardPage* GetPage(int pageId, wxWizardPage* askingPage) = 0;

    // Runs the wizard from its first page. True only when the user finished
    // it; false when there is no first page or the user cancelled.
    bool Run();

    bool HasNextPage(wxWizardPage* page) override;
    bool HasPrevPage(wxWizardPage* page) override;

    // Labels the Next button for the page on show, "&Next >" or "&Finish",
    // as the toolkit does when it shows a page; for a chain rebuilt while
    // the page is on show.
    void UpdateNextButton();
    // Grows the wizard so that every page of the chain fits whole, for a
    // chain rebuilt while the wizard runs.
    void FitPages();

protected:
    void OnPageShown(wxWizardEvent& event);
    // Fits the wizard to its pages, then centres it on its parent rather
    // than on the screen.
    void DoWizardLayout() override;
};

// A page of a bxWizard. Enter on the page presses Next.
class bxWizardPage : public wxWizardPage
{
public:
    bxWizardPage(bxWizard* wizard, int pageId, wxWizardPage* prev, const wxString& heading);
    ~bxWizardPage() override;

    wxWizardPage* GetPrev() const override { return m_Prev; }
    wxWizardPage* GetNext() const override { return m_Next; }

    virtual void OnKey(wxKeyEvent& event);

    // Acts as a click on the wizard's Next button.
    void PressNext();
    // Drops the pages after this one and asks the wizard again for this
    // page's successor; returns what the wizard gave (possibly null). While
    // the wizard runs, a page that is not the one on show keeps its
    // successors and returns them.
    wxWizardPage* RebuildNextPages();

    wxStaticText* GetHeading() const { return m_Heading; }
    // The control that takes the keyboard focus when the page is shown;
    // null: the Next button.
    virtual wxWindow* GetFocusControl() const { return nullptr; }

    int m_PageId;
    wxWizardPage* m_Prev;
    wxWizardPage* m_Next;
    wxBoxSizer* m_HeadingSizer;

protected:
    // Lets Enter in one of the page's own controls press Next too (key
    // events do not travel from a control to its page by themselves).
    void ForwardKeys(wxWindow* control);
    bxWizard* GetWizard() const { return m_Wizard; }
    // Sets the page's sizer and breaks the heading into lines no wider than
    // the page's other content, so every line of it is laid out and shown.
    void SetPageSizer(wxSizer* sizer);

private:
    bxWizard* m_Wizard;
    wxStaticText* m_Heading = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// Collects a bit mask: bit i is set while the box of item i is ticked.
// The mask has 32 bits; items from the 33rd on cannot be recorded.
class bxWizardPageCheckListBox : public bxWizardPage
{
public:
    bxWizardPageCheckListBox(bxWizard* wizard, int pageId, wxWizardPage* prev, unsigned* mask,
                             const wxString& label, const wxArrayString& items, const wxString& heading);

    void SetMask(unsigned mask);
    wxCheckListBox* GetCheckListBox() const { return m_CheckListBox; }
    wxWindow* GetFocusControl() const override;

protected:
    void OnCheckListBox(wxCommandEvent& event);

private:
    unsigned* m_Mask;
    wxCheckListBox* m_CheckListBox;

    wxDECLARE_EVENT_TABLE();
};

// Collects a whole number within a range.
class bxWizardPageSpinCtrl : public bxWizardPage
{
public:
    bxWizardPageSpinCtrl(bxWizard* wizard, int pageId, wxWizardPage* prev, int* value, const wxString& label,
                         int min, int max, const wxString& heading);

    wxSpinCtrl* GetSpinCtrl() const { return m_SpinCtrl; }
    wxWindow* GetFocusControl() const override;

protected:
    void OnSpinCtrl(wxCommandEvent& event);
    // Moving on is refused while the field shows another number than the
    // one the page keeps.
    void OnPageChanging(wxWizardEvent& event);

private:
    int* m_Value;
    wxSpinCtrl* m_SpinCtrl;
    // The field's text as the operator last had it before them.
    wxString m_ShownText;

    wxDECLARE_EVENT_TABLE();
};

// Collects a text.
class bxWizardPageTextCtrl : public bxWizardPage
{
public:
    static constexpr int TEXT_ID = 6000;

    bxWizardPageTextCtrl(bxWizard* wizard, int pageId, wxWizardPage* prev, const wxString& label,
                         const wxString& initialText, wxString* text, const wxString& heading);

    virtual void OnText(wxCommandEvent& event);

    wxTextCtrl* GetTextCtrl() const { return m_TextCtrl; }
    wxWindow* GetFocusControl() const override;

private:
    wxString* m_Text;
    wxTextCtrl* m_TextCtrl;
};

// Collects a text and a whole number within a range.
class bxWizardPageTextAndSpinCtrl : public bxWizardPage
{
public:
    static constexpr int TEXT_ID = 6000;
    static constexpr int SPIN_ID = 6001;

    bxWizardPageTextAndSpinCtrl(bxWizard* wizard, int pageId, wxWizardPage* prev, const wxString& label,
                                const wxString& initialText, wxString* text, int* value,
                                const wxString& secondLabel, int min, int max, const wxString& heading);

    wxTextCtrl* GetTextCtrl() const { return m_TextCtrl; }
    wxWindow* GetFocusControl() const override;
    wxSpinCtrl* GetSpinCtrl() const { return m_SpinCtrl; }

protected:
    void OnControlChanged(wxCommandEvent& event);
    void OnPageChanging(wxWizardEvent& event);

private:
    wxString* m_Text;
    int* m_Value;
    wxTextCtrl* m_TextCtrl;
    wxSpinCtrl* m_SpinCtrl;
    // The number field's text as the operator last had it before them.
    wxString m_ShownText;
};

#endif
