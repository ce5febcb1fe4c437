#ifndef OX_COMMON_SETTINGSPANEL_DEVICECHANNELLIST_H
#define OX_COMMON_SETTINGSPANEL_DEVICECHANNELLIST_H

#include "common/settingspanel/channelpanel.h"

#include <functional>

// The channel table of the device view's side pane: the 32 channels of the
// selected live devices. Every change is announced by each device with the
// DMP address of the channel field, so exactly that field is sent.
class oxDeviceChannelList : public oxChannelRowList
{
public:
    // The parent is the channel panel's scrolled area.
    oxDeviceChannelList(wxWindow* parent, wxWindowID id);
    ~oxDeviceChannelList() override;

    // How the table reaches a device's own channels; by default a device's
    // channel list.
    using ChannelSource = std::function<oxChannelPool*(bxObjectWithProperties* device)>;
    static void SetChannelSource(ChannelSource source);

    void AddObject(bxObjectWithProperties* device) override;
    void RemoveObject(bxObjectWithProperties* device) override;
    // Also stops observing the devices.
    void ClearObjects() override;
    void OnTool(wxCommandEvent& event) override;
    oxChannelPool* GetOwnerChannels(bxObjectWithProperties* owner) const override;
    std::vector<oxCell> RowCells(const oxOrvaneChannel& channel) const override;
    void DoubleClickCell(long row, int column) override;
    void ContextMenuCell(long row, int column, const wxPoint& screen) override;

    // Sets the selected row's volume in every device (dB, -37 is Off).
    void SetVolume(int db);
    // A device reported one of its channels (number 1 to 32): the row is
    // merged again over every device, so it shows the truth.
    void ChannelChanged(int number);
    void OnChannelChanged(wxCommandEvent& event);

protected:
    void OnMenu(wxCommandEvent& event) override;
    bxPool* GetOwnerPool() const override;
    void ForgetOwner(bxObjectWithProperties* object) override;
    void OnPoolChanged(wxCommandEvent& event) override;
    wxString NoOwnerMessage(bool doubleClick) const override;
    void OnObjectDestroyed(wxCommandEvent& event);
    void Announce(bxObjectWithProperties* owner, int number, int field);
};

#endif
