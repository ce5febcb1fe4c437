#ifndef BX_LIBRARY_OBJECT_FILTER_H
#define BX_LIBRARY_OBJECT_FILTER_H

#include "library/object/objectwithreference.h"

#include <wx/arrstr.h>

// Reads a text as one whole plain decimal number (leading blanks accepted,
// trailing characters not); the same reading as bxReadWholeDouble.
bool bxParseDouble(const wxString& text, double* value);

enum bxFilterOperator
{
    bxFILTER_CONTAINS = 0,  // "=" or no operator: case-insensitive substring
    bxFILTER_EQUAL = 1,     // "==": identical texts
    bxFILTER_NOT_EQUAL = 2, // "!=": different texts
    bxFILTER_LESS = 3,      // "<": both numbers, column less
    bxFILTER_GREATER = 4,   // ">": both numbers, column greater
};

// One alternative of a term: an optional column name, an operator and a value.
struct bxFilterTerm
{
    wxString m_Value;
    wxString m_Name;
    bxFilterOperator m_Operator = bxFILTER_CONTAINS;
};

// Filter-expression engine over a list of objects with properties.
//
// An expression is a list of terms separated by ","; an object passes when
// it passes every term. A term is a list of up to ten alternatives
// separated by "+"; one alternative that holds is enough. An alternative is
// "name op value" or a bare value, which is searched in every registered
// column. A backslash in front of "," or "+" makes it plain text.
class bxFilter
{
public:
    static constexpr int MaxAlternatives = 10;

    explicit bxFilter(bxObjectWithPropertiesPool* source);

    // Registers a column (a property name and its heading) unless the name
    // is registered already.
    void AddColumn(const wxString& label, const wxString& name);
    const wxArrayString& GetColumnLabels() const { return m_ColumnLabels; }
    const wxArrayString& GetColumnNames() const { return m_ColumnNames; }

    // The objects of the source list that pass, in source order. The list
    // belongs to the engine and is reused by the next call.
    bxObjectWithPropertiesPool* GetFiltered(const wxString& text);
    // Appends the source objects to the caller's list, then removes every
    // entry of the list that fails the expression.
    void GetFilteredInto(bxObjectWithPropertiesPool& list, const wxString& text);
    void Filter(bxObjectWithPropertiesPool& list, const wxString& text);

    // Cuts the text at each separator that has no backslash in front of it;
    // pieces are trimmed, and no empty piece follows a final separator.
    static wxArrayString Split(const wxString& text, wxUniChar separator);
    // Makes the term the current one; returns the number of alternatives.
    int Parse(const wxString& term);
    // True when the object passes the current term.
    bool Evaluate(bxObjectWithProperties* object);
    // The display text of the named column, falling back to the columns
    // whose heading matches the name.
    wxString GetColumnValue(bxObjectWithProperties* object, const wxString& name);

    const bxFilterTerm& GetAlternative(int index) const { return m_Alternatives[index]; }
    int GetAlternativeCount() const { return m_AlternativeCount; }

private:
    bool Holds(int index, const wxString& column) const;

    bxObjectWithPropertiesPool* m_Source;
    bxObjectWithPropertiesPool m_Result;
    wxArrayString m_ColumnNames;
    wxArrayString m_ColumnLabels;
    bxFilterTerm m_Alternatives[MaxAlternatives];
    // The values prepared once per term: lower-cased for the contains
    // test, read as numbers for "<" and ">".
    wxString m_LowerValues[MaxAlternatives];
    bool m_ValueIsNumber[MaxAlternatives] = {};
    double m_ValueNumbers[MaxAlternatives] = {};
    int m_AlternativeCount = 0;
};

#endif
