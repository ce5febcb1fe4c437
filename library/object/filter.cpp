/*
 * Filters a list of objects by an expression. Filter copies the source objects in, then for each
 * comma-separated term Parse loads up to ten alternatives into member arrays and the objects that
 * Evaluate rejects are removed. Parse also stores each value lower-cased and as a number, so Holds
 * does not redo that per object. Evaluate reads column texts through GetColumnValue, which falls
 * back from property names to column headings. Since Parse overwrites the shared state, Evaluate
 * answers only for the last parsed term.
 */
#include "library/object/filter.h"

#include "library/object/numberreader.h"
#include "library/object/propertysource.h"

#include <algorithm>

bool bxParseDouble(const wxString& text, double* value)
{
    return bxReadWholeDouble(text, value);
}

bxFilter::bxFilter(bxObjectWithPropertiesPool* source) : m_Source(source)
{
}

void bxFilter::AddColumn(const wxString& label, const wxString& name)
{
    // A name already registered keeps its first heading.
    if (m_ColumnNames.Index(name, true) != wxNOT_FOUND)
        return;
    m_ColumnLabels.Add(label);
    m_ColumnNames.Add(name);
}

bxObjectWithPropertiesPool* bxFilter::GetFiltered(const wxString& text)
{
    // Emptied first because Filter appends; the pointer's contents change with the next call.
    m_Result.clear();
    Filter(m_Result, text);
    return &m_Result;
}

void bxFilter::GetFilteredInto(bxObjectWithPropertiesPool& list, const wxString& text)
{
    Filter(list, text);
}

void bxFilter::Filter(bxObjectWithPropertiesPool& list, const wxString& text)
{
    // With a null source nothing is added and the list is filtered as it stands.
    if (m_Source)
        list.insert(list.end(), m_Source->begin(), m_Source->end());
    if (text.empty())
        return;
    const wxArrayString terms = Split(text, ',');
    for (const wxString& term : terms)
    {
        // Each term is parsed just before its own sweep, so an object must survive every term in
        // turn.
        Parse(term);
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](bxObjectWithProperties* object) { return !Evaluate(object); }),
                   list.end());
    }
}

wxArrayString bxFilter::Split(const wxString& text, wxUniChar separator)
{
    wxArrayString pieces;
    wxString held;
    size_t begin = 0;
    const size_t length = text.length();
    while (begin < length)
    {
        size_t end = text.find(separator, begin);
        if (end == wxString::npos)
            end = length;
        wxString piece = text.substr(begin, end - begin);
        begin = end + 1;
        // For "a\,b,c" the piece "a\" ends in a backslash, so "a," is held and joined to "b" to
        // give "a,b"; then "c" follows.
        if (!piece.empty() && piece.Last() == '\\')
        {
            // An escaped separator: the piece continues into the next one.
            piece.RemoveLast();
            held += piece;
            held += separator;
            continue;
        }
        piece = held + piece;
        held.clear();
        // Trimming comes after joining, so blanks beside an escaped separator stay inside the
        // piece.
        piece.Trim(true).Trim(false);
        pieces.Add(piece);
    }
    // A held piece with nothing after it is dropped.
    return pieces;
}

int bxFilter::Parse(const wxString& term)
{
    // Every slot is reset, so nothing of an earlier term lingers in unused ones.
    for (int i = 0; i < MaxAlternatives; ++i)
    {
        m_Alternatives[i] = bxFilterTerm();
        m_LowerValues[i].clear();
        m_ValueIsNumber[i] = false;
    }
    const wxArrayString pieces = Split(term, '+');
    // Alternatives past the tenth are dropped.
    const int count = std::min(static_cast<int>(pieces.size()), MaxAlternatives);
    for (int i = 0; i < count; ++i)
    {
        const wxString& piece = pieces[i];
        bxFilterTerm& alternative = m_Alternatives[i];
        // The first operator that occurs anywhere in the piece decides, in
        // this order; so "a<=5" is a contains test on the column "a<".
        if (piece.Find("==") != wxNOT_FOUND)
        {
            alternative.m_Operator = bxFILTER_EQUAL;
            alternative.m_Name = piece.BeforeFirst('=');
            // The value is what follows the last '=', so "a==b=c" compares column "a" with "c".
            alternative.m_Value = piece.AfterLast('=');
        }
        else if (piece.Find("!=") != wxNOT_FOUND)
        {
            alternative.m_Operator = bxFILTER_NOT_EQUAL;
            alternative.m_Name = piece.BeforeFirst('!');
            alternative.m_Value = piece.AfterFirst('=');
        }
        else if (piece.Find('=') != wxNOT_FOUND)
        {
            alternative.m_Operator = bxFILTER_CONTAINS;
            alternative.m_Name = piece.BeforeFirst('=');
            alternative.m_Value = piece.AfterFirst('=').Lower();
        }
        else if (piece.Find('<') != wxNOT_FOUND)
        {
            alternative.m_Operator = bxFILTER_LESS;
            alternative.m_Name = piece.BeforeFirst('<');
            alternative.m_Value = piece.AfterFirst('<');
        }
        else if (piece.Find('>') != wxNOT_FOUND)
        {
            alternative.m_Operator = bxFILTER_GREATER;
            alternative.m_Name = piece.BeforeFirst('>');
            alternative.m_Value = piece.AfterFirst('>');
        }
        else
        {
            alternative.m_Operator = bxFILTER_CONTAINS;
            // The empty name makes Evaluate search all registered columns.
            alternative.m_Value = piece;
        }
        alternative.m_Name.Trim(true).Trim(false);
        alternative.m_Value.Trim(true).Trim(false);
        m_LowerValues[i] = alternative.m_Value.Lower();
        // Read once per term; a value such as "5x" is no number, so "<" and ">" with it never
        // hold.
        m_ValueIsNumber[i] = bxParseDouble(alternative.m_Value, &m_ValueNumbers[i]);
    }
    m_AlternativeCount = count;
    return count;
}

bool bxFilter::Holds(int index, const wxString& column) const
{
    const bxFilterTerm& alternative = m_Alternatives[index];
    switch (alternative.m_Operator)
    {
    case bxFILTER_CONTAINS:
        // An empty value holds for any column, so "name=" passes every object.
        return m_LowerValues[index].empty() ||
               column.Lower().find(m_LowerValues[index]) != wxString::npos;
    case bxFILTER_EQUAL:
        // Exact and case-sensitive, unlike the contains test.
        return column == alternative.m_Value;
    case bxFILTER_NOT_EQUAL:
        return column != alternative.m_Value;
    case bxFILTER_LESS:
    case bxFILTER_GREATER:
    {
        double left = 0;
        // A column text that is not a plain decimal number fails both "<" and ">".
        if (!m_ValueIsNumber[index] || !bxParseDouble(column, &left))
            return false;
        const double right = m_ValueNumbers[index];
        return alternative.m_Operator == bxFILTER_LESS ? left < right : left > right;
    }
    }
    return false;
}

bool bxFilter::Evaluate(bxObjectWithProperties* object)
{
    if (!object)
        return false;
    // The joined text of all columns is built at most once per object and shared by every bare
    // alternative.
    bool haveAllColumns = false;
    wxString allColumns;
    for (int i = 0; i < m_AlternativeCount; ++i)
    {
        const bxFilterTerm& alternative = m_Alternatives[i];
        if (alternative.m_Name.empty())
        {
            // A bare value searches every registered column at once.
            if (!haveAllColumns)
            {
                for (const wxString& name : m_ColumnNames)
                    allColumns += GetColumnValue(object, name);
                haveAllColumns = true;
            }
            // One alternative that holds is enough; the rest are not checked.
            if (Holds(i, allColumns))
                return true;
        }
        else if (Holds(i, GetColumnValue(object, alternative.m_Name)))
        {
            return true;
        }
    }
    return false;
}

wxString bxFilter::GetColumnValue(bxObjectWithProperties* object, const wxString& name)
{
    // The property name is tried first; only an empty text leads to the heading lookup.
    const wxString text = bxAsPropertySource(object)->GetPropertyDisplayString(name);
    if (!text.empty())
        return text;
    // The name may be a column heading rather than a property name.
    for (size_t i = 0; i < m_ColumnLabels.size(); ++i)
    {
        // Headings match regardless of case, and each matching heading is tried in registration
        // order until one gives text.
        if (m_ColumnLabels[i].CmpNoCase(name) != 0)
            continue;
        const wxString byLabel = bxAsPropertySource(object)->GetPropertyDisplayString(m_ColumnNames[i]);
        if (!byLabel.empty())
            return byLabel;
    }
    return text;
}
