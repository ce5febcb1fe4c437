#ifndef OX_COMMON_FRAMEPANES_H
#define OX_COMMON_FRAMEPANES_H

#include "common/deviceview.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <functional>

class oxBaseChannelList;
class oxIntercomConnection;
class oxListSidePane;

// The device view's link to the real device model: devices are
// oxOrvaneDevice objects and leave the session through the program's
// endpoint, which may not be open yet (it is asked for on every use).
class oxOrvaneDeviceLink : public oxDeviceViewLink
{
public:
    explicit oxOrvaneDeviceLink(std::function<oxIntercomConnection*()> connection);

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

// Hands the objects a list selects to a channel table as well as to the
// property grid, so that the side pane's table shows their channels.
class oxChannelTableBridge : public bxSelectionContainer
{
public:
    explicit oxChannelTableBridge(oxBaseChannelList* table) : m_Table(table) {}
    void AddObject(bxObjectWithProperties* object) override;
    void RemoveObject(bxObjectWithProperties* object) override;
    oxBaseChannelList* GetTable() const { return m_Table; }

private:
    oxBaseChannelList* m_Table;
};

// Which channel table a side pane gets.
enum class oxSidePaneTable
{
    User,
    Group,
    Device
};

// Puts a channel table with its tool bar left of the side pane's property
// grid. New objects made from the table are edited in that grid. Returns the
// table; the bridge (owned by the caller) is what the pane's list feeds.
oxBaseChannelList* oxAddChannelTable(oxListSidePane* pane, oxSidePaneTable kind);

#endif
