#ifndef OX_COMMON_DEVICELINKS_H
#define OX_COMMON_DEVICELINKS_H

// The links between the main window's lists and the live devices: the
// device model and the network endpoint behind the lists' and the device
// view's device interfaces, the device events the lists listen to, and the
// channel tables of their side panes.

#include "common/deviceview.h"
#include "common/listlogic.h"

#include <functional>
#include <memory>

class oxDeviceDataView;
class oxGroupList;
class oxIntercomConnection;
class oxListSidePane;
class oxSidePaneOwner;
class oxUserList;

// The lists' commands reach the devices' own methods.
class oxModelListDeviceLink : public oxListDeviceLink
{
public:
    int FindChannelNumberForGroup(bxObjectWithProperties* device, const oxOrvaneGroup* group) override;
    void SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex) override;
    void SendText(bxObjectWithProperties* device, int slot, const wxString& text) override;
    std::vector<std::pair<bxObjectWithProperties*, int>> GetUserDevices(oxOrvaneUser* user) override;
    void UpdateStatus(oxOrvaneUser* user) override;
    bool UpdateMicActive(oxOrvaneUser* user) override;
};

// The device view's commands reach the devices and, for the session, the
// connection (which may be null: no session to leave).
class oxModelDeviceViewLink : public oxDeviceViewLink
{
public:
    explicit oxModelDeviceViewLink(oxIntercomConnection* connection) { SetConnection(connection); }
    // The endpoint asked for on every use: it may open after the view.
    explicit oxModelDeviceViewLink(std::function<oxIntercomConnection*()> connection)
        : m_Connection(std::move(connection))
    {
    }

    void SetConnection(oxIntercomConnection* connection)
    {
        m_Connection = [connection] { return connection; };
    }

    bxObjectWithPropertiesDV* CreateTemplateDevice() override;
    int GetStatus(bxObjectWithProperties* device) override;
    std::vector<int> GetSlotCodes(bxObjectWithProperties* device) override;
    const oxChannelPool* GetChannels(bxObjectWithProperties* device) override;
    bool GetFlagByte(bxObjectWithProperties* device) override;
    bool IsRunningCurrentConfig(bxObjectWithProperties* device) override;
    void* GetComponent(bxObjectWithProperties* device) override;
    void SendIdentify(bxObjectWithProperties* device) override;
    void SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex) override;
    void SendText(bxObjectWithProperties* device, int slot, const wxString& text) override;
    void SyncUserFromDevice(bxObjectWithProperties* device) override;
    void PasteSettings(bxObjectWithProperties* target, bxObjectWithProperties* source) override;
    void ResetChannelStates(bxObjectWithProperties* device) override;
    void LinkUsers(bxObjectWithProperties* device) override;
    void LeaveSession(bxObjectWithProperties* device) override;
    void DeleteAllComponents() override;
    wxEventType ChannelChangedEvent() override;
    wxEventType MicStateEvent() override;
    wxEventType BlockFlagEvent() override;
    wxEventType RefreshAllEvent() override;

private:
    std::function<oxIntercomConnection*()> m_Connection;
};

// The lists hear their objects' mic-state and block-flag reports (either
// list may be null). oxDeviceLinks::Install does this itself; call it only
// for lists linked without it, and once per list.
void oxBindDeviceEvents(oxGroupList* groups, oxUserList* users);

// Which channel table a side pane gets.
enum class oxSidePaneTable
{
    Group,
    User,
    Device,
};

// Fills a list's side pane with a settings panel (owner: the list, or null)
// holding a channel panel with the table of that kind (window id tableId),
// and returns the table.
oxBaseChannelList* oxInstallChannelTable(oxListSidePane* pane, oxSidePaneOwner* owner, oxSidePaneTable kind,
                                         wxWindowID tableId);

// Everything the main window installs once: the device view link (made
// first, the view takes it at construction) and, with the lists made,
// the list link, the device events and the three side panes' tables.
class oxDeviceLinks
{
public:
    explicit oxDeviceLinks(oxIntercomConnection* connection);
    explicit oxDeviceLinks(std::function<oxIntercomConnection*()> connection);
    // Uninstalls the list link when it is still this one.
    ~oxDeviceLinks();
    oxDeviceLinks(const oxDeviceLinks&) = delete;
    oxDeviceLinks& operator=(const oxDeviceLinks&) = delete;

    oxDeviceViewLink* GetDeviceViewLink() { return &m_ViewLink; }
    oxListDeviceLink* GetListDeviceLink() { return &m_ListLink; }

    // Any of the windows may be null; each is linked at most once.
    void Install(oxGroupList* groups, oxUserList* users, oxDeviceDataView* devices);

private:
    oxModelListDeviceLink m_ListLink;
    oxModelDeviceViewLink m_ViewLink;
    // Install set the tables' seams, which go with these links.
    bool m_Installed = false;
};

#endif
