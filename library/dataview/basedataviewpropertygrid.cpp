/*
 * Keeps a data-view control's row selection and the objects' selected state in step, even when
 * objects are removed or deleted during the notifications that report a change. User selection
 * events reach OnSelectionChanged, which purges rows recorded as removed and, unless a
 * SelectionGuard is active, runs MirrorSelection to diff the control's selection against the
 * mirror m_SelectedItems and tell each changed object. Changes the program makes run under the
 * guard. ForgetItem and the epoch counter let a mirror walk notice objects leaving under it, and
 * m_ScrollTarget tracks a scroll the toolkit still owes.
 */
#include "library/dataview/basedataviewpropertygrid.h"

#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "library/dataview/renderernative.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

// clang-format off
wxBEGIN_EVENT_TABLE(bxBaseDataViewPropertyGrid, wxDataViewCtrl)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, bxBaseDataViewPropertyGrid::OnObjectChanged)
    EVT_DATAVIEW_SELECTION_CHANGED(wxID_ANY, bxBaseDataViewPropertyGrid::OnSelectionChanged)
    EVT_DATAVIEW_ITEM_ACTIVATED(wxID_ANY, bxBaseDataViewPropertyGrid::OnItemActivated)
    EVT_DATAVIEW_COLUMN_HEADER_CLICK(wxID_ANY, bxBaseDataViewPropertyGrid::OnColumnHeaderClick)
    EVT_DATAVIEW_COLUMN_SORTED(wxID_ANY, bxBaseDataViewPropertyGrid::OnColumnSorted)
    EVT_MOUSE_EVENTS(bxBaseDataViewPropertyGrid::OnMouseEvent)
    EVT_SET_FOCUS(bxBaseDataViewPropertyGrid::OnSetFocus)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
bool Contains(const wxDataViewItemArray& items, const wxDataViewItem& item)
{
    return items.Index(item) != wxNOT_FOUND;
}

void RemoveIfPresent(wxDataViewItemArray& items, const wxDataViewItem& item)
{
    const int index = items.Index(item);
    if (index != wxNOT_FOUND)
        items.RemoveAt(static_cast<size_t>(index));
}

bxObjectWithPropertiesDV* ObjectOf(const wxDataViewItem& item)
{
    return bxObjectWithPropertiesDVModel::ObjectOf(item);
}
}

bxBaseDataViewPropertyGrid::bxBaseDataViewPropertyGrid(wxWindow* parent, wxWindowID id,
                                                       const wxPoint& position, const wxSize& size,
                                                       long style)
    : wxDataViewCtrl(parent, id, position, size, style | wxWANTS_CHARS, wxDefaultValidator, "dataviewCtrl")
{
    AllowMultiColumnSort(false);
    // The toolkit sets up its renderer slot on the first look-up and would
    // then drop (and delete) whatever was installed before; look it up first.
    wxRendererNative::Get();
    m_Renderer = new bxRendererNative();
    // The toolkit owns the installed renderer from here on; the one it gives
    // back (another view's) is no longer used by anyone.
    delete wxRendererNative::Set(m_Renderer);
}

bxBaseDataViewPropertyGrid::~bxBaseDataViewPropertyGrid() = default;

bxObjectWithPropertiesDVModel* bxBaseDataViewPropertyGrid::GetDVModel() const
{
    // The cast assumes that any model associated with this control is a
    // bxObjectWithPropertiesDVModel.
    return static_cast<bxObjectWithPropertiesDVModel*>(const_cast<wxDataViewModel*>(GetModel()));
}

void bxBaseDataViewPropertyGrid::OnObjectChanged(wxCommandEvent&) {}

void bxBaseDataViewPropertyGrid::OnColumnSorted(wxDataViewEvent&) {}

void bxBaseDataViewPropertyGrid::OnMouseEvent(wxMouseEvent& event)
{
    event.Skip();
}

void bxBaseDataViewPropertyGrid::OnSetFocus(wxFocusEvent& event)
{
    // The focus event goes to the parent's handler, so the panel around the control can react to
    // it.
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
}

wxDataViewColumn* bxBaseDataViewPropertyGrid::AppendIconTextColumn(const wxString& label, int width)
{
    // The model column is the current column count, so columns map to model columns in the order
    // they are appended.
    auto* column = new wxDataViewColumn(label, new wxDataViewIconTextRenderer(), GetColumnCount(), width,
                                        wxALIGN_NOT, wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE);
    AppendColumn(column);
    return column;
}

wxDataViewColumn* bxBaseDataViewPropertyGrid::AppendTextColumn(const wxString& label, int width)
{
    auto* column =
        new wxDataViewColumn(label, new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT),
                             GetColumnCount(), width, wxALIGN_NOT,
                             wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE);
    AppendColumn(column);
    return column;
}

unsigned int bxBaseDataViewPropertyGrid::GetAllItems(wxDataViewItemArray& items) const
{
    if (!GetDVModel())
        return 0;
    return GetDVModel()->GetAllItems(items);
}

wxDataViewItem bxBaseDataViewPropertyGrid::GetFirstSelectedItem() const
{
    wxDataViewItemArray selections;
    if (GetSelections(selections) == 0)
        return wxDataViewItem();
    return selections[0];
}

void bxBaseDataViewPropertyGrid::SetItemSelected(const wxDataViewItem& item, bool select)
{
    // An empty item, or a row already in the requested state, changes nothing. The guard keeps the
    // resulting selection event from being mirrored back into the object, which already holds this
    // state.
    if (!item.IsOk() || IsSelected(item) == select)
        return;
    SelectionGuard guard(this);
    if (select)
    {
        Select(item);
        if (!Contains(m_SelectedItems, item))
            m_SelectedItems.Add(item);
    }
    else
    {
        Unselect(item);
        RemoveIfPresent(m_SelectedItems, item);
    }
}

void bxBaseDataViewPropertyGrid::ClearSelection()
{
    SelectionGuard guard(this);
    // In single-selection mode only the mirror's first item is unselected.
    if (HasFlag(wxDV_MULTIPLE))
        UnselectAll();
    else if (!m_SelectedItems.IsEmpty())
        Unselect(m_SelectedItems[0]);
}

void bxBaseDataViewPropertyGrid::ItemAdded(const wxDataViewItem& item)
{
    if (!GetModel() || !item.IsOk())
        return;
    // The parent comes from the model, so a child row is announced under its parent row.
    GetModel()->ItemAdded(GetDVModel()->GetParent(item), item);
}

void bxBaseDataViewPropertyGrid::ForgetItem(const wxDataViewItem& item)
{
    // Bumping the epoch tells a MirrorSelection walk in progress that its lists may name an object
    // that is gone.
    ++m_MirrorEpoch;
    RemoveIfPresent(m_SelectedItems, item);
    RemoveIfPresent(m_RemovedItems, item);
    // A scroll the toolkit still owes to this row is taken back, so idle time never reaches the
    // forgotten object.
    if (item.IsOk() && item == m_ScrollTarget)
        CancelScroll();
}

void bxBaseDataViewPropertyGrid::EnsureVisible(const wxDataViewItem& item, const wxDataViewColumn* column)
{
    wxDataViewCtrl::EnsureVisible(item, column);
    // The target is recorded after the toolkit call: it is the row the toolkit scrolls to again
    // when idle.
    m_ScrollTarget = item;
}

void bxBaseDataViewPropertyGrid::OnInternalIdle()
{
    wxDataViewCtrl::OnInternalIdle();
    // Once the toolkit's idle work has run, the owed scroll is done.
    m_ScrollTarget = wxDataViewItem();
}

void bxBaseDataViewPropertyGrid::SettleScroll()
{
    // Running the idle handler now performs the scroll while the row still exists.
    if (m_ScrollTarget.IsOk())
        OnInternalIdle();
}

void bxBaseDataViewPropertyGrid::CancelScroll()
{
    if (!m_ScrollTarget.IsOk())
        return;
    m_ScrollTarget = wxDataViewItem();
    // An empty item replaces the one the toolkit keeps and scrolls nowhere.
    if (GetModel())
        wxDataViewCtrl::EnsureVisible(wxDataViewItem());
}

void bxBaseDataViewPropertyGrid::AdoptCurrentSelection()
{
    // The mirror's contents are replaced, so a walk in progress must treat its lists as possibly
    // stale.
    ++m_MirrorEpoch;
    m_SelectedItems.Clear();
    GetSelections(m_SelectedItems);
}

void bxBaseDataViewPropertyGrid::OnSelectionChanged(wxDataViewEvent& event)
{
    // Rows that DeleteObjectTree recorded as removed leave the mirror first, so MirrorSelection
    // never calls ObjectOf on a deleted object.
    for (const wxDataViewItem& removed : m_RemovedItems)
        RemoveIfPresent(m_SelectedItems, removed);
    m_RemovedItems.Clear();
    event.Skip();
    // Under a SelectionGuard the change is the program's and is not mirrored; the event is still
    // skipped so that other handlers see it.
    if (m_InSelectionChange)
        return;
    MirrorSelection();
}

void bxBaseDataViewPropertyGrid::MirrorSelection()
{
    // The guard stops selection events raised by observers, or by Select below, from re-entering
    // this walk.
    SelectionGuard guard(this);
    wxDataViewItemArray current;
    GetSelections(current);

    // Sets keep a shift-selection of thousands of rows linear.
    std::unordered_set<void*> now;
    // The diff is by item id: an item in before but not in now was deselected, and one in now but
    // not in before was newly selected.
    for (const wxDataViewItem& item : current)
        now.insert(item.GetID());
    std::unordered_set<void*> before;
    for (const wxDataViewItem& item : m_SelectedItems)
        before.insert(item.GetID());

    // Observers of a selection change may remove or delete objects, the
    // ones still to be told included; the pool then tells the view, which
    // drops them from the mirror or reads the model again. From then on an
    // item is only touched while the model still lists it.
    const unsigned startEpoch = m_MirrorEpoch;
    unsigned checkedEpoch = startEpoch;
    std::unordered_set<void*> live;
    // While the epoch is unchanged, every item counts as listed without a look-up. After a change,
    // the listed set is rebuilt once per epoch value. For example, an observer deletes an object
    // and the epoch moves from 5 to 6; the next check reads the model's items and skips any item
    // missing from them.
    auto stillListed = [&](const wxDataViewItem& item) {
        if (m_MirrorEpoch == startEpoch)
            return true;
        if (m_MirrorEpoch != checkedEpoch)
        {
            checkedEpoch = m_MirrorEpoch;
            live.clear();
            wxDataViewItemArray all;
            if (GetDVModel())
                GetDVModel()->GetAllItems(all);
            for (const wxDataViewItem& listed : all)
                live.insert(listed.GetID());
        }
        return live.count(item.GetID()) != 0;
    };

    // This is a copy, because ForgetItem, reached from observers during the loop, changes
    // m_SelectedItems.
    const wxDataViewItemArray previous = m_SelectedItems;
    for (const wxDataViewItem& item : previous)
        if (!now.count(item.GetID()) && stillListed(item))
            ObjectOf(item)->SetSelected(false, true);
    for (const wxDataViewItem& item : current)
        if (!before.count(item.GetID()) && stillListed(item))
        {
            ObjectOf(item)->SetSelected(true, true);
            // A re-read in between dropped the row's selection; the object
            // is selected, so is its row.
            if (m_MirrorEpoch != startEpoch && !IsSelected(item))
                Select(item);
        }

    // With no outside change, the mirror is the selection read at the start. Otherwise the control
    // is read again, since rows may have left or been reselected meanwhile.
    if (m_MirrorEpoch == startEpoch)
        m_SelectedItems = current;
    else
        AdoptCurrentSelection();
}

void bxBaseDataViewPropertyGrid::SelectOnly(const wxDataViewItem& item)
{
    if (!item.IsOk())
        return;
    {
        SelectionGuard guard(this);
        // UnselectAll and Select run under the guard, so the one MirrorSelection after the scope
        // tells the objects of the whole change.
        UnselectAll();
        Select(item);
    }
    MirrorSelection();
}

void bxBaseDataViewPropertyGrid::OnItemActivated(wxDataViewEvent& event)
{
    // Only a real row is activated; the event is skipped either way.
    if (event.GetItem().IsOk())
        ObjectOf(event.GetItem())->Activate();
    event.Skip();
}

void bxBaseDataViewPropertyGrid::OnColumnHeaderClick(wxDataViewEvent& event)
{
    event.Skip();
    std::printf("OnColClick: %d\n", event.GetColumn());
    // ClearSelection runs under its own guard, so a selection event raised during it is not
    // mirrored into the objects.
    ClearSelection();
}
