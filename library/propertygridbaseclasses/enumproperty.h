#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_ENUMPROPERTY_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_ENUMPROPERTY_H

#include "library/propertygridbaseclasses/property.h"

#include <wx/propgrid/property.h>

// The raw value of an enum or edit-enum property, as undo keeps it.
struct bxEnumValue
{
    int value;
    int index;
    wxString text;
};

// A value picked from a list of labelled integer choices. Only listed
// values are taken from texts and variants; anything else falls back to
// the first entry. The integer value is stored, not the entry's position,
// so XML and the grid exchange values.
class bxEnumProperty : public bxProperty
{
public:
    bxEnumProperty();
    bxEnumProperty(bxObjectWithProperties* owner, const wxString& label, const wxPGChoices& choices,
                   const wxString& name = bxPG_LABEL, int flags = 0, int value = 0);

    using bxProperty::SetValue;
    // Keeps a value that is not in the list, with the text "?".
    void SetValue(int value);
    int GetValue() const { return m_Value; }
    int GetIndex() const { return m_Index; }
    const wxString& GetText() const { return m_Text; }
    wxPGChoices& GetChoices() { return m_Choices; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    bxValueCopy* CopyValue() override;
    void SetValueFromCopy(const bxValueCopy* copy) override;
    void SetValue(const wxVariant& value, int item = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int item = 0) const override;
    wxString GetDisplayString() const override;
    int Compare(const bxProperty* other) const override;
    int GetValueAsInt() const override;
    wxVariant GetValueAsVariant() const override;
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

private:
    int m_Value = 0;
    int m_Index = 0;
    wxString m_Text;
    wxPGChoices m_Choices;

    wxDECLARE_DYNAMIC_CLASS(bxEnumProperty);
};

// A value picked from a list of labelled integer choices, or typed as an
// integer within a range. The user's group targets and PIN code use it.
//
// The value the user chose is what counts: the shared choice list may be
// rebuilt (groups added or removed) after the choice was made, so saving,
// showing and copying look the value up again instead of trusting the
// position the entry had when it was chosen.
class bxEditEnumProperty : public bxProperty
{
public:
    bxEditEnumProperty();
    // Starts at entry 'index' of the list, which must lie inside it.
    bxEditEnumProperty(bxObjectWithProperties* owner, const wxString& label, const wxPGChoices& choices,
                       const wxString& name = bxPG_LABEL, int flags = 0, int index = 0);

    // Typed values outside the range are refused; the current value is not
    // checked.
    void SetRange(int min, int max);
    int GetMin() const { return m_Min; }
    int GetMax() const { return m_Max; }

    using bxProperty::SetValue;
    void SetValue(int value);
    int GetValue() const { return m_Value; }
    // Position of the chosen entry when it was chosen; -1 for a typed value.
    int GetIndex() const { return m_Index; }
    const wxString& GetText() const { return m_Text; }
    wxPGChoices& GetChoices() { return m_Choices; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    bxValueCopy* CopyValue() override;
    void SetValueFromCopy(const bxValueCopy* copy) override;
    void SetValue(const wxVariant& value, int item = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    // The machine text is the saved form: the value of a chosen entry, or
    // the typed text. Copies between objects therefore carry the value.
    wxString GetValueAsString(int item = 0) const override;
    // What the lists show: the entry's label or the typed text.
    wxString GetDisplayString() const override;
    int Compare(const bxProperty* other) const override;
    // Asks with the text the user sees, not the machine text.
    wxString GetChangeConfirmation(wxPGProperty* gridProperty) override;
    int GetValueAsInt() const override;
    wxVariant GetValueAsVariant() const override;
    bool IsNumeric() const override;
    double GetValueAsDouble() const override;

private:
    // The text the grid row shows for the current value in the current
    // list: the label of the entry holding the value, the typed text, or
    // the bare number when the entry is gone from the list.
    wxString GetRowText() const;
    int FindEntry(int value) const;

    int m_Value = 0;
    int m_Index = 0;
    wxString m_Text;
    wxPGChoices m_Choices;
    int m_Min = -2147483647 - 1;
    int m_Max = 2147483647;

    wxDECLARE_DYNAMIC_CLASS(bxEditEnumProperty);
};

#endif
