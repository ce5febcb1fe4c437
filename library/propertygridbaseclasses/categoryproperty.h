#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_CATEGORYPROPERTY_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_CATEGORYPROPERTY_H

#include "library/propertygridbaseclasses/property.h"

// Carries no value: starts a group of properties in the object, in its XML
// (a child element) and in the property grid (a category row).
class bxCategoryProperty : public bxProperty
{
public:
    bxCategoryProperty();

    wxPGProperty* AddPropertyToPropertyGrid(wxPropertyGrid* grid) override;
    void SaveToXml(wxXmlNode* element) override;
    bool SetValueFromGridProperty(wxPGProperty* gridProperty, bxProperty* previous) override;
    void SetValue(const wxVariant& value, int item = 0) override;
    void MergeIntoGridProperty(wxPGProperty* gridProperty) override;
    wxString GetValueAsString(int item = 0) const override;
    bool IsCategory() const override;
    int Compare(const bxProperty* other) const override;
    wxVariant GetValueAsVariant() const override;
    void SetExpanded(bool expanded) override;
    bool GetExpanded() const { return m_Expanded; }

private:
    bool m_Expanded = true;

    wxDECLARE_DYNAMIC_CLASS(bxCategoryProperty);
};

#endif
