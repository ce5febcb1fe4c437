/*
 * Report lists built on the toolkit's list control, in two layers. The base list finds the inner
 * row window, converts its points to list coordinates, tells a repeated context menu from the
 * first one by tracking presses on its child windows, and clears rows that DeselectAll left
 * selected on the next plain click. The property-grid list stores a borrowed object pointer in
 * each row's item data and copies selection changes into those objects. It keeps a label per
 * column, which it uses to sort rows by the property that has the same label.
 */
#include "library/dataview/baselist.h"

#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// bxBaseList

// The handlers are virtual, so a derived list receives these events by
// overriding them.
wxBEGIN_EVENT_TABLE(bxBaseList, wxListCtrl)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, bxBaseList::OnItemSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, bxBaseList::OnItemDeselected)
    EVT_MOUSE_EVENTS(bxBaseList::OnMouseEvent)
wxEND_EVENT_TABLE()

bxBaseList::bxBaseList(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxListCtrl(parent, id, position, size, style, wxDefaultValidator, "listCtrl")
{
    // The presses reach the inner windows first; the list only hears them
    // passed on.
    for (wxWindow* child : GetChildren())
    {
        // Any mouse press on a child resets the right-press state before the context-menu events
        // for that press arrive.
        child->Bind(wxEVT_LEFT_DOWN, &bxBaseList::OnChildMouseDown, this);
        child->Bind(wxEVT_RIGHT_DOWN, &bxBaseList::OnChildMouseDown, this);
        child->Bind(wxEVT_MIDDLE_DOWN, &bxBaseList::OnChildMouseDown, this);
    }
}

// Under GTK this returns the child that is the generic list's m_mainWin, if one is found; in every
// other case it returns the list itself.
wxWindow* bxBaseList::GetRowWindow() const
{
#if defined(__WXGTK__)
    // The toolkit's own list: its row window is one of the children (the
    // header is the other).
    for (wxWindow* child : GetChildren())
        if (static_cast<const void*>(child) == static_cast<const void*>(m_mainWin))
            return child;
#endif
    return const_cast<bxBaseList*>(this);
}

// Converts through screen coordinates, so any offset between the row window and the list (such as
// the header above the rows) drops out. With a 20-pixel header, a row-window point (5, 3) becomes
// about (5, 23).
wxPoint bxBaseList::RowWindowToClient(const wxPoint& point) const
{
    // When the list is its own row window, the point needs no conversion.
    const wxWindow* rows = GetRowWindow();
    if (rows == this)
        return point;
    return ScreenToClient(rows->ClientToScreen(point));
}

// Skipped so the child still handles the press.
void bxBaseList::OnChildMouseDown(wxMouseEvent& event)
{
    m_RightPress = event.GetEventType() == wxEVT_RIGHT_DOWN ? RightPress::Pending : RightPress::None;
    event.Skip();
}

// A keyboard menu has the default position and never counts as a repeat.
bool bxBaseList::IsRepeatedContextMenu(const wxContextMenuEvent& event)
{
    if (event.GetPosition() == wxDefaultPosition)
        return false;
    // Menus asked for by other windows are no concern of the list.
    auto* from = dynamic_cast<wxWindow*>(event.GetEventObject());
    // Only events from the list itself or from its direct children count; anything else returns
    // false.
    if (from != this && (!from || from->GetParent() != this))
        return false;
    // A right press sets Pending. The first menu event moves it to Answered and returns false, and
    // every later one returns true until another press resets the state.
    switch (m_RightPress)
    {
    case RightPress::Pending:
        m_RightPress = RightPress::Answered;
        return false;
    case RightPress::Answered:
        return true;
    case RightPress::None:
        break;
    }
    return false;
}

void bxBaseList::DeselectAll()
{
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        // Only the focus bit is cleared, so each row stays selected and the flag records that they
        // need clearing later.
        SetItemState(row, 0, wxLIST_STATE_FOCUSED);
        m_StaleSelection = true;
    }
}

void bxBaseList::OnItemSelected(wxListEvent& event)
{
    event.Skip();
}

void bxBaseList::OnItemDeselected(wxListEvent& event)
{
    event.Skip();
}

// The flag is reset first. All selected rows are collected, and then each one has its selection
// bit cleared.
void bxBaseList::ClearStaleSelection()
{
    m_StaleSelection = false;
    std::vector<long> rows;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    for (long row : rows)
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
}

void bxBaseList::OnMouseEvent(wxMouseEvent& event)
{
    // A Ctrl or Shift click adds to or extends the selection, so it keeps the stale rows.
    if (event.GetEventType() == wxEVT_LEFT_DOWN && m_StaleSelection && !event.ControlDown() &&
        !event.ShiftDown())
        ClearStaleSelection();
    // Mouse events do not propagate to parents by default, so a left release is allowed to climb
    // all the way up.
    if (event.GetEventType() == wxEVT_LEFT_UP)
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    event.Skip();
}

// ---------------------------------------------------------------------------
// bxBaseListPropertyGrid

namespace
{
// Passed through the sort callback's data argument. It points to a local in SortItems and is valid
// only during that call.
struct SortData
{
    wxString m_Label;
    bool m_Ascending;
};

// The item data values are the object pointers that AppendObject stored.
int wxCALLBACK CompareItems(wxIntPtr first, wxIntPtr second, wxIntPtr data)
{
    const auto* sort = reinterpret_cast<const SortData*>(data);
    return bxBaseListPropertyGrid::CompareObjects(reinterpret_cast<bxObjectWithProperties*>(first),
                                                  reinterpret_cast<bxObjectWithProperties*>(second),
                                                  sort->m_Label, sort->m_Ascending);
}
}

// Selection and mouse events reach the overrides through the base table's
// virtual handlers; listing them here again would run each override twice.
wxBEGIN_EVENT_TABLE(bxBaseListPropertyGrid, bxBaseList)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, bxBaseListPropertyGrid::OnObjectChanged)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, bxBaseListPropertyGrid::OnItemActivated)
    EVT_LIST_COL_CLICK(wxID_ANY, bxBaseListPropertyGrid::OnColumnClick)
    EVT_KEY_DOWN(bxBaseListPropertyGrid::OnKey)
wxEND_EVENT_TABLE()

bxBaseListPropertyGrid::bxBaseListPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                               const wxSize& size, long style)
    : bxBaseList(parent, id, position, size, style)
{
}

bxObjectWithProperties* bxBaseListPropertyGrid::GetObject(long row) const
{
    // Out-of-range rows, such as the -1 some list events carry, give null instead of reading
    // foreign item data.
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<bxObjectWithProperties*>(GetItemData(row));
}

long bxBaseListPropertyGrid::AppendObject(bxObjectWithProperties* object, const wxString& text)
{
    const long row = InsertItem(GetItemCount(), text);
    // On a failed insert the row is -1 and no data is stored.
    if (row >= 0)
        SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(object));
    return row;
}

void bxBaseListPropertyGrid::OnObjectChanged(wxCommandEvent& WXUNUSED(event))
{
}

int bxBaseListPropertyGrid::CompareObjects(bxObjectWithProperties* a, bxObjectWithProperties* b,
                                           const wxString& label, bool ascending)
{
    // A zero result for every pair leaves the sort with nothing to reorder on, which happens when
    // the column label is empty or unknown.
    if (!a || !b || label.empty())
        return 0;
    bxProperty* first = a->FindPropertyByLabel(label);
    bxProperty* second = b->FindPropertyByLabel(label);
    if (!first || !second)
        return 0;
    // In descending order the sign is flipped, so a result of 1 becomes -1.
    const int order = first->Compare(second);
    return ascending ? order : -order;
}

// Rows are found again by their object pointer after the sort, because row indices change.
void bxBaseListPropertyGrid::SortItems(int column, bool ascending)
{
    if (column == -1)
        column = m_SortColumn;
    std::vector<bxObjectWithProperties*> selected;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.push_back(GetObject(row));

    // A column with no recorded label sorts with an empty label, so every comparison returns 0.
    SortData data{column >= 0 && column < static_cast<int>(m_ColumnLabels.size())
                      ? m_ColumnLabels[static_cast<size_t>(column)]
                      : wxString(),
                  ascending};
    wxListCtrl::SortItems(CompareItems, reinterpret_cast<wxIntPtr>(&data));

    for (long row = 0; row < GetItemCount(); ++row)
        if (std::find(selected.begin(), selected.end(), GetObject(row)) != selected.end())
            SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

long bxBaseListPropertyGrid::InsertColumn(long column, const wxString& label, int format, int width)
{
    const long inserted = wxListCtrl::InsertColumn(column, label, format, width);
    // A label is recorded only when its index lies within the label array, so that labels stay
    // aligned with column positions.
    if (inserted >= 0 && column >= 0 && column <= static_cast<long>(m_ColumnLabels.size()))
        m_ColumnLabels.Insert(label, static_cast<size_t>(column));
    return inserted;
}

bool bxBaseListPropertyGrid::DeleteColumn(int column)
{
    const bool deleted = wxListCtrl::DeleteColumn(column);
    // The label at the same index is removed, keeping labels matched to column positions.
    if (deleted && column >= 0 && column < static_cast<int>(m_ColumnLabels.size()))
        m_ColumnLabels.RemoveAt(static_cast<size_t>(column));
    return deleted;
}

bool bxBaseListPropertyGrid::DeleteItem(long row, bool deselect)
{
    if (deselect)
    {
        // Reads the object before the row is deleted, while the row index still refers to it.
        bxObjectWithProperties* object = GetObject(row);
        if (object && object->IsSelected())
            object->SetSelected(false, true);
    }
    return wxListCtrl::DeleteItem(row);
}

void bxBaseListPropertyGrid::OnItemSelected(wxListEvent& event)
{
    // Sets the object's flag first, then calls the ItemSelected hook for derived lists.
    if (bxObjectWithProperties* object = GetObject(event.GetIndex()))
    {
        object->SetSelected(true, true);
        ItemSelected(object);
    }
    event.Skip();
}

void bxBaseListPropertyGrid::OnItemDeselected(wxListEvent& event)
{
    if (bxObjectWithProperties* object = GetObject(event.GetIndex()))
    {
        object->SetSelected(false, true);
        ItemDeselected(object);
    }
    event.Skip();
}

void bxBaseListPropertyGrid::DeselectAll()
{
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        SetItemState(row, 0, wxLIST_STATE_FOCUSED);
        m_StaleSelection = true;
        // Besides clearing the focus bit as the base version does, this also clears each object's
        // own selection flag.
        if (bxObjectWithProperties* object = GetObject(row))
            object->SetSelected(false, true);
    }
}

void bxBaseListPropertyGrid::OnItemActivated(wxListEvent& event)
{
    if (bxObjectWithProperties* object = GetObject(event.GetIndex()))
        object->Activate();
    event.Skip();
}

void bxBaseListPropertyGrid::OnColumnClick(wxListEvent& event)
{
    if (event.GetColumn() < 0) // beside the last column
        return;
    // The direction flips before every sort, including a click on a different column. Because it
    // starts true, the first click sorts in descending order.
    m_Ascending = !m_Ascending;
    SortItems(event.GetColumn(), m_Ascending);
    m_SortColumn = event.GetColumn();
}

void bxBaseListPropertyGrid::OnMouseEvent(wxMouseEvent& event)
{
    bxBaseList::OnMouseEvent(event);
}

void bxBaseListPropertyGrid::OnKey(wxKeyEvent& event)
{
    // Only the objects are marked selected here; the row states are left alone, and the key still
    // passes on to the control.
    if (event.GetKeyCode() == 'A' && event.ControlDown())
        for (long row = 0; row < GetItemCount(); ++row)
            if (bxObjectWithProperties* object = GetObject(row))
                object->SetSelected(true, true);
    event.Skip();
}

void bxBaseListPropertyGrid::ItemSelected(bxObjectWithProperties* WXUNUSED(object))
{
}

void bxBaseListPropertyGrid::ItemDeselected(bxObjectWithProperties* WXUNUSED(object))
{
}
