#ifndef OX_COMMON_USERLIST_H
#define OX_COMMON_USERLIST_H

#include "common/filterlist.h"

#include <wx/imaglist.h>

class oxOrvaneUser;
class oxUserChannelList;

// The "Userlist" pane: the users of g_UserPool with their state pictures,
// and mic-off and text message commands to the devices that run a user.
class oxUserList : public oxFilterList
{
public:
    static constexpr int ID_SIDE_PANE = 6006;
    static constexpr int ID_CHANNEL_LIST = 6007;
    static constexpr int ID_MUTE = 6008;
    static constexpr int ID_TEST_MESSAGE = 6011;
    static constexpr int ID_DUPLICATE = 6012;

    oxUserList(wxWindow* parent, wxWindowID id, oxAuiManager* dock);
    ~oxUserList() override;

    void AddObject(bxObjectWithProperties* object) override;
    void UpdateRow(long row) override;
    void OnAdd(wxCommandEvent& event) override;
    wxMenu* CreateContextMenu() override;

    void AddUsersWithWizard();
    // Reads the list's objects from a "Groups" or "Users" element (the
    // settings file's checked reading), each with the side pane's grid;
    // what was not taken as it stood goes to warnings when given.
    void LoadXml(wxXmlNode* element, wxArrayString* warnings = nullptr);
    void RefreshAllUsers();
    void OnDuplicate(wxCommandEvent& event);

    // The users' own mic-state and block-flag events reach OnDeviceEvent.
    void BindDeviceEvents(wxEventType micState, wxEventType blockFlag);
    void OnDeviceEvent(wxCommandEvent& event);
    void OnToolCommand(wxCommandEvent& event);
    void OnListItemSelected(wxListEvent& event);

    // The block flag the user list keeps for a user (in its channels).
    static bool GetUserBlockFlag(const oxOrvaneUser* user);
    // The state picture for a user status; -1 outside 0 to 4.
    static int StatusPicture(int status);

    oxListSidePane* GetSidePane() const { return m_SidePane; }
    wxToolBar* GetToolBar() const { return m_ToolBar; }

protected:
    virtual wxString AskMessageText();

private:
    void RefreshUserRows(oxOrvaneUser* user);
    // The side pane's user channel table, or null.
    oxUserChannelList* GetChannelTable() const;

    oxListSidePane* m_SidePane;
    wxToolBar* m_ToolBar = nullptr;
    wxImageList* m_StateImages = nullptr;
    wxEventType m_MicStateEvent = wxEVT_NULL;
    wxEventType m_BlockFlagEvent = wxEVT_NULL;

    wxDECLARE_EVENT_TABLE();
};

#endif
