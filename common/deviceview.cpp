/*
 * Shows the pool of live devices in a filtered data view, reaching each device only through an
 * oxDeviceViewLink, and reaching the frame for the device count, loading and status text. The
 * constructor installs the row renderer, builds the template device and row pictures from the
 * link, adds the side pane and the tool bar, and binds the link's event types. Device events later
 * pass channel states and block flags on to the user and group pools and redraw the device's row.
 * RefreshAll redraws only rows whose summary string differs from the one kept from the previous
 * call. Commands that run the event loop recheck their devices by liveness and pool membership
 * before using them again.
 */
#include "common/deviceview.h"

#include "common/deviceviewlogic.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneinterface.h"
#include "common/settingspanel/channelpanel.h"
#include "common/stringdialog.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "library/object/pool.h"
#include "library/object/prompt.h"
#include "library/object/propertysource.h"
#include "library/propertygridbaseclasses/gtkstylesheet.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/dcmemory.h>
#include <wx/dataview.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <unordered_map>

#if defined(__WXGTK3__)
#include <dlfcn.h>
#endif

namespace
{
wxBitmap Picture(const std::function<void(wxDC&)>& draw)
{
    // Every picture is 16 by 16, the size of the image list and of the tool bar's bitmaps.
    return oxPaintPicture(16, 16, draw);
}

wxBitmap Disc(const wxColour& colour)
{
    return Picture([&](wxDC& dc) {
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        // A radius of 6 around (8,8) leaves a 2-pixel margin inside the 16-pixel square.
        dc.DrawCircle(8, 8, 6);
    });
}

// Row pictures by index: 0 on, 1 red, 2 grey, 3 orange, 4 blank, 5 to 9
// level bars, 10 a yellow mark.
wxImageList* MakeRowImages()
{
    // The order of the Add calls below fixes the indices listed above; 11 is the number of
    // pictures added.
    auto* images = new wxImageList(16, 16, true, 11);
    images->Add(Disc(wxColour(48, 211, 56)));
    images->Add(Disc(wxColour(220, 40, 40)));
    images->Add(Disc(wxColour(130, 130, 130)));
    images->Add(Disc(wxColour(240, 150, 30)));
    images->Add(Picture([](wxDC&) {}));
    for (int level = 1; level <= 5; ++level)
        images->Add(Picture([level](wxDC& dc) {
            dc.SetPen(wxPen(wxColour(48, 211, 56)));
            dc.SetBrush(wxBrush(wxColour(48, 211, 56)));
            // The bar grows upward from the bottom. Level 1 is 3 pixels tall starting at y 12;
            // level 5 is 15 pixels starting at y 0. The five levels take indices 5 to 9.
            dc.DrawRectangle(5, 15 - level * 3, 6, level * 3);
        }));
    images->Add(Picture([](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(240, 220, 40), 2));
        dc.DrawLine(8, 2, 8, 10);
        dc.DrawLine(8, 12, 8, 14);
    }));
    return images;
}

wxBitmap ToolPicture(int id)
{
    // ID_SYNC, and any id not named in the switch, gets the default drawing of two arcs.
    const wxColour grey = oxToolInk();
    return Picture([&](wxDC& dc) {
        dc.SetPen(wxPen(grey, 1));
        dc.SetBrush(wxBrush(grey));
        switch (id)
        {
        case oxDeviceDataView::ID_IDENTIFY: // light bulb
            dc.DrawCircle(8, 6, 5);
            dc.DrawRectangle(6, 11, 4, 4);
            break;
        case oxDeviceDataView::ID_LOAD_FROM_DEVICE: // downward arrow
            dc.DrawRectangle(6, 1, 4, 8);
            {
                const wxPoint head[] = {wxPoint(2, 8), wxPoint(14, 8), wxPoint(8, 15)};
                dc.DrawPolygon(3, head);
            }
            break;
        case oxDeviceDataView::ID_MUTE: // microphone crossed out
            dc.DrawRoundedRectangle(6, 1, 4, 9, 2);
            dc.DrawLine(8, 10, 8, 14);
            dc.SetPen(wxPen(wxColour(220, 40, 40), 2));
            dc.DrawLine(2, 2, 14, 14);
            break;
        case oxDeviceDataView::ID_TEST_MESSAGE: // speech bubble
            dc.DrawRoundedRectangle(1, 2, 14, 9, 3);
            {
                const wxPoint tail[] = {wxPoint(4, 10), wxPoint(8, 10), wxPoint(4, 14)};
                dc.DrawPolygon(3, tail);
            }
            break;
        default: // two circular arrows
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            // The two arcs share the centre (8,8) and run between (2,8) and (14,8) in opposite
            // directions, giving two half circles.
            dc.DrawArc(2, 8, 14, 8, 8, 8);
            dc.DrawArc(14, 8, 2, 8, 8, 8);
            break;
        }
    });
}
}

namespace
{
// The toolkit's native data view on GTK draws its selection and its column
// headings itself, with the theme's colours, never through the renderer:
// style sheets of their own give them the view's colours instead.
void PaintSelection(wxDataViewCtrl* grid, const wxColour& colour)
{
#if defined(__WXGTK3__)
    // Only GTK 3 builds do anything, and only when the control has a tree view.
    if (!grid || !grid->GtkGetTreeView())
        return;
    // The same CSS colour string serves as both background and border of the selected rows.
    const wxString rgb = colour.GetAsString(wxC2S_CSS_SYNTAX);
    const wxString css = wxString::Format("treeview.view:selected, treeview.view:selected:focus "
                                          "{ background-color: %s; border-color: %s; }",
                                          rgb, rgb);
    bxAddGtkStyleSheet(grid->GtkGetTreeView(), css.utf8_str().data());
#else
    (void)grid;
    (void)colour;
#endif
}

// The headings sit on the theme's button face; they would otherwise take
// the view's grey text, which is made for the dark rows and is faint on a
// light face. They take the theme's own button text instead.
void PaintHeadings(wxDataViewCtrl* grid)
{
#if defined(__WXGTK3__)
    using ColumnButton = void* (*)(void*);
    // The GTK function is looked up at run time; if the loaded library lacks it, the headings keep
    // the theme's default colours.
    auto columnButton = reinterpret_cast<ColumnButton>(dlsym(RTLD_DEFAULT, "gtk_tree_view_column_get_button"));
    if (!grid || !columnButton)
        return;
    const wxString css = wxString::Format(
        "button { color: %s; }",
        wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT).GetAsString(wxC2S_CSS_SYNTAX));
    // Only the columns that exist now are styled. The constructor calls this after the template
    // object has set the columns.
    for (unsigned i = 0; i < grid->GetColumnCount(); ++i)
        if (wxDataViewColumn* column = grid->GetColumn(i))
            bxAddGtkStyleSheet(columnButton(column->GetGtkHandle()), css.utf8_str().data());
#else
    (void)grid;
#endif
}
} // namespace

// Recorded with its toolkit base, the panel: the view holds its data-view
// control rather than being one, and a class recorded as a data view would
// be cast to one by the toolkit's checked casts.
wxIMPLEMENT_DYNAMIC_CLASS(oxDeviceDataView, wxPanel);

// Every id from ID_IDENTIFY to ID_SYNC reaches OnToolCommand, whose default case skips the event
// on to other handlers.
wxBEGIN_EVENT_TABLE(oxDeviceDataView, oxFilterDataView)
    EVT_MENU_RANGE(oxDeviceDataView::ID_IDENTIFY, oxDeviceDataView::ID_SYNC, oxDeviceDataView::OnToolCommand)
wxEND_EVENT_TABLE()

oxDeviceDataView::oxDeviceDataView(wxWindow* parent, wxWindowID id, oxAuiManager* dock, oxDeviceViewLink* link,
                                   oxDeviceViewFrame* frame)
    : oxFilterDataView(parent, id, g_DevicePool, wxString(), wxDV_MULTIPLE, dock), m_Link(link), m_Frame(frame)
{
    auto* renderer = new oxOrvaneRendererNative();
    m_Grid->m_Renderer = renderer;
    // Set returns the previously installed renderer, which is deleted here. The new renderer is
    // installed application-wide and also kept by the grid.
    delete wxRendererNative::Set(renderer);
    PaintSelection(m_Grid, MakeAccentColour());

    // Without a link there is no template, no row pictures, no styled headings and no device event
    // bindings.
    if (m_Link)
    {
        // The view owns the template and the pictures; the model only receives raw pointers to
        // them, which the destructor clears.
        m_TemplateDevice.reset(m_Link->CreateTemplateDevice());
        m_RowImages.reset(MakeRowImages());
        if (m_TemplateDevice)
            SetTemplateObject(m_TemplateDevice.get(), m_RowImages.get());
        PaintHeadings(m_Grid);
    }

    // The side pane is a child of the parent window, not of the view, and has no owning list.
    auto* pane = new oxListSidePane(parent, ID_SIDE_PANE, nullptr);
    SetSidePane(pane);
    SetHoldUpdates(true);

    m_ToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_NODIVIDER | wxNO_BORDER, _("Channel Toolbar"));
    SetDarkBackground(m_ToolBar);
    m_ToolBar->SetToolBitmapSize(wxSize(16, 16));
    m_ToolBar->AddTool(ID_IDENTIFY, _("Identify"), ToolPicture(ID_IDENTIFY),
                       _("Select a device and click here to identify the device"));
    m_ToolBar->AddTool(ID_LOAD_FROM_DEVICE, _("Load from Device"), ToolPicture(ID_LOAD_FROM_DEVICE),
                       _("Load configuration from selected device"));
    m_ToolBar->AddTool(ID_MUTE, _("Mute"), ToolPicture(ID_MUTE), _("Switch this device's mic off"));
    m_ToolBar->AddTool(ID_TEST_MESSAGE, _("Test Message"), ToolPicture(ID_TEST_MESSAGE),
                       _("Send a text message to this device"));
    m_ToolBar->AddTool(ID_SYNC, _("Sync"), ToolPicture(ID_SYNC), _("Sync user settings from the device"));
    m_ToolBar->Realize();
    InsertControl(m_ToolBar);

    if (m_Link)
    {
        // The three event types share one handler, which tells them apart by type.
        for (wxEventType type : {m_Link->ChannelChangedEvent(), m_Link->MicStateEvent(), m_Link->BlockFlagEvent()})
            Bind(wxEventTypeTag<wxCommandEvent>(type), &oxDeviceDataView::OnDeviceEvent, this);
        Bind(wxEventTypeTag<wxCommandEvent>(m_Link->RefreshAllEvent()), &oxDeviceDataView::OnRefreshAll, this);
    }
    Resync();
}

oxDeviceDataView::~oxDeviceDataView()
{
    // The model outlives this part of the view; it must not read the
    // template or the pictures that go with it.
    if (m_Model)
    {
        // The pointers are cleared before the members that own the template and the image list are
        // destroyed, so the model never reads freed objects.
        m_Model->m_Template = nullptr;
        m_Model->m_ImageList = nullptr;
    }
}

bxObjectWithPropertiesPool oxDeviceDataView::GetSelectedDevices() const
{
    bxObjectWithPropertiesPool devices;
    wxDataViewItemArray items;
    m_Grid->GetSelections(items);
    for (const wxDataViewItem& item : items)
        if (item.IsOk())
            devices.push_back(static_cast<bxObjectWithPropertiesDV*>(item.GetID()));
    return devices;
}

bxObjectWithProperties* oxDeviceDataView::GetCopiedDevice() const
{
    // Both tests are needed: the liveness token catches a device that has been freed, and the pool
    // search catches one removed from the pool but still alive.
    if (!m_CopiedDevice || m_CopiedAlive.expired())
        return nullptr;
    return IsListedInPool(m_CopiedDevice) ? m_CopiedDevice : nullptr;
}

bool oxDeviceDataView::IsListedInPool(const bxObjectWithProperties* device) const
{
    if (!m_ObjectPool)
        return false;
    const bxObjectWithPropertiesPool& list = *m_ObjectPool->GetList();
    // A linear search that compares pointers only; the device is never dereferenced.
    return std::find(list.begin(), list.end(), device) != list.end();
}

void oxDeviceDataView::RefreshAll()
{
    // Redrawing a row costs far more than reading what it shows: only rows
    // whose picture, first-column colour or texts changed since the last
    // refresh are redrawn.
    std::unordered_map<const void*, wxString> looks;
    looks.reserve(m_Objects.size());
    const unsigned int columns = m_Model ? m_Model->GetColumnCount() : 0;
    for (bxObjectWithProperties* object : m_Objects)
    {
        auto* node = dynamic_cast<bxObjectWithPropertiesDV*>(object);
        if (!node || !node->GetItem())
            continue;
        wxDataViewItemAttr attribute;
        const bool coloured = node->GetAttr(0, attribute);
        // The look string holds the picture index, whether the first column is coloured, and its
        // HTML colour, then each column's value after a 0x1F separator. An example is
        // "2|1|#FF0000" followed by the texts.
        wxString look = wxString::Format("%d|%d|%s", node->GetImageIndex(0), coloured ? 1 : 0,
                                         coloured && attribute.HasColour()
                                             ? attribute.GetColour().GetAsString(wxC2S_HTML_SYNTAX)
                                             : wxString());
        for (unsigned int column = 0; column < columns; ++column)
            look << '\x1f' << node->GetColumnValue(static_cast<int>(column));
        const auto known = m_RowLooks.find(node);
        // A row not seen at the previous refresh is always redrawn.
        if (known == m_RowLooks.end() || known->second != look)
            ItemChanged(wxDataViewItem(node->GetItem()));
        looks.emplace(node, std::move(look));
    }
    // The swap keeps only the rows present now, so entries for removed rows are dropped.
    m_RowLooks.swap(looks);
}

void* oxDeviceDataView::GetSelectedDeviceComponent()
{
    const bxObjectWithPropertiesPool selected = GetSelectedDevices();
    // Only the first selected device counts; there is none when nothing is selected or there is no
    // link.
    return selected.empty() || !m_Link ? nullptr : m_Link->GetComponent(selected.front());
}

bool oxDeviceDataView::AnyDeviceOutOfDate()
{
    if (!m_Link)
        return false;
    // The loop stops at the first device not running the current configuration.
    for (bxObjectWithProperties* device : m_Objects)
        if (!m_Link->IsRunningCurrentConfig(device))
            return true;
    return false;
}

void oxDeviceDataView::ResetAllChannelStates()
{
    if (m_Link)
        for (bxObjectWithProperties* device : bxObjectWithPropertiesPool(m_Objects))
            m_Link->ResetChannelStates(device);
}

void oxDeviceDataView::ResendToCurrentDevices()
{
    // Every device the view holds, whether the filter shows it or not: a
    // user running on a hidden device is online all the same.
    if (!m_Link || !m_ObjectPool)
        return;
    // The pool's list is copied for the same reason.
    for (bxObjectWithProperties* device : bxObjectWithPropertiesPool(*m_ObjectPool->GetList()))
        if (m_Link->IsRunningCurrentConfig(device))
            m_Link->LinkUsers(device);
}

void oxDeviceDataView::AddContextMenuItems(wxMenu* menu, int baseId)
{
    menu->Append(baseId + MENU_REMOVE_SELECTED, _("Remove Selected Device"));
    menu->Append(baseId + MENU_REMOVE_ALL, _("Remove All Devices"));
    menu->Append(baseId + MENU_REMOVE_LOST, _("Remove Lost Devices"));
    menu->Append(baseId + MENU_COPY, _("Copy Device Settings"));
    // Copy needs a selection, and Paste needs a copied device that is still alive and still
    // listed.
    menu->Enable(baseId + MENU_COPY, m_Grid->GetSelectedItemsCount() > 0);
    menu->Append(baseId + MENU_PASTE, _("Paste Device Settings"));
    menu->Enable(baseId + MENU_PASTE, GetCopiedDevice() != nullptr);
    menu->Append(baseId + MENU_EXPAND_ALL, _("Expand All Devices"));
}

bool oxDeviceDataView::HandleMenuCommand(int id, int baseId)
{
    switch (id - baseId)
    {
    case MENU_REMOVE_SELECTED:
    {
        // Removal goes through the ordinary remove handler with a made-up event; the count is then
        // updated with mode 0.
        wxCommandEvent event(wxEVT_MENU, ID_REMOVE);
        OnRemove(event);
        if (m_Frame)
            m_Frame->UpdateDeviceCount(0);
        return true;
    }
    case MENU_REMOVE_ALL:
        RemoveAllDevices();
        return true;
    case MENU_REMOVE_LOST:
        if (m_Link)
            oxRemoveLostDevices(
                m_ObjectPool, [this](bxObjectWithProperties* d) { return m_Link->GetStatus(d) == 2; },
                [this](bxObjectWithProperties* d) { m_Link->LeaveSession(d); });
        return true;
    case MENU_COPY:
    {
        const bxObjectWithPropertiesPool selected = GetSelectedDevices();
        if (!selected.empty())
        {
            // Only the first selected device is copied. Its liveness token is kept so that a later
            // paste can tell whether it was freed.
            m_CopiedDevice = selected.front();
            m_CopiedAlive = bxAsPropertySource(m_CopiedDevice)->GetLiveness();
        }
        return true;
    }
    case MENU_PASTE:
    {
        bxObjectWithProperties* source = GetCopiedDevice();
        if (!source)
        {
            // Removed in the meantime: forgotten for good.
            m_CopiedDevice = nullptr;
            m_CopiedAlive.reset();
            return true;
        }
        const bxObjectWithPropertiesPool selected = GetSelectedDevices();
        if (selected.empty() || !m_Link)
            return true;
        bxObjectWithProperties* target = selected.front();
        // The settings go onto the first selected device, and a property-changed notice is then
        // sent from that device.
        m_Link->PasteSettings(target, source);
        bxAsPropertySource(target)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
        return true;
    }
    case MENU_EXPAND_ALL:
        // Every row that has an item is expanded, whether or not it is selected.
        for (bxObjectWithProperties* object : m_Objects)
            if (auto* node = dynamic_cast<bxObjectWithPropertiesDV*>(object))
                if (node->GetItem())
                    m_Grid->Expand(wxDataViewItem(node->GetItem()));
        return true;
    default:
        return false;
    }
}

void oxDeviceDataView::RemoveAllDevices()
{
    wxDataViewItemArray selected;
    m_Grid->GetSelections(selected);
    // The grid keeps the selected items in m_RemovedItems before the pool is cleared.
    m_Grid->m_RemovedItems = selected;
    if (m_ObjectPool)
        m_ObjectPool->Clear(true, true, true);
    if (m_Link)
        m_Link->DeleteAllComponents();
    m_Grid->ClearSelection();
    if (m_Frame)
        m_Frame->UpdateDeviceCount(0);
}

wxString oxDeviceDataView::AskMessageText()
{
    wxString text;
    auto* dialog =
        new oxStringDialog(this, wxID_ANY, _("Send Text Message"), _("Message"), wxString(), wxNO_BORDER);
    // The dialog opens just below the tool bar's left edge.
    dialog->Move(m_ToolBar->GetScreenPosition() + wxPoint(0, m_ToolBar->GetSize().GetHeight()));
    if (dialog->ShowModal() == wxID_OK)
        text = dialog->GetValue();
    dialog->Destroy();
    return text;
}

void oxDeviceDataView::OnToolCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    switch (id)
    {
    case ID_IDENTIFY:
    {
        const bxObjectWithPropertiesPool selected = GetSelectedDevices();
        if (!selected.empty() && m_Link)
            m_Link->SendIdentify(selected.front());
        return;
    }
    case ID_LOAD_FROM_DEVICE:
        if (m_Frame)
            m_Frame->LoadFromDevice(event);
        return;
    case ID_MUTE:
    case ID_TEST_MESSAGE:
    {
        bxObjectWithPropertiesPool selected = GetSelectedDevices();
        // held is the count selected before any dialog, used later to count the devices that went
        // in the meantime.
        std::size_t held = selected.size();
        wxString text;
        if (id == ID_TEST_MESSAGE)
        {
            // The text is asked for with the selection in hand; the dialog
            // runs the event loop, in which a device that never answered
            // its joins can be dropped and freed.
            std::vector<bxLiveness> alive;
            for (bxObjectWithProperties* device : selected)
                alive.push_back(bxAsPropertySource(device)->GetLiveness());
            text = AskMessageText();
            // An empty answer, including a cancelled dialog, sends nothing and shows no warning.
            if (text.empty())
            {
                SetFocus();
                return;
            }
            bxObjectWithPropertiesPool kept;
            for (std::size_t i = 0; i < held; ++i)
                if (!alive[i].expired() && IsListedInPool(selected[i]))
                    kept.push_back(selected[i]);
            // For example, with three devices selected and one dropped during the dialog, two are
            // kept and the warning reports one gone out of three.
            selected.swap(kept);
        }
        if (m_Link)
            for (bxObjectWithProperties* device : selected)
            {
                device->SetSelected(true, true);
                if (id == ID_MUTE)
                    m_Link->SetMicOff(device, 0, -1);
                else
                    m_Link->SendText(device, 0, text);
            }
        // Told once the devices still listed have their message: the
        // message box runs the event loop too, in which those can go.
        if (selected.size() < held)
            bxMessageBox(oxGoneDevicesText(held - selected.size(), held), _("Send Text Message"),
                         wxOK | wxICON_WARNING | wxCENTRE);
        SetFocus();
        return;
    }
    case ID_SYNC:
    {
        const bxObjectWithPropertiesPool devices = oxChooseSyncDevices(GetSelectedDevices(), m_Objects);
        if (devices.empty() || !m_Link)
            return;
        // The count is updated with 1 before the sync and with 2 after it, each only when a frame
        // is present.
        if (m_Frame)
            m_Frame->UpdateDeviceCount(1);
        // Only devices whose status is 1, which the header gives to oxDEVICE_CONNECTED, count as
        // connected. Progress texts go to the frame's status field 1.
        oxSyncDevices(
            devices, [this](bxObjectWithProperties* d) { return m_Link->GetStatus(d) == 1; },
            [this](bxObjectWithProperties* d) { m_Link->SyncUserFromDevice(d); },
            [this](const wxString& text) {
                if (m_Frame)
                    m_Frame->SetStatusText(text, 1);
            });
        if (m_Frame)
            m_Frame->UpdateDeviceCount(2);
        return;
    }
    default:
        event.Skip();
        return;
    }
}

void oxDeviceDataView::ApplyChannelState(bxObjectWithProperties* device, int channelNumber)
{
    // m_Link is not tested here; the only caller, OnDeviceEvent, has already returned when it is
    // null.
    const oxChannelPool* channels = m_Link->GetChannels(device);
    // The device's own channel of that number; the event's client data is
    // not trusted to be one.
    const oxOrvaneChannel* channel = channels ? oxGetChannel(*channels, channelNumber - 1) : nullptr;
    if (!channel)
        return;
    const std::vector<int> codes = m_Link->GetSlotCodes(device);
    // The device's first slot code is used, or -1 when it has no slots.
    oxRelayChannelState(codes.empty() ? -1 : codes.front(), channelNumber, *channel, g_UserPool, g_GroupPool,
                        m_Link->MicStateEvent());
}

void oxDeviceDataView::ApplyChannelAssignments(bxObjectWithProperties* device)
{
    const oxChannelPool* channels = m_Link->GetChannels(device);
    if (!channels)
        return;
    // All of the device's slot codes, its channels and its flag byte go to the relay together.
    oxRelayBlockFlag(m_Link->GetSlotCodes(device), *channels, m_Link->GetFlagByte(device), g_UserPool,
                     g_GroupPool, m_Link->BlockFlagEvent());
}

void oxDeviceDataView::OnDeviceEvent(wxCommandEvent& event)
{
    if (!m_Link)
        return;
    auto* device = dynamic_cast<bxObjectWithPropertiesDV*>(event.GetEventObject());
    // Events from objects that are not row nodes, have no item, or are not among this view's
    // objects are dropped.
    if (!device || !device->GetItem() ||
        std::find(m_Objects.begin(), m_Objects.end(), static_cast<bxObjectWithProperties*>(device)) ==
            m_Objects.end())
        return;
    // A channel-changed event matches neither branch and only redraws the row.
    if (event.GetEventType() == m_Link->MicStateEvent())
        ApplyChannelState(device, event.GetInt());
    else if (event.GetEventType() == m_Link->BlockFlagEvent())
        ApplyChannelAssignments(device);
    ItemChanged(wxDataViewItem(device->GetItem()));
}

void oxDeviceDataView::OnRefreshAll(wxCommandEvent& WXUNUSED(event))
{
    // The refresh goes through RefreshAll's comparison, so unchanged rows are not redrawn.
    RefreshAll();
}
