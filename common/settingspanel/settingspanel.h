#ifndef OX_COMMON_SETTINGSPANEL_SETTINGSPANEL_H
#define OX_COMMON_SETTINGSPANEL_SETTINGSPANEL_H

#include <wx/splitter.h>

class bxPropertyGrid;
class oxBaseChannelList;

// What a side pane asks of the list that owns it.
class oxSidePaneOwner
{
public:
    virtual ~oxSidePaneOwner() = default;
    virtual void DeselectAllObjects() = 0;
};

// The side pane of a list: the channel panel on the left and the property
// grid of the list's selected objects on the right.
class oxSettingsPanel : public wxSplitterWindow
{
public:
    oxSettingsPanel(wxWindow* parent, wxWindowID id, oxSidePaneOwner* list = nullptr);

    // Splits the channel panel in to the left of the grid.
    void SplitWith(wxWindow* channelPanel);
    // The pane's channel table; it creates new objects for this pane's grid.
    void SetChannelList(oxBaseChannelList* list);
    // Hiding the pane deselects the owning list's objects first.
    bool Show(bool show = true) override;

    bxPropertyGrid* GetPropertyGrid() const { return m_PropertyGrid; }
    oxBaseChannelList* GetChannelList() const { return m_ChannelList; }

private:
    static constexpr int MIN_PANE_WIDTH = 100;

    // The grid knows its labels now: the sash is placed for them.
    void OnGridRebuilt();
    // What the channel table's columns need.
    int TableWidth() const;
    // Where the sash goes in a pane of the given width: with room for the
    // table's columns and the grid's labels both, each gets its need and
    // they share the rest; without, the grid keeps its labels whole and
    // the table scrolls sideways. A sash the operator dragged stays.
    int PlaceSash(int width) const;
    void OnSize(wxSizeEvent& event);
    void OnSashDragged(wxSplitterEvent& event);

    oxBaseChannelList* m_ChannelList = nullptr;
    bxPropertyGrid* m_PropertyGrid;
    oxSidePaneOwner* m_List;
    // What the grid's labels and values need; 0 until it has shown rows.
    int m_GridWidth = 0;
    // Set once the operator drags the sash.
    bool m_SashDragged = false;
};

#endif
