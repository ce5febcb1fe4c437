#ifndef OX_COMMON_DEVICEVIEW_H
#define OX_COMMON_DEVICEVIEW_H

#include "common/filterdataview.h"
#include "common/orvaneobjects/orvanechannel.h"

#include <memory>
#include <unordered_map>
#include <vector>

class wxImageList;
class wxToolBar;

// What the device view asks of the device model and the network endpoint.
// The device model installs the real one; tests use simulated devices.
class oxDeviceViewLink
{
public:
    virtual ~oxDeviceViewLink() = default;

    // A device made only to build the columns from; the view owns it.
    virtual bxObjectWithPropertiesDV* CreateTemplateDevice() = 0;
    // 0 disconnected, 1 connected, 2 lost.
    virtual int GetStatus(bxObjectWithProperties* device) = 0;
    // The user codes of the device's slots, in slot order.
    virtual std::vector<int> GetSlotCodes(bxObjectWithProperties* device) = 0;
    // The device's channels; null when it is no device.
    virtual const oxChannelPool* GetChannels(bxObjectWithProperties* device) = 0;
    virtual bool GetFlagByte(bxObjectWithProperties* device) = 0;
    virtual bool IsRunningCurrentConfig(bxObjectWithProperties* device) = 0;
    // The device's remote component, or null.
    virtual void* GetComponent(bxObjectWithProperties* device) = 0;

    virtual void SendIdentify(bxObjectWithProperties* device) = 0;
    virtual void SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex) = 0;
    virtual void SendText(bxObjectWithProperties* device, int slot, const wxString& text) = 0;
    virtual void SyncUserFromDevice(bxObjectWithProperties* device) = 0;
    // The target takes the source's settings and writes them to the device.
    virtual void PasteSettings(bxObjectWithProperties* target, bxObjectWithProperties* source) = 0;
    // Every channel's mic state unknown, then asks the device for them.
    virtual void ResetChannelStates(bxObjectWithProperties* device) = 0;
    virtual void LinkUsers(bxObjectWithProperties* device) = 0;
    // Takes the device's component out of the session.
    virtual void LeaveSession(bxObjectWithProperties* device) = 0;
    virtual void DeleteAllComponents() = 0;

    // The devices' event types.
    virtual wxEventType ChannelChangedEvent() = 0;
    virtual wxEventType MicStateEvent() = 0;
    virtual wxEventType BlockFlagEvent() = 0;
    virtual wxEventType RefreshAllEvent() = 0;
};

// What the device view asks of the main window.
class oxDeviceViewFrame
{
public:
    virtual ~oxDeviceViewFrame() = default;
    // 0 refresh, 1 freeze, 2 release and refresh.
    virtual void UpdateDeviceCount(int mode) = 0;
    virtual void LoadFromDevice(wxCommandEvent& event) = 0;
    virtual void SetStatusText(const wxString& text, int field) = 0;
};

// The "Devicelist" pane: the discovered devices with live commands, and the
// relay of their mic and block reports to the users and groups.
class oxDeviceDataView : public oxFilterDataView
{
public:
    static constexpr int ID_SIDE_PANE = 6006;
    static constexpr int ID_CHANNEL_LIST = 6007;
    static constexpr int ID_IDENTIFY = 6011;
    static constexpr int ID_LOAD_FROM_DEVICE = 6012;
    static constexpr int ID_MUTE = 6013;
    static constexpr int ID_TEST_MESSAGE = 6015;
    static constexpr int ID_SYNC = 6017;
    // Offsets of the context-menu items, added to the menu base id.
    static constexpr int MENU_REMOVE_SELECTED = 6001;
    static constexpr int MENU_REMOVE_ALL = 6008;
    static constexpr int MENU_REMOVE_LOST = 6009;
    static constexpr int MENU_COPY = 6018;
    static constexpr int MENU_PASTE = 6019;
    static constexpr int MENU_EXPAND_ALL = 6020;

    oxDeviceDataView(wxWindow* parent, wxWindowID id, oxAuiManager* dock, oxDeviceViewLink* link,
                     oxDeviceViewFrame* frame);
    // For creation by name (the toolkit's run-time class information): no
    // window, no pool, no links. Nothing is created that a window without
    // a parent could not hold.
    oxDeviceDataView() = default;
    ~oxDeviceDataView() override;

    void RefreshAll();
    void* GetSelectedDeviceComponent();
    bool AnyDeviceOutOfDate();
    void ResetAllChannelStates();
    void ResendToCurrentDevices();

    void AddContextMenuItems(wxMenu* menu, int baseId) override;
    bool HandleMenuCommand(int id, int baseId) override;
    bool CanRemove() override { return false; }

    void OnDeviceEvent(wxCommandEvent& event);
    void OnRefreshAll(wxCommandEvent& event);
    void OnToolCommand(wxCommandEvent& event);

    // The devices of the selected rows, in selection order.
    bxObjectWithPropertiesPool GetSelectedDevices() const;
    // The device Copy remembered, while it is still alive and listed.
    bxObjectWithProperties* GetCopiedDevice() const;
    wxToolBar* GetToolBar() const { return m_ToolBar; }
    // Whether the view's pool still lists the device.
    bool IsListedInPool(const bxObjectWithProperties* device) const;

protected:
    virtual wxString AskMessageText();
    void ApplyChannelState(bxObjectWithProperties* device, int channelNumber);
    void ApplyChannelAssignments(bxObjectWithProperties* device);

private:
    void RemoveAllDevices();

    std::unique_ptr<bxObjectWithPropertiesDV> m_TemplateDevice;
    // The row pictures; the view keeps them, the columns only use them.
    std::unique_ptr<wxImageList> m_RowImages;
    oxDeviceViewLink* m_Link = nullptr;
    oxDeviceViewFrame* m_Frame = nullptr;
    wxToolBar* m_ToolBar = nullptr;
    bxObjectWithProperties* m_CopiedDevice = nullptr;
    // What each device row showed at the last RefreshAll.
    std::unordered_map<const void*, wxString> m_RowLooks;
    bxLiveness m_CopiedAlive;

    wxDECLARE_EVENT_TABLE();
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(oxDeviceDataView);
};

#endif
