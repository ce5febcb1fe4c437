#include "library/dataview/basefilterdataview.h"

#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/columnfit.h"
#include "library/dataview/filtercombo.h"
#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "library/object/filter.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/widgets/printsheet.h"

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <unordered_set>


// clang-format off
wxBEGIN_EVENT_TABLE(bxBaseFilterDataView, wxPanel)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, bxBaseFilterDataView::OnObjectChanged)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_CHANGED, bxBaseFilterDataView::OnObjectChanged)
    EVT_COMMAND(wxID_ANY, bxEVT_DV_CHILDREN_CHANGED, bxBaseFilterDataView::OnIgnored)
    EVT_COMMAND(wxID_ANY, bxEVT_DV_IGNORED, bxBaseFilterDataView::OnIgnored)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_DESTROYED, bxBaseFilterDataView::OnObjectDestroyed)
    EVT_COMMAND(wxID_ANY, bxEVT_POOL_CHANGED, bxBaseFilterDataView::OnPoolNotify)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_SELECTED, bxBaseFilterDataView::OnObjectSelected)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_DESELECTED, bxBaseFilterDataView::OnObjectDeselected)
    EVT_COMMAND(wxID_ANY, bxEVT_FILTER_CHANGED, bxBaseFilterDataView::OnFilterChanged)
    EVT_MENU(bxBaseFilterDataView::ID_ADD, bxBaseFilterDataView::OnAdd)
    EVT_MENU(bxBaseFilterDataView::ID_REMOVE, bxBaseFilterDataView::OnRemove)
    EVT_MENU(bxBaseFilterDataView::ID_MENU_6002, bxBaseFilterDataView::OnMenu6002)
    EVT_MENU(bxBaseFilterDataView::ID_PRINT, bxBaseFilterDataView::OnPrint)
    EVT_MENU(wxID_ANY, bxBaseFilterDataView::OnMenu)
    EVT_TIMER(bxBaseFilterDataView::ID_TIMER, bxBaseFilterDataView::OnRefreshTimer)
    EVT_DATAVIEW_ITEM_CONTEXT_MENU(wxID_ANY, bxBaseFilterDataView::OnItemContextMenu)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
bxObjectWithPropertiesDV* ObjectOf(const wxDataViewItem& item)
{
    return bxObjectWithPropertiesDVModel::ObjectOf(item);
}

bxObjectWithPropertiesDV* AsDV(bxObjectWithProperties* object)
{
    return static_cast<bxObjectWithPropertiesDV*>(object);
}

// The live object that sent an event (the panel only observes tree objects).
bxObjectWithPropertiesDV* SenderOf(wxCommandEvent& event)
{
    return dynamic_cast<bxObjectWithPropertiesDV*>(event.GetEventObject());
}
}

// The caller's window id is not used: the panel takes a generated one.
// Nothing looks it up by id; its children and menus have fixed ids.
bxBaseFilterDataView::bxBaseFilterDataView(wxWindow* parent, wxWindowID, bxPool* pool,
                                           const wxString& baseFilter, long dataViewStyle,
                                           const wxString& name, bool refreshButton)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "panel"),
      m_ObjectPool(pool),
      m_Timer(this, ID_TIMER)
{
    SetName(name);
    m_FilterCombo = new bxFilterComboCtrl(this, ID_FILTER, pool ? pool->GetList() : nullptr, baseFilter,
                                          true, refreshButton);
    m_Grid = new bxBaseDataViewPropertyGrid(this, ID_GRID, wxDefaultPosition, wxSize(200, 150),
                                            dataViewStyle);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_FilterCombo, 0, wxEXPAND | wxALL, 5);
    sizer->Add(m_Grid, 1, wxEXPAND | wxALL, 2);
    SetSizer(sizer);
    if (m_ObjectPool)
        m_ObjectPool->AddEventHandler(this);
}

bxBaseFilterDataView::bxBaseFilterDataView() : m_ObjectPool(nullptr), m_Timer(this, ID_TIMER) {}

namespace
{
// Room around a cell's text, and between a row's picture and its text.
constexpr int CELL_MARGINS = 12;
constexpr int PICTURE_MARGIN = 6;
// Room for the tree's expander, and each level's indent, in the first column.
constexpr int EXPANDER_WIDTH = 24;
constexpr int LEVEL_INDENT = 16;
// A column fitted to its texts is at most this many characters wide.
constexpr int FIT_MOST_CHARACTERS = 40;
// Widths given between two layouts that are told from the operator's.
constexpr size_t MOST_EARLIER_WIDTHS = 16;
}

bxBaseFilterDataView::~bxBaseFilterDataView()
{
    m_Timer.Stop();
    StopObserving();
    if (!m_ObjectPool || !m_ObjectPool->RemoveEventHandler(this))
        std::printf("Remove Ref m_ObjectPool failed\n");
    // The control goes with the panel's children; rows must not outlive
    // the list they read.
    if (m_Model)
    {
        m_Model->m_Objects = nullptr;
        m_Model->m_View = nullptr;
    }
}

void bxBaseFilterDataView::SetTemplateObject(bxObjectWithPropertiesDV* templateObject, wxImageList* imageList)
{
    if (!templateObject)
        return;
    auto* model = new bxObjectWithPropertiesDVModel(templateObject);
    m_Model = model;
    Refilter();
    m_Model->m_Objects = &m_Objects;
    m_Model->m_ImageList = imageList;
    m_Model->m_View = this;
    // The control reads the rows as soon as it has the model.
    m_Grid->AssociateModel(model);
    // The control holds its own reference now.
    model->DecRef();
    BuildColumns();
}

void bxBaseFilterDataView::BuildColumns()
{
    if (!m_Model || !m_Model->m_Template)
        return;
    bxObjectWithPropertiesDV* templateObject = m_Model->m_Template;
    const wxArrayString labels = templateObject->GetColumnLabels();
    const wxArrayString names = templateObject->GetColumnNames();
    m_ColumnLabels.Clear();
    m_ColumnNames.Clear();
    m_Fitted.clear();
    for (size_t i = 0; i < labels.GetCount(); ++i)
    {
        const wxString& label = labels[i];
        const wxString name = i < names.GetCount() && !names[i].IsEmpty() ? names[i] : label;
        m_ColumnLabels.Add(label);
        m_ColumnNames.Add(name);
        auto* measure = new wxStaticText(this, wxID_ANY, label);
        const int width = measure->GetTextExtent(label).GetWidth() + 70;
        measure->Destroy();
        FittedColumn fitted;
        fitted.base = width;
        fitted.given = width;
        m_Fitted.push_back(fitted);
        if (i == 0 && m_Model->m_ImageList)
            m_Grid->AppendIconTextColumn(label, width);
        else
            m_Grid->AppendTextColumn(label, width);
        m_FilterCombo->AddColumn(label, i < names.GetCount() ? names[i] : label);
    }
    // The empty last column takes the rest of the width. It starts at the
    // smallest width a column heading can be drawn in: a heading narrower
    // than its own padding is an error to the toolkit.
    m_Grid->AppendTextColumn(wxString(), wxDVC_DEFAULT_MINWIDTH);
    FitColumns();
}

int bxBaseFilterDataView::GetMeasuredTexts() const
{
    return m_TextWidths ? m_TextWidths->GetMeasured() : 0;
}

void bxBaseFilterDataView::FitColumns(const wxDataViewItemArray* rows)
{
    if (!m_Model || m_Fitted.empty())
        return;
    wxWindow* rowWindow = m_Grid->GetMainWindow();
    if (!m_TextWidths)
        m_TextWidths = std::make_unique<bxTextWidthSum>(
            [rowWindow](const wxString& text) { return rowWindow->GetTextExtent(text).GetWidth(); });
    int picture = 0;
    if (m_Model->m_ImageList && m_Model->m_ImageList->GetImageCount() > 0)
    {
        int height = 0;
        m_Model->m_ImageList->GetSize(0, picture, height);
        picture += PICTURE_MARGIN;
    }
    const size_t columns = std::min(m_Fitted.size(), static_cast<size_t>(m_Grid->GetColumnCount()));
    std::vector<int> widest(columns, 0);
    auto note = [&](bxObjectWithPropertiesDV* object) {
        for (size_t c = 0; c < columns; ++c)
        {
            int need = m_TextWidths->Width(object->GetColumnValue(m_Model->MapColumn(static_cast<unsigned>(c)))) +
                       CELL_MARGINS;
            if (c == 0)
            {
                need += picture + EXPANDER_WIDTH;
                for (bxObjectWithPropertiesDV* up = object->GetParentObject(); up; up = up->GetParentObject())
                    need += LEVEL_INDENT;
            }
            widest[c] = std::max(widest[c], need);
        }
    };
    if (rows)
    {
        for (const wxDataViewItem& row : *rows)
            if (row.IsOk())
                note(ObjectOf(row));
    }
    else
    {
        for (bxObjectWithProperties* object : m_Objects)
            note(AsDV(object));
    }
    const int most = FIT_MOST_CHARACTERS * rowWindow->GetCharWidth();
    for (size_t c = 0; c < columns; ++c)
    {
        FittedColumn& fitted = m_Fitted[c];
        wxDataViewColumn* column = m_Grid->GetColumn(static_cast<unsigned>(c));
        const int now = column->GetWidth();
        auto gave = [now](int width) { return std::abs(now - width) <= 1; };
        if (gave(fitted.given))
            fitted.earlier.clear(); // laid out as last given
        // A width the view did not give is the operator's: it stays.
        else if (now > 0 && std::none_of(fitted.earlier.begin(), fitted.earlier.end(), gave))
            fitted.byOperator = true;
        if (fitted.byOperator)
            continue;
        int width = bxFittedColumnWidth(fitted.base, widest[c], most);
        if (rows)
            width = std::max(width, fitted.given);
        if (width == fitted.given)
            continue;
        column->SetWidth(width);
        if (fitted.earlier.size() < MOST_EARLIER_WIDTHS)
            fitted.earlier.push_back(fitted.given);
        fitted.given = width;
    }
}

void bxBaseFilterDataView::InsertControl(wxWindow* window)
{
    // Dropping the old sizer detaches its windows without destroying them,
    // so they can go into the new one.
    SetSizer(nullptr, true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_FilterCombo, 0, wxEXPAND | wxALL, 5);
    sizer->Add(window, 0, wxEXPAND, 0);
    sizer->Add(m_Grid, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer, true);
    Layout();
}

void bxBaseFilterDataView::ClearView()
{
    if (m_Model)
    {
        bxBaseDataViewPropertyGrid::SelectionGuard guard(m_Grid);
        // The rows go first: the control must not read them again once
        // their objects are deleted behind its back.
        StopObserving();
        m_Grid->SettleScroll();
        m_Model->Cleared();
    }
    m_Grid->ClearColumns();
}

void bxBaseFilterDataView::DeselectAllObjects()
{
    if (m_ObjectPool)
        m_ObjectPool->DeselectAll(true);
}

void bxBaseFilterDataView::Reload()
{
    DeselectAllObjects();
    Refilter();
    Resync();
    if (m_Model)
        m_Model->Resort();
}

void bxBaseFilterDataView::Refilter()
{
    StopObserving();
    m_FilterCombo->GetFilteredList(m_Objects);
    for (bxObjectWithProperties* object : m_Objects)
        object->AddEventHandler(this);
    if (!m_ObjectPool)
        return;
    const std::unordered_set<bxObjectWithProperties*> listed(m_Objects.begin(), m_Objects.end());
    for (bxObjectWithProperties* object : *m_ObjectPool->GetList())
        if (!listed.count(object) && !AsDV(object)->GetParentObject() && m_LeftOut.insert(object).second)
            object->AddEventHandler(this);
    // A listed object's children are shown under it whatever the filter:
    // those it leaves out are watched too, or their rows would go stale.
    std::vector<bxObjectWithPropertiesDV*> shown;
    for (bxObjectWithProperties* object : m_Objects)
        if (!AsDV(object)->GetParentObject())
            shown.push_back(AsDV(object));
    while (!shown.empty())
    {
        bxObjectWithPropertiesDV* row = shown.back();
        shown.pop_back();
        for (bxObjectWithProperties* child : row->GetChildren())
        {
            if (!listed.count(child) && m_ShownChildren.insert(child).second)
                child->AddEventHandler(this);
            shown.push_back(AsDV(child));
        }
    }
}

void bxBaseFilterDataView::StopObserving()
{
    for (bxObjectWithProperties* object : m_Objects)
        object->RemoveEventHandler(this);
    m_Objects.clear();
    for (bxObjectWithProperties* object : m_LeftOut)
        object->RemoveEventHandler(this);
    m_LeftOut.clear();
    for (bxObjectWithProperties* object : m_ShownChildren)
        object->RemoveEventHandler(this);
    m_ShownChildren.clear();
}

void bxBaseFilterDataView::Resync()
{
    if (!m_Model)
        return;
    // Re-reading the model drops the control's selection; that is the
    // program's doing, not the user's, so the objects keep theirs and the
    // rows of the selected objects are selected again.
    bxBaseDataViewPropertyGrid::SelectionGuard guard(m_Grid);
    m_Model->Cleared();
    wxDataViewItemArray items;
    m_Model->GetAllItems(items);
    wxDataViewItemArray selected;
    for (const wxDataViewItem& item : items)
        if (ObjectOf(item)->IsSelected())
            selected.Add(item);
    if (!selected.IsEmpty())
    {
        if (m_Grid->HasFlag(wxDV_MULTIPLE))
            m_Grid->SetSelections(selected);
        else
            m_Grid->Select(selected[0]);
    }
    // The mirror now holds exactly what is selected; nothing removed is in it.
    m_Grid->AdoptCurrentSelection();
    m_Grid->m_RemovedItems.Clear();
    FitColumns();
}

bool bxBaseFilterDataView::IsInFilter(bxObjectWithProperties* object, bxObjectWithPropertiesPool* list)
{
    if (list)
        return std::find(list->begin(), list->end(), object) != list->end();
    // The answer a freshly filtered list would give, without running the
    // filter over the whole pool for one object: every property change of
    // a listed object asks this.
    if (!m_ObjectPool)
        return false;
    const bxObjectWithPropertiesPool& listed = *m_ObjectPool->GetList();
    if (std::find(listed.begin(), listed.end(), object) == listed.end())
        return false;
    const wxString text = m_FilterCombo->GetFilterText();
    if (text.empty())
        return true;
    bxFilter& filter = m_FilterCombo->GetFilter();
    for (const wxString& term : bxFilter::Split(text, ','))
    {
        filter.Parse(term);
        if (!filter.Evaluate(object))
            return false;
    }
    return true;
}

void bxBaseFilterDataView::ItemChanged(const wxDataViewItem& item)
{
    if (!item.IsOk())
        return;
    if (m_HoldUpdates)
    {
        if (m_PendingItems.Index(item) == wxNOT_FOUND)
            m_PendingItems.Add(item);
    }
    else if (m_Model)
    {
        m_Model->ItemChanged(item);
        wxDataViewItemArray changed;
        changed.Add(item);
        FitColumns(&changed);
    }
    Refresh();
}

void bxBaseFilterDataView::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (m_HoldUpdates)
    {
        if (m_RefreshPending)
            return;
        m_RefreshPending = true;
        m_Timer.StartOnce(100);
        return;
    }
    FlushPending();
    m_Grid->Refresh(eraseBackground, rect);
}

void bxBaseFilterDataView::FlushPending()
{
    if (!m_Model)
        return;
    if (!m_PendingItems.IsEmpty())
    {
        DropStaleItems();
        if (!m_PendingItems.IsEmpty())
        {
            m_Model->ItemsChanged(m_PendingItems);
            FitColumns(&m_PendingItems);
        }
        m_PendingItems.Clear();
    }
    if (m_RefilterPending)
    {
        m_RefilterPending = false;
        Refilter();
        Resync();
    }
}

void bxBaseFilterDataView::OnRefreshTimer(wxTimerEvent&)
{
    FlushPending();
    m_Grid->Refresh();
    m_RefreshPending = false;
}

bool bxBaseFilterDataView::SetBackgroundColour(const wxColour& colour)
{
    m_BackgroundColour = colour;
    return wxPanel::SetBackgroundColour(colour);
}

void bxBaseFilterDataView::DropStaleItems()
{
    if (!m_ObjectPool)
        return;
    const bxObjectWithPropertiesPool& listed = *m_ObjectPool->GetList();
    std::unordered_set<const void*> live(listed.begin(), listed.end());
    auto stale = [&live](const wxDataViewItem& item) { return !live.count(ObjectOf(item)); };

    wxDataViewItemArray kept;
    for (const wxDataViewItem& item : m_PendingItems)
        if (!stale(item))
            kept.Add(item);
    m_PendingItems = kept;

    const wxDataViewItemArray mirrored = m_Grid->m_SelectedItems;
    for (const wxDataViewItem& item : mirrored)
        if (stale(item))
            m_Grid->ForgetItem(item);
    if (m_Grid->GetScrollTarget().IsOk() && stale(m_Grid->GetScrollTarget()))
        m_Grid->CancelScroll();
}

void bxBaseFilterDataView::OnPoolNotify(wxCommandEvent& event)
{
    if (!m_Model)
        return;
    auto* object = static_cast<bxObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt())
    {
    case bxPOOL_OBJECT_ADDED:
    {
        // Inside a bulk change the end filters and reads everything once;
        // filtering the whole pool per added object would make loading
        // thousands of objects cost the square of their number.
        if (m_BulkDepth > 0)
            break;
        const bxObjectWithPropertiesPool before = m_Objects;
        Refilter();
        // Objects that came to pass the filter, or left it, unheard (changed
        // quietly) are listed anew now: their rows too. The same count is no
        // proof: one may have come as another went.
        bxObjectWithPropertiesPool others = m_Objects;
        others.erase(std::remove(others.begin(), others.end(), object), others.end());
        if (others != before)
        {
            Resync();
            break;
        }
        if (!object || !IsInFilter(object, &m_Objects))
            break;
        bxObjectWithPropertiesDV* added = AsDV(object);
        // An object that arrives inside a tree (it adopted others, or was
        // adopted) changes rows that already exist: read them all again.
        if (added->GetParentObject() || !added->GetChildren().empty())
            Resync();
        else
        {
            m_Model->ItemAdded(wxDataViewItem(), wxDataViewItem(added));
            wxDataViewItemArray arrived;
            arrived.Add(wxDataViewItem(added));
            FitColumns(&arrived);
        }
        break;
    }
    case bxPOOL_OBJECT_REMOVED:
        if (m_BulkDepth > 0 && object)
        {
            // Inside a bulk change the end re-reads everything once; here
            // only every trace of the object goes, so removing thousands
            // costs one re-read instead of one per object.
            object->RemoveEventHandler(this);
            m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
            m_LeftOut.erase(object);
            m_ShownChildren.erase(object);
            ForgetItem(wxDataViewItem(object));
            if (m_LeftDuringDelete)
                m_LeftDuringDelete->insert(object);
            break;
        }
        DropStaleItems();
        Refilter();
        Resync();
        break;
    case bxPOOL_OBJECT_CHANGED:
        Refilter();
        if (object && IsInFilter(object, &m_Objects) && AsDV(object)->GetItem())
            ItemChanged(wxDataViewItem(AsDV(object)->GetItem()));
        break;
    case bxPOOL_CLEARED:
    case bxPOOL_END_UPDATE:
        if (event.GetInt() == bxPOOL_END_UPDATE && m_BulkDepth > 0)
            --m_BulkDepth;
        DropStaleItems();
        // Refilter stops observing every object listed so far, also those
        // that left the pool undeleted (a clear without deleting, a quiet
        // removal in the bulk change); deleted ones are already off the list.
        Refilter();
        Resync();
        break;
    case bxPOOL_BEGIN_UPDATE:
        // Nothing has changed yet: the end reads the pool once.
        ++m_BulkDepth;
        break;
    default:
        Resync();
        break;
    }
}

void bxBaseFilterDataView::ForgetItem(const wxDataViewItem& item)
{
    const int index = m_PendingItems.Index(item);
    if (index != wxNOT_FOUND)
        m_PendingItems.RemoveAt(static_cast<size_t>(index));
    m_Grid->ForgetItem(item);
}

void bxBaseFilterDataView::OnObjectDestroyed(wxCommandEvent& event)
{
    // An object deleted behind the pool's back (or before the pool says it
    // is gone) must leave nothing behind that would touch it later. Only its
    // address is used: the object is half destroyed.
    const void* sender = event.GetEventObject();
    m_Objects.erase(std::remove_if(m_Objects.begin(), m_Objects.end(),
                                   [sender](bxObjectWithProperties* object) {
                                       return static_cast<const void*>(object) == sender;
                                   }),
                    m_Objects.end());
    for (auto* watched : {&m_LeftOut, &m_ShownChildren})
        for (auto it = watched->begin(); it != watched->end(); ++it)
            if (static_cast<const void*>(*it) == sender)
            {
                watched->erase(it);
                break;
            }
    ForgetItem(wxDataViewItem(const_cast<void*>(sender)));
    if (m_LeftDuringDelete)
        m_LeftDuringDelete->insert(sender);
}

void bxBaseFilterDataView::OnObjectChanged(wxCommandEvent& event)
{
    bxObjectWithPropertiesDV* object = SenderOf(event);
    if (!object)
        return;
    if (m_LeftOut.count(object))
    {
        // Come to pass the filter (renamed back into it, say): its row
        // returns with the selection it kept. Each re-read costs the whole
        // pool, and devices come back in bursts: a view that holds its
        // updates re-reads once, on its timer.
        if (IsInFilter(object))
        {
            if (m_HoldUpdates)
            {
                m_RefilterPending = true;
                Refresh();
                return;
            }
            Refilter();
            Resync();
        }
        return;
    }
    if (!object->GetItem())
        return;
    const wxDataViewItem item(object->GetItem());
    if (IsInFilter(object))
    {
        ItemChanged(item);
        return;
    }
    // A child row is shown under its parent, whatever the filter: it stays,
    // and so it is kept current.
    if (object->GetParentObject())
    {
        ItemChanged(item);
        return;
    }
    // The row goes with its object: a row left behind would no longer be
    // redrawn and would show the object as it was when it left.
    m_Grid->SetItemSelected(item, false);
    // A scroll the toolkit still owes to one of these rows is done while
    // they are listed, not cancelled once they are gone.
    m_Grid->SettleScroll();
    DropFromView(object);
    if (m_Model)
        m_Model->ItemDeleted(wxDataViewItem(), item);
    // Still watched, so that it is shown again once it passes the filter.
    if (m_ObjectPool)
    {
        const bxObjectWithPropertiesPool& pooled = *m_ObjectPool->GetList();
        if (std::find(pooled.begin(), pooled.end(), object) != pooled.end() && m_LeftOut.insert(object).second)
            object->AddEventHandler(this);
    }
}

void bxBaseFilterDataView::DropFromView(bxObjectWithPropertiesDV* object)
{
    // Its children's rows go with its own.
    for (bxObjectWithProperties* child : object->GetChildren())
        DropFromView(AsDV(child));
    object->RemoveEventHandler(this);
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
    m_ShownChildren.erase(object);
    ForgetItem(wxDataViewItem(object));
}

void bxBaseFilterDataView::OnObjectSelected(wxCommandEvent& event)
{
    // A left-out object has no row, whatever item it last had.
    bxObjectWithPropertiesDV* object = SenderOf(event);
    if (object && object->GetItem() && !m_LeftOut.count(object))
        m_Grid->SetItemSelected(wxDataViewItem(object->GetItem()), true);
}

void bxBaseFilterDataView::OnObjectDeselected(wxCommandEvent& event)
{
    bxObjectWithPropertiesDV* object = SenderOf(event);
    if (object && object->GetItem() && !m_LeftOut.count(object))
        m_Grid->SetItemSelected(wxDataViewItem(object->GetItem()), false);
}

void bxBaseFilterDataView::OnFilterChanged(wxCommandEvent&)
{
    Reload();
}

void bxBaseFilterDataView::OnIgnored(wxCommandEvent&) {}

wxMenu* bxBaseFilterDataView::CreateContextMenu()
{
    return new wxMenu();
}

void bxBaseFilterDataView::AddContextMenuItems(wxMenu*, int) {}

bool bxBaseFilterDataView::HandleMenuCommand(int, int)
{
    return false;
}

bool bxBaseFilterDataView::CanRemove()
{
    return true;
}

wxMenu* bxBaseFilterDataView::BuildContextMenu()
{
    wxMenu* menu = CreateContextMenu();
    const int selected = m_Grid->GetSelectedItemsCount();
    menu->Append(ID_COUNT, wxString::Format(_("%d Items, %d Selected"), static_cast<int>(m_Objects.size()),
                                            selected));
    menu->Enable(ID_COUNT, false);
    menu->Append(ID_PRINT, _("Print"));
    AddContextMenuItems(menu, MENU_BASE_ID);
    if (selected > 0 && CanRemove())
        menu->Append(ID_REMOVE, _("Remove"));
    const wxDataViewItem first = m_Grid->GetFirstSelectedItem();
    if (first.IsOk())
        ObjectOf(first)->AddContextMenuItems(menu);
    return menu;
}

void bxBaseFilterDataView::OnItemContextMenu(wxDataViewEvent& event)
{
    // The menu acts on the row under the pointer: a row that is not part of
    // the selection becomes the selection first.
    const wxDataViewItem item = event.GetItem();
    if (item.IsOk() && !m_Grid->IsSelected(item))
        m_Grid->SelectOnly(item);
    wxMenu* menu = BuildContextMenu();
    PopupMenu(menu);
    delete menu;
}

void bxBaseFilterDataView::OnMenuEvent(wxCommandEvent&) {}

void bxBaseFilterDataView::OnMenu(wxCommandEvent& event)
{
    OnMenuEvent(event);
    if (HandleMenuCommand(event.GetId(), MENU_BASE_ID))
        return;
    const wxDataViewItem first = m_Grid->GetFirstSelectedItem();
    if (first.IsOk())
        ObjectOf(first)->OnContextMenuCommand(event, this);
}

void bxBaseFilterDataView::OnAdd(wxCommandEvent&) {}

void bxBaseFilterDataView::OnMenu6002(wxCommandEvent&) {}

void bxBaseFilterDataView::OnPrint(wxCommandEvent&)
{
    if (!m_Model || !m_Model->m_Template)
        return;
    bxPropertyList columns;
    m_Model->m_Template->GetColumnProperties(columns);
    // The preview window opens centred on its parent: the main window, not
    // this pane at its side.
    wxWindow* parent = wxGetTopLevelParent(this);
    bxPrintSheet::Print(parent ? parent : this, _("Print List"), wxString(), m_Objects, true, &columns);
}

void bxBaseFilterDataView::OnRemove(wxCommandEvent&)
{
    wxDataViewItemArray selected;
    m_Grid->GetSelections(selected);
    DeleteItems(selected);
}

void bxBaseFilterDataView::DeleteItems(const wxDataViewItemArray& items)
{
    if (!m_ObjectPool)
        return;
    m_ObjectPool->BeginUpdate();
    m_Grid->m_RemovedItems.Clear();

    // A selected row removes its own object with everything under it; a
    // child row removes only the child, never the parent that adopted it.
    std::unordered_set<const void*> chosen;
    for (const wxDataViewItem& item : items)
        if (item.IsOk())
            chosen.insert(item.GetID());
    std::vector<bxObjectWithPropertiesDV*> doomed;
    std::unordered_set<const void*> seen;
    for (const wxDataViewItem& item : items)
    {
        if (!item.IsOk() || !seen.insert(item.GetID()).second)
            continue;
        bxObjectWithPropertiesDV* object = ObjectOf(item);
        // Goes anyway with a chosen ancestor.
        bool underChosen = false;
        for (bxObjectWithPropertiesDV* up = object->GetParentObject(); up; up = up->GetParentObject())
            if (chosen.count(up))
            {
                underChosen = true;
                break;
            }
        if (!underChosen)
            doomed.push_back(object);
    }
    std::printf("Item to delete: %d\n", static_cast<int>(doomed.size()));

    // Observers hear of every removal and may take or delete other objects
    // of the list meanwhile; those are no longer the view's to delete.
    std::unordered_set<const void*> left;
    m_LeftDuringDelete = &left;
    m_ObjectPool->DeselectAll(true);
    for (bxObjectWithPropertiesDV* object : doomed)
        if (!left.count(object))
            DeleteObjectTree(object);
    m_LeftDuringDelete = nullptr;
    m_ObjectPool->EndUpdate();
}

void bxBaseFilterDataView::DeleteObjectTree(bxObjectWithPropertiesDV* object)
{
    if (bxObjectWithPropertiesDV* parent = object->GetParentObject())
        parent->RemoveChild(object);
    while (!object->GetChildren().empty())
    {
        auto* child = AsDV(object->GetChildren().front());
        object->RemoveChild(child);
        DeleteObjectTree(child);
    }
    // Recorded before the object goes, so the selection mirror never
    // reaches a deleted object.
    m_Grid->m_RemovedItems.Add(wxDataViewItem(object));
    object->ClearChildren();
    m_ObjectPool->Remove(object, true, false, false);
    delete object;
}
