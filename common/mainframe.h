#ifndef OX_COMMON_MAINFRAME_H
#define OX_COMMON_MAINFRAME_H

#include "common/orvaneobjects/orvanemainframelink.h"
#include "common/devicehandling.h"
#include "common/frameschedule.h"
#include "library/acn/acncomponentinfo.h"

#include <wx/aboutdlg.h>
#include <wx/aui/aui.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class bxAcnEvent;
class bxDatagramSink;
class bxPool;
class bxPropertyGrid;
class oxDeviceDataView;
class oxFrameDeviceHost;
class oxFrameDeviceViewHost;
class oxGroupList;
class oxDeviceLinks;
class oxUserList;
class oxIntercomConnection;
class oxSettingsDialog;
class wxFileConfig;

// The docking manager remembers the windows of the list panes by kind and
// the side pane that is shown at the moment.
struct oxSettingsListIo;

class oxAuiManager : public wxAuiManager
{
public:
    explicit oxAuiManager(wxWindow* managed = nullptr, unsigned int flags = wxAUI_MGR_DEFAULT);

    // Kinds 1 to 4 add the pane and remember its window; kind 5 only makes
    // the window the current side pane. Any other kind does nothing.
    bool AddPaneOfKind(wxWindow* window, const wxAuiPaneInfo& info, int kind);
    wxWindow* GetPaneOfKind(int kind) const;

    // The centre pane keeps at least this width however narrow the managed
    // window gets, as far as the side docks can give way down to their
    // least width; they do so, the wider one the more, before each layout
    // at a new size. 0: no such width.
    void SetCentreLeastWidth(int width) { m_CentreLeastWidth = width; }
    // Narrows the side docks so that the centre has its least width, only
    // the dock at index onlyDock when that is not -1; true when any dock
    // changed (the layout is then updated).
    bool FitDocksAroundCentre(int onlyDock = -1);

    wxWindow* m_CurrentSidePane = nullptr;

private:
    void OnManagedSize(wxSizeEvent& event);
    // A sash drag ends on the button's release, and the toolkit resizes
    // the docks live while the mouse moves.
    void OnManagedMouse(wxMouseEvent& event);

    int m_CentreLeastWidth = 0;
    wxWindow* m_Kind1 = nullptr;
    wxWindow* m_Kind3 = nullptr;
    wxWindow* m_Kind2 = nullptr;
    wxWindow* m_Kind4 = nullptr;
};

// Asks for a file: returns the chosen path, or empty when cancelled. Tests
// install their own.
using oxFileChooser = std::function<wxString(wxWindow* parent, const wxString& message,
                                             const wxString& defaultFile, bool save)>;
// Installs a chooser (an empty one restores the file dialog); returns the
// previous one.
oxFileChooser oxSetFileChooser(oxFileChooser chooser);

// Asks where to send the configuration: returns the index of the pressed
// button, -1 when the question was closed otherwise. Tests install their
// own; an empty one restores the confirmation dialog. Returns the previous.
struct oxSendButton;
using oxSendQuestion = std::function<int(wxWindow* parent, const std::vector<oxSendButton>& buttons)>;
oxSendQuestion oxSetSendQuestion(oxSendQuestion question);

// The question at start-up whether to reload the last file: the counting-down
// dialog when the message boxes are real, otherwise the installed prompt.
// Returns wxYES or wxNO.
int oxAskReloadLastShow(const wxString& path);

// The program's main window. It owns the pools, the undo controller, the
// configuration store, the file history, its timer and the docking panes.
class oxOrvaneControlFrame : public wxFrame, public oxMainFrameLink
{
public:
    enum
    {
        ID_GROUPLIST = 6000,
        ID_USERLIST = 6001,
        ID_DEVICEVIEW = 6002,
        ID_ADD_USERS = 6006,
        ID_ADD_GROUP = 6007,
        ID_SEND = 6008,
        ID_SEND_RELOAD = 6009,
        ID_SHOW_USERS = 6012,
        ID_SHOW_GROUPS = 6013,
        ID_SHOW_DEVICES = 6014,
        ID_LOAD_FROM_DEVICE = 6015,
        ID_UNDO = 6016,
        ID_REDO = 6017,
        ID_IP_SETTINGS = 6018,
        ID_EXPORT_CSV = 6019,
        ID_RECENT_FIRST = 6021,
        ID_RECENT_LAST = 6030,
        ID_TOOL_ADD_USERS = 6031,
        ID_TOOL_ADD_GROUP = 6032,
        ID_TOOL_SEND = 6033,
        ID_TOOL_CONFIGURATION = 6034,
        ID_ACN = 6035,
        ID_RELOAD_DIALOG = 6039,
        ID_TIMER = 6040,
        ID_NEW = 5002,
        ID_OPEN = 5000,
        ID_SAVE = 5003,
        ID_SAVE_AS = 5004,
        ID_EXIT = 5006,
        ID_ABOUT = 5014,
    };

    oxOrvaneControlFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxDEFAULT_FRAME_STYLE);
    ~oxOrvaneControlFrame() override;

    void BuildMenuBar();
    void BuildToolBar();
    void UpdateTitle();
    // The address the program's socket sends its multicasts from; kept
    // here until the device link takes it.
    void SetNetworkInterface(std::uint32_t address);
    std::uint32_t GetNetworkInterface() const { return m_InterfaceAddress; }

    // Settings file. Both report failures to the operator and return false;
    // a failed load or save changes nothing.
    bool SaveFile(const wxString& path);
    bool LoadFile(const wxString& path);

    void OnNew(wxCommandEvent& event);
    void OnLoad(wxCommandEvent& event);
    void OnOpenRecent(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnShowList(wxCommandEvent& event);
    void OnIpSettings(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // What the about box shows.
    static wxAboutDialogInfo AboutInfo();
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnExportCsv(wxCommandEvent& event);
    // Objects added to an observed pool are observed too; the connected
    // devices are counted again once a burst of pool changes is over.
    void OnPoolChanged(wxCommandEvent& event);
    // A device's own property goes to the device; any other edit (but a
    // user's status notice) makes a new version of the configuration, and
    // the device rows are refreshed once after a burst of edits.
    void OnPropertyChanged(wxCommandEvent& event);
    // Status bar field 1: the connected devices. Mode 1 freezes the count,
    // 2 unfreezes and recounts, 0 recounts unless frozen.
    void UpdateDeviceCount(int mode);
    // A new configuration time stamp, after the add-users and add-group
    // wizards; the device view reads its rows again.
    void NewTimeStamp();

    // Opens the program's ACN endpoint; the application does so after
    // building the frame. A datagram sink replaces the socket (tests), so a
    // frame built without this call sends nothing on any network.
    bool OpenConnection(bxDatagramSink* datagramSink = nullptr);
    oxIntercomConnection* GetConnection() const { return m_Connection.get(); }
    void OnAcnEvent(bxAcnEvent& event);
    void OnSendToDevices(wxCommandEvent& event);
    void OnSendToDevicesAndReload(wxCommandEvent& event);
    void OnSendTool(wxCommandEvent& event);
    void SendConfigToDevices(bool reload);
    void OnLoadFromDevice(wxCommandEvent& event);
    void OnConfigReceived(wxCommandEvent& event);
    // A download ended without an image: the operator is told why.
    void OnConfigFailed(wxCommandEvent& event);
    // An upload did not reach a device: the operator is told which and why.
    void OnUploadFailed(wxCommandEvent& event);
    bool IsAnyDeviceOutOfDate() const { return m_AnyDeviceOutOfDate; }
    // The periodic check: is any device running another configuration?
    void RefreshDeviceState();
    // What the timer runs every 3 seconds: the check above and the rows.
    void RunPeriodicRefresh();
    void OnConfigurationSettings(wxCommandEvent& event);

    const wxString& GetCurrentPath() const { return m_CurrentPath; }
    const wxString& GetCurrentName() const override { return m_CurrentName; }
    oxAuiManager& GetAuiManager() { return m_AuiManager; }
    wxFileHistory& GetFileHistory() { return m_FileHistory; }
    wxFileConfig* GetConfig() const { return m_Config; }
    oxSettingsDialog* GetSettingsDialog() const { return m_SettingsDialog; }
    wxWindow* GetUserListPane() const;
    wxWindow* GetGroupListPane() const;
    wxWindow* GetDeviceViewPane() const;
    oxUserList* GetUserList() const { return m_UserList; }
    oxGroupList* GetGroupList() const { return m_GroupList; }
    oxDeviceDataView* GetDeviceView() const { return m_DeviceView; }
    // The hidden centre panes that show the settings of what a list selects.
    wxWindow* GetUserSidePane() const { return m_UserSidePane; }
    wxWindow* GetGroupSidePane() const { return m_GroupSidePane; }
    wxWindow* GetDeviceSidePane() const { return m_DeviceSidePane; }
    void OnAddUsers(wxCommandEvent& event);
    void OnAddGroup(wxCommandEvent& event);
    bool IsClosing() const { return m_Closing; }
    // How many periodic refreshes have run.
    int GetRefreshCount() const { return m_RefreshCount; }

    wxString m_CurrentPath;
    wxString m_CurrentName;

private:
    // The group and user lists as the settings file's writers and readers
    // of their elements.
    oxSettingsListIo ListIo();
    friend class oxFrameDeviceHost;
    // Yes/No/Cancel before the configuration is replaced or the program
    // ends. False when the action must stop: Cancel, a cancelled file
    // dialog after Yes, or a save that failed.
    bool SaveChangesFirst(const wxString& message, const wxString& caption, bool offerCancel = true);
    // Save to the current file, or ask for one; false when cancelled or
    // failed.
    bool SaveOrAsk(const wxString& message, const wxString& defaultFile);
    void ShowSidePane(wxWindow* pane);
    void ChooseSidePaneAfterLoad();
    void ReloadLastShow();
    // The periodic refresh of the device and user rows.
    void RefreshLists();
    void ClearPoolForShutdown(bxPool* pool, wxEvtHandler* keep = nullptr);
    // The device side pane's grid, or null before the device view exists.
    bxPropertyGrid* DeviceGrid() const;

    oxGroupList* m_GroupList = nullptr;
    oxUserList* m_UserList = nullptr;
    oxDeviceDataView* m_DeviceView = nullptr;
    wxWindow* m_UserSidePane = nullptr;
    wxWindow* m_GroupSidePane = nullptr;
    wxWindow* m_DeviceSidePane = nullptr;
    oxAuiManager m_AuiManager;
    bool m_Closing = false;
    oxSettingsDialog* m_SettingsDialog = nullptr;
    wxFileConfig* m_Config = nullptr;
    wxFileHistory m_FileHistory;
    wxMenu* m_RecentMenu = nullptr;
    wxTimer m_Timer;
    oxFrameSchedule m_Schedule;
    bool m_DeviceCountFrozen = false;
    // A count after pool changes is waiting for the event loop.
    bool m_DeviceCountQueued = false;
    // Located components whose devices are made a slice at a time.
    static constexpr unsigned LOCATED_PER_SLICE = 50;
    // The pause between two slices, in which the loop runs its timers and input.
    static constexpr int LOCATED_PAUSE_MS = 20;
    std::deque<bxAcnComponentInfo> m_LocatedWaiting;
    wxTimer m_LocatedTimer;
    unsigned m_LocatedInSlice = 0;
    void HandleLocatedWaiting();
    // Connected devices of the pool: taken by a count, kept by the session
    // events in between.
    int m_ConnectedDevices = 0;
    // The status bar's count as kept, without counting.
    void ShowDeviceCount();
    bool m_AnyDeviceOutOfDate = false;
    bool m_DeviceRefreshQueued = false;
    // While a settings file is written (its writers give the event loop
    // turns) or a question whether to save is open, a configuration received
    // from a device waits, so that a save writes the configuration the
    // operator was shown. The last one received is taken when the outermost
    // hold ends, unless that hold drops it (the program is ending).
    class ReceivedHold
    {
    public:
        explicit ReceivedHold(oxOrvaneControlFrame& frame);
        ~ReceivedHold();
        ReceivedHold(const ReceivedHold&) = delete;
        ReceivedHold& operator=(const ReceivedHold&) = delete;
        void Drop() { m_Take = false; }

    private:
        oxOrvaneControlFrame& m_Frame;
        bool m_Take = true;
    };
    int m_ReceivedHolds = 0;
    std::vector<std::uint8_t> m_ReceivedWhileHeld;
    // Failed sends not told yet: those that come before the message shows
    // are told in it together; those that come while it is open, after it.
    std::vector<oxUploadFailure> m_UploadFailures;
    bool m_UploadFailuresDue = false;
    bool m_ShowingUploadFailures = false;
    void ShowUploadFailures();
    std::uint32_t m_InterfaceAddress = 0;
    int m_RefreshCount = 0;
    std::unique_ptr<oxIntercomConnection> m_Connection;
    std::unique_ptr<oxFrameDeviceHost> m_DeviceHost;
    std::unique_ptr<oxDeviceLinks> m_DeviceLinks;
    std::unique_ptr<oxFrameDeviceViewHost> m_DeviceViewHost;

    wxDECLARE_EVENT_TABLE();
};

extern oxOrvaneControlFrame* g_MainFrame;

#endif
