#ifndef OX_COMMON_SETTINGSPANEL_USERCHANNELLIST_H
#define OX_COMMON_SETTINGSPANEL_USERCHANNELLIST_H

#include "common/settingspanel/channelpanel.h"

#include <initializer_list>
#include <unordered_map>
#include <vector>

// The channel table of the user list's side pane: the 32 channels of the
// selected users. Every change is announced by each user with -1, a
// configuration edit rather than a device write.
class oxUserChannelList : public oxChannelRowList
{
public:
    // The parent is the channel panel's scrolled area.
    oxUserChannelList(wxWindow* parent, wxWindowID id);
    ~oxUserChannelList() override;

    // The table observes its users, so that a change made elsewhere (an
    // edit in the grid, a device's settings copied into a user) shows at
    // once; they stop calling it when they leave.
    void AddObject(bxObjectWithProperties* user) override;
    void RemoveObject(bxObjectWithProperties* user) override;
    void ClearObjects() override;

    void OnTool(wxCommandEvent& event) override;
    void InsertChannelRow(oxOrvaneChannel* channel) override;
    void FillChannelRow(long row, oxOrvaneChannel* channel) override;
    oxChannelPool* GetOwnerChannels(bxObjectWithProperties* owner) const override;
    std::vector<oxCell> RowCells(const oxOrvaneChannel& channel) const override;
    void DoubleClickCell(long row, int column) override;
    void ContextMenuCell(long row, int column, const wxPoint& screen) override;

    // Colours the row of the channel's number by its mic state and block
    // flag.
    void SetRowColour(oxOrvaneChannel* channel);

protected:
    void OnMenu(wxCommandEvent& event) override;
    bxPool* GetOwnerPool() const override;
    wxString NoOwnerMessage(bool doubleClick) const override;
    void ColourRow(long row, const oxOrvaneChannel& channel) override;
    void AnnounceAll(const std::vector<OwnerRef>& owners);
    void ForgetOwner(bxObjectWithProperties* object) override;
    void OnObjectDestroyed(wxCommandEvent& event);
    // A user announced a change: its channels are counted again, and rows
    // that name it follow a new name or identifier.
    void OnOwnerChanged(wxCommandEvent& event);

private:
    // The numbers of the rows that target a user with one of the
    // identifiers or show it as their display name.
    std::vector<int> RowsNaming(std::initializer_list<unsigned int> ids) const;
    // Stops observing a user, unless it is already being destroyed.
    void Unobserve(bxObjectWithProperties* user);

    // Each observed user: how it was named when last seen, to find the rows
    // that show its name when it changes, and its lifetime, so that a user
    // destroyed meanwhile is not touched. A user is observed exactly while
    // it is an owner.
    struct Label
    {
        unsigned int id;
        wxString name;
        bxLiveness alive;
    };
    std::unordered_map<bxObjectWithProperties*, Label> m_Labels;
    // Set while the table writes into its owners: their announcements are
    // its own, and it merges once when done.
    bool m_Writing = false;
};

#endif
