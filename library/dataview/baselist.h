#ifndef BX_LIBRARY_DATAVIEW_BASELIST_H
#define BX_LIBRARY_DATAVIEW_BASELIST_H

#include "library/object/objectwithreference.h"

#include <wx/listctrl.h>

// Base of every report list of the application.
class bxBaseList : public wxListCtrl
{
public:
    bxBaseList(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

    // Takes the focus mark off every selected row; the rows stay selected.
    virtual void DeselectAll();
    virtual void OnItemSelected(wxListEvent& event);
    virtual void OnItemDeselected(wxListEvent& event);
    // Every mouse event passes on; a left-button release also travels up
    // to every parent window.
    virtual void OnMouseEvent(wxMouseEvent& event);

    // The inner window that shows the rows and takes the mouse. A report
    // list's header stands above it, so the positions of the mouse events
    // it receives are not the list's client coordinates; the list itself
    // when it has no such window.
    wxWindow* GetRowWindow() const;
    // A point of the row window in the list's client coordinates.
    wxPoint RowWindowToClient(const wxPoint& point) const;
    // One right press yields two context-menu events (one the row window
    // sends for the list, one the toolkit sends after the press): true for
    // the second. Keyboard menus and events that follow no press of the
    // list's mouse are never repeats.
    bool IsRepeatedContextMenu(const wxContextMenuEvent& event);

protected:
    // Rows that DeselectAll left selected without focus. The toolkit's
    // list does not clear such a row on a plain click, so the next plain
    // click clears them before the toolkit handles it.
    void ClearStaleSelection();
    bool m_StaleSelection = false;

private:
    void OnChildMouseDown(wxMouseEvent& event);
    // No press since the last click, a right press not answered yet, or
    // one answered.
    enum class RightPress { None, Pending, Answered };
    RightPress m_RightPress = RightPress::None;

private:
    wxDECLARE_EVENT_TABLE();
};

// A list whose rows carry objects with properties in their item data (not
// owned): the row selection goes into the objects, a column header click
// sorts by the property labelled like the column, a double click activates
// the object and Ctrl+A selects every object.
class bxBaseListPropertyGrid : public bxBaseList
{
public:
    bxBaseListPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

    using wxListCtrl::DeleteItem;
    using wxListCtrl::InsertColumn;

    virtual void OnObjectChanged(wxCommandEvent& event);
    // Column -1 means the column sorted by last. The selection survives.
    virtual void SortItems(int column, bool ascending);
    virtual long InsertColumn(long column, const wxString& label, int format = wxLIST_FORMAT_LEFT,
                              int width = -1);
    // With deselect, a selected object is deselected before its row goes;
    // the object itself is not deleted.
    virtual bool DeleteItem(long row, bool deselect);
    virtual void OnItemActivated(wxListEvent& event);
    virtual void OnColumnClick(wxListEvent& event);
    void OnMouseEvent(wxMouseEvent& event) override;
    virtual void OnKey(wxKeyEvent& event);
    virtual void ItemSelected(bxObjectWithProperties* object);
    virtual void ItemDeselected(bxObjectWithProperties* object);

    void DeselectAll() override;
    void OnItemSelected(wxListEvent& event) override;
    void OnItemDeselected(wxListEvent& event) override;
    bool DeleteColumn(int column) override;

    // 1 when a sorts after b by the property with that label (ascending),
    // negated when descending; 0 when either lacks the property.
    static int CompareObjects(bxObjectWithProperties* a, bxObjectWithProperties* b, const wxString& label,
                              bool ascending);

    // The object of a row, or null.
    bxObjectWithProperties* GetObject(long row) const;
    // Appends a row for the object with its text in the first column.
    long AppendObject(bxObjectWithProperties* object, const wxString& text);

    const wxArrayString& GetColumnLabels() const { return m_ColumnLabels; }
    bool IsAscending() const { return m_Ascending; }
    int GetSortColumn() const { return m_SortColumn; }

protected:
    wxArrayString m_ColumnLabels;
    bool m_Ascending = true;
    int m_SortColumn = 0;

private:
    wxDECLARE_EVENT_TABLE();
};

#endif
