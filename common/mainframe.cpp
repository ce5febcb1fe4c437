#include "common/mainframe.h"
#include "library/widgets/toplevelplacement.h"

#include "common/configstamp.h"
#include "common/configstore.h"
#include "common/configurationproperties.h"
#include "common/confirmdialog.h"
#include "common/csvexport.h"
#include "common/devicehandling.h"
#include "common/deviceview.h"
#include "common/devicelinks.h"
#include "common/deviceviewlogic.h"
#include "common/grouplist.h"
#include "common/loadlastshowdialog.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "common/orvaneobjects/orvaneinterface.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingsdialog.h"
#include "common/settingsfile.h"
#include "common/userlist.h"
#include "library/object/pool.h"
#include "library/object/propertysource.h"
#include "library/acn/acnevent.h"
#include "library/object/clock.h"
#include "library/object/prompt.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "library/widgets/messageboxprompt.h"
#include "library/widgets/propertygrid.h"

#include <wx/xml/xml.h>

#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dataview.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textentry.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif


oxOrvaneControlFrame* g_MainFrame = nullptr;

namespace
{
// A settings file held as a document takes about ten times the file's size
// (200 MB for 3000 users), and once it is freed the C library keeps those
// pages for itself: the model's objects made in between while a file is
// read leave no free end of the heap to give back. Here the free pages are
// given back to the system after each load and save.
void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

int AskWithConfirmDialog(wxWindow* parent, const std::vector<oxSendButton>& buttons)
{
    oxConfirmDialog dialog(parent, _("Warning"), _("Send new config to devices"));
    for (const oxSendButton& button : buttons)
        dialog.AddButton(button.label, button.index, button.isDefault);
    return dialog.ShowModal();
}

oxSendQuestion& CurrentSendQuestion()
{
    static oxSendQuestion question = &AskWithConfirmDialog;
    return question;
}

oxOrvaneDevice* SelectedDevice()
{
    if (!g_DevicePool)
        return nullptr;
    for (bxObjectWithProperties* object : *g_DevicePool->GetList())
        if (object->IsSelected())
            if (auto* device = dynamic_cast<oxOrvaneDevice*>(object))
                return device;
    return nullptr;
}
}

oxSendQuestion oxSetSendQuestion(oxSendQuestion question)
{
    oxSendQuestion previous = CurrentSendQuestion();
    CurrentSendQuestion() = question ? std::move(question) : oxSendQuestion(&AskWithConfirmDialog);
    return previous;
}

// The frame's side of the device sequences: its connection, its file and
// the image codec.
class oxFrameDeviceHost : public oxDeviceHandlingHost
{
public:
    explicit oxFrameDeviceHost(oxOrvaneControlFrame& frame) : m_Frame(frame) {}

    bool IsInSession(const std::uint8_t* cid) override
    {
        return m_Frame.m_Connection && m_Frame.m_Connection->HasComponent(cid);
    }
    bxObjectWithProperties* CreateDevice(const bxAcnComponentInfo& info) override
    {
        // A selected device shows, and is edited, in the device side pane.
        return new oxOrvaneDevice(m_Frame.DeviceGrid(), &info);
    }
    void ObserveDevice(bxObjectWithProperties* device) override { device->AddEventHandler(&m_Frame); }
    void JoinSession(bxObjectWithProperties* device) override
    {
        auto* intercom = dynamic_cast<oxOrvaneDevice*>(device);
        if (m_Frame.m_Connection && intercom && intercom->GetComponent())
            m_Frame.m_Connection->AddComponent(intercom->GetComponent());
    }
    void SetDeviceStatus(bxObjectWithProperties* device, int status) override
    {
        auto* intercom = dynamic_cast<oxOrvaneDevice*>(device);
        if (!intercom)
            return;
        // The count follows each change, so that thousands of session
        // events do not count the whole pool once each.
        const int before = intercom->GetStatus();
        intercom->SetStatus(status);
        m_Frame.m_ConnectedDevices += (intercom->GetStatus() == oxDEVICE_CONNECTED ? 1 : 0) -
                                      (before == oxDEVICE_CONNECTED ? 1 : 0);
    }
    void UpdateDeviceCount() override { m_Frame.ShowDeviceCount(); }
    void RemoveDevicesOf(const std::uint8_t* cid) override
    {
        // Gathered until the event loop has handed on what is waiting: a
        // search round that drops thousands of devices makes the device
        // view read the pool once.
        if (!cid)
            return;
        std::array<std::uint8_t, 16> key;
        std::copy(cid, cid + key.size(), key.begin());
        m_Removals.push_back(key);
        if (m_Removals.size() == 1)
            m_Frame.CallAfter([this] { RemoveGathered(); });
    }
    bool HasRemovalsWaiting() const { return !m_Removals.empty(); }
    // The gathered removals, now: also before devices are made that may
    // need the room they leave in the pool.
    void RemoveGathered()
    {
        std::vector<std::array<std::uint8_t, 16>> removals;
        removals.swap(m_Removals);
        if (removals.empty() || m_Frame.m_Closing)
            return;
        oxRemoveDevicesOf(removals);
        m_Frame.UpdateDeviceCount(0);
    }

    const wxString& GetCurrentPath() override { return m_Frame.m_CurrentPath; }
    bool Save() override
    {
        return m_Frame.SaveOrAsk(_("Save file"),
                                 m_Frame.m_CurrentName.empty() ? _("settings.ovx") : m_Frame.m_CurrentName + ".ovx");
    }
    bool EncodeImage(std::vector<std::uint8_t>& image, wxString& error) override
    {
        oxOrvaneBinary encoder(m_Frame.m_CurrentPath, g_ConfigTimeStamp);
        const std::uint8_t* data = encoder.Encode();
        if (!data)
        {
            error = encoder.GetError();
            return false;
        }
        image.assign(data, data + encoder.GetLength());
        return true;
    }
    bxAcnRemoteComponentSdt* GetSelectedDeviceComponent() override
    {
        oxOrvaneDevice* device = SelectedDevice();
        return device ? device->GetComponent() : nullptr;
    }
    int AskSendTarget(const std::vector<oxSendButton>& buttons) override
    {
        return CurrentSendQuestion()(&m_Frame, buttons);
    }
    void StartUpload(bxAcnRemoteComponentSdt* target, const std::vector<std::uint8_t>& image, bool reload) override
    {
        oxIntercomComponent* component = target ? dynamic_cast<oxIntercomComponent*>(target)
                                                : (m_Frame.m_Connection ? m_Frame.m_Connection->GetBroadcast()
                                                                        : nullptr);
        if (component)
            component->StartUpload(image.data(), static_cast<std::uint32_t>(image.size()), reload);
    }
    void StartDownload(bxAcnRemoteComponentSdt* component) override
    {
        if (auto* intercom = dynamic_cast<oxIntercomComponent*>(component))
            intercom->StartDownload();
    }
    bool DecodeImage(const std::uint8_t* image, std::size_t length, std::uint32_t& timeStamp, wxString& configName,
                     wxString& error) override
    {
        oxOrvaneBinary decoder;
        // Users and groups that come by download show and are edited in
        // their side panes, as those loaded from a file are.
        if (!decoder.Decode(image, length, m_Frame.m_UserList->GetSidePane()->GetGrid(),
                            m_Frame.m_GroupList->GetSidePane()->GetGrid()))
        {
            error = decoder.GetError();
            return false;
        }
        timeStamp = decoder.GetTimeStamp();
        configName = decoder.GetConfigName();
        // What the image held that could not be taken is told, as a file's
        // load tells it.
        if (!decoder.GetWarnings().empty())
            TellLater(wxJoin(decoder.GetWarnings(), '\n', 0), wxICON_WARNING);
        return true;
    }
    void RefreshAfterDownload() override
    {
        // The devices that run the new configuration take its users again,
        // and their mic states are read anew.
        if (m_Frame.m_DeviceView)
        {
            m_Frame.m_DeviceView->ResendToCurrentDevices();
            m_Frame.m_DeviceView->RefreshAll();
            m_Frame.m_DeviceView->ResetAllChannelStates();
        }
        if (m_Frame.m_UserList)
            m_Frame.m_UserList->RefreshAllUsers();
        m_Frame.RefreshDeviceState();
    }
    void ReportDownloadFailure(const wxString& message) override { TellLater(message, wxICON_ERROR); }
    void ReportUploadFailure(const wxString& message) override
    {
        TellLater(message, wxICON_ERROR, _("Sending configuration to devices"));
    }
    // A transfer ends inside the network receive path: its message is shown
    // once that has returned.
    void TellLater(const wxString& message, long icon, const wxString& caption = wxString())
    {
        const wxString title = caption.empty() ? _("Loading configuration from device") : caption;
        m_Frame.CallAfter([frame = &m_Frame, message, icon, title] {
            if (!frame->IsClosing())
                bxGetPrompt().ShowMessage(message, title, wxOK | icon | wxCENTRE);
        });
    }
    void SetCurrentFile(const wxString& path, const wxString& name) override
    {
        m_Frame.m_CurrentPath = path;
        m_Frame.m_CurrentName = name;
        m_Frame.UpdateTitle();
    }

private:
    oxOrvaneControlFrame& m_Frame;
    std::vector<std::array<std::uint8_t, 16>> m_Removals;
};

// What the device view asks of the frame.
class oxFrameDeviceViewHost : public oxDeviceViewFrame
{
public:
    explicit oxFrameDeviceViewHost(oxOrvaneControlFrame& frame) : m_Frame(frame) {}
    void UpdateDeviceCount(int mode) override { m_Frame.UpdateDeviceCount(mode); }
    void LoadFromDevice(wxCommandEvent& event) override { m_Frame.OnLoadFromDevice(event); }
    void SetStatusText(const wxString& text, int field) override { m_Frame.SetStatusText(text, field); }

private:
    oxOrvaneControlFrame& m_Frame;
};

namespace
{
const char* const LAST_SHOW_KEY = "LastShow";
const wxColour DARK(30, 30, 30);
const wxColour GREY(150, 150, 150);
const wxColour ACCENT(20, 140, 40);

wxString FileDialogChooser(wxWindow* parent, const wxString& message, const wxString& defaultFile, bool save)
{
    const long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(parent, message, wxString(), defaultFile, _("Orvane Control settings(*.ovx)|*.ovx"),
                        style, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

// The export's own file dialog: its wildcard is not the settings file's.
// A default file with a folder opens the dialog in that folder.
wxString CsvDialogChooser(wxWindow* parent, const wxString& message, const wxString& defaultFile)
{
    const wxFileName proposed(defaultFile);
    wxFileDialog dialog(parent, message, proposed.GetPath(), proposed.GetFullName(), "csv files(*.csv)|*.csv",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

oxFileChooser& CurrentChooser()
{
    static oxFileChooser chooser = &FileDialogChooser;
    return chooser;
}

wxString ChooseFile(wxWindow* parent, const wxString& message, const wxString& defaultFile, bool save)
{
    return CurrentChooser()(parent, message, defaultFile, save);
}

// The file to export to: the CSV dialog, unless a test installed a chooser.
wxString ChooseCsvFile(wxWindow* parent, const wxString& defaultFile)
{
    using Plain = wxString (*)(wxWindow*, const wxString&, const wxString&, bool);
    const Plain* plain = CurrentChooser().target<Plain>();
    if (plain && *plain == &FileDialogChooser)
        return CsvDialogChooser(parent, "Export file", defaultFile);
    return CurrentChooser()(parent, "Export file", defaultFile, true);
}

int Ask(const wxString& message, const wxString& caption, long style)
{
    return bxGetPrompt().ShowMessage(message, caption, style);
}

wxBitmap ScaledPicture(int size)
{
    wxImage image(GetDialogIconXpm());
    return wxBitmap(image.Scale(size, size, wxIMAGE_QUALITY_HIGH));
}

// Some themes draw these pictures pale (white pages, light grey gears and
// arrows) and they vanish on the light tool bar: such a picture is darkened
// evenly until its visible pixels average a middle grey, so its own shading
// stays.
wxImage DarkenPalePicture(wxImage image)
{
    double sum = 0;
    double weight = 0;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (image.IsTransparent(x, y))
                continue;
            const double alpha = image.HasAlpha() ? image.GetAlpha(x, y) / 255.0 : 1.0;
            const wxColour pixel(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            sum += alpha * pixel.GetLuminance();
            weight += alpha;
        }
    constexpr double MIDDLE = 0.45;
    if (weight <= 0 || sum / weight <= MIDDLE)
        return image;
    const double factor = MIDDLE / (sum / weight);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!image.HasMask() || !image.IsTransparent(x, y))
                image.SetRGB(x, y, static_cast<unsigned char>(image.GetRed(x, y) * factor),
                             static_cast<unsigned char>(image.GetGreen(x, y) * factor),
                             static_cast<unsigned char>(image.GetBlue(x, y) * factor));
    return image;
}

wxBitmap ToolPicture(const wxArtID& id)
{
    wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(32, 32));
    if (!bitmap.IsOk())
        bitmap = ScaledPicture(32);
    wxImage image = bitmap.ConvertToImage();
    if (image.GetWidth() != 32 || image.GetHeight() != 32)
        image = image.Scale(32, 32, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(DarkenPalePicture(image));
}

// The device field is 130 pixels unless its longest text needs more in the
// status bar's font; the field's frame and, in the last field, the size grip
// take their share.
int DeviceFieldWidth(wxStatusBar& status)
{
    int widest = 0;
    for (const wxString& text : {oxDeviceCountText(oxMAX_DEVICES), oxSyncStatusText(oxMAX_DEVICES, oxMAX_DEVICES)})
        widest = std::max(widest, status.GetTextExtent(text).GetWidth());
    const int grip = status.HasFlag(wxSTB_SIZEGRIP) ? status.GetTextExtent("M").GetHeight() + 8 : 0;
    return std::max(130, widest + 16 + grip);
}

// The "Open Recent" item starts disabled with an empty history; the first
// file saved or opened must make it usable.
void EnableRecentItem(wxMenu* recent)
{
    wxMenu* parent = recent ? recent->GetParent() : nullptr;
    if (!parent)
        return;
    for (wxMenuItem* item : parent->GetMenuItems())
        if (item->GetSubMenu() == recent)
            item->Enable(true);
}

void YieldDisabled()
{
    wxWindowDisabler disabler;
    if (wxTheApp)
        wxTheApp->Yield(true);
}

// The toolkit's busy cursor for work that blocks the window. The toolkit
// shows it on the window it last saw the pointer in: right after a question
// or a file dialog closed that is still the closed one, until the event
// loop turns. One turn, with input held off, brings it to the display
// before the work blocks; queued notifications keep their place after the
// work, as they would without the turn.
std::unique_ptr<wxBusyCursor> ShowBusyCursor()
{
    auto busy = std::make_unique<wxBusyCursor>();
    if (wxTheApp)
    {
        wxTheApp->SuspendProcessingOfPendingEvents();
        YieldDisabled();
        wxTheApp->ResumeProcessingOfPendingEvents();
    }
    return busy;
}
}

oxFileChooser oxSetFileChooser(oxFileChooser chooser)
{
    oxFileChooser previous = CurrentChooser();
    CurrentChooser() = chooser ? std::move(chooser) : oxFileChooser(&FileDialogChooser);
    return previous;
}

int oxAskReloadLastShow(const wxString& path)
{
    if (dynamic_cast<bxMessageBoxPrompt*>(&bxGetPrompt()))
    {
        oxLoadLastShowDialog dialog(nullptr, oxOrvaneControlFrame::ID_RELOAD_DIALOG, path);
        const wxRect area = wxDisplay(0u).GetClientArea();
        const wxSize size = dialog.GetSize();
        dialog.Move(area.width / 2 - size.x / 2, area.height / 2 - size.y / 2);
        return dialog.ShowModal() == wxID_YES ? wxYES : wxNO;
    }
    return Ask(wxString::Format(_("Load '%s'?"), path), _("Load last show"), wxYES_NO | wxICON_QUESTION) == wxYES
               ? wxYES
               : wxNO;
}

oxAuiManager::oxAuiManager(wxWindow* managed, unsigned int flags) : wxAuiManager(managed, flags)
{
}

bool oxAuiManager::AddPaneOfKind(wxWindow* window, const wxAuiPaneInfo& info, int kind)
{
    switch (kind)
    {
    case 1:
        m_Kind1 = window;
        break;
    case 2:
        m_Kind2 = window;
        break;
    case 3:
        m_Kind3 = window;
        break;
    case 4:
        m_Kind4 = window;
        break;
    case 5:
        m_CurrentSidePane = window;
        return true;
    default:
        return false;
    }
    AddPane(window, info);
    return true;
}

wxWindow* oxAuiManager::GetPaneOfKind(int kind) const
{
    switch (kind)
    {
    case 1:
        return m_Kind1;
    case 2:
        return m_Kind2;
    case 3:
        return m_Kind3;
    case 4:
        return m_Kind4;
    case 5:
        return m_CurrentSidePane;
    default:
        return nullptr;
    }
}

// clang-format off
wxBEGIN_EVENT_TABLE(oxOrvaneControlFrame, wxFrame)
    EVT_MENU(ID_NEW, oxOrvaneControlFrame::OnNew)
    EVT_MENU(ID_OPEN, oxOrvaneControlFrame::OnLoad)
    EVT_MENU_RANGE(ID_RECENT_FIRST, ID_RECENT_LAST, oxOrvaneControlFrame::OnOpenRecent)
    EVT_MENU(ID_SAVE, oxOrvaneControlFrame::OnSave)
    EVT_MENU(ID_SAVE_AS, oxOrvaneControlFrame::OnSaveAs)
    EVT_MENU(ID_EXIT, oxOrvaneControlFrame::OnExit)
    EVT_MENU_RANGE(ID_SHOW_USERS, ID_SHOW_DEVICES, oxOrvaneControlFrame::OnShowList)
    EVT_MENU(ID_IP_SETTINGS, oxOrvaneControlFrame::OnIpSettings)
    EVT_MENU(ID_ABOUT, oxOrvaneControlFrame::OnAbout)
    EVT_MENU(ID_UNDO, oxOrvaneControlFrame::OnUndo)
    EVT_MENU(ID_REDO, oxOrvaneControlFrame::OnRedo)
    EVT_MENU(ID_EXPORT_CSV, oxOrvaneControlFrame::OnExportCsv)
    EVT_MENU(ID_SEND, oxOrvaneControlFrame::OnSendToDevices)
    EVT_MENU(ID_SEND_RELOAD, oxOrvaneControlFrame::OnSendToDevicesAndReload)
    EVT_MENU(ID_TOOL_SEND, oxOrvaneControlFrame::OnSendTool)
    EVT_MENU(ID_LOAD_FROM_DEVICE, oxOrvaneControlFrame::OnLoadFromDevice)
    EVT_ACN(ID_ACN, oxOrvaneControlFrame::OnAcnEvent)
    EVT_MENU(ID_TOOL_CONFIGURATION, oxOrvaneControlFrame::OnConfigurationSettings)
    EVT_MENU(ID_ADD_USERS, oxOrvaneControlFrame::OnAddUsers)
    EVT_MENU(ID_TOOL_ADD_USERS, oxOrvaneControlFrame::OnAddUsers)
    EVT_MENU(ID_ADD_GROUP, oxOrvaneControlFrame::OnAddGroup)
    EVT_MENU(ID_TOOL_ADD_GROUP, oxOrvaneControlFrame::OnAddGroup)
    EVT_CLOSE(oxOrvaneControlFrame::OnClose)
    EVT_TIMER(ID_TIMER, oxOrvaneControlFrame::OnTimer)
    EVT_CHAR_HOOK(oxOrvaneControlFrame::OnCharHook)
    EVT_UPDATE_UI(ID_TOOL_SEND, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_SEND, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_SEND_RELOAD, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_LOAD_FROM_DEVICE, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_EXPORT_CSV, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_ADD_USERS, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_ADD_GROUP, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_TOOL_ADD_USERS, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_TOOL_ADD_GROUP, oxOrvaneControlFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_TOOL_CONFIGURATION, oxOrvaneControlFrame::OnUpdateUI)
wxEND_EVENT_TABLE()
// clang-format on


oxOrvaneControlFrame::oxOrvaneControlFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& position, const wxSize& size, long style)
    : m_FileHistory(10, ID_RECENT_FIRST), m_Timer(this, ID_TIMER)
{
    Create(parent, id, title, position, size, style, "frame");
    // The program's network endpoint joins here once the device link is
    // part of the program; until then the chosen adapter is only kept.

    g_MainFrame = this;
    g_MainFrameLink = this;
    if (wxTheApp)
        wxTheApp->SetVendorName(oxCONFIG_VENDOR);
    {
        wxIcon icon;
        icon.CopyFromBitmap(ScaledPicture(32));
        SetIcon(icon);
    }
    UpdateTitle();
    g_UndoController = new bxUndoController();
    // What is said of a damaged settings file waits until the frame is up:
    // a modal box here would let a close reach a half-built frame.
    wxString configTold;
    m_Config = oxOpenConfig(wxString(), &configTold);

    wxStatusBar* status = CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    status->SetBackgroundColour(*wxWHITE);
    const int widths[] = {-1, DeviceFieldWidth(*status)};
    status->SetStatusWidths(2, widths);
    BuildMenuBar();
    BuildToolBar();

    SetSize(1245, 700);
    m_AuiManager.SetManagedWindow(this);

    g_UserPool = new bxPool(oxMAX_USERS);
    g_GroupPool = new bxPool(oxMAX_GROUPS);
    g_DevicePool = new bxPool(oxMAX_DEVICES);
    g_AudioSettingPool = new bxPool(oxMAX_AUDIO_SETTINGS);
    g_SecuritySettingPool = new bxPool(oxMAX_SECURITY_SETTINGS);
    g_ColorSettingPool = new bxPool(oxMAX_COLOR_SETTINGS);
    g_UISettingPool = new bxPool(oxMAX_UI_SETTINGS);
    for (bxPool* pool : {g_UserPool, g_GroupPool, g_AudioSettingPool, g_SecuritySettingPool, g_ColorSettingPool,
                         g_UISettingPool})
        pool->AddEventHandler(this);
    Bind(bxEVT_POOL_CHANGED, &oxOrvaneControlFrame::OnPoolChanged, this);
    Bind(bxEVT_PROPERTY_CHANGED, &oxOrvaneControlFrame::OnPropertyChanged, this);
    Bind(oxEVT_CONFIG_RECEIVED, &oxOrvaneControlFrame::OnConfigReceived, this);
    Bind(oxEVT_CONFIG_FAILED, &oxOrvaneControlFrame::OnConfigFailed, this);
    Bind(oxEVT_UPLOAD_FAILED, &oxOrvaneControlFrame::OnUploadFailed, this);
    m_DeviceHost = std::make_unique<oxFrameDeviceHost>(*this);
    g_GenericSetting = nullptr;

    m_GroupList = new oxGroupList(this, ID_GROUPLIST, &m_AuiManager);
    m_UserList = new oxUserList(this, ID_USERLIST, &m_AuiManager);
    // The endpoint opens after the panes: the links ask for it on every use.
    m_DeviceLinks = std::make_unique<oxDeviceLinks>([this] { return m_Connection.get(); });
    m_DeviceViewHost = std::make_unique<oxFrameDeviceViewHost>(*this);
    m_DeviceView = new oxDeviceDataView(this, ID_DEVICEVIEW, &m_AuiManager, m_DeviceLinks->GetDeviceViewLink(),
                                        m_DeviceViewHost.get());
    m_UserSidePane = m_UserList->GetSidePane();
    m_GroupSidePane = m_GroupList->GetSidePane();
    m_DeviceSidePane = m_DeviceView->GetSidePane();
    m_UserSidePane->Hide();
    m_DeviceSidePane->Hide();
    // Each side pane gets its channel table beside the property grid; the
    // lists' commands and device reports reach the devices and the tables.
    m_DeviceLinks->Install(m_GroupList, m_UserList, m_DeviceView);

    m_SettingsDialog = new oxSettingsDialog(this, _("IP Settings"), m_Config,
                                            [this](std::uint32_t address) { SetNetworkInterface(address); });
    m_SettingsDialog->Close(false);

    auto listPane = [](const wxString& name, const wxString& caption) {
        return wxAuiPaneInfo()
            .Name(name)
            .Caption(caption)
            .PinButton(false)
            .CloseButton(true)
            .Floatable(true)
            .PaneBorder(true)
            // Wide enough for the name columns and the list's tool bar.
            .BestSize(wxSize(320, 300))
            .MinSize(wxSize(160, 100));
    };
    m_AuiManager.AddPaneOfKind(m_UserList, listPane("Userlist", _("Users")).Left(), 4);
    m_AuiManager.AddPaneOfKind(m_GroupList, listPane("Grouplist", _("Groups")).Right().Position(0), 2);
    m_AuiManager.InsertPane(m_DeviceView, listPane("Devicelist", _("Devices")).Right().Position(1),
                            wxAUI_INSERT_PANE);
    auto sidePane = [](const wxString& name, const wxString& caption) {
        return wxAuiPaneInfo()
            .Name(name)
            .Caption(caption)
            .Centre()
            .Hide()
            .PinButton(false)
            .CloseButton(false)
            .Floatable(false)
            .PaneBorder(false);
    };
    m_AuiManager.AddPane(m_UserSidePane, sidePane("UserSettings", _("Settings (User)")));
    m_AuiManager.AddPane(m_GroupSidePane, sidePane("GroupSettings", _("Settings (Group)")));
    m_AuiManager.AddPane(m_DeviceSidePane, sidePane("DeviceSettings", _("Settings (Device)")));
    wxAuiDockArt* art = m_AuiManager.GetArtProvider();
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, *wxWHITE);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, *wxWHITE);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, *wxWHITE);
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, wxColour(50, 50, 50));
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, ACCENT);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, DARK);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, DARK);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, ACCENT);
    m_AuiManager.Update();
    // Below this the docking manager lays panes over each other: the two
    // docks at their least width beside a settings pane of some forty
    // characters, and the right dock's two panes at their least height
    // with their captions below the menu, tools and status bar. In the
    // font's own measure, so that it holds at any font size.
    {
        const int sash = art->GetMetric(wxAUI_DOCKART_SASH_SIZE);
        const int caption = art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
        const int border = art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
        const int width = 2 * (160 + 2 * border) + 40 * GetCharWidth() + 4 * sash;
        const int toolBar = GetToolBar() ? GetToolBar()->GetSize().y : 0;
        const int status = GetStatusBar() ? GetStatusBar()->GetSize().y : 0;
        const int height = toolBar + status + 2 * (100 + caption + 2 * border) + 3 * sash + 4 * GetCharHeight();
        SetMinClientSize(wxSize(width, height));
    }
    Centre(wxBOTH);
    SetBackgroundColour(DARK);
    SetForegroundColour(GREY);
    ShowSidePane(m_UserSidePane);

    ReloadLastShow();
    oxCreateStandardSettings();
    ShowSidePane(m_UserSidePane);

    if (g_ShowInterfaceSelectAtStartup)
        m_SettingsDialog->Show(true);
    UpdateDeviceCount(0);
    m_Schedule.Restart();
    m_Timer.Start(100);
    m_LocatedTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HandleLocatedWaiting(); });
    // Laid out at its size at once under a window manager.
    bxRealizeBeforeFirstShow(this);
    if (!configTold.empty())
        CallAfter([this, configTold] {
            if (!m_Closing)
                bxGetPrompt().ShowMessage(configTold, _("Message"), wxOK | wxICON_WARNING);
        });
}

oxOrvaneControlFrame::~oxOrvaneControlFrame()
{
    m_Timer.Stop();
    m_LocatedTimer.Stop();
    if (m_Connection)
        m_Connection->SetEnabled(false);
    if (m_Config)
    {
        m_Config->SetPath("/");
        m_FileHistory.Save(*m_Config);
        m_Config->Flush();
    }
    if (m_AuiManager.GetManagedWindow())
        m_AuiManager.UnInit();
    // Selected objects are listed in their side pane's grid, which goes
    // with the views: they let go of it first.
    for (bxPool* pool : {g_DevicePool, g_UserPool, g_GroupPool})
        if (pool)
            pool->DeselectAll(false);
    // The lists, their side panes and the channel tables there observe the
    // pools: they go before the pools do.
    // Every user also reports to the group list.
    if (g_UserPool && m_GroupList)
        for (bxObjectWithProperties* user : *g_UserPool->GetList())
            bxAsPropertySource(user)->RemoveEventHandler(m_GroupList);
    delete m_UserList;
    delete m_GroupList;
    delete m_DeviceView;
    m_UserList = nullptr;
    m_GroupList = nullptr;
    m_DeviceView = nullptr;
    m_UserSidePane = m_GroupSidePane = m_DeviceSidePane = nullptr;
    // A frame destroyed without the close sequence still leaves no objects
    // behind.
    for (bxPool* pool : {g_DevicePool, g_UserPool, g_GroupPool, g_AudioSettingPool, g_SecuritySettingPool,
                         g_ColorSettingPool, g_UISettingPool})
    {
        if (!pool)
            continue;
        pool->RemoveAllEventHandlers();
        pool->Clear(false, true, true);
    }
    for (bxPool** pool : {&g_UserPool, &g_GroupPool, &g_DevicePool, &g_AudioSettingPool, &g_SecuritySettingPool,
                          &g_UISettingPool, &g_ColorSettingPool})
    {
        delete *pool;
        *pool = nullptr;
    }
    delete g_GenericSetting;
    g_GenericSetting = nullptr;
    delete g_UndoController;
    g_UndoController = nullptr;
    delete m_Config;
    m_Config = nullptr;
    if (g_MainFrame == this)
        g_MainFrame = nullptr;
    if (g_MainFrameLink == this)
        g_MainFrameLink = nullptr;
}

void oxOrvaneControlFrame::BuildMenuBar()
{
    if (m_Config)
    {
        m_Config->SetPath("/");
        m_FileHistory.Load(*m_Config);
    }
    auto* file = new wxMenu;
    file->Append(ID_NEW, _("&New\tCtrl-n"), _("Create new Orvane Control file"));
    file->Append(ID_OPEN, _("&Open\tCtrl-o"), _("Open Orvane Control file"));
    file->Append(ID_SAVE, _("&Save\tCtrl-s"), _("Save Orvane Control file"));
    file->Append(ID_SAVE_AS, _("Save As\tCtrl-shift-s"), _("Save Orvane Control file as"));
    m_RecentMenu = new wxMenu;
    m_FileHistory.UseMenu(m_RecentMenu);
    m_FileHistory.AddFilesToMenu(m_RecentMenu);
    wxMenuItem* recent = file->AppendSubMenu(m_RecentMenu, "Open Recent");
    file->Append(ID_EXIT, _("E&xit\tCtrl-x"), _("Exit Orvane Control"));
    file->AppendSeparator();
    file->Append(ID_IP_SETTINGS, _("IP Settings"), _("Select the Network Adapter"));
    file->AppendSeparator();
    file->Append(ID_LOAD_FROM_DEVICE, _("Load from device"), _("Load configuration from selected device"));
    file->AppendSeparator();
    file->Append(ID_EXPORT_CSV, _("Export to .csv"), _("Export file in a .csv format"));

    if (m_FileHistory.GetCount() == 0)
        recent->Enable(false);
    else
        for (size_t i = m_FileHistory.GetCount(); i-- > 0;)
            if (!wxFileExists(m_FileHistory.GetHistoryFile(i)))
                m_FileHistory.RemoveFileFromHistory(i);

    auto* edit = new wxMenu;
    edit->Append(ID_ADD_USERS, _("Add &User(s)\tCtrl-u"), _("Add one or more users"));
    edit->Append(ID_ADD_GROUP, _("Add &Group\tCtrl-g"), _("Add a group"));
    edit->Append(ID_SEND, _("Send To Devices"), _("Sends the settings to all devices"));
    edit->Append(ID_SEND_RELOAD, _("Send To Devices and Reload"),
                 _("Sends the settings to all devices and reload the new settings\nThis needs to be done when a "
                   "new configuration is created"));
    edit->AppendSeparator();
    edit->Append(ID_UNDO, _("Undo\tCtrl-z"), _("Undo the last changes"));
    edit->Append(ID_REDO, _("Redo\tCtrl-shift-z"), _("Redo the last undo"));

    auto* view = new wxMenu;
    view->Append(ID_SHOW_USERS, _("&Show User list"), _("Show a list of all users"));
    view->Append(ID_SHOW_GROUPS, _("&Show Group list"), _("Show a list of all groups"));
    view->Append(ID_SHOW_DEVICES, _("&Show Device list\tCtrl-d"), _("Show a list of all devices"));

    auto* help = new wxMenu;
    help->Append(ID_ABOUT, _("&About"), wxString());

    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(view, _("&View"));
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);
}

void oxOrvaneControlFrame::BuildToolBar()
{
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT | wxTB_HORZ_LAYOUT | wxNO_BORDER, wxID_ANY,
                                   "toolbar");
    bar->SetToolBitmapSize(wxSize(32, 32));
    bar->AddTool(ID_TOOL_ADD_USERS, _("Add User(s)"), ToolPicture(wxART_NEW), _("Add one or more users"));
    bar->AddTool(ID_TOOL_ADD_GROUP, _("Add Group"), ToolPicture(wxART_ADD_BOOKMARK), _("Add a group"));
    bar->AddTool(ID_TOOL_CONFIGURATION, _("Configuration Settings"), ToolPicture(wxART_EXECUTABLE_FILE),
                 _("Edit the Configuration settings"));
    bar->AddTool(ID_TOOL_SEND, _("Send To Devices"), ToolPicture(wxART_GO_FORWARD),
                 _("Sends the settings to all devices which do not have the latest settings\n\nIf this is a new "
                   "configuration, hold down the 'alt' key while pressing this tool to reload the full "
                   "configuration"));
    bar->Realize();
    bar->EnableTool(ID_TOOL_SEND, false);
}

void oxOrvaneControlFrame::UpdateTitle()
{
    wxString title = "Orvane Control by Orvane";
    // A configuration loaded from a device has a name but no file yet.
    const wxString name = m_CurrentPath.empty() ? m_CurrentName : wxFileName(m_CurrentPath).GetName();
    if (!name.empty())
        title += " - " + name;
    SetTitle(title);
}

void oxOrvaneControlFrame::SetNetworkInterface(std::uint32_t address)
{
    m_InterfaceAddress = address;
    if (m_Connection)
        m_Connection->SetInterface(address);
}

oxSettingsListIo oxOrvaneControlFrame::ListIo()
{
    // The lists write and read their own pools.
    oxSettingsListIo lists;
    lists.saveGroups = [this](wxXmlNode* element) { m_GroupList->SaveXml(element); };
    lists.saveUsers = [this](wxXmlNode* element) { m_UserList->SaveXml(element); };
    lists.loadGroups = [this](wxXmlNode* element, wxArrayString& warnings) {
        m_GroupList->LoadXml(element, &warnings);
    };
    lists.loadUsers = [this](wxXmlNode* element, wxArrayString& warnings) { m_UserList->LoadXml(element, &warnings); };
    return lists;
}

bool oxOrvaneControlFrame::SaveFile(const wxString& path)
{
    const wxString target = oxSettingsFilePath(path);
    // The file dialog asked about the path as typed; the added extension
    // may name another file that exists.
    if (target != path && wxFileExists(target) &&
        Ask(wxString::Format(_("The file '%s' already exists.\nDo you want to replace it?"), target),
            _("Save file"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return false;
    // A configuration received while this save runs is taken after it, as
    // if it had come just after the save: before the command that saved goes
    // on, so what Open Recent or New then opens or creates is not replaced by
    // it afterwards.
    ReceivedHold hold(*this);
    // Writing a large configuration takes seconds: the toolkit's busy
    // cursor shows the work, up to any message about its outcome.
    std::unique_ptr<wxBusyCursor> busy = std::make_unique<wxBusyCursor>();
    std::unique_ptr<wxXmlDocument> document;
    {
        // The lists' writers give the event loop turns (the network tick
        // keeps running); input meanwhile could start another command that
        // closes the window or replaces the objects being written.
        wxWindowDisabler disabler;
        document = oxBuildSettingsDocument(m_AuiManager.SavePerspective(), ListIo());
    }
    wxString error;
    const bool written = oxWriteSettingsDocument(*document, target, error);
    document.reset();
    ReturnFreedMemory();
    busy.reset();
    if (!written)
        Ask(error + "\n" + _("The configuration was not saved."), _("Save file"), wxOK | wxICON_ERROR);
    else
    {
        m_CurrentPath = target;
        m_CurrentName = oxSettingsFileName(target);
        m_FileHistory.AddFileToHistory(target);
        EnableRecentItem(m_RecentMenu);
        if (m_Config)
        {
            m_Config->Write(LAST_SHOW_KEY, target);
            m_Config->Flush();
        }
        UpdateTitle();
    }
    return written;
}

oxOrvaneControlFrame::ReceivedHold::ReceivedHold(oxOrvaneControlFrame& frame) : m_Frame(frame)
{
    ++m_Frame.m_ReceivedHolds;
}

oxOrvaneControlFrame::ReceivedHold::~ReceivedHold()
{
    if (--m_Frame.m_ReceivedHolds > 0)
        return;
    std::vector<std::uint8_t> received;
    received.swap(m_Frame.m_ReceivedWhileHeld);
    if (m_Take && !received.empty() && !m_Frame.m_Closing)
        oxApplyReceivedImage(*m_Frame.m_DeviceHost, received.data(), received.size());
}

bool oxOrvaneControlFrame::LoadFile(const wxString& path)
{
    wxString error;
    // Reading a large configuration takes seconds: the toolkit's busy
    // cursor shows the work, up to any message about its outcome.
    std::unique_ptr<wxBusyCursor> busy = ShowBusyCursor();
    auto document = oxReadSettingsDocument(path, error);
    if (!document)
    {
        busy.reset();
        Ask(error + "\n" + _("Nothing was loaded."), _("Load file"), wxOK | wxICON_ERROR);
        return false;
    }
    const oxSettingsLoadResult result =
        oxApplySettingsDocument(*document, m_GroupList->GetSidePane()->GetGrid(),
                                m_UserList->GetSidePane()->GetGrid(),
                                [this](const wxString& layout) {
                                    if (!layout.empty())
                                        m_AuiManager.LoadPerspective(layout, true);
                                },
                                ListIo());
    if (result.refused)
    {
        document.reset();
        ReturnFreedMemory();
        Ask(oxSettingsNoMemoryText(path) + "\n" + _("Nothing was loaded."), _("Load file"), wxOK | wxICON_ERROR);
        return false;
    }
    // Freeing the tree is the last step of reading the file; only a load
    // that got through it is remembered for the next start.
    document.reset();
    ReturnFreedMemory();
    m_CurrentPath = path;
    m_CurrentName = oxSettingsFileName(path);
    // The devices that run this configuration take its users; the rows
    // show it at once.
    if (m_DeviceView)
        m_DeviceView->ResendToCurrentDevices();
    RefreshLists();
    if (m_Config)
    {
        m_Config->Write(LAST_SHOW_KEY, m_CurrentPath);
        m_Config->Flush();
    }
    UpdateTitle();
    ChooseSidePaneAfterLoad();
    // The Send tool follows the out-of-date flag at once.
    UpdateWindowUI();
    busy.reset();
    if (!result.warnings.empty())
        Ask(oxLoadWarningsText(result.warnings), _("Load file"), wxOK | wxICON_WARNING);
    return true;
}

bool oxOrvaneControlFrame::SaveOrAsk(const wxString& message, const wxString& defaultFile)
{
    ReceivedHold hold(*this);
    if (!m_CurrentPath.empty())
        return SaveFile(m_CurrentPath);
    const wxString chosen = ChooseFile(this, message, defaultFile, true);
    if (chosen.empty())
        return false;
    return SaveFile(chosen);
}

bool oxOrvaneControlFrame::SaveChangesFirst(const wxString& message, const wxString& caption, bool offerCancel)
{
    // Yes saves the configuration the question was asked about.
    ReceivedHold hold(*this);
    const long buttons = offerCancel ? (wxYES_NO | wxCANCEL) : wxYES_NO;
    const int answer = Ask(message, caption, buttons | wxICON_QUESTION);
    if (answer == wxCANCEL)
        return !offerCancel;
    if (answer != wxYES)
        return true;
    // A cancelled file dialog or a failed save stops the action that asked,
    // unless it cannot be stopped.
    return SaveOrAsk(_("Save file as"), wxString()) || !offerCancel;
}

void oxOrvaneControlFrame::OnNew(wxCommandEvent&)
{
    {
        // Yes saves the configuration the question was asked about.
        ReceivedHold hold(*this);
        const int answer =
            Ask(_("Save changes first?"), _("Creating new file"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
        if (answer == wxCANCEL)
            return;
        if (answer == wxYES && !SaveOrAsk(_("Save file"), _("settings.ovx")))
            return;
    }
    g_GroupPool->Clear(true, true, true);
    g_UserPool->Clear(true, true, true);
    g_DevicePool->DeselectAll(true);
    m_CurrentPath.clear();
    m_CurrentName.clear();
    UpdateTitle();
    ShowSidePane(m_UserSidePane);
    oxCreateStandardSettings();
}

void oxOrvaneControlFrame::OnLoad(wxCommandEvent&)
{
    if (!SaveChangesFirst(_("Save Changes?"), _("Open File")))
        return;
    const wxString chosen = ChooseFile(this, _("Load file"), m_CurrentPath, false);
    if (chosen.empty())
        return;
    if (LoadFile(chosen))
    {
        m_FileHistory.AddFileToHistory(m_CurrentPath);
        EnableRecentItem(m_RecentMenu);
    }
}

void oxOrvaneControlFrame::OnOpenRecent(wxCommandEvent& event)
{
    const size_t index = static_cast<size_t>(event.GetId() - ID_RECENT_FIRST);
    if (index >= m_FileHistory.GetCount())
        return;
    const wxString path = m_FileHistory.GetHistoryFile(index);
    if (!SaveChangesFirst(_("Save Changes?"), _("Open File")))
        return;
    LoadFile(path);
}

void oxOrvaneControlFrame::OnSave(wxCommandEvent&)
{
    SaveOrAsk(_("Save file"), m_CurrentName.empty() ? _("settings.ovx") : m_CurrentName + ".ovx");
}

void oxOrvaneControlFrame::OnSaveAs(wxCommandEvent&)
{
    ReceivedHold hold(*this);
    oxRenewConfigTimeStamp();
    const wxString defaultFile = m_CurrentPath.empty() ? wxString() : wxFileName(m_CurrentPath).GetFullName();
    const wxString chosen = ChooseFile(this, _("Save file as"), defaultFile, true);
    if (!chosen.empty())
        SaveFile(chosen);
}

void oxOrvaneControlFrame::OnExportCsv(wxCommandEvent&)
{
    // Proposed beside the open settings file, not in the working folder.
    wxFileName proposed(m_CurrentName + ".csv");
    if (!m_CurrentPath.empty())
        proposed.SetPath(wxFileName(m_CurrentPath).GetPath());
    const wxString chosen = ChooseCsvFile(this, proposed.GetFullPath());
    if (chosen.empty())
        return;
    bool written = false;
    {
        // Writing a large configuration takes about a second: the busy
        // cursor shows the work, up to any message about its outcome.
        const std::unique_ptr<wxBusyCursor> busy = ShowBusyCursor();
        written = oxWriteCsvExport(chosen, m_CurrentName);
    }
    if (!written)
        Ask(wxString::Format(_("The file '%s' could not be written."), chosen), _("Export file"),
            wxOK | wxICON_ERROR);
}

void oxOrvaneControlFrame::OnConfigurationSettings(wxCommandEvent&)
{
    g_DevicePool->DeselectAll(true);
    oxConfigurationProperties dialog(this, wxID_ANY, "Configuration Settings");
    dialog.ShowModal();
}

void oxOrvaneControlFrame::OnExit(wxCommandEvent&)
{
    Close(false);
}

void oxOrvaneControlFrame::OnShowList(wxCommandEvent& event)
{
    wxWindow* window = event.GetId() == ID_SHOW_USERS    ? GetUserListPane()
                       : event.GetId() == ID_SHOW_GROUPS ? GetGroupListPane()
                                                         : GetDeviceViewPane();
    wxAuiPaneInfo& pane = m_AuiManager.GetPane(window);
    if (!pane.IsOk() || pane.IsShown())
        return;
    // Going through the saved form brings the pane back where it was.
    wxAuiPaneInfo shown = pane;
    shown.Show();
    const wxString text = m_AuiManager.SavePaneInfo(shown);
    wxAuiPaneInfo fresh;
    m_AuiManager.LoadPaneInfo(text, fresh);
    m_AuiManager.DetachPane(window);
    m_AuiManager.AddPane(window, fresh);
    m_AuiManager.Update();
}

void oxOrvaneControlFrame::OnIpSettings(wxCommandEvent&)
{
    m_SettingsDialog->Show(true);
}

wxAboutDialogInfo oxOrvaneControlFrame::AboutInfo()
{
    wxAboutDialogInfo info;
    info.SetName("Orvane Control");
    info.SetVersion(wxString("4.31") + " (" + "Mar 22 2019" + ")");
    info.SetDescription(_("Configures the users, groups and devices of an Orvane intercom system."));
    return info;
}

void oxOrvaneControlFrame::OnAbout(wxCommandEvent&)
{
    wxAboutBox(AboutInfo(), this);
}

void oxOrvaneControlFrame::OnUndo(wxCommandEvent&)
{
    if (g_UndoController)
        g_UndoController->Undo();
}

void oxOrvaneControlFrame::OnRedo(wxCommandEvent&)
{
    if (g_UndoController)
        g_UndoController->Redo();
}

void oxOrvaneControlFrame::OnCharHook(wxKeyEvent& event)
{
    // Ctrl-x, Ctrl-z and Ctrl-shift-z are the frame's Exit, Undo and Redo,
    // but in an editable text field they belong to the text, as everywhere
    // on the desktop.
    const int modifiers = event.GetModifiers();
    const int key = event.GetKeyCode();
    // A tree view (the device list) binds Ctrl-n to a move to the next row
    // and takes it before the menu's accelerator: with such a list focused
    // the frame runs New itself, once the key press is over.
    if (modifiers == wxMOD_CONTROL && key == 'N')
        for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
            if (dynamic_cast<wxDataViewCtrl*>(focus))
            {
                GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_NEW));
                return;
            }
    const bool cut = modifiers == wxMOD_CONTROL && key == 'X';
    const bool undo = modifiers == wxMOD_CONTROL && key == 'Z';
    const bool redo = modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) && key == 'Z';
    auto* text = dynamic_cast<wxTextEntry*>(wxWindow::FindFocus());
    if (!(cut || undo || redo) || !text || !text->IsEditable())
    {
        event.Skip();
        return;
    }
    if (cut)
        text->Cut();
    else if (undo)
        text->Undo();
    else
        text->Redo();
}

void oxOrvaneControlFrame::OnUpdateUI(wxUpdateUIEvent& event)
{
    if (m_Closing)
        return;
    switch (event.GetId())
    {
    case ID_TOOL_SEND:
        event.Enable(m_AnyDeviceOutOfDate);
        break;
    case ID_EXPORT_CSV:
    case ID_TOOL_CONFIGURATION:
    case ID_ADD_USERS:
    case ID_ADD_GROUP:
    case ID_TOOL_ADD_USERS:
    case ID_TOOL_ADD_GROUP:
    case ID_SEND:
    case ID_SEND_RELOAD:
    case ID_LOAD_FROM_DEVICE:
        event.Enable(true);
        break;
    default:
        // Only the commands above ask the frame.
        event.Enable(false);
        break;
    }
}

void oxOrvaneControlFrame::OnTimer(wxTimerEvent& event)
{
    if (m_Closing)
        return;
    const int interval = event.GetInterval() > 0 ? event.GetInterval() : 100;
    const oxFrameSchedule::Due due = m_Schedule.Tick(interval);
    if (due.raise && m_SettingsDialog && m_SettingsDialog->IsShown())
    {
        // Shown at start-up before the frame was on the screen, the dialog
        // was placed by the window manager like any new window, in a corner;
        // the frame has its place by now.
        bxCentreOnMainWindow(m_SettingsDialog);
        m_SettingsDialog->Raise();
    }
    if (due.refresh)
        RunPeriodicRefresh();
}

void oxOrvaneControlFrame::RunPeriodicRefresh()
{
    ++m_RefreshCount;
    RefreshDeviceState();
    RefreshLists();
}

void oxOrvaneControlFrame::ClearPoolForShutdown(bxPool* pool, wxEvtHandler* keep)
{
    if (!pool)
        return;
    for (bxObjectWithProperties* object : *pool->GetList())
    {
        object->RemoveAllEventHandlers();
        // A view that outlives the objects hears each one go.
        if (keep)
            object->AddEventHandler(keep);
    }
    pool->RemoveAllEventHandlers();
    pool->Clear(true, true, true);
}

void oxOrvaneControlFrame::OnClose(wxCloseEvent& event)
{
    if (m_Closing)
        return;
    {
        // A configuration received while the question is open is taken only
        // when the window stays; the program that ends keeps the file it
        // saved, or had, as its last show.
        ReceivedHold hold(*this);
        if (event.CanVeto())
        {
            if (!SaveChangesFirst(_("Save Changes?"), _("Exit")))
            {
                event.Veto();
                return;
            }
        }
        else
        {
            // The session is ending and the close cannot be refused: offer
            // to save, but no Cancel.
            SaveChangesFirst(_("Save Changes?"), _("Exit"), false);
        }
        hold.Drop();
    }

    m_Closing = true;
    if (m_Connection)
        m_Connection->SetEnabled(false);
    m_Timer.Stop();
    m_LocatedTimer.Stop();
    if (g_DevicePool)
        g_DevicePool->DeselectAll(true);
    // Each list lets go of its rows before their objects are deleted
    // without telling it.
    m_DeviceView->DeselectAllObjects();
    m_DeviceView->ClearView();
    ClearPoolForShutdown(g_DevicePool, m_DeviceView);
    YieldDisabled();
    m_UserList->DeselectAllObjects();
    m_UserList->GetList()->DeleteAllItems();
    ClearPoolForShutdown(g_UserPool);
    YieldDisabled();
    m_GroupList->DeselectAllObjects();
    m_GroupList->GetList()->DeleteAllItems();
    ClearPoolForShutdown(g_GroupPool);
    YieldDisabled();
    for (bxPool* pool : {g_AudioSettingPool, g_SecuritySettingPool, g_ColorSettingPool})
        pool->Clear(true, true, true);
    YieldDisabled();
    m_AuiManager.UnInit();
    YieldDisabled();
    if (m_Config)
    {
        m_Config->Write(LAST_SHOW_KEY, m_CurrentPath);
        m_Config->Flush();
    }
    Destroy();
}

void oxOrvaneControlFrame::ShowSidePane(wxWindow* pane)
{
    if (m_AuiManager.m_CurrentSidePane && m_AuiManager.m_CurrentSidePane != pane)
        m_AuiManager.GetPane(m_AuiManager.m_CurrentSidePane).Hide();
    m_AuiManager.GetPane(pane).Show();
    m_AuiManager.Update();
    m_AuiManager.AddPaneOfKind(pane, wxAuiPaneInfo(), 5);
}

void oxOrvaneControlFrame::ChooseSidePaneAfterLoad()
{
    wxWindow* chosen = m_GroupSidePane;
    if (m_AuiManager.GetPane(m_UserList).IsShown())
        chosen = m_UserSidePane;
    else if (m_AuiManager.GetPane(m_DeviceView).IsShown())
        chosen = m_DeviceSidePane;
    for (wxWindow* side : {m_UserSidePane, m_GroupSidePane, m_DeviceSidePane})
        m_AuiManager.GetPane(side).Show(side == chosen);
    m_AuiManager.m_CurrentSidePane = nullptr;
    ShowSidePane(chosen);
}

void oxOrvaneControlFrame::ReloadLastShow()
{
    wxString last;
    if (!m_Config || !m_Config->Read(LAST_SHOW_KEY, &last) || last.empty())
        return;
    if (!wxFileExists(last))
        return;
    if (oxAskReloadLastShow(last) == wxYES)
        LoadFile(last);
}

void oxOrvaneControlFrame::OnPoolChanged(wxCommandEvent& event)
{
    auto* object = static_cast<bxObjectWithProperties*>(event.GetClientData());
    // The group list hears every user's device reports, whichever way the
    // user came in (file, wizard, copy, download).
    const bool user = event.GetEventObject() == g_UserPool && m_GroupList;
    if (object && event.GetInt() == bxPOOL_OBJECT_ADDED)
    {
        object->AddEventHandler(this);
        if (user)
            object->AddEventHandler(m_GroupList);
    }
    else if (object && event.GetInt() == bxPOOL_OBJECT_REMOVED)
    {
        object->RemoveEventHandler(this);
        if (user)
            object->RemoveEventHandler(m_GroupList);
    }
    // A load or a download changes the pools thousands of times in a row;
    // the count is only shown, so it is taken once after such a burst.
    if (!m_DeviceCountQueued)
    {
        m_DeviceCountQueued = true;
        CallAfter([this] {
            m_DeviceCountQueued = false;
            UpdateDeviceCount(0);
        });
    }
}

void oxOrvaneControlFrame::OnPropertyChanged(wxCommandEvent& event)
{
    wxObject* sender = event.GetEventObject();
    const wxString senderClass =
        sender && sender->GetClassInfo() ? wxString(sender->GetClassInfo()->GetClassName()) : wxString();
    switch (oxClassifyPropertyChange(senderClass, event.GetInt()))
    {
    case oxPropertyChangeAction::SEND_TO_DEVICE:
        if (auto* device = dynamic_cast<oxOrvaneDevice*>(sender))
            device->SendProperty(static_cast<std::uint32_t>(event.GetInt()));
        break;
    case oxPropertyChangeAction::RENEW_TIME_STAMP:
        oxRenewConfigTimeStamp();
        // The device rows show whether each device runs the configuration
        // now current. A burst of edits (many objects changed at once)
        // refreshes them once, after the burst.
        if (!m_DeviceRefreshQueued)
        {
            m_DeviceRefreshQueued = true;
            CallAfter([this] {
                m_DeviceRefreshQueued = false;
                if (!m_Closing && m_DeviceView)
                    m_DeviceView->RefreshAll();
            });
        }
        break;
    case oxPropertyChangeAction::NONE:
        break;
    }
}

void oxOrvaneControlFrame::UpdateDeviceCount(int mode)
{
    if (m_Closing)
        return;
    if (mode == 1)
        m_DeviceCountFrozen = true;
    else if (mode == 2)
        m_DeviceCountFrozen = false;
    if (m_DeviceCountFrozen || !GetStatusBar())
        return;
    m_ConnectedDevices = oxCountConnected(g_DevicePool, [](bxObjectWithProperties* device) {
        bxProperty* status = device ? device->FindProperty("GenericStatus") : nullptr;
        return status ? status->GetValueAsInt() : oxDEVICE_DISCONNECTED;
    });
    SetStatusText(oxDeviceCountText(m_ConnectedDevices), 1);
}

void oxOrvaneControlFrame::ShowDeviceCount()
{
    if (m_Closing || m_DeviceCountFrozen || !GetStatusBar())
        return;
    const wxString text = oxDeviceCountText(m_ConnectedDevices);
    if (GetStatusBar()->GetStatusText(1) != text)
        SetStatusText(text, 1);
}

bool oxOrvaneControlFrame::OpenConnection(bxDatagramSink* datagramSink)
{
    if (m_Connection)
        return true;
    m_Connection = std::make_unique<oxIntercomConnection>(this, ID_ACN, nullptr, datagramSink);
    if (m_InterfaceAddress != 0)
        m_Connection->SetInterface(m_InterfaceAddress);
    return true;
}

void oxOrvaneControlFrame::OnAcnEvent(bxAcnEvent& event)
{
    if (m_Closing)
        return;
    bxAcnRemoteComponentSdt* component = event.GetComponent();
    auto* intercom = dynamic_cast<oxIntercomComponent*>(component);
    bxObjectWithProperties* device = intercom ? dynamic_cast<oxOrvaneDevice*>(intercom->GetDevice()) : nullptr;
    // A located reply carries the component's information in the record
    // the locator made.
    const bxAcnComponentInfo& info = component && event.GetCode() == bxAcnEvent::COMPONENT_LOCATED
                                         ? component->GetInfo()
                                         : event.m_Info;
    if (event.GetCode() == bxAcnEvent::COMPONENT_LOCATED)
    {
        // A member of the session answering again changes nothing: not
        // queued behind the new ones, where it would hold them up.
        if (m_Connection && m_Connection->HasComponent(info.m_Cid))
            return;
        // Each new device costs a while to make: a search answered by
        // thousands makes them a slice at a time, the window answering in
        // between. The rest wait, in the order they came.
        // A device located in the room of one the locator just forgot
        // waits for that row to go too, or it would find the pool full
        // and not be made before the next search.
        const bool poolFull =
            g_DevicePool && g_DevicePool->GetCount() >= static_cast<std::size_t>(g_DevicePool->GetMaxCount());
        if (!m_LocatedWaiting.empty() || m_LocatedInSlice >= LOCATED_PER_SLICE ||
            (poolFull && m_DeviceHost->HasRemovalsWaiting()))
        {
            m_LocatedWaiting.push_back(info);
            if (!m_LocatedTimer.IsRunning())
                m_LocatedTimer.StartOnce(LOCATED_PAUSE_MS);
            return;
        }
        // The slice ends once the loop has handed on what waits now.
        if (m_LocatedInSlice++ == 0)
            CallAfter([this] { m_LocatedInSlice = 0; });
    }
    else if (event.GetCode() == bxAcnEvent::COMPONENT_FORGOTTEN)
        // Nothing is made for a component the locator let go meanwhile.
        m_LocatedWaiting.erase(std::remove_if(m_LocatedWaiting.begin(), m_LocatedWaiting.end(),
                                              [&info](const bxAcnComponentInfo& waiting) {
                                                  return waiting.IsCid(info.m_Cid);
                                              }),
                               m_LocatedWaiting.end());
    oxHandleAcnEvent(*m_DeviceHost, event.GetCode(), info, device);
}

void oxOrvaneControlFrame::HandleLocatedWaiting()
{
    if (m_Closing)
        return;
    // The rows that made room go first, together.
    m_DeviceHost->RemoveGathered();
    for (unsigned n = 0; n < LOCATED_PER_SLICE && !m_LocatedWaiting.empty(); ++n)
    {
        const bxAcnComponentInfo info = m_LocatedWaiting.front();
        m_LocatedWaiting.pop_front();
        oxHandleAcnEvent(*m_DeviceHost, bxAcnEvent::COMPONENT_LOCATED, info, nullptr);
    }
    if (!m_LocatedWaiting.empty())
        m_LocatedTimer.StartOnce(LOCATED_PAUSE_MS);
}

void oxOrvaneControlFrame::OnSendToDevices(wxCommandEvent&)
{
    SendConfigToDevices(oxReloadFor(oxSendEntry::MENU_SEND, false));
}

void oxOrvaneControlFrame::OnSendToDevicesAndReload(wxCommandEvent&)
{
    SendConfigToDevices(oxReloadFor(oxSendEntry::MENU_SEND_RELOAD, false));
}

void oxOrvaneControlFrame::OnSendTool(wxCommandEvent&)
{
    SendConfigToDevices(oxReloadFor(oxSendEntry::TOOL_SEND, wxGetKeyState(WXK_ALT)));
}

void oxOrvaneControlFrame::SendConfigToDevices(bool reload)
{
    oxSendConfigToDevices(*m_DeviceHost, reload);
}

void oxOrvaneControlFrame::OnLoadFromDevice(wxCommandEvent&)
{
    // "Save changes first?" and its save keep what they were asked about.
    ReceivedHold hold(*this);
    oxLoadFromDevice(*m_DeviceHost);
}

void oxOrvaneControlFrame::OnConfigReceived(wxCommandEvent& event)
{
    const auto* received = static_cast<const oxReceivedConfig*>(event.GetClientData());
    if (!received || !received->data)
        return;
    // Not under the writer of a file (it would write part of each
    // configuration), nor while the operator is asked whether to save the
    // configuration shown.
    if (m_ReceivedHolds > 0)
    {
        m_ReceivedWhileHeld.assign(received->data, received->data + received->size);
        return;
    }
    oxApplyReceivedImage(*m_DeviceHost, received->data, received->size);
}

void oxOrvaneControlFrame::OnConfigFailed(wxCommandEvent& event)
{
    const auto* device = dynamic_cast<oxOrvaneDevice*>(event.GetEventObject());
    oxReportFailedDownload(*m_DeviceHost, device ? device->GetNameToTell() : wxString(),
                           event.GetString());
}

void oxOrvaneControlFrame::OnUploadFailed(wxCommandEvent& event)
{
    // A send to every device can lose hundreds at once (a switch that
    // restarts): they are told in one message once the receive path has
    // returned, never one message each, nested in the one before.
    const auto* device = dynamic_cast<oxOrvaneDevice*>(event.GetEventObject());
    m_UploadFailures.push_back({device ? device->GetNameToTell() : wxString(), event.GetString()});
    if (!m_UploadFailuresDue)
    {
        m_UploadFailuresDue = true;
        CallAfter(&oxOrvaneControlFrame::ShowUploadFailures);
    }
}

void oxOrvaneControlFrame::ShowUploadFailures()
{
    m_UploadFailuresDue = false;
    // While a message is open its own event loop runs this: what came
    // meanwhile waits until the operator has closed it.
    if (m_ShowingUploadFailures || m_UploadFailures.empty())
        return;
    if (IsClosing())
    {
        m_UploadFailures.clear();
        return;
    }
    std::vector<oxUploadFailure> failures;
    failures.swap(m_UploadFailures);
    m_ShowingUploadFailures = true;
    bxGetPrompt().ShowMessage(oxUploadFailuresText(failures), _("Sending configuration to devices"),
                              wxOK | wxICON_ERROR | wxCENTRE);
    m_ShowingUploadFailures = false;
    if (!m_UploadFailures.empty() && !m_UploadFailuresDue)
    {
        m_UploadFailuresDue = true;
        CallAfter(&oxOrvaneControlFrame::ShowUploadFailures);
    }
}

bxPropertyGrid* oxOrvaneControlFrame::DeviceGrid() const
{
    return m_DeviceView && m_DeviceView->GetSidePane() ? m_DeviceView->GetSidePane()->GetGrid() : nullptr;
}

void oxOrvaneControlFrame::RefreshDeviceState()
{
    bool outOfDate = false;
    if (g_DevicePool)
        for (bxObjectWithProperties* object : *g_DevicePool->GetList())
        {
            auto* device = dynamic_cast<oxOrvaneDevice*>(object);
            if (device && !device->IsRunningCurrentConfig())
                outOfDate = true;
        }
    m_AnyDeviceOutOfDate = outOfDate;
}

void oxOrvaneControlFrame::NewTimeStamp()
{
    const std::uint32_t stamp = oxRenewConfigTimeStamp();
    std::printf("** NEW Timestamp: %d **\n", static_cast<int>(stamp));
    std::fflush(stdout);
    if (m_DeviceView)
        m_DeviceView->Resync();
}

wxWindow* oxOrvaneControlFrame::GetUserListPane() const
{
    return m_UserList;
}

wxWindow* oxOrvaneControlFrame::GetGroupListPane() const
{
    return m_GroupList;
}

wxWindow* oxOrvaneControlFrame::GetDeviceViewPane() const
{
    return m_DeviceView;
}

void oxOrvaneControlFrame::RefreshLists()
{
    if (m_DeviceView)
        m_DeviceView->RefreshAll();
    if (m_UserList)
        m_UserList->RefreshAllUsers();
}

void oxOrvaneControlFrame::OnAddUsers(wxCommandEvent&)
{
    m_UserList->AddUsersWithWizard();
    // The group list follows the users' changes in the groups it shows.
    g_UserPool->AddEventHandlerToAll(m_GroupList);
    NewTimeStamp();
}

void oxOrvaneControlFrame::OnAddGroup(wxCommandEvent&)
{
    m_GroupList->AddGroupsWithWizard();
    NewTimeStamp();
}
