#ifndef BX_LIBRARY_DATAVIEW_FILTERCOMPLETION_H
#define BX_LIBRARY_DATAVIEW_FILTERCOMPLETION_H

#include <wx/arrstr.h>
#include <wx/string.h>

// What the filter field shows after a completion: the typed part followed
// by a suggested remainder, and the position that divides them.
struct bxCompletionResult
{
    wxString m_Text;          // typed + suggestion
    wxString m_Suggestion;    // the remainder shown in grey; empty when none
    int m_CompletionPoint = 0; // text before this counts as typed
    int m_Caret = 0;
    bool m_Suggested = false;
    bool m_Changed = true;     // false: the field keeps its text and caret
};

// The window-free half of the filter field: completion candidates (column
// labels and past filters), the history of the last filters and the
// composition of the filter text that is applied.
class bxFilterCompletion
{
public:
    static constexpr size_t MaxHistory = 20;

    // A column label that completion offers.
    void AddCandidate(const wxString& label) { m_Candidates.Add(label); }

    // Trims the text; a new entry goes to the front of the history (the
    // oldest beyond the limit is dropped) and becomes a candidate, a known
    // one moves to the front. False when the text is blank.
    bool AddToHistory(const wxString& text);
    void MoveHistoryToFront(const wxString& text);

    // Every candidate, in order, that starts with the prefix, ignoring case.
    wxArrayString GetCompletions(const wxString& prefix) const;

    // Completes the typed text: the text before the caret, or all of it
    // when the whole text counts as typed. Updates the completion point,
    // the suggestion and the candidate count. What stands after the caret
    // is replaced only when it is the suggestion shown before; a text
    // edited in its middle is kept whole and gets no suggestion.
    bxCompletionResult Complete(const wxString& fieldText, int caret, bool wholeTextTyped);
    bxCompletionResult Complete(const wxString& typed);

    // Up and Down: step to the next or previous matching candidate, with
    // wrap-around. False when the last completion matched nothing.
    bool StepForward();
    bool StepBack();

    // The suggestion was accepted: the whole text counts as typed.
    void Accept(int textLength);
    // The suggestion was rejected.
    void ClearSuggestion() { m_Suggestion.clear(); }
    void SetCompletionPoint(int point) { m_CompletionPoint = point; }

    // The filter applied for a field text: the typed part (before the
    // completion point, trimmed), joined by "," with the base filter when
    // both are non-empty.
    static wxString ComposeFilter(const wxString& fieldText, int completionPoint,
                                  const wxString& baseFilter);
    // The typed part of a field text, trimmed.
    static wxString TypedPart(const wxString& fieldText, int completionPoint);

    const wxArrayString& GetHistory() const { return m_History; }
    const wxArrayString& GetCandidates() const { return m_Candidates; }
    int GetCompletionPoint() const { return m_CompletionPoint; }
    const wxString& GetSuggestion() const { return m_Suggestion; }
    bool HasSuggestion() const { return !m_Suggestion.empty(); }
    int GetCandidateIndex() const { return m_CandidateIndex; }
    int GetCandidateCount() const { return m_CandidateCount; }

private:
    wxArrayString m_History;
    wxArrayString m_Candidates;
    int m_CompletionPoint = 0;
    wxString m_Suggestion;
    int m_CandidateIndex = 0;
    int m_CandidateCount = 0;
};

#endif
