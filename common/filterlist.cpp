#include "common/filterlist.h"

#include "common/listlogic.h"
#include "common/settingspanel/channelpanel.h"
#include "common/orvaneobjects/orvaneinterface.h"
#include "library/dataview/filtercombo.h"
#include "library/object/filter.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/widgets/propertygrid.h"

#include "common/mainframe.h"
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <wx/dcmemory.h>

#include <algorithm>
#include <array>

// ---------------------------------------------------------------------------
// Pictures

wxBitmap oxMakeListToolPicture(int index)
{
    const wxColour ink = oxToolInk();
    return oxPaintPicture(16, 16, [&](wxDC& dc) {
        dc.SetPen(wxPen(ink, 1));
        dc.SetBrush(wxBrush(ink));
        switch (index)
        {
        case 0:
        case 1:
            dc.DrawRoundedRectangle(6, 1, 4, 9, 2);
            dc.DrawLine(8, 10, 8, 14);
            dc.DrawLine(5, 14, 12, 14);
            if (index == 0)
            {
                dc.SetPen(wxPen(wxColour(220, 40, 40), 2));
                dc.DrawLine(2, 2, 14, 14);
            }
            break;
        case 2:
            dc.DrawRoundedRectangle(1, 2, 14, 9, 3);
            dc.DrawPolygon(3, std::array<wxPoint, 3>{wxPoint(4, 10), wxPoint(8, 10), wxPoint(4, 14)}.data());
            break;
        default:
            dc.DrawRectangle(4, 7, 8, 7);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawArc(11, 7, 5, 7, 8, 7);
            break;
        }
    });
}

wxBitmap oxMakeUserStatePicture(int index)
{
    static const unsigned char colours[5][3] = {
        {48, 211, 56}, {220, 40, 40}, {130, 130, 130}, {240, 160, 30}, {60, 200, 220}};
    const int i = index >= 0 && index < 5 ? index : 2;
    const wxColour colour(colours[i][0], colours[i][1], colours[i][2]);
    return oxPaintPicture(16, 16, [&](wxDC& dc) {
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        dc.DrawCircle(8, 8, 5);
        if (i >= 3) // several devices: a second, smaller disc
            dc.DrawCircle(13, 3, 2);
    });
}

// ---------------------------------------------------------------------------
// oxListSidePane

oxListSidePane::oxListSidePane(wxWindow* parent, wxWindowID id, oxFilterList* owner)
    : wxPanel(parent, id), m_Owner(owner)
{
    m_Grid = new bxPropertyGrid(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_Grid, 1, wxEXPAND);
    SetSizer(sizer);
}

namespace
{
// The selection of a list, handed on to a channel table.
class oxTableSelection : public bxSelectionContainer
{
public:
    explicit oxTableSelection(oxBaseChannelList* table) : m_Table(table) {}
    void AddObject(bxObjectWithProperties* object) override
    {
        if (object)
            m_Table->AddObject(object);
    }
    void RemoveObject(bxObjectWithProperties* object) override
    {
        if (object)
            m_Table->RemoveObject(object);
    }

private:
    oxBaseChannelList* m_Table;
};
} // namespace

oxListSidePane::~oxListSidePane()
{
    // The table is a child window and goes after this; nothing may reach it
    // through the selection meanwhile.
    m_ChannelList = nullptr;
}

void oxListSidePane::SetSettingsPanel(oxSettingsPanel* panel)
{
    m_SettingsPanel = panel;
    m_ChannelList = nullptr;
    m_TableSelection.reset();
    if (!panel)
        return;
    // The first grid leaves the layout but stays for objects that still
    // name it: a rebuild of it shows it again, and it would then take half
    // the pane from the panel. Kept at no size so a shown grid covers
    // nothing, inside a holder that is never shown: a shown grid without
    // room makes the toolkit lay out its scroll bars at a negative size at
    // every layout of the pane, which a hidden holder never asks of it.
    m_Grid->Hide();
    GetSizer()->Detach(m_Grid);
    auto* holder = new wxWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(0, 0), wxBORDER_NONE, "firstGridHolder");
    holder->Hide();
    m_Grid->Reparent(holder);
    m_Grid->SetSize(0, 0, 0, 0);
    m_Grid = panel->GetPropertyGrid();
    if (oxBaseChannelList* table = panel->GetChannelList())
    {
        m_TableSelection = std::make_unique<oxTableSelection>(table);
        m_ChannelList = m_TableSelection.get();
    }
    GetSizer()->Add(panel, 1, wxEXPAND);
    Layout();
}

oxBaseChannelList* oxListSidePane::GetChannelTable() const
{
    return m_SettingsPanel ? m_SettingsPanel->GetChannelList() : nullptr;
}

bool oxListSidePane::Show(bool show)
{
    if (m_SettingsPanel && !show)
        m_SettingsPanel->Show(false);
    const bool changed = wxPanel::Show(show);
    if (m_SettingsPanel && show)
        m_SettingsPanel->Show(true);
    return changed;
}

// ---------------------------------------------------------------------------
// oxSettingsList

wxBEGIN_EVENT_TABLE(oxSettingsList, bxBaseListPropertyGrid)
    EVT_SET_FOCUS(oxSettingsList::OnSetFocus)
wxEND_EVENT_TABLE()

oxSettingsList::oxSettingsList(oxFilterList* owner, wxWindowID id, const wxSize& size, long style)
    : bxBaseListPropertyGrid(owner, id, wxDefaultPosition, size, style), m_Owner(owner)
{
}

void oxSettingsList::DeselectAll()
{
    std::vector<long> rows;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    for (long row : rows)
    {
        bxObjectWithProperties* object = GetObject(row);
        if (!object)
            continue;
        if (m_ChannelList)
            m_ChannelList->RemoveObject(object);
        // The object-deselected event clears the row.
        object->SetSelected(false, true);
    }
}

void oxSettingsList::ItemSelected(bxObjectWithProperties* object)
{
    if (m_ChannelList && object)
        m_ChannelList->AddObject(object);
}

void oxSettingsList::ItemDeselected(bxObjectWithProperties* object)
{
    if (m_ChannelList && object)
        m_ChannelList->RemoveObject(object);
}

void oxSettingsList::OnSetFocus(wxFocusEvent& event)
{
    if (m_Owner)
        m_Owner->ShowPane(m_Owner->GetSettingsPanel());
    event.Skip();
}

// ---------------------------------------------------------------------------
// oxFilterList

wxBEGIN_EVENT_TABLE(oxFilterList, wxPanel)
    EVT_CONTEXT_MENU(oxFilterList::OnContextMenu)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, oxFilterList::OnObjectModifiedEvent)
    EVT_COMMAND(wxID_ANY, bxEVT_FILTER_CHANGED, oxFilterList::OnPoolRebuild)
    EVT_COMMAND(wxID_ANY, bxEVT_POOL_CHANGED, oxFilterList::OnPoolChanged)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_SELECTED, oxFilterList::OnObjectSelected)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_DESELECTED, oxFilterList::OnObjectDeselected)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_DESTROYED, oxFilterList::OnObjectDestroyed)
    EVT_MENU(wxID_ANY, oxFilterList::OnMenu)
    EVT_CHILD_FOCUS(oxFilterList::OnChildFocus)
wxEND_EVENT_TABLE()

oxFilterList::oxFilterList(wxWindow* parent, wxWindowID id, bxPool* pool, const wxString& baseFilter,
                           long listStyle, oxAuiManager* dock)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_Pool(pool), m_Id(id), m_Dock(dock)
{
    m_FilterCombo =
        new bxFilterComboCtrl(this, ID_FILTER, pool ? pool->GetList() : nullptr, baseFilter, true, false);
    m_List = new oxSettingsList(this, ID_LIST, wxSize(200, 150), listStyle);
    if (m_Pool)
        m_Pool->AddEventHandler(this);
    SetDarkBackground(this);
    SetGreyForeground(this);
    m_List->SetBackgroundColour(MakeDarkColour());
    // The rows' default text colour: the toolkit's own would be dark on
    // the dark list.
    m_List->SetForegroundColour(MakeGreyColour());
    m_FilterCombo->SetBackgroundColour(MakeDarkColour());
    m_List->Bind(wxEVT_SIZE, &oxFilterList::OnListSize, this);
}

void oxFilterList::OnListSize(wxSizeEvent& event)
{
    event.Skip();
    const int last = m_List->GetColumnCount() - 1;
    if (last < 0)
        return;
    int others = 0;
    for (int column = 0; column < last; ++column)
        others += m_List->GetColumnWidth(column);
    // Room kept for a vertical scroll bar, so that a long list does not
    // also need a horizontal one.
    const int rest = event.GetSize().GetWidth() - others - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_List);
    const int width = std::max(m_LastColumnWidth, rest);
    if (m_List->GetColumnWidth(last) != width)
        m_List->SetColumnWidth(last, width);
}

oxFilterList::~oxFilterList()
{
    if (m_Pool)
        m_Pool->RemoveEventHandler(this);
    if (m_List)
        for (long row = 0; row < m_List->GetItemCount(); ++row)
            if (bxObjectWithProperties* object = m_List->GetObject(row))
                bxAsPropertySource(object)->RemoveEventHandler(this);
    if (m_SettingsPanel)
    {
        if (m_Dock)
            m_Dock->DetachPane(m_SettingsPanel);
        if (m_Dock && m_Dock->m_CurrentSidePane == m_SettingsPanel)
            m_Dock->m_CurrentSidePane = nullptr;
        m_SettingsPanel->Destroy();
        m_SettingsPanel = nullptr;
    }
}

wxColour oxFilterList::ActiveRowColour()
{
    return wxColour(0, 180, 0);
}

wxColour oxFilterList::BlockedActiveRowColour()
{
    return wxColour(0, 255, 0);
}

void oxFilterList::AddColumn(const wxString& label, int width, const wxString& name, int format)
{
    const wxString propertyName = name.empty() ? label : name;
    m_ColumnLabels.Add(label);
    m_ColumnNames.Add(propertyName);
    m_List->InsertColumn(m_List->GetColumnCount(), label, format, width);
    m_FilterCombo->AddColumn(label, propertyName);
    FitColumn(m_List->GetColumnCount() - 1, wxString());
    m_LastColumnWidth = m_List->GetColumnWidth(m_List->GetColumnCount() - 1);
}

void oxFilterList::FitColumn(int column, const wxString& widest, int pictureWidth)
{
    if (column < 0 || column >= m_List->GetColumnCount())
        return;
    // Room for the cell's and the heading's own margins on both sides.
    constexpr int MARGINS = 16;
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    m_List->GetColumn(column, item);
    int needed = m_List->GetTextExtent(item.GetText()).GetWidth() + MARGINS;
    if (!widest.empty())
        needed = std::max(needed, m_List->GetTextExtent(widest).GetWidth() + pictureWidth + MARGINS);
    if (m_List->GetColumnWidth(column) < needed)
        m_List->SetColumnWidth(column, needed);
}

void oxFilterList::LayoutWithToolbar(wxToolBar* toolBar)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_FilterCombo, 0, wxEXPAND | wxALL, 5);
    if (toolBar)
        sizer->Add(toolBar, 0, wxEXPAND);
    sizer->Add(m_List, 1, wxEXPAND);
    SetSizer(sizer, true);
    Layout();
}

void oxFilterList::SetSettingsPanel(oxListSidePane* pane)
{
    m_SettingsPanel = pane;
    m_List->SetChannelList(pane ? pane->GetChannelList() : nullptr);
}

void oxShowSidePane(oxAuiManager* dock, wxWindow* pane)
{
    if (!pane || !dock || dock->m_CurrentSidePane == pane)
        return;
    if (wxWindow* current = dock->m_CurrentSidePane)
    {
        wxAuiPaneInfo& info = dock->GetPane(current);
        if (info.IsOk())
            info.Hide();
        current->Hide();
    }
    wxAuiPaneInfo& info = dock->GetPane(pane);
    if (info.IsOk())
        info.Show();
    pane->Show();
    if (dock->GetManagedWindow())
        dock->Update();
    dock->m_CurrentSidePane = pane;
    pane->Refresh();
}

void oxFilterList::ShowPane(wxWindow* pane)
{
    oxShowSidePane(m_Dock, pane);
}

void oxFilterList::TakeFocus()
{
    m_List->SetFocus();
    ShowPane(m_SettingsPanel);
}

void oxFilterList::DeselectAllObjects()
{
    if (m_Pool)
        m_Pool->DeselectAll(true);
}

bool oxFilterList::PassesFilter(bxObjectWithProperties* object)
{
    if (!m_Pool || !object)
        return false;
    // The field's own engine knows the list's columns, so a bare word is
    // matched here exactly as when the list is refilled; only this object
    // is evaluated, so loading many objects stays linear.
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

void oxFilterList::Refill()
{
    m_List->DeselectAll();
    for (long row = 0; row < m_List->GetItemCount(); ++row)
        if (bxObjectWithProperties* object = m_List->GetObject(row))
            bxAsPropertySource(object)->RemoveEventHandler(this);
    m_List->DeleteAllItems();
    m_RowIndexCount = -1;
    // Alt+Enter selects what passes the filter once the rows exist: an
    // object selected before its row has none to highlight, nor does it
    // reach the channel table, yet edits in the grid would reach it.
    const bool selectAll = m_FilterCombo->TakeSelectAllRequest();
    // A copy: the field rebuilds its result on the next request.
    bxObjectWithPropertiesPool filtered;
    if (bxObjectWithPropertiesPool* result = m_FilterCombo->GetFiltered())
        filtered = *result;
    m_List->Hide();
    for (bxObjectWithProperties* object : filtered)
        AddObject(object);
    m_List->Show();
    if (selectAll)
        for (bxObjectWithProperties* object : filtered)
            object->SetSelected(true, true);
    if (m_List->GetItemCount() > 0)
        m_List->EnsureVisible(0);
}

void oxFilterList::AddObject(bxObjectWithProperties* object)
{
    if (!object)
        return;
    bxAsPropertySource(object)->AddEventHandler(this);
    const wxString first = m_ColumnNames.empty() ? wxString() : object->GetPropertyDisplayString(m_ColumnNames[0]);
    const long row = m_List->AppendObject(object, first);
    if (row < 0)
        return;
    m_List->SetItemTextColour(row, m_List->GetTextColour());
    for (size_t column = 1; column < m_ColumnNames.size(); ++column)
        m_List->SetItem(row, static_cast<int>(column), object->GetPropertyDisplayString(m_ColumnNames[column]));
}

void oxFilterList::UpdateRow(long row)
{
    bxObjectWithProperties* object = m_List->GetObject(row);
    if (!object)
        return;
    for (size_t column = 0; column < m_ColumnNames.size(); ++column)
        m_List->SetItem(row, static_cast<int>(column), object->GetPropertyDisplayString(m_ColumnNames[column]));
}

std::vector<long> oxFilterList::FindRows(bxObjectWithProperties* object) const
{
    // Each selection change looks its object's row up: with thousands of
    // rows a scan per look-up makes Ctrl+A quadratic. The index is checked
    // against the rows it names (the list sorts its rows itself) and built
    // again when rows came or went.
    const long count = m_List->GetItemCount();
    if (m_RowIndexCount == count)
    {
        std::vector<long> rows;
        bool valid = true;
        auto range = m_RowIndex.equal_range(object);
        for (auto it = range.first; it != range.second && valid; ++it)
        {
            valid = it->second < count && m_List->GetObject(it->second) == object;
            rows.push_back(it->second);
        }
        if (valid)
        {
            std::sort(rows.begin(), rows.end());
            return rows;
        }
    }
    std::vector<long> rows;
    // Built only at the second look-up among the same rows: removing many
    // objects one by one changes the rows before every look-up, and a
    // plain scan costs far less than building the index each time.
    if (m_ScannedCount != count)
    {
        m_ScannedCount = count;
        for (long row = 0; row < count; ++row)
            if (m_List->GetObject(row) == object)
                rows.push_back(row);
        return rows;
    }
    m_RowIndex.clear();
    m_RowIndex.reserve(static_cast<size_t>(count));
    for (long row = 0; row < count; ++row)
    {
        bxObjectWithProperties* shown = m_List->GetObject(row);
        m_RowIndex.emplace(shown, row);
        if (shown == object)
            rows.push_back(row);
    }
    m_RowIndexCount = count;
    return rows;
}

void oxFilterList::RemoveSelected()
{
    std::vector<long> rows;
    for (long row = m_List->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = m_List->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        RemoveRow(*it);
}

void oxFilterList::RemoveRow(long row)
{
    bxObjectWithProperties* object = m_List->GetObject(row);
    if (!object)
        return;
    bxAsPropertySource(object)->RemoveEventHandler(this);
    m_List->ItemDeselected(object);
    // Deselected before it goes, so the property grid lets go of it too.
    object->SetSelected(false, true);
    m_List->DeleteItem(row, false);
    m_RowIndexCount = -1;
    if (m_Pool)
        m_Pool->Remove(object, true, true, true);
}

void oxFilterList::ForgetObject(bxObjectWithProperties* object, bool objectAlive)
{
    const std::vector<long> rows = FindRows(object);
    if (rows.empty())
        return;
    // A half-destroyed object is handed to nobody: the channel tables watch
    // their owners' destruction themselves.
    if (objectAlive)
    {
        bxAsPropertySource(object)->RemoveEventHandler(this);
        m_List->ItemDeselected(object);
        object->SetSelected(false, true);
    }
    // The rows may have moved while the object was deselected.
    const std::vector<long> left = FindRows(object);
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        m_List->DeleteItem(*it, false);
    m_RowIndexCount = -1;
}

void oxFilterList::SaveXml(wxXmlNode* element)
{
    oxSaveListXml(m_Pool, element, [] { wxYieldIfNeeded(); });
}

void oxFilterList::OnExtraCommand(wxCommandEvent& WXUNUSED(event)) {}

void oxFilterList::OnOtherCommand(wxCommandEvent& event)
{
    event.Skip();
}

wxMenu* oxFilterList::CreateContextMenu()
{
    return new wxMenu();
}

void oxFilterList::OnContextMenu(wxContextMenuEvent& event)
{
    if (m_List && m_List->IsRepeatedContextMenu(event))
        return;
    wxMenu* menu = CreateContextMenu();
    if (!menu)
        return;
    wxPoint position = event.GetPosition();
    if (position == wxDefaultPosition)
        position = wxGetMousePosition();
    PopupMenu(menu, ScreenToClient(position));
    delete menu;
}

void oxFilterList::OnObjectModifiedEvent(wxCommandEvent& event)
{
    auto* object = dynamic_cast<bxObjectWithProperties*>(event.GetEventObject());
    if (!object)
        return;
    const std::vector<long> rows = FindRows(object);
    if (!rows.empty())
        UpdateRow(rows.front());
}

void oxFilterList::OnPoolRebuild(wxCommandEvent& WXUNUSED(event))
{
    Refill();
}

void oxFilterList::OnPoolChanged(wxCommandEvent& event)
{
    if (event.GetEventObject() != m_Pool)
        return;
    auto* object = static_cast<bxObjectWithProperties*>(event.GetClientData());
    // A pool replaced as a whole announces it: the rows go at once and come
    // back once at the end, instead of being looked up for every object
    // that leaves or arrives.
    if (event.GetInt() == bxPOOL_BEGIN_UPDATE)
    {
        if (m_BulkDepth++ == 0)
        {
            m_List->DeselectAll();
            for (long row = 0; row < m_List->GetItemCount(); ++row)
                if (bxObjectWithProperties* o = m_List->GetObject(row))
                {
                    bxAsPropertySource(o)->RemoveEventHandler(this);
                    m_List->ItemDeselected(o);
                }
            m_List->DeleteAllItems();
        }
        return;
    }
    if (event.GetInt() == bxPOOL_END_UPDATE)
    {
        if (m_BulkDepth > 0 && --m_BulkDepth == 0)
            Refill();
        return;
    }
    if (m_BulkDepth > 0)
        return;
    switch (event.GetInt())
    {
    case bxPOOL_OBJECT_ADDED:
        if (m_List->GetColumnCount() > 0 && PassesFilter(object))
            AddObject(object);
        break;
    case bxPOOL_OBJECT_REMOVED:
        // The object is still alive here; it may be deleted right after.
        ForgetObject(object, true);
        break;
    case bxPOOL_OBJECT_CHANGED:
        for (long row : FindRows(object))
            UpdateRow(row);
        break;
    case bxPOOL_CLEARED:
        for (long row = 0; row < m_List->GetItemCount(); ++row)
            if (bxObjectWithProperties* o = m_List->GetObject(row))
            {
                bxAsPropertySource(o)->RemoveEventHandler(this);
                m_List->ItemDeselected(o);
            }
        m_List->DeleteAllItems();
        m_RowIndexCount = -1;
        break;
    default:
        Refill();
        break;
    }
}

void oxFilterList::OnObjectSelected(wxCommandEvent& event)
{
    auto* object = dynamic_cast<bxObjectWithProperties*>(event.GetEventObject());
    const std::vector<long> rows = FindRows(object);
    if (!rows.empty() && !(m_List->GetItemState(rows.front(), wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
        m_List->SetItemState(rows.front(), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void oxFilterList::OnObjectDeselected(wxCommandEvent& event)
{
    auto* object = dynamic_cast<bxObjectWithProperties*>(event.GetEventObject());
    const std::vector<long> rows = FindRows(object);
    if (!rows.empty() && (m_List->GetItemState(rows.front(), wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED))
        m_List->SetItemState(rows.front(), 0, wxLIST_STATE_SELECTED);
}

void oxFilterList::OnObjectDestroyed(wxCommandEvent& event)
{
    // An object deleted without leaving its pool first: its rows must not
    // outlive it.
    // The object is half destroyed: it is found by its address alone.
    wxObject* sender = event.GetEventObject();
    for (long row = 0; row < m_List->GetItemCount(); ++row)
    {
        bxObjectWithProperties* object = m_List->GetObject(row);
        if (object && static_cast<wxObject*>(bxAsPropertySource(object)) == sender)
        {
            ForgetObject(object, false);
            break;
        }
    }
}

void oxFilterList::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_ADD:
        OnAdd(event);
        break;
    case ID_REMOVE:
        RemoveSelected();
        break;
    case ID_EXTRA:
        OnExtraCommand(event);
        break;
    default:
        OnOtherCommand(event);
        break;
    }
}

void oxFilterList::OnChildFocus(wxChildFocusEvent& WXUNUSED(event)) {}
