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
    // A grid narrower than twice its labels keeps its labels whole and
    // gives its values the rest.
    void KeepLabelsWhole();
    // What the grid's values keep at the least, and what the grid needs
    // for its labels whole beside that.
    int ValueLeastWidth() const;
    int GridLeastWidth() const;
    // The least width of either side, for the font in use.
    int MinPaneWidth() const;
    // What the table needs at the least: its first two columns (and the
    // tools lined up above them).
    int TableLeastWidth() const;
    // What the channel table's columns need.
    int TableWidth() const;
    // Where the sash goes in a pane of the given width (see oxPlaceSash);
    // a sash the operator dragged stays.
    int PlaceSash(int width) const;
    void OnSize(wxSizeEvent& event);
    void OnSashDragged(wxSplitterEvent& event);

    oxBaseChannelList* m_ChannelList = nullptr;
    bxPropertyGrid* m_PropertyGrid;
    oxSidePaneOwner* m_List;
    // What the grid's labels and values need; 0 until it has shown rows.
    int m_GridWidth = 0;
    // What the grid's labels need.
    int m_LabelWidth = 0;
    // Set once the operator drags the sash.
    bool m_SashDragged = false;
    // A new placement of the sash is waiting for the event loop.
    bool m_ReplaceQueued = false;
};

#endif
