#ifndef BX_LIBRARY_DATAVIEW_BASEDATAVIEWPROPERTYGRID_H
#define BX_LIBRARY_DATAVIEW_BASEDATAVIEWPROPERTYGRID_H

#include <wx/dataview.h>

class bxObjectWithPropertiesDVModel;
class bxRendererNative;

// The data-view control of the object views. It mirrors the rows the user
// selects into the objects' selected state; selections made by the program
// (from code, by clearing or by re-reading the model) are not user choices
// and are never mirrored back.
class bxBaseDataViewPropertyGrid : public wxDataViewCtrl
{
public:
    bxBaseDataViewPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                               const wxSize& size = wxDefaultSize, long style = 0);
    ~bxBaseDataViewPropertyGrid() override;

    virtual void OnObjectChanged(wxCommandEvent& event);
    virtual void ClearSelection();
    virtual void ItemAdded(const wxDataViewItem& item);
    virtual void OnSelectionChanged(wxDataViewEvent& event);
    virtual void OnItemActivated(wxDataViewEvent& event);
    virtual void OnColumnHeaderClick(wxDataViewEvent& event);
    virtual void OnColumnSorted(wxDataViewEvent& event);
    virtual void OnMouseEvent(wxMouseEvent& event);

    wxDataViewColumn* AppendIconTextColumn(const wxString& label, int width);
    wxDataViewColumn* AppendTextColumn(const wxString& label, int width);

    unsigned int GetAllItems(wxDataViewItemArray& items) const;
    wxDataViewItem GetFirstSelectedItem() const;
    void SetItemSelected(const wxDataViewItem& item, bool select);

    // Makes the row the only selected one, as a click on it would, and
    // mirrors the change into the objects.
    void SelectOnly(const wxDataViewItem& item);
    // Reads the control's selection into the mirror without touching any
    // object: what the program itself selected is already what the objects say.
    void AdoptCurrentSelection();
    // Drops an item from the mirror (its object is gone or about to go).
    void ForgetItem(const wxDataViewItem& item);

    // The toolkit scrolls to the row once more at its next idle time and
    // keeps the row's item until then. A row that leaves before that is
    // taken back from it, so it never reads an object that is gone.
    void EnsureVisible(const wxDataViewItem& item, const wxDataViewColumn* column = nullptr) override;
    void OnInternalIdle() override;
    // The row the toolkit will scroll to at its next idle time, if any.
    const wxDataViewItem& GetScrollTarget() const { return m_ScrollTarget; }
    // Scrolls now, while the row still exists.
    void SettleScroll();
    // Forgets the scroll when its row is gone already.
    void CancelScroll();

    bxObjectWithPropertiesDVModel* GetDVModel() const;
    bool InSelectionChange() const { return m_InSelectionChange; }
    const wxDataViewItemArray& GetMirroredSelection() const { return m_SelectedItems; }

    bxRendererNative* m_Renderer;
    bool m_InSelectionChange = false;
    wxDataViewItemArray m_RemovedItems;
    wxDataViewItemArray m_SelectedItems;

    // Sets the guard for a scope; nests.
    class SelectionGuard
    {
    public:
        explicit SelectionGuard(bxBaseDataViewPropertyGrid* grid)
            : m_Grid(grid), m_Previous(grid->m_InSelectionChange)
        {
            grid->m_InSelectionChange = true;
        }
        ~SelectionGuard() { m_Grid->m_InSelectionChange = m_Previous; }
        SelectionGuard(const SelectionGuard&) = delete;
        SelectionGuard& operator=(const SelectionGuard&) = delete;

    private:
        bxBaseDataViewPropertyGrid* m_Grid;
        bool m_Previous;
    };

private:
    void OnSetFocus(wxFocusEvent& event);
    void MirrorSelection();

    // Grows whenever items leave the mirror from outside it (an object gone,
    // the model read again), so a mirror walk in progress can tell that its
    // own list may hold deleted objects.
    unsigned m_MirrorEpoch = 0;
    wxDataViewItem m_ScrollTarget;

    wxDECLARE_EVENT_TABLE();
};

#endif
