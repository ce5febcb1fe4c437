#ifndef OX_COMMON_SETTINGSPANEL_GROUPCHANNELLIST_H
#define OX_COMMON_SETTINGSPANEL_GROUPCHANNELLIST_H

#include "common/settingspanel/channelpanel.h"

#include <functional>

class oxOrvaneGroup;
class oxOrvaneUser;

// The channel table of the group list's side pane: the users whose channels
// talk to the first selected group, one row per such channel, with each
// user's connection state and whether that user talks to the group now.
class oxGroupChannelList : public oxBaseChannelList
{
public:
    // The parent is the channel panel; the table lives in the panel's
    // scrolled area, next to the tool bar it takes from the panel.
    oxGroupChannelList(wxWindow* parent, wxWindowID id);
    ~oxGroupChannelList() override;

    // Switches one channel's microphone off on one device that runs the
    // user; the entry is one of the user's device-list entries. By default
    // the entry's device is told to.
    using MicOffSink = std::function<void(bxObjectWithProperties* deviceEntry, int channelIndex)>;
    static void SetMicOffSink(MicOffSink sink);

    // Hands the operator over to the main window's user list, which takes
    // the keyboard focus and shows its side pane. The main window installs
    // it; without one an activated row only selects its user.
    using UserListFocus = std::function<void()>;
    static void SetUserListFocus(UserListFocus focus);

    void CheckChannels() override;
    void OnTool(wxCommandEvent& event) override;
    void AddUserRow(oxOrvaneChannel* channel, oxOrvaneUser* user);
    // A null user: the row's own; row -1: the user's first row.
    void SetUserStateImage(oxOrvaneUser* user, long row);
    void UpdateUserRowColour(oxOrvaneUser* user, oxOrvaneGroup* group);
    // The user of a row while it is still in the user pool; else null.
    oxOrvaneUser* GetRowUser(long row) const;

protected:
    bxPool* GetOwnerPool() const override;
    void OnPoolChanged(wxCommandEvent& event) override;
    void OnItemActivated(wxListEvent& event);

private:
    wxImageList* m_ImageList;
};

#endif
