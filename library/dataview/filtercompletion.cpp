/*
 * Keeps the filter field's completion state apart from any window: candidates, a history capped at
 * MaxHistory, and the current suggestion with its completion point. Complete(fieldText, caret,
 * wholeTextTyped) decides what counts as typed and passes it to Complete(typed), which takes the
 * match at the candidate index that StepForward and StepBack move.
 */
#include "library/dataview/filtercompletion.h"

namespace
{
wxString Trimmed(wxString text)
{
    text.Trim(true);
    text.Trim(false);
    return text;
}
}

bool bxFilterCompletion::AddToHistory(const wxString& text)
{
    const wxString entry = Trimmed(text);
    if (entry.empty())
        return false;
    // The lookup is case-sensitive, so "Name" and "name" are kept as separate entries.
    if (m_History.Index(entry, true) != wxNOT_FOUND)
    {
        MoveHistoryToFront(entry);
        return true;
    }
    // Only a new entry becomes a candidate; candidates are never trimmed, so entries that drop out
    // of the history still complete.
    m_Candidates.Add(entry);
    m_History.Insert(entry, 0);
    while (m_History.size() > MaxHistory)
        m_History.RemoveAt(m_History.size() - 1);
    return true;
}

void bxFilterCompletion::MoveHistoryToFront(const wxString& text)
{
    const int at = m_History.Index(text, true);
    if (at == wxNOT_FOUND || at == 0)
        return;
    m_History.RemoveAt(static_cast<size_t>(at));
    m_History.Insert(text, 0);
}

wxArrayString bxFilterCompletion::GetCompletions(const wxString& prefix) const
{
    const wxString lower = prefix.Lower();
    wxArrayString out;
    for (const wxString& candidate : m_Candidates)
        if (candidate.Lower().StartsWith(lower))
            out.Add(candidate);
    return out;
}

bxCompletionResult bxFilterCompletion::Complete(const wxString& fieldText, int caret, bool wholeTextTyped)
{
    const int length = static_cast<int>(fieldText.length());
    if (wholeTextTyped || caret < 0 || caret > length)
        caret = length;
    const wxString rest = fieldText.Mid(static_cast<size_t>(caret));
    // Example: "na" typed with suggestion "me" shown gives field "name", caret 2; rest "me" equals
    // the suggestion, so "na" is completed afresh.
    if (!rest.empty() && rest != m_Suggestion)
    {
        // Editing inside the text: nothing after the caret may be lost.
        bxCompletionResult kept;
        m_Suggestion.clear();
        m_CompletionPoint = length;
        kept.m_Text = fieldText;
        kept.m_CompletionPoint = length;
        kept.m_Caret = caret;
        kept.m_Changed = false;
        return kept;
    }
    return Complete(fieldText.Left(static_cast<size_t>(caret)));
}

bxCompletionResult bxFilterCompletion::Complete(const wxString& typed)
{
    bxCompletionResult result;
    if (typed.empty())
    {
        m_Suggestion.clear();
        m_CompletionPoint = 0;
        return result;
    }
    const wxArrayString matches = GetCompletions(typed);
    m_CandidateCount = static_cast<int>(matches.size());
    // The index left by the last step is reused; it falls back to the first match when fewer
    // matches remain.
    if (m_CandidateIndex >= m_CandidateCount || m_CandidateIndex < 0)
        m_CandidateIndex = 0;
    m_CompletionPoint = static_cast<int>(typed.length());
    if (m_CandidateCount > 0)
        m_Suggestion = matches[static_cast<size_t>(m_CandidateIndex)].Mid(typed.length());
    else
        m_Suggestion.clear();
    // Example: candidates "Name" and "Number", typed "n", index 0: suggestion "ame", text "name"
    // keeping the typed case, caret 1.
    result.m_Text = typed + m_Suggestion;
    result.m_Suggestion = m_Suggestion;
    result.m_CompletionPoint = m_CompletionPoint;
    result.m_Caret = m_CompletionPoint;
    result.m_Suggested = !m_Suggestion.empty();
    return result;
}

bool bxFilterCompletion::StepForward()
{
    if (m_CandidateCount <= 0)
        return false;
    // Example: with 3 matches index 2 wraps to 0; the new suggestion appears only at the next
    // Complete.
    m_CandidateIndex = m_CandidateIndex + 1 >= m_CandidateCount ? 0 : m_CandidateIndex + 1;
    return true;
}

bool bxFilterCompletion::StepBack()
{
    if (m_CandidateCount <= 0)
        return false;
    m_CandidateIndex = m_CandidateIndex <= 0 ? m_CandidateCount - 1 : m_CandidateIndex - 1;
    return true;
}

void bxFilterCompletion::Accept(int textLength)
{
    m_CompletionPoint = textLength;
    m_Suggestion.clear();
}

wxString bxFilterCompletion::TypedPart(const wxString& fieldText, int completionPoint)
{
    if (completionPoint < 0)
        completionPoint = 0;
    return Trimmed(fieldText.Left(static_cast<size_t>(completionPoint)));
}

wxString bxFilterCompletion::ComposeFilter(const wxString& fieldText, int completionPoint,
                                           const wxString& baseFilter)
{
    const wxString typed = TypedPart(fieldText, completionPoint);
    // Example: typed " a=1 " with base "b=2" gives "a=1,b=2"; a blank typed part gives the base
    // alone.
    if (!typed.empty() && !baseFilter.empty())
        return typed + "," + baseFilter;
    return typed.empty() ? baseFilter : typed;
}
