#ifndef BX_LIBRARY_DATAVIEW_BASEFILTERDATAVIEW_H
#define BX_LIBRARY_DATAVIEW_BASEFILTERDATAVIEW_H

#include "library/object/objectwithreference.h"

#include <unordered_set>

#include <wx/dataview.h>
#include <wx/panel.h>
#include <wx/timer.h>

class bxBaseDataViewPropertyGrid;
class bxFilterComboCtrl;
class bxObjectWithPropertiesDV;
class bxObjectWithPropertiesDVModel;
class bxPool;
class wxImageList;
class wxMenu;

// A filter field above a data view of the pool's objects that pass the
// filter. The panel observes the pool and every listed object and keeps
// rows, selection and objects in step.
class bxBaseFilterDataView : public wxPanel
{
public:
    enum
    {
        ID_ADD = 6000,
        ID_REMOVE = 6001,
        ID_MENU_6002 = 6002,
        ID_FILTER = 6003,
        ID_GRID = 6004,
        ID_TIMER = 6006,
        ID_COUNT = 6007,
        ID_PRINT = 6008,
        MENU_BASE_ID = 5999,
    };

    bxBaseFilterDataView(wxWindow* parent, wxWindowID id, bxPool* pool, const wxString& baseFilter,
                         long dataViewStyle, const wxString& name, bool refreshButton = false);
    ~bxBaseFilterDataView() override;

protected:
    // For creation by name: no window, no pool; nothing is shown.
    bxBaseFilterDataView();

public:

    virtual void OnRemove(wxCommandEvent& event);
    virtual void OnAdd(wxCommandEvent& event);
    virtual void OnMenu6002(wxCommandEvent& event);
    virtual void OnPrint(wxCommandEvent& event);
    virtual void OnMenuEvent(wxCommandEvent& event);
    virtual void OnObjectSelected(wxCommandEvent& event);
    virtual void OnObjectDeselected(wxCommandEvent& event);
    virtual void OnItemContextMenu(wxDataViewEvent& event);
    virtual void AddContextMenuItems(wxMenu* menu, int baseId);
    virtual bool HandleMenuCommand(int id, int baseId);
    virtual bool CanRemove();
    virtual void DeleteItems(const wxDataViewItemArray& items);
    virtual wxMenu* CreateContextMenu();

    void SetTemplateObject(bxObjectWithPropertiesDV* templateObject, wxImageList* imageList = nullptr);
    void BuildColumns();
    void InsertControl(wxWindow* window);
    void ClearView();
    void DeselectAllObjects();
    void Reload();
    void Refilter();
    void Resync();
    bool IsInFilter(bxObjectWithProperties* object, bxObjectWithPropertiesPool* list = nullptr);
    void ItemChanged(const wxDataViewItem& item);
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    void FlushPending();
    bool SetBackgroundColour(const wxColour& colour) override;

    // The context menu as it would pop up now; the caller owns it.
    wxMenu* BuildContextMenu();

    bxBaseDataViewPropertyGrid* GetGrid() const { return m_Grid; }
    bxFilterComboCtrl* GetFilterCombo() const { return m_FilterCombo; }
    bxObjectWithPropertiesDVModel* GetDVModel() const { return m_Model; }
    const bxObjectWithPropertiesPool& GetObjects() const { return m_Objects; }
    const wxArrayString& GetColumnLabels() const { return m_ColumnLabels; }
    const wxArrayString& GetColumnNames() const { return m_ColumnNames; }
    const wxDataViewItemArray& GetPendingItems() const { return m_PendingItems; }
    bool IsRefreshPending() const { return m_RefreshPending; }
    void SetHoldUpdates(bool hold) { m_HoldUpdates = hold; }

protected:
    void OnObjectChanged(wxCommandEvent& event);
    void OnObjectDestroyed(wxCommandEvent& event);
    void OnPoolNotify(wxCommandEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnRefreshTimer(wxTimerEvent& event);
    void OnIgnored(wxCommandEvent& event);

    // Drops every item whose object the pool no longer lists from the
    // mirrored selection and the held row updates.
    void DropStaleItems();
    void DeleteObjectTree(bxObjectWithPropertiesDV* object);
    // Drops an item from the held row updates and the mirrored selection.
    void ForgetItem(const wxDataViewItem& item);
    // Stops observing a listed object and its children and drops them from
    // the list, the held row updates and the mirrored selection; the caller
    // tells the model.
    void DropFromView(bxObjectWithPropertiesDV* object);

    bxBaseDataViewPropertyGrid* m_Grid = nullptr;
    bxFilterComboCtrl* m_FilterCombo = nullptr;
    bxPool* m_ObjectPool;
    bxObjectWithPropertiesPool m_Objects;
    bxObjectWithPropertiesDVModel* m_Model = nullptr;
    wxColour m_BackgroundColour;
    wxArrayString m_ColumnLabels;
    wxArrayString m_ColumnNames;
    bool m_HoldUpdates = false;
    bool m_RefreshPending = false;
    wxDataViewItemArray m_PendingItems;
    wxTimer m_Timer;
    // Open bulk changes of the pool.
    int m_BulkDepth = 0;
    // While the view deletes objects: those that left the pool meanwhile
    // (taken or deleted by another observer), which it must not delete.
    std::unordered_set<const void*>* m_LeftDuringDelete = nullptr;

    wxDECLARE_EVENT_TABLE();
};

#endif
