/*
 * Implements a property with no value of its own: every value call does nothing, returns an empty
 * result or reports equality. Its one state is whether its grid category row is expanded.
 */
#include "library/propertygridbaseclasses/categoryproperty.h"

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/property.h>

wxIMPLEMENT_DYNAMIC_CLASS(bxCategoryProperty, bxObject);

bxCategoryProperty::bxCategoryProperty()
{
    bxProperty::Init(nullptr, wxString(), bxPG_LABEL, 0);
}

wxPGProperty* bxCategoryProperty::AddPropertyToPropertyGrid(wxPropertyGrid* grid)
{
    // The label serves as both the row's label and its name.
    auto* row = new wxPropertyCategory(GetLabel(), GetLabel());
    if (grid)
        grid->Append(row);
    // The stored expansion is applied whether or not a grid took the row.
    row->SetExpanded(m_Expanded);
    return row;
}

void bxCategoryProperty::SaveToXml(wxXmlNode*)
{
    // The object writes the category's child element.
}

bool bxCategoryProperty::SetValueFromGridProperty(wxPGProperty*, bxProperty*)
{
    return false;
}

void bxCategoryProperty::SetValue(const wxVariant&, int)
{
}

void bxCategoryProperty::MergeIntoGridProperty(wxPGProperty*)
{
}

wxString bxCategoryProperty::GetValueAsString(int) const
{
    return wxString();
}

bool bxCategoryProperty::IsCategory() const
{
    return true;
}

int bxCategoryProperty::Compare(const bxProperty*) const
{
    // Every category compares equal, so sorting by it never reorders.
    return 0;
}

wxVariant bxCategoryProperty::GetValueAsVariant() const
{
    return wxVariant();
}

void bxCategoryProperty::SetExpanded(bool expanded)
{
    m_Expanded = expanded;
}
