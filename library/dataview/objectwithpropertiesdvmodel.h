#ifndef BX_LIBRARY_DATAVIEW_OBJECTWITHPROPERTIESDVMODEL_H
#define BX_LIBRARY_DATAVIEW_OBJECTWITHPROPERTIESDVMODEL_H

#include "library/object/objectwithreference.h"

#include <wx/dataview.h>
#include <wx/dynarray.h>

class bxObjectWithPropertiesDV;
class bxBaseFilterDataView;
class wxImageList;

// Read-only tree model whose items are the objects themselves: an item is
// the object's address, the null item the invisible root. Every call costs
// the children of one node at most, never a walk over the whole list.
class bxObjectWithPropertiesDVModel : public wxDataViewModel
{
public:
    explicit bxObjectWithPropertiesDVModel(bxObjectWithPropertiesDV* templateObject);

    unsigned int GetColumnCount() const override;
    wxString GetColumnType(unsigned int column) const override;
    void GetValue(wxVariant& variant, const wxDataViewItem& item, unsigned int column) const override;
    bool SetValue(const wxVariant& variant, const wxDataViewItem& item, unsigned int column) override;
    bool GetAttr(const wxDataViewItem& item, unsigned int column,
                 wxDataViewItemAttr& attribute) const override;
    bool IsEnabled(const wxDataViewItem& item, unsigned int column) const override;
    wxDataViewItem GetParent(const wxDataViewItem& item) const override;
    bool IsContainer(const wxDataViewItem& item) const override;
    bool HasContainerColumns(const wxDataViewItem& item) const override;
    unsigned int GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const override;
    int Compare(const wxDataViewItem& item1, const wxDataViewItem& item2, unsigned int column,
                bool ascending) const override;

    // Every item of the tree, top level first, then level by level.
    virtual unsigned int GetAllItems(wxDataViewItemArray& items) const;
    virtual int GetNoneIndex() const { return -1; }
    virtual void SetColumnMap(const wxArrayInt& map);
    // The object's column a column of the control shows.
    int MapColumn(unsigned int column) const;

    static bxObjectWithPropertiesDV* ObjectOf(const wxDataViewItem& item)
    {
        return static_cast<bxObjectWithPropertiesDV*>(item.GetID());
    }
    static wxDataViewItem ItemOf(bxObjectWithPropertiesDV* object) { return wxDataViewItem(object); }

    bxObjectWithPropertiesDV* m_Template;
    bxObjectWithPropertiesPool* m_Objects = nullptr;
    wxImageList* m_ImageList = nullptr;
    wxArrayInt m_ColumnMap;
    bxBaseFilterDataView* m_View = nullptr;

protected:
    ~bxObjectWithPropertiesDVModel() override = default;

private:
    wxString SortName(unsigned int column) const;
};

#endif
