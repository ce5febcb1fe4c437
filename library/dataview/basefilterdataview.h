#ifndef BX_LIBRARY_DATAVIEW_BASEFILTERDATAVIEW_H
#define BX_LIBRARY_DATAVIEW_BASEFILTERDATAVIEW_H

#include "library/object/objectwithreference.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include <wx/dataview.h>
#include <wx/panel.h>
#include <wx/timer.h>

class bxBaseDataViewPropertyGrid;
class bxFilterComboCtrl;
class bxObjectWithPropertiesDV;
class bxObjectWithPropertiesDVModel;
class bxPool;
class bxTextWidthSum;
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
        ID_MENU_6002 = 6002,
        ID_FILTER = 6003,
        ID_GRID = 6004,
        ID_TIMER = 6006,
        // The context menu's own items: their update events rise to the
        // main window, whose menu ids are no business of theirs.
        ID_REMOVE = 6101,
        ID_COUNT = 6107,
        ID_PRINT = 6108,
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
    // Fits each column to the texts of its rows, in the rows' font: after a
    // re-read all rows count (a column may narrow); otherwise only the given
    // rows, and a column only widens. A column the operator sized keeps
    // its width.
    void FitColumns(const wxDataViewItemArray* rows = nullptr);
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
    // How many texts fitting the columns has measured so far.
    int GetMeasuredTexts() const;
    bool IsRefreshPending() const { return m_RefreshPending; }
    // Whether the object is one of the pool's the filter leaves out (it has
    // no row, whatever item it last had).
    bool IsLeftOut(bxObjectWithProperties* object) const { return m_LeftOut.count(object) > 0; }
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
    // Stops observing every object, listed or left out.
    void StopObserving();

    bxBaseDataViewPropertyGrid* m_Grid = nullptr;
    bxFilterComboCtrl* m_FilterCombo = nullptr;
    bxPool* m_ObjectPool;
    bxObjectWithPropertiesPool m_Objects;
    // The pool's top-level objects the filter leaves out. They are observed
    // all the same: a change of their own (a device renaming itself) can
    // bring them into the filter, and nothing else would tell the view.
    std::unordered_set<bxObjectWithProperties*> m_LeftOut;
    // A left-out object came to pass while updates are held: the rows are
    // read again with the held updates.
    bool m_RefilterPending = false;
    // Objects the filter leaves out whose rows are shown all the same, as
    // children under a listed object. Watched so that their rows stay
    // current.
    std::unordered_set<bxObjectWithProperties*> m_ShownChildren;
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

    struct FittedColumn
    {
        int base = 0;  // the least width: the heading's
        int given = 0; // what the view set last
        // Widths the view gave before, which the toolkit may still show
        // until it lays the view out; any other width is the operator's.
        std::vector<int> earlier;
        bool byOperator = false;
    };
    std::vector<FittedColumn> m_Fitted;
    std::unique_ptr<bxTextWidthSum> m_TextWidths;

    wxDECLARE_EVENT_TABLE();
};

#endif
