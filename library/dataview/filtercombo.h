#ifndef BX_LIBRARY_DATAVIEW_FILTERCOMBO_H
#define BX_LIBRARY_DATAVIEW_FILTERCOMBO_H

#include "library/dataview/filtercompletion.h"
#include "library/object/filter.h"

#include <wx/combo.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

class wxButton;
class wxTextCtrl;

// Sent to the filter field's parent when the filter is to be (re)applied;
// the parent then asks the field for the objects that pass.
wxDECLARE_EVENT(bxEVT_FILTER_CHANGED, wxCommandEvent);
// Sent to the parent on Shift+Enter with the text up to the caret.
wxDECLARE_EVENT(bxEVT_FILTER_ENTER, wxCommandEvent);

// The popup list of past filters: a one-column report list without header.
class wxListViewComboPopup : public wxListView, public wxComboPopup
{
public:
    void Init() override { m_Value = -1; }
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override { return this; }
    void SetStringValue(const wxString& text) override;
    wxString GetStringValue() const override;

    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    // Escape closes the box without a pick.
    void OnKeyDown(wxKeyEvent& event);

    int GetPicked() const { return m_Value; }

private:
    int m_Value = -1;

    wxDECLARE_EVENT_TABLE();
};

// The filter field above object lists and data views: a one-line text field
// that completes the typed word from column labels and past filters, a "v"
// button with the last 20 filters and an optional "Refresh" button. 300 ms
// after the last change it tells its parent to apply the filter.
class bxFilterComboCtrl : public wxPanel
{
public:
    static constexpr int ID_TEXT = 6000;
    static constexpr int ID_HISTORY_BUTTON = 6001;
    static constexpr int ID_REFRESH = 6002;
    static constexpr int ID_TIMER = 6004;

    bxFilterComboCtrl(wxWindow* parent, wxWindowID id, bxObjectWithPropertiesPool* objects,
                      const wxString& baseFilter = wxString(), bool completeWhileTyping = true,
                      bool refreshButton = false);
    ~bxFilterComboCtrl() override;

    // Registers a column with the filter and offers its label for completion.
    void AddColumn(const wxString& label, const wxString& name);
    // The objects that pass the typed filter and the base filter; the list
    // belongs to the control and is rebuilt by the next call. After
    // Alt+Enter every object of the result is selected, once.
    bxObjectWithPropertiesPool* GetFiltered();
    void GetFilteredList(bxObjectWithPropertiesPool& list);
    // Whether Alt+Enter asked for every object of the next result to be
    // selected; the request is taken, so GetFiltered selects nothing. For a
    // list that selects the objects once their rows exist.
    bool TakeSelectAllRequest();
    // The filter text that GetFiltered applies.
    wxString GetFilterText() const;

    bool SetBackgroundColour(const wxColour& colour) override;

    void AddToHistory(const wxString& text);
    void MoveHistoryToFront(const wxString& text);
    bool AutoComplete(const wxString& typed);
    wxArrayString GetCompletions(const wxString& prefix) const { return m_Completion.GetCompletions(prefix); }
    void HighlightText(const wxString& typed, const wxString& suggestion, int caret);
    void FillPopup();

    wxTextCtrl* GetTextCtrl() const { return m_Text; }
    wxButton* GetHistoryButton() const { return m_HistoryButton; }
    wxButton* GetRefreshButton() const { return m_RefreshButton; }
    wxComboCtrl* GetHistoryCombo() const { return m_HistoryCombo; }
    wxListViewComboPopup* GetHistoryPopup() const { return m_HistoryPopup; }
    bxFilter& GetFilter() { return *m_Filter; }
    const wxArrayString& GetHistory() const { return m_Completion.GetHistory(); }
    const wxString& GetSuggestion() const { return m_Completion.GetSuggestion(); }
    int GetCompletionPoint() const { return m_Completion.GetCompletionPoint(); }
    bool IsDelayPending() const { return m_Timer.IsRunning(); }
    const wxString& GetBaseFilter() const { return m_BaseFilter; }

    void OnText(wxCommandEvent& event);
    void OnHistoryButton(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnComboBox(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnTextKeyDown(wxKeyEvent& event);

private:
    // Completes (or takes the caret as the end of the typed part) and asks
    // the parent to apply the filter.
    void Apply(bool typedEndsAtCompletionPoint);
    void SendFilterChanged(wxObject* sender);
    // The colours of the typed part and of the suggestion suit the field's
    // background.
    wxColour TypedColour() const;
    wxTextAttr SuggestionStyle() const;
    void EndAtLineBreak();
    // Plain Enter: the typed part goes to the history.
    void EndFilter();
    // A change still waiting for the delay is applied now.
    void ApplyPendingStep();
    // Nothing is selected and all that follows the caret is the suggestion.
    bool OnlySuggestionAfterCaret() const;
    // Removes the suggestion after the caret and returns the typed text.
    wxString DropSuggestion();

    wxTextCtrl* m_Text = nullptr;
    wxButton* m_HistoryButton = nullptr;
    wxButton* m_RefreshButton = nullptr;
    wxComboCtrl* m_HistoryCombo = nullptr;
    wxListViewComboPopup* m_HistoryPopup = nullptr;
    wxTimer m_Timer;
    int m_Delay = 300;
    wxWindow* m_Target;
    bxFilter* m_Filter;
    wxString m_BaseFilter;
    wxString m_LastText;
    bxFilterCompletion m_Completion;
    bool m_WholeTextTyped = false;
    bool m_CompleteWhileTyping;
    bool m_SelectAllPending = false;

    wxDECLARE_EVENT_TABLE();
};

#endif
