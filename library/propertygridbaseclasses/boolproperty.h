/*
 * Declares the yes/no property, whose single bool field drives every overridden conversion. The
 * base class's other SetValue overloads stay visible beside the bool setter and the variant
 * setter.
 */
#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_BOOLPROPERTY_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_BOOLPROPERTY_H

#include "library/propertygridbaseclasses/property.h"

// A yes/no value shown as a check box. XML writes "True"/"False", the
// machine text is "yes"/"no", the lists show "Yes"/"No".
class bxBoolProperty : public bxProperty
{
public:
    bxBoolProperty();

    void Init(bxObjectWithProperties* owner, const wxString& label, const wxString& name, int flags,
              bool value);
    using bxProperty::SetValue;
    // Marks the object modified only when the value differs.
    void SetValue(bool value);
    bool GetValue() const { return m_Value; }

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    bxValueCopy* CopyValue() override;
    void SetValueFromCopy(const bxValueCopy* copy) override;
    // Accepts a bool variant directly, or a text read as "yes", "True" or a non-zero leading
    // integer.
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
    bool m_Value = false;

    wxDECLARE_DYNAMIC_CLASS(bxBoolProperty);
};

#endif
