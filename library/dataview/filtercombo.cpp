#include "library/dataview/filtercombo.h"

#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/utils.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxDEFINE_EVENT(bxEVT_FILTER_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_FILTER_ENTER, wxCommandEvent);

namespace
{
bool IsDark(const wxColour& colour)
{
    return colour.IsOk() && colour.GetLuminance() < 0.5;
}
}

// Black typed text with a light grey suggestion on a light field; on a dark
// field the typed part is near white and the suggestion a dimmer grey, both
// readable.
wxColour bxFilterComboCtrl::TypedColour() const
{
    return IsDark(m_Text ? m_Text->GetBackgroundColour() : wxColour()) ? wxColour(235, 235, 235)
                                                                        : wxColour(0, 0, 0);
}

wxTextAttr bxFilterComboCtrl::SuggestionStyle() const
{
    const wxColour background = m_Text ? m_Text->GetBackgroundColour() : wxColour();
    if (IsDark(background))
        return wxTextAttr(wxColour(150, 150, 150), background);
    return wxTextAttr(*wxLIGHT_GREY, *wxWHITE);
}

// ---------------------------------------------------------------------------
// The history popup

wxBEGIN_EVENT_TABLE(wxListViewComboPopup, wxListView)
    EVT_MOTION(wxListViewComboPopup::OnMotion)
    EVT_LEFT_DOWN(wxListViewComboPopup::OnLeftDown)
    EVT_KEY_DOWN(wxListViewComboPopup::OnKeyDown)
wxEND_EVENT_TABLE()

bool wxListViewComboPopup::Create(wxWindow* parent)
{
    return wxListView::Create(parent, 1, wxPoint(0, 0), wxDefaultSize,
                              wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxBORDER_NONE,
                              wxDefaultValidator, "listCtrl");
}

void wxListViewComboPopup::SetStringValue(const wxString& text)
{
    for (long row = 0; row < GetItemCount(); ++row)
        if (GetItemText(row) == text)
        {
            wxListView::Select(row);
            return;
        }
}

wxString wxListViewComboPopup::GetStringValue() const
{
    if (m_Value >= 0 && m_Value < GetItemCount())
        return GetItemText(m_Value);
    return wxString();
}

void wxListViewComboPopup::OnMotion(wxMouseEvent& event)
{
    const int y = event.GetPosition().y;
    for (long row = 0; row < GetItemCount(); ++row)
    {
        wxRect rect;
        GetItemRect(row, rect);
        const bool inside = y >= rect.GetTop() && y <= rect.GetBottom();
        wxListView::Select(row, inside);
    }
}

void wxListViewComboPopup::OnKeyDown(wxKeyEvent& event)
{
    // The toolkit's combo hands the box's keys to the list; a list of its
    // own kind closes on Escape, this one must do so itself.
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        Dismiss();
        return;
    }
    event.Skip();
}

void wxListViewComboPopup::OnLeftDown(wxMouseEvent& WXUNUSED(event))
{
    if (GetItemCount() > 0)
    {
        m_Value = static_cast<int>(GetFirstSelected());
        wxComboCtrl* combo = GetComboCtrl();
        if (m_Value >= 0 && combo)
        {
            wxCommandEvent picked(wxEVT_COMBOBOX, combo->GetId());
            picked.SetEventObject(combo);
            picked.SetString(GetItemText(m_Value));
            combo->GetEventHandler()->ProcessEvent(picked);
        }
    }
    Dismiss();
}

// ---------------------------------------------------------------------------
// The filter field

wxBEGIN_EVENT_TABLE(bxFilterComboCtrl, wxPanel)
    EVT_TEXT(bxFilterComboCtrl::ID_TEXT, bxFilterComboCtrl::OnText)
    EVT_BUTTON(bxFilterComboCtrl::ID_HISTORY_BUTTON, bxFilterComboCtrl::OnHistoryButton)
    EVT_BUTTON(bxFilterComboCtrl::ID_REFRESH, bxFilterComboCtrl::OnRefresh)
    EVT_COMBOBOX(wxID_ANY, bxFilterComboCtrl::OnComboBox)
    EVT_TIMER(bxFilterComboCtrl::ID_TIMER, bxFilterComboCtrl::OnTimer)
wxEND_EVENT_TABLE()

bxFilterComboCtrl::bxFilterComboCtrl(wxWindow* parent, wxWindowID id, bxObjectWithPropertiesPool* objects,
                                     const wxString& baseFilter, bool completeWhileTyping,
                                     bool refreshButton)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_Timer(this, ID_TIMER),
      m_Target(parent),
      m_Filter(nullptr),
      m_BaseFilter(baseFilter),
      m_CompleteWhileTyping(completeWhileTyping)
{
    const float scale = static_cast<float>(wxScreenDC().GetPPI().x) / 100.0f;

    m_HistoryCombo = new wxComboCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                     0x400, wxDefaultValidator, "comboBox");
    m_HistoryPopup = new wxListViewComboPopup();
    m_HistoryCombo->SetPopupControl(m_HistoryPopup);
    m_HistoryCombo->Hide();

    // A one-line view of a multi-line field: no wrapping and no scroll bar,
    // so the suggestion stays on the typed line.
    m_Text = new wxTextCtrl(this, ID_TEXT, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_RICH | wxTE_DONTWRAP | wxTE_NO_VSCROLL, wxDefaultValidator,
                            "text");
    // One line of the field's own font with the field's frame. The screen's
    // pixel density says nothing about the font size the desktop sets, and
    // a field sized from it cut off the descenders of a larger font.
    const int height = m_Text->GetSizeFromTextSize(-1, m_Text->GetCharHeight()).GetHeight();
    m_Text->SetInitialSize(wxSize(-1, height));
    m_HistoryButton = new wxButton(this, ID_HISTORY_BUTTON, "v", wxDefaultPosition, wxDefaultSize,
                                   wxBU_EXACTFIT, wxDefaultValidator, "button");
    // Some themes pad buttons so much that the label would not fit.
    m_HistoryButton->SetInitialSize(
        wxSize(wxMax(static_cast<int>(28 * scale), m_HistoryButton->GetBestSize().GetWidth()), height));
    if (refreshButton)
    {
        m_RefreshButton = new wxButton(this, ID_REFRESH, _("Refresh"), wxDefaultPosition, wxSize(-1, height),
                                       0, wxDefaultValidator, "button");
        m_RefreshButton->SetToolTip(_("Reapply the filter"));
    }

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_Text, 1, wxEXPAND | wxALL, 0);
    row->Add(m_HistoryButton, 0, wxLEFT, 3);
    if (m_RefreshButton)
        row->Add(m_RefreshButton, 0, wxLEFT, 3);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 0);
    SetSizer(column);

    m_Filter = new bxFilter(objects);
    m_HistoryPopup->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, -1);
    m_Text->Bind(wxEVT_KEY_DOWN, &bxFilterComboCtrl::OnTextKeyDown, this);
}

bxFilterComboCtrl::~bxFilterComboCtrl()
{
    m_Timer.Stop();
    m_Text->Unbind(wxEVT_KEY_DOWN, &bxFilterComboCtrl::OnTextKeyDown, this);
    delete m_Filter;
}

void bxFilterComboCtrl::AddColumn(const wxString& label, const wxString& name)
{
    m_Filter->AddColumn(label, name);
    m_Completion.AddCandidate(label);
}

wxString bxFilterComboCtrl::GetFilterText() const
{
    return bxFilterCompletion::ComposeFilter(m_Text->GetValue(), m_Completion.GetCompletionPoint(),
                                             m_BaseFilter);
}

bxObjectWithPropertiesPool* bxFilterComboCtrl::GetFiltered()
{
    bxObjectWithPropertiesPool* result = m_Filter->GetFiltered(GetFilterText());
    if (m_SelectAllPending)
    {
        m_SelectAllPending = false;
        for (bxObjectWithProperties* object : *result)
            object->SetSelected(true, true);
    }
    return result;
}

void bxFilterComboCtrl::GetFilteredList(bxObjectWithPropertiesPool& list)
{
    m_Filter->GetFilteredInto(list, GetFilterText());
    if (m_SelectAllPending)
    {
        m_SelectAllPending = false;
        for (bxObjectWithProperties* object : list)
            object->SetSelected(true, true);
    }
}

bool bxFilterComboCtrl::TakeSelectAllRequest()
{
    const bool requested = m_SelectAllPending;
    m_SelectAllPending = false;
    return requested;
}

bool bxFilterComboCtrl::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = wxPanel::SetBackgroundColour(colour);
    if (m_Text)
    {
        m_Text->SetBackgroundColour(colour);
        m_Text->SetForegroundColour(TypedColour());
        m_Text->SetDefaultStyle(wxTextAttr(TypedColour()));
    }
    return changed;
}

void bxFilterComboCtrl::AddToHistory(const wxString& text)
{
    if (m_Completion.AddToHistory(text))
        FillPopup();
}

void bxFilterComboCtrl::MoveHistoryToFront(const wxString& text)
{
    m_Completion.MoveHistoryToFront(text);
    FillPopup();
}

void bxFilterComboCtrl::FillPopup()
{
    m_HistoryPopup->DeleteAllItems();
    const wxArrayString& history = m_Completion.GetHistory();
    for (size_t i = 0; i < history.size(); ++i)
        m_HistoryPopup->InsertItem(static_cast<long>(i), history[i]);
}

bool bxFilterComboCtrl::AutoComplete(const wxString& typed)
{
    m_Text->SetDefaultStyle(wxTextAttr(TypedColour()));
    const bxCompletionResult result = m_Completion.Complete(typed);
    if (typed.empty())
    {
        m_Text->ChangeValue(wxString());
        return false;
    }
    HighlightText(typed, result.m_Suggestion, result.m_CompletionPoint);
    return result.m_Suggested;
}

void bxFilterComboCtrl::HighlightText(const wxString& typed, const wxString& suggestion, int caret)
{
    m_Text->ChangeValue(typed + suggestion);
    const long typedEnd = static_cast<long>(typed.length());
    const long end = m_Text->GetLastPosition();
    if (typedEnd > 0)
        m_Text->SetStyle(0, typedEnd, wxTextAttr(TypedColour()));
    if (!suggestion.empty())
        m_Text->SetStyle(typedEnd, end, SuggestionStyle());
    m_Text->SetInsertionPoint(caret);
    m_Text->SetDefaultStyle(wxTextAttr(TypedColour()));
}

void bxFilterComboCtrl::SendFilterChanged(wxObject* sender)
{
    wxCommandEvent changed(bxEVT_FILTER_CHANGED, GetId());
    changed.SetEventObject(sender);
    if (m_Target)
        m_Target->GetEventHandler()->ProcessEvent(changed);
}

void bxFilterComboCtrl::OnText(wxCommandEvent& WXUNUSED(event))
{
    // The change event arrives while the field is still inserting; the
    // buffer may only be rewritten once that is over.
    if (m_Text->GetValue().EndsWith("\n"))
        CallAfter(&bxFilterComboCtrl::EndAtLineBreak);
    m_Timer.Start(m_Delay, wxTIMER_ONE_SHOT);
}

void bxFilterComboCtrl::EndAtLineBreak()
{
    // A line break at the end (pasted, or typed where the key was not
    // caught) ends the filter instead of starting a second line.
    wxString text = m_Text->GetValue();
    if (!text.EndsWith("\n"))
        return;
    text = text.BeforeLast('\n');
    if (text.EndsWith("\r"))
        text = text.BeforeLast('\r');
    m_Text->ChangeValue(text);
    m_Text->SetInsertionPointEnd();
    EndFilter();
}

void bxFilterComboCtrl::ApplyPendingStep()
{
    if (m_Timer.IsRunning())
    {
        m_Timer.Stop();
        if (m_Text->GetValue() != m_LastText)
            Apply(false);
    }
}

void bxFilterComboCtrl::EndFilter()
{
    // A change still waiting for the delay is applied first, so that the
    // history receives what was typed and not the previous step.
    ApplyPendingStep();
    AddToHistory(bxFilterCompletion::TypedPart(m_Text->GetValue(), m_Completion.GetCompletionPoint()));
}

void bxFilterComboCtrl::Apply(bool typedEndsAtCompletionPoint)
{
    const wxString text = m_Text->GetValue();
    if (m_CompleteWhileTyping)
    {
        if (m_WholeTextTyped)
        {
            m_WholeTextTyped = false;
            const size_t end = typedEndsAtCompletionPoint
                                   ? static_cast<size_t>(m_Completion.GetCompletionPoint())
                                   : text.length();
            AutoComplete(text.Left(end));
        }
        else
        {
            const int caret = static_cast<int>(m_Text->GetInsertionPoint());
            const bxCompletionResult result = m_Completion.Complete(text, caret, false);
            if (result.m_Changed)
            {
                AutoComplete(text.Left(static_cast<size_t>(caret)));
            }
            else
            {
                // Edited inside: all of it is typed now, a former grey
                // tail included.
                m_Text->SetStyle(0, m_Text->GetLastPosition(), wxTextAttr(TypedColour()));
                m_Text->SetDefaultStyle(wxTextAttr(TypedColour()));
            }
        }
    }
    else
    {
        // Without completion the whole text is typed, wherever the caret is.
        m_Completion.SetCompletionPoint(static_cast<int>(text.length()));
    }
    // What the field shows now, suggestion included: a later change event
    // without a change (Up, Down, caret moves) applies nothing.
    m_LastText = m_Text->GetValue();
    SendFilterChanged(this);
}

void bxFilterComboCtrl::OnTimer(wxTimerEvent& WXUNUSED(event))
{
    m_Timer.Stop();
    if (m_Text->GetValue() == m_LastText)
        return;
    Apply(false);
    m_Text->SetFocus();
}

void bxFilterComboCtrl::OnRefresh(wxCommandEvent& WXUNUSED(event))
{
    m_Timer.Stop();
    Apply(true);
}

void bxFilterComboCtrl::OnHistoryButton(wxCommandEvent& WXUNUSED(event))
{
    // With no past filter there is nothing to pick: no empty box opens
    // (the toolkit's popup, empty, takes no Escape to close it).
    if (GetHistory().empty())
    {
        wxBell();
        return;
    }
    const int width = GetClientSize().GetWidth();
    m_HistoryCombo->SetSize(width, 40);
    m_HistoryPopup->SetColumnWidth(0, wxMax(width - 25, 10));
    m_HistoryCombo->Popup();
}

void bxFilterComboCtrl::OnComboBox(wxCommandEvent& event)
{
    const wxString picked = event.GetString();
    if (picked.empty())
        return;
    m_Timer.Stop();
    m_Completion.Accept(static_cast<int>(picked.length()));
    m_WholeTextTyped = true;
    HighlightText(picked, wxString(), static_cast<int>(picked.length()));
    MoveHistoryToFront(picked);
    SendFilterChanged(this);
}

wxString bxFilterComboCtrl::DropSuggestion()
{
    // What stands before the caret is what was typed; the rest is the grey
    // suggestion, which goes.
    const long caret = m_Text->GetInsertionPoint();
    const wxString kept = m_Text->GetValue().Left(static_cast<size_t>(caret));
    m_Text->ChangeValue(kept);
    m_Text->SetStyle(0, m_Text->GetLastPosition(), wxTextAttr(TypedColour()));
    m_Text->SetDefaultStyle(wxTextAttr(TypedColour()));
    m_Completion.ClearSuggestion();
    m_Completion.SetCompletionPoint(static_cast<int>(kept.length()));
    return kept;
}

bool bxFilterComboCtrl::OnlySuggestionAfterCaret() const
{
    long from = 0, to = 0;
    m_Text->GetSelection(&from, &to);
    if (from != to)
        return false;
    const wxString& suggestion = m_Completion.GetSuggestion();
    const wxString text = m_Text->GetValue();
    const long caret = m_Text->GetInsertionPoint();
    return caret >= 0 && static_cast<size_t>(caret) + suggestion.length() == text.length() &&
           text.EndsWith(suggestion);
}

void bxFilterComboCtrl::OnTextKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    const bool suggestion = m_Completion.HasSuggestion();

    if (enter && event.AltDown())
    {
        // The typed part ends where the last applied step left it; keys
        // typed since then would otherwise be cut off and more objects
        // selected than the field's filter passes.
        ApplyPendingStep();
        m_SelectAllPending = true;
        SendFilterChanged(m_Text);
        return;
    }
    if (enter && event.ShiftDown())
    {
        wxCommandEvent entered(bxEVT_FILTER_ENTER, GetId());
        entered.SetEventObject(m_Target);
        entered.SetString(m_Text->GetValue().Left(static_cast<size_t>(m_Text->GetInsertionPoint())));
        if (m_Target)
            m_Target->GetEventHandler()->ProcessEvent(entered);
        return;
    }
    if (enter)
    {
        // A one-line filter: Enter never breaks the line.
        EndFilter();
        return;
    }
    if (key == WXK_RIGHT && suggestion)
    {
        m_WholeTextTyped = true;
        m_Text->SetInsertionPointEnd();
        const long end = m_Text->GetLastPosition();
        m_Completion.Accept(static_cast<int>(m_Text->GetValue().length()));
        m_Text->SetStyle(0, end, wxTextAttr(TypedColour()));
        m_Text->SetDefaultStyle(wxTextAttr(TypedColour()));
        SendFilterChanged(m_Text);
        m_Text->SetFocus();
        event.Skip();
        return;
    }
    if (key == WXK_LEFT && suggestion)
    {
        const wxString kept = DropSuggestion();
        m_Text->SetInsertionPoint(kept.empty() ? 0 : static_cast<long>(kept.length()) - 1);
        SendFilterChanged(m_Text);
        return;
    }
    if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE || key == WXK_BACK) && suggestion &&
        OnlySuggestionAfterCaret())
    {
        // The grey tail is not text the user typed: deleting removes it as
        // a whole, and what was typed is the filter.
        m_Timer.Stop();
        m_LastText = DropSuggestion();
        m_Text->SetInsertionPointEnd();
        SendFilterChanged(m_Text);
        return;
    }
    if ((key == WXK_UP || key == WXK_DOWN) && suggestion)
    {
        const bool stepped = key == WXK_UP ? m_Completion.StepForward() : m_Completion.StepBack();
        if (stepped)
        {
            wxCommandEvent again(wxEVT_TEXT, ID_TEXT);
            OnText(again);
        }
        return;
    }
    if (!suggestion)
        m_Text->SetDefaultStyle(wxTextAttr(TypedColour()));
    event.Skip();
}
