/*
 * Presents a pool of objects as a read-only wxDataViewModel tree whose items are the objects' own
 * addresses, with the null item as root. Top-level rows are pool objects without a parent object;
 * deeper rows are each object's children. Cells read the object's columns through an optional
 * column map, and sorting compares the properties the view's column names pick.
 */
#include "library/dataview/objectwithpropertiesdvmodel.h"

#include "library/dataview/basefilterdataview.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/imaglist.h>

bxObjectWithPropertiesDVModel::bxObjectWithPropertiesDVModel(bxObjectWithPropertiesDV* templateObject)
    : m_Template(templateObject)
{
    // The template gets itself as item, as GetChildren does for every object it hands out.
    if (m_Template)
        m_Template->SetItem(m_Template);
}

unsigned int bxObjectWithPropertiesDVModel::GetColumnCount() const
{
    if (!m_Template)
        return 0;
    return static_cast<unsigned int>(m_Template->GetColumnLabels().GetCount());
}

wxString bxObjectWithPropertiesDVModel::GetColumnType(unsigned int) const
{
    return wxString();
}

int bxObjectWithPropertiesDVModel::MapColumn(unsigned int column) const
{
    // An empty map, or a column past its end, maps to itself: with map {2,0}, column 0 shows
    // object column 2 and column 5 stays 5.
    if (!m_ColumnMap.IsEmpty() && column < m_ColumnMap.GetCount())
        return m_ColumnMap[column];
    return static_cast<int>(column);
}

void bxObjectWithPropertiesDVModel::GetValue(wxVariant& variant, const wxDataViewItem& item,
                                             unsigned int column) const
{
    wxCHECK_RET(item.IsOk(), "item.IsOk()");
    bxObjectWithPropertiesDV* object = ObjectOf(item);
    const int modelColumn = MapColumn(column);
    // With an image list set, model column 0 always yields icon and text; the icon is added only
    // for an index inside the list.
    if (modelColumn == 0 && m_ImageList)
    {
        wxDataViewIconText iconText(object->GetColumnValue(0));
        const int image = object->GetImageIndex(0);
        if (image != -1 && image >= 0 && image < m_ImageList->GetImageCount())
            iconText.SetIcon(m_ImageList->GetIcon(image));
        variant << iconText;
        return;
    }
    variant = object->GetColumnValue(modelColumn);
}

bool bxObjectWithPropertiesDVModel::SetValue(const wxVariant&, const wxDataViewItem&, unsigned int)
{
    return false;
}

bool bxObjectWithPropertiesDVModel::GetAttr(const wxDataViewItem& item, unsigned int column,
                                            wxDataViewItemAttr& attribute) const
{
    if (!item.IsOk())
        return false;
    return ObjectOf(item)->GetAttr(column, attribute);
}

bool bxObjectWithPropertiesDVModel::IsEnabled(const wxDataViewItem&, unsigned int) const
{
    return false;
}

wxDataViewItem bxObjectWithPropertiesDVModel::GetParent(const wxDataViewItem& item) const
{
    if (!item.IsOk())
        return wxDataViewItem();
    // The parent object is what lists this item among its children, so the
    // tree stays consistent even before anyone has set the parent item.
    bxObjectWithPropertiesDV* object = ObjectOf(item);
    if (bxObjectWithPropertiesDV* parent = object->GetParentObject())
        return ItemOf(parent);
    // Without a parent object the stored parent item is returned; a null one places the object
    // under the invisible root.
    return wxDataViewItem(object->GetParentItem());
}

bool bxObjectWithPropertiesDVModel::IsContainer(const wxDataViewItem& item) const
{
    // The null item is the root and always a container; an object is one only while it has
    // children.
    if (!item.IsOk())
        return true;
    return !ObjectOf(item)->GetChildren().empty();
}

bool bxObjectWithPropertiesDVModel::HasContainerColumns(const wxDataViewItem&) const
{
    return true;
}

unsigned int bxObjectWithPropertiesDVModel::GetChildren(const wxDataViewItem& item,
                                                        wxDataViewItemArray& children) const
{
    if (!m_Objects)
        return 0;
    unsigned int count = 0;
    if (!item.IsOk())
    {
        for (bxObjectWithProperties* entry : *m_Objects)
        {
            auto* object = static_cast<bxObjectWithPropertiesDV*>(entry);
            // Children are listed under their parent object, so skipping them here keeps each
            // object in one place in the tree.
            if (object->GetParentObject())
                continue;
            object->SetItem(object);
            // Items are appended, not replacing what the array holds; GetAllItems depends on this.
            children.Add(ItemOf(object));
            ++count;
        }
        return count;
    }
    for (bxObjectWithProperties* entry : ObjectOf(item)->GetChildren())
    {
        auto* child = static_cast<bxObjectWithPropertiesDV*>(entry);
        child->SetItem(child);
        children.Add(ItemOf(child));
        ++count;
    }
    return count;
}

wxString bxObjectWithPropertiesDVModel::SortName(unsigned int column) const
{
    const wxArrayString names = m_View ? m_View->GetColumnNames() : wxArrayString();
    if (column < names.GetCount())
        return names[column];
    // The template's names are consulted only when no view is attached; a column beyond the view's
    // names gets no sort name.
    if (!m_View && m_Template)
    {
        // Without a view the template's own column names stand in.
        const wxArrayString own = m_Template->GetColumnNames();
        if (column < own.GetCount())
            return own[column];
    }
    return wxString();
}

int bxObjectWithPropertiesDVModel::Compare(const wxDataViewItem& item1, const wxDataViewItem& item2,
                                           unsigned int column, bool ascending) const
{
    if (!item1.IsOk() || !item2.IsOk())
        return 0;
    const wxString name = SortName(column);
    if (name.IsEmpty())
        return 0;
    bxProperty* first = ObjectOf(item1)->FindProperty(name);
    bxProperty* second = ObjectOf(item2)->FindProperty(name);
    // A missing name or property makes the pair compare equal; descending order negates, so -1
    // becomes 1.
    if (!first || !second)
        return 0;
    const int result = first->Compare(second);
    return ascending ? result : -result;
}

unsigned int bxObjectWithPropertiesDVModel::GetAllItems(wxDataViewItemArray& items) const
{
    GetChildren(wxDataViewItem(), items);
    // GetCount is re-read each pass, so the children appended here are visited in turn, giving
    // level-by-level order.
    for (size_t i = 0; i < items.GetCount(); ++i)
        GetChildren(items[i], items);
    return static_cast<unsigned int>(items.GetCount());
}

void bxObjectWithPropertiesDVModel::SetColumnMap(const wxArrayInt& map)
{
    m_ColumnMap = map;
}
