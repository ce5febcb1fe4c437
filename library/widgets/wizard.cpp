#include "library/widgets/wizard.h"

#include "library/widgets/toplevelplacement.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/intl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{
// An out-of-range start value becomes 1 (or the minimum when 1 is out of
// range too). It is set before the page asks for its successors, so the
// rest of the chain is built from the value the page shows.
wxWizardPage* PrepareStartValue(int* value, int min, int max, wxWizardPage* prev)
{
    if (value && (*value > max || *value < min))
        *value = (1 >= min && 1 <= max) ? 1 : min;
    return prev;
}

// The width of the pages' text fields and lists.
constexpr int FIELD_WIDTH = 250;

int StartValue(const int* value, int min)
{
    return value ? *value : min;
}

// The spin control reads a number past its range as the nearest end while
// its field still shows what was typed. Leaving the page then would keep a
// number the operator never saw: the page stays, the field shows the number
// that is kept, and the next Next moves on with it.
//
// The toolkit also rewrites such a number to the nearest end as the field
// loses the focus, and a mouse click on Next takes the focus before the
// click is reported: by then the field already matches. So what counts is
// the text the field showed while the operator had it (noted by
// NoteShownText), not the text it holds when the page is left.
bool ShowsKeptNumber(wxSpinCtrl* spin, wxString* shown, int* value)
{
    if (!spin)
        return true;
    const int kept = spin->GetValue();
    long typed = 0;
    const bool same = shown->Trim(true).Trim(false).ToLong(&typed) && typed == kept;
    if (value)
        *value = kept;
    *shown = wxString::Format("%d", kept);
    if (same)
        return true;
    spin->SetValue(kept);
    spin->SetFocus();
    spin->SetSelection(-1, -1);
    wxBell();
    return false;
}

// Called for every change of the field's text. A change from a number past
// the range to the nearest end of it, made once the toolkit has taken the
// focus from the field, is the toolkit's doing as the field loses the focus,
// which the operator has not looked at: the number typed stays the one
// shown. Every other change is what the field shows, also one step to the
// end of the range that the operator made (a Backspace from 99999 to 9999).
void NoteShownText(wxSpinCtrl* spin, wxString* shown)
{
    const wxString now = spin->GetTextValue();
    long before = 0;
    long after = 0;
    if (!bxHoldsToolkitFocus(spin) && shown->ToLong(&before) && now.ToLong(&after) &&
        ((before > spin->GetMax() && after == spin->GetMax()) || (before < spin->GetMin() && after == spin->GetMin())))
        return;
    *shown = now;
}

// Next stays on a page whose field did not show the number it keeps. A veto
// is heeded only from an event handled, not skipped. Back leaves freely; the
// page, shown again, shows the number it keeps, which then counts as seen.
void StayUnlessKeptNumberShown(wxWizardEvent& event, wxSpinCtrl* spin, wxString* shown, int* value)
{
    if (!event.GetDirection() && spin)
        *shown = wxString::Format("%d", spin->GetValue());
    if (event.GetDirection() && !ShowsKeptNumber(spin, shown, value))
        event.Veto();
    else
        event.Skip();
}

// Room in the field for the widest number of the range, in the field's own
// font; the toolkit's default counts characters of an average width.
void FitToRange(wxSpinCtrl* spin, int min, int max)
{
    int widest = 0;
    for (const wxString& text : {wxString::Format("%d", min), wxString::Format("%d", max)})
        widest = std::max(widest, spin->GetTextExtent(text).GetWidth());
    const wxSize fit = spin->GetSizeFromTextSize(widest);
    const wxSize best = spin->GetBestSize();
    spin->SetMinSize(wxSize(std::max(fit.x, best.x), std::max(fit.y, best.y)));
    spin->SetSize(spin->GetMinSize());
}
}

// ---------------------------------------------------------------------------
// bxWizard

bxWizard::bxWizard(wxWindow* parent, const wxString& title, const wxBitmapBundle& bitmap)
    : wxWizard(parent, wxID_ANY, title, bitmap, wxDefaultPosition, wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &bxWizard::OnPageShown, this);
}

bool bxWizard::Run()
{
    wxWizardPage* first = GetPage(FIRST_PAGE_ID, nullptr);
    if (!first)
        return false;
    // The page area is sized to the largest page of the chain, so that no
    // page (at whatever font size) is cut to the toolkit's default size.
    GetPageAreaSizer()->Add(first);
    return RunWizard(first);
}

void bxWizard::DoWizardLayout()
{
    wxWizard::DoWizardLayout();
    // Placed only once it has the size of its largest page: placed before,
    // the grown wizard would reach down past the main window. Centred on
    // the main window, not on the pane that opened it.
    if (GetParent())
        bxCentreOnMainWindow(this);
}

void bxWizard::FitPages()
{
    wxSizer* area = GetPageAreaSizer();
    if (!area || !GetCurrentPage())
        return;
    // What the chain from the first page on needs now, against what the
    // page area has. (The wizard's own layout cannot be asked: it counts
    // the page area only while the first page is the one on show.)
    const wxSize needed = area->CalcMin();
    const wxSize now = area->GetSize();
    const wxSize grow(std::max(0, needed.x - now.x), std::max(0, needed.y - now.y));
    if (grow.x == 0 && grow.y == 0)
        return;
    const wxSize least = GetMinSize();
    if (least.IsFullySpecified())
        SetMinSize(least + grow);
    const wxPoint at = area->GetPosition();
    SetSize(GetSize() + grow);
    Layout();
    area->SetDimension(at, now + grow);
}

bool bxWizard::HasNextPage(wxWizardPage* page)
{
    return page && page->GetNext() != nullptr;
}

bool bxWizard::HasPrevPage(wxWizardPage* page)
{
    return page && page->GetPrev() != nullptr;
}

void bxWizard::UpdateNextButton()
{
    wxWizardPage* page = GetCurrentPage();
    auto* next = wxDynamicCast(FindWindow(wxID_FORWARD), wxButton);
    if (!page || !next)
        return;
    // The toolkit's own texts, so that a translation applies alike.
    const wxString label = HasNextPage(page) ? _("&Next >") : _("&Finish");
    if (next->GetLabel() != label)
        next->SetLabel(label);
}

void bxWizard::OnPageShown(wxWizardEvent& event)
{
    event.Skip();
    auto* next = wxDynamicCast(FindWindow(wxID_FORWARD), wxButton);
    if (next)
        next->SetDefault();
    // A page that asks for an answer to be typed takes the keys at once;
    // Enter there still presses Next.
    auto* page = dynamic_cast<bxWizardPage*>(GetCurrentPage());
    wxWindow* control = page ? page->GetFocusControl() : nullptr;
    if (control)
        control->SetFocus();
    else if (next)
        next->SetFocus();
}

// ---------------------------------------------------------------------------
// bxWizardPage

// clang-format off
wxBEGIN_EVENT_TABLE(bxWizardPage, wxWizardPage)
    EVT_KEY_DOWN(bxWizardPage::OnKey)
wxEND_EVENT_TABLE()
// clang-format on

bxWizardPage::bxWizardPage(bxWizard* wizard, int pageId, wxWizardPage* prev, const wxString& heading)
    : wxWizardPage(wizard), m_PageId(pageId), m_Prev(prev), m_Next(nullptr), m_HeadingSizer(nullptr),
      m_Wizard(wizard)
{
    m_Next = wizard ? wizard->GetPage(m_PageId, this) : nullptr;
    m_HeadingSizer = new wxBoxSizer(wxHORIZONTAL);
    m_Heading = new wxStaticText(this, wxID_ANY, heading, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_HeadingSizer->Add(m_Heading, 0, wxTOP, 10);
}

void bxWizardPage::SetPageSizer(wxSizer* sizer)
{
    SetSizer(sizer);
    wxSizerItem* item = sizer->GetItem(m_HeadingSizer);
    if (!item || m_Heading->GetLabel().empty())
        return;
    // The heading's own border inside the page's layout.
    const int border = (item->GetFlag() & wxLEFT ? item->GetBorder() : 0) +
                       (item->GetFlag() & wxRIGHT ? item->GetBorder() : 0);
    sizer->Show(m_HeadingSizer, false, true);
    const int content = sizer->CalcMin().GetWidth();
    sizer->Show(m_HeadingSizer, true, true);
    // A page is at least as wide as a text field with its borders.
    const int width = std::max(content, FIELD_WIDTH + 10) - border;
    m_Heading->Wrap(width);
    m_Heading->SetMinSize(m_Heading->GetBestSize());
}

bxWizardPage::~bxWizardPage()
{
    // A page kind places the heading in its layout, which then owns it.
    wxSizer* layout = GetSizer();
    if (!layout || !layout->GetItem(m_HeadingSizer, true))
        delete m_HeadingSizer;
}

void bxWizardPage::ForwardKeys(wxWindow* control)
{
    control->Bind(wxEVT_KEY_DOWN, &bxWizardPage::OnKey, this);
}

void bxWizardPage::OnKey(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN)
        PressNext();
    else
        event.Skip();
}

void bxWizardPage::PressNext()
{
    // The wizard moves from its current page; when it is not running there
    // is nothing to move on from.
    if (!m_Wizard || !m_Wizard->GetCurrentPage())
        return;
    auto* next = wxDynamicCast(m_Wizard->FindWindow(wxID_FORWARD), wxButton);
    if (!next)
        return;
    wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
    click.SetEventObject(next);
    GetEventHandler()->ProcessEvent(click);
}

wxWizardPage* bxWizardPage::RebuildNextPages()
{
    // While the wizard runs, only the page on show may replace what follows
    // it. The toolkit commits a number typed into a spin control when the
    // control loses the focus, which happens as the page is hidden on the
    // way to the next one: the change then arrives from a page that is no
    // longer (or no longer visibly) current, and cutting its chain would
    // delete the page the wizard is about to show. The value itself is
    // already stored, and the pages after were built from the same parsed
    // text while it was typed.
    if (m_Wizard)
    {
        wxWizardPage* current = m_Wizard->GetCurrentPage();
        if (current && (current != this || !IsShown()))
            return m_Next;
    }
    // Every page after this one was built from the old answer: the whole
    // chain goes, so no page is left pointing at a deleted successor.
    wxWizardPage* page = m_Next;
    m_Next = nullptr;
    while (page)
    {
        wxWizardPage* after = page->GetNext();
        if (auto* ours = dynamic_cast<bxWizardPage*>(page))
            ours->m_Next = nullptr;
        page->Destroy();
        page = after;
    }
    wxWizardPage* created = m_Wizard ? m_Wizard->GetPage(m_PageId, this) : nullptr;
    m_Next = created;
    // Pressing Next now moves on or finishes by the new chain; the button
    // must say which, and the new pages must fit.
    if (m_Wizard && m_Wizard->GetCurrentPage() == this)
    {
        m_Wizard->UpdateNextButton();
        m_Wizard->FitPages();
    }
    return created;
}

// ---------------------------------------------------------------------------
// bxWizardPageCheckListBox

// clang-format off
wxBEGIN_EVENT_TABLE(bxWizardPageCheckListBox, bxWizardPage)
    EVT_CHECKLISTBOX(wxID_ANY, bxWizardPageCheckListBox::OnCheckListBox)
wxEND_EVENT_TABLE()
// clang-format on

bxWizardPageCheckListBox::bxWizardPageCheckListBox(bxWizard* wizard, int pageId, wxWizardPage* prev,
                                                   unsigned* mask, const wxString& label,
                                                   const wxArrayString& items, const wxString& heading)
    : bxWizardPage(wizard, pageId, prev, heading), m_Mask(mask), m_CheckListBox(nullptr)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxPoint(5, 5)), 0, wxALL, 5);
    m_CheckListBox = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(FIELD_WIDTH, 200), items, 0,
                                        wxDefaultValidator, "listBox");
    sizer->Add(m_CheckListBox, 0, wxEXPAND | wxALL, 5);
    sizer->Add(m_HeadingSizer, 0, wxALL, 5);
    SetPageSizer(sizer);
    ForwardKeys(m_CheckListBox);
    if (m_Mask)
        SetMask(*m_Mask);
}

wxWindow* bxWizardPageCheckListBox::GetFocusControl() const
{
    // Space then ticks the item under the focus instead of pressing Next.
    return m_CheckListBox;
}

void bxWizardPageCheckListBox::SetMask(unsigned mask)
{
    // Only the first 32 items have a bit.
    const unsigned count = std::min(m_CheckListBox->GetCount(), 32u);
    for (unsigned i = 0; i < count; ++i)
        m_CheckListBox->Check(i, (mask & (1u << i)) != 0);
}

void bxWizardPageCheckListBox::OnCheckListBox(wxCommandEvent&)
{
    unsigned mask = 0;
    const unsigned count = std::min(m_CheckListBox->GetCount(), 32u);
    for (unsigned i = 0; i < count; ++i)
        if (m_CheckListBox->IsChecked(i))
            mask |= 1u << i;
    if (m_Mask)
        *m_Mask = mask;
    RebuildNextPages();
}

// ---------------------------------------------------------------------------
// bxWizardPageSpinCtrl

// clang-format off
wxBEGIN_EVENT_TABLE(bxWizardPageSpinCtrl, bxWizardPage)
    EVT_TEXT(wxID_ANY, bxWizardPageSpinCtrl::OnSpinCtrl)
wxEND_EVENT_TABLE()
// clang-format on

bxWizardPageSpinCtrl::bxWizardPageSpinCtrl(bxWizard* wizard, int pageId, wxWizardPage* prev, int* value,
                                           const wxString& label, int min, int max, const wxString& heading)
    : bxWizardPage(wizard, pageId, PrepareStartValue(value, min, max, prev), heading), m_Value(value),
      m_SpinCtrl(nullptr)
{
    const int start = StartValue(m_Value, min);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxTOP, 10);
    m_SpinCtrl = new wxSpinCtrl(this, wxID_ANY, wxString::Format("%d", start), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS | wxSP_WRAP, min, max, start, "wxSpinCtrl");
    FitToRange(m_SpinCtrl, min, max);
    row->Add(m_SpinCtrl, 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 0, wxALL, 5);
    sizer->Add(m_HeadingSizer, 0, wxALL, 5);
    SetPageSizer(sizer);
    m_ShownText = m_SpinCtrl->GetTextValue();
    ForwardKeys(m_SpinCtrl);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &bxWizardPageSpinCtrl::OnPageChanging, this);
}

void bxWizardPageSpinCtrl::OnPageChanging(wxWizardEvent& event)
{
    StayUnlessKeptNumberShown(event, m_SpinCtrl, &m_ShownText, m_Value);
}

wxWindow* bxWizardPageSpinCtrl::GetFocusControl() const
{
    // Digits typed as the page opens go into the number.
    return m_SpinCtrl;
}

void bxWizardPageSpinCtrl::OnSpinCtrl(wxCommandEvent&)
{
    if (!m_SpinCtrl)
        return; // still being built
    NoteShownText(m_SpinCtrl, &m_ShownText);
    if (m_Value)
        *m_Value = m_SpinCtrl->GetValue();
    RebuildNextPages();
}

// ---------------------------------------------------------------------------
// bxWizardPageTextCtrl

bxWizardPageTextCtrl::bxWizardPageTextCtrl(bxWizard* wizard, int pageId, wxWizardPage* prev,
                                           const wxString& label, const wxString& initialText, wxString* text,
                                           const wxString& heading)
    : bxWizardPage(wizard, pageId, prev, heading), m_Text(text), m_TextCtrl(nullptr)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxTOP, 7);
    m_TextCtrl = new wxTextCtrl(this, TEXT_ID, initialText, wxDefaultPosition, wxSize(FIELD_WIDTH, -1), 0,
                                wxDefaultValidator, "text");
    sizer->Add(m_TextCtrl, 0, wxEXPAND | wxALL, 5);
    sizer->Add(m_HeadingSizer, 0, wxALL, 5);
    SetPageSizer(sizer);
    ForwardKeys(m_TextCtrl);
    m_TextCtrl->SelectAll();
    Bind(wxEVT_TEXT, &bxWizardPageTextCtrl::OnText, this, TEXT_ID);
}

wxWindow* bxWizardPageTextCtrl::GetFocusControl() const
{
    return m_TextCtrl;
}

void bxWizardPageTextCtrl::OnText(wxCommandEvent& event)
{
    if (event.GetId() != TEXT_ID)
        return;
    if (m_Text)
        *m_Text = m_TextCtrl->GetValue();
    RebuildNextPages();
}

// ---------------------------------------------------------------------------
// bxWizardPageTextAndSpinCtrl

bxWizardPageTextAndSpinCtrl::bxWizardPageTextAndSpinCtrl(bxWizard* wizard, int pageId, wxWizardPage* prev,
                                                         const wxString& label, const wxString& initialText,
                                                         wxString* text, int* value, const wxString& secondLabel,
                                                         int min, int max, const wxString& heading)
    : bxWizardPage(wizard, pageId, PrepareStartValue(value, min, max, prev), heading), m_Text(text),
      m_Value(value), m_TextCtrl(nullptr), m_SpinCtrl(nullptr)
{
    const int start = StartValue(m_Value, min);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxTOP, 7);
    m_TextCtrl = new wxTextCtrl(this, TEXT_ID, initialText, wxDefaultPosition, wxSize(FIELD_WIDTH, -1), 0,
                                wxDefaultValidator, "text");
    sizer->Add(m_TextCtrl, 0, wxEXPAND | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, secondLabel), 0, wxTOP, 10);
    m_SpinCtrl = new wxSpinCtrl(this, SPIN_ID, wxString::Format("%d", start), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS | wxSP_WRAP, min, max, start);
    FitToRange(m_SpinCtrl, min, max);
    row->Add(m_SpinCtrl, 0, wxALL, 5);
    sizer->Add(row, 0, wxALL, 5);
    sizer->Add(m_HeadingSizer, 0, wxALL, 5);
    SetPageSizer(sizer);
    ForwardKeys(m_TextCtrl);
    ForwardKeys(m_SpinCtrl);
    m_ShownText = m_SpinCtrl->GetTextValue();
    m_TextCtrl->SelectAll();
    Bind(wxEVT_TEXT, &bxWizardPageTextAndSpinCtrl::OnControlChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &bxWizardPageTextAndSpinCtrl::OnPageChanging, this);
}

void bxWizardPageTextAndSpinCtrl::OnPageChanging(wxWizardEvent& event)
{
    StayUnlessKeptNumberShown(event, m_SpinCtrl, &m_ShownText, m_Value);
}

wxWindow* bxWizardPageTextAndSpinCtrl::GetFocusControl() const
{
    return m_TextCtrl;
}

void bxWizardPageTextAndSpinCtrl::OnControlChanged(wxCommandEvent& event)
{
    if (!m_TextCtrl || !m_SpinCtrl)
        return; // still being built
    if (event.GetId() == TEXT_ID)
    {
        if (m_Text)
            *m_Text = m_TextCtrl->GetValue();
    }
    else if (event.GetId() == SPIN_ID)
    {
        NoteShownText(m_SpinCtrl, &m_ShownText);
        if (m_Value)
            *m_Value = m_SpinCtrl->GetValue();
    }
    RebuildNextPages();
}
