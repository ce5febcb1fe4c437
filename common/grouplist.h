#ifndef OX_COMMON_GROUPLIST_H
#define OX_COMMON_GROUPLIST_H

#include "common/filterlist.h"

class oxOrvaneGroup;

// The "Grouplist" pane: the groups of g_GroupPool, with mic-off and text
// message commands to the devices that carry a group.
class oxGroupList : public oxFilterList
{
public:
    static constexpr int ID_SIDE_PANE = 6000;
    static constexpr int ID_CHANNEL_LIST = 6001;
    static constexpr int ID_MUTE = 6002;
    static constexpr int ID_TEST_MESSAGE = 6005;

    oxGroupList(wxWindow* parent, wxWindowID id, oxAuiManager* dock);

    void UpdateRow(long row) override;
    void OnAdd(wxCommandEvent& event) override;
    wxMenu* CreateContextMenu() override;

    void AddGroupsWithWizard();
    // Reads the list's objects from a "Groups" or "Users" element (the
    // settings file's checked reading), each with the side pane's grid;
    // what was not taken as it stood goes to warnings when given.
    void LoadXml(wxXmlNode* element, wxArrayString* warnings = nullptr);
    void RefreshObjectRows(oxOrvaneGroup* group);

    // The users' mic-state and block-flag events reach OnDeviceEvent.
    void BindDeviceEvents(wxEventType micState, wxEventType blockFlag);
    void OnDeviceEvent(wxCommandEvent& event);
    void OnToolCommand(wxCommandEvent& event);
    void OnObjectModified(wxCommandEvent& event);
    void OnListItemSelected(wxListEvent& event);

    oxListSidePane* GetSidePane() const { return m_SidePane; }
    wxToolBar* GetToolBar() const { return m_ToolBar; }

protected:
    // Asks for a text message below the tool bar; "" when cancelled or empty.
    virtual wxString AskMessageText();

private:
    oxListSidePane* m_SidePane;
    wxToolBar* m_ToolBar = nullptr;
    wxEventType m_MicStateEvent = wxEVT_NULL;
    wxEventType m_BlockFlagEvent = wxEVT_NULL;

    wxDECLARE_EVENT_TABLE();
};

#endif
