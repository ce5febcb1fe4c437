#ifndef OX_COMMON_SETTINGSPANEL_CHANNELPANEL_H
#define OX_COMMON_SETTINGSPANEL_CHANNELPANEL_H

#include "common/settingspanel/channeltablelogic.h"
#include "library/dataview/baselist.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/toolbar.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class bxPool;
class wxImageList;

// ---------------------------------------------------------------------------
// Seams of the channel tables. The popup starts out with the real menu;
// the dialogs live above this library and the application installs them
// (oxInstallChannelTableDialogs). Tests replace any of them. An empty
// function restores the default.

// Shows a popup menu and returns the chosen item's id, or wxID_NONE.
using oxPopupChooser = std::function<int(wxWindow* owner, wxMenu& menu)>;
void oxSetPopupChooser(oxPopupChooser chooser);

// Runs the wizard for "Add new Group" or "Add new User" and returns the new
// object (owned by the caller), or null when the operator cancelled.
// Without one installed nothing is made, as if cancelled.
using oxNewObjectMaker = std::function<bxObjectWithProperties*(wxWindow* parent, bool user)>;
void oxSetNewObjectMaker(oxNewObjectMaker maker);

// Asks for a volume in dB (range -37 to 12) starting at a value. Returns
// true and the value only when the operator confirmed a value they moved
// the slider to. Without one installed nothing is asked (false).
using oxVolumeAsker = std::function<bool(wxWindow* parent, int start, const wxPoint& where, int& db)>;
void oxSetVolumeAsker(oxVolumeAsker asker);
bool oxAskVolume(wxWindow* parent, int start, const wxPoint& where, int& db);

// Called for every object a table created and added to its pool, so that
// the application gives it the observers that its list gives to new
// objects. Without one installed the object takes the observers of another
// object of the same pool.
using oxNewObjectAdopter = std::function<void(bxObjectWithProperties* object, bool user)>;
void oxSetNewObjectAdopter(oxNewObjectAdopter adopter);

// ---------------------------------------------------------------------------
// The machinery every channel table shares: its owners, the pending menu
// action, the cell under the pointer, the target menus and the creation of
// new targets.
class oxBaseChannelList : public bxBaseList
{
public:
    oxBaseChannelList(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize,
                      long style = wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_NONE);
    ~oxBaseChannelList() override;

    virtual void AddObject(bxObjectWithProperties* object);
    virtual void RemoveObject(bxObjectWithProperties* object);
    virtual void ClearObjects();
    virtual void OnTool(wxCommandEvent& event);
    virtual void CheckChannels();

    // Appends the items of a target menu (kinds: oxMENU_*) to the menu.
    wxMenu* BuildTargetMenu(wxMenu* menu, int kinds);

    const bxObjectWithPropertiesPool& GetObjects() const { return m_ObjectPool; }
    unsigned GetMenuAction() const { return m_MenuAction; }
    wxToolBar* GetToolBar() const { return m_ToolBar; }
    // The grid of the side pane that holds the table; new objects made from
    // the table are edited there when selected.
    void SetPropertyGrid(bxSelectionContainer* grid) { m_PropertyGrid = grid; }
    bxSelectionContainer* GetPropertyGrid() const { return m_PropertyGrid; }

    // The selected row, or -1.
    long GetSelectedRow() const;
    void SelectRow(long row);
    // The row and column under a point in client coordinates (-1 each when
    // none).
    void FindCell(const wxPoint& point, long& row, int& column) const;

    // Called once the table has changed the widths of its columns (to fit
    // their texts, or as the operator dragged a border), so that the pane
    // that holds it can share its width out again.
    void SetColumnsResizedHandler(std::function<void()> handler) { m_ColumnsResized = std::move(handler); }
    // True once the operator has dragged the column's border: the table no
    // longer fits that column to its texts.
    bool IsColumnSizedByOperator(int column) const;

protected:
    // The popup through the seam; the chosen item reaches OnMenu.
    void RunPopup(wxMenu& menu);
    virtual void OnMenu(wxCommandEvent& event);
    // Runs the wizard for a new group or user and adds the object to its
    // pool. Null when cancelled or refused by a full pool (the object is
    // then deleted). A new object gets the side pane's grid, the observers
    // of its kind and announces itself as a configuration change.
    bxObjectWithProperties* CreateTarget(bool user);
    // The value a target-menu choice writes: -1 for Clear, else the chosen
    // group's ID or user's ID (a user display target +256), isUser telling
    // which. False when nothing is to change: an invalid entry, or a new
    // group or user that was cancelled or refused.
    bool ResolveTargetChoice(const oxTargetChoice& choice, bool display, int& value, bool& isUser);
    // The object at a 1-based position of a pool, or null.
    static bxObjectWithProperties* PoolObject(const bxPool* pool, int position);
    static int PoolCount(const bxPool* pool);

    // The pool whose objects can be owners; removed objects leave the table.
    virtual bxPool* GetOwnerPool() const { return nullptr; }
    // An owner left the model: forget it without touching it.
    virtual void ForgetOwner(bxObjectWithProperties* object);
    virtual void OnPoolChanged(wxCommandEvent& event);
    void OnColumnEndDrag(wxListEvent& event);
    bool TryAfter(wxEvent& event) override;

    // Columns that follow their texts. A fitted column is as wide as its
    // widest cell needs in the table's font (picture and the list's margins
    // included), never narrower than its base width nor than its title, and
    // at most a bounded number of characters wide beyond its base: a longer
    // text is cut, and the operator can widen the column.
    void InsertFittedColumn(int column, const wxString& title, int align, int width);
    // A cell's text was written: what it needs is noted for its column.
    // Each distinct text is measured once, so refilling rows costs a look-up.
    void NoteCell(long row, int column, const wxString& text, bool picture);
    // Sets each column whose widest cell changed to what that cell needs.
    void FitColumns();
    // Watches a global pool for removals while it lives.
    void WatchPool(bxPool* pool);
    // An owner was just appended to the owners; by default the whole table
    // is checked again.
    virtual void OwnerAdded(bxObjectWithProperties* object);
    // An owner was just taken out of the owners; it is not touched, as it
    // may be being destroyed. By default the whole table is checked again.
    virtual void OwnerRemoved(bxObjectWithProperties* object);

    // The owners with their lifetimes, taken before an edit: an observer
    // that hears one owner announce may delete another, which the edit then
    // skips.
    struct OwnerRef
    {
        bxObjectWithProperties* object;
        bxLiveness alive;
        bool Gone() const { return alive.expired(); }
    };
    std::vector<OwnerRef> SnapshotOwners() const;

    bxObjectWithPropertiesPool m_ObjectPool;
    unsigned m_MenuAction = 0;
    wxToolBar* m_ToolBar = nullptr;
    bxSelectionContainer* m_PropertyGrid = nullptr;

private:
    struct Watched
    {
        bxPool* pool;
        bxLiveness alive;
    };
    std::vector<Watched> m_Watched;

    // What a text needs in the table's font, measured once per text.
    int TextWidth(const wxString& text);
    void OnAllRowsDeleted(wxListEvent& event);
    void ColumnsResized();
    struct FittedColumn
    {
        int base = 0;             // the least width: the layout's, or the title's
        std::vector<int> cells;   // what each row's cell needs
        int widest = 0;           // the most any cell needs
        bool stale = false;       // the widest cell shrank: widest is worked out again
        bool byOperator = false;  // the operator dragged its border
    };
    std::vector<FittedColumn> m_Fitted;
    std::map<wxString, int> m_TextWidths;
    std::function<void()> m_ColumnsResized;
};

// A table of 32 channel rows merged over the owners: the shared half of the
// device and user tables.
class oxChannelRowList : public oxBaseChannelList
{
public:
    oxChannelRowList(wxWindow* parent, wxWindowID id, oxChannelKind kind);
    ~oxChannelRowList() override;

    void CheckChannels() override;
    virtual void InsertChannelRow(oxOrvaneChannel* channel);
    virtual void FillChannelRow(long row, oxOrvaneChannel* channel);

    // The channel list of an owner, or null.
    virtual oxChannelPool* GetOwnerChannels(bxObjectWithProperties* owner) const = 0;
    // The owner's channel with that number (1 to 32), or null.
    oxOrvaneChannel* GetOwnerChannel(bxObjectWithProperties* owner, int number) const;
    // What row number - 1 shows.
    oxOrvaneChannel* GetRowChannel(int number) const;

    // The cells of a row for a channel.
    virtual std::vector<oxCell> RowCells(const oxOrvaneChannel& channel) const = 0;

    // Double click and right click on a cell, after the cell is found.
    virtual void DoubleClickCell(long row, int column) = 0;
    virtual void ContextMenuCell(long row, int column, const wxPoint& screen) = 0;

protected:
    // Count only the new or the leaving owner into or out of the rows
    // merged so far, when they are known; otherwise the whole table is
    // merged again.
    void OwnerAdded(bxObjectWithProperties* object) override;
    void OwnerRemoved(bxObjectWithProperties* object) override;
    // Refills a row from a merge result when it differs from what the row
    // shows (or always, when forced).
    void ShowMergedRow(int number, const oxOrvaneChannel& merged, bool force);
    // Merges one channel number over every owner into 'merged'.
    bool MergeNumber(int number, oxOrvaneChannel& merged) const;
    // Merges one row and refills it when the merge differs from what it
    // shows (or always, when forced).
    void RemergeRow(int number, bool force);
    // An owner's channels changed: only that owner is counted again, so a
    // change costs one owner however many are selected; the rows whose
    // merge it changed are refilled.
    void OwnerChannelsChanged(bxObjectWithProperties* owner);
    // Refills rows from their merge whether or not it changed, for texts
    // that come from elsewhere (a target's name).
    void RefillRows(const std::vector<int>& numbers);
    virtual void ColourRow(long row, const oxOrvaneChannel& channel);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // "Please select one or more ..." when there are no owners.
    virtual wxString NoOwnerMessage(bool doubleClick) const = 0;
    void BuildColumns(const std::vector<oxColumnLayout>& columns);
    void BuildToolBar(const std::vector<oxChannelTool>& tools, const std::vector<oxToolSpacer>& spacers);

    oxChannelKind m_Kind;
    oxChannelPool m_ChannelPool;
    wxImageList* m_ImageList = nullptr;
    // Above 0 while several rows are filled: the columns are fitted once
    // after them.
    int m_FitHeld = 0;

private:
    // What an owner was counted with, per channel number.
    struct Counted
    {
        oxMergeKey key;
        bool counted = false;
    };
    // Counts an owner into the rows' tallies, or out of them again; each
    // gives the numbers whose tally changed.
    std::vector<int> CountOwner(bxObjectWithProperties* owner);
    std::vector<int> UncountOwner(bxObjectWithProperties* owner);
    // The merge of a number from its tally and the first owner that has the
    // channel; false when no owner has it.
    bool TalliedRow(int number, oxOrvaneChannel& merged) const;
    void ShowTalliedRows(std::vector<int> numbers);

    // Per row, the merge of every owner as counts of their values, and
    // what each owner was counted with: kept from the last full merge so
    // that selecting or deselecting owners one by one costs each owner once
    // instead of all of them again. Valid only while m_MergeKnown.
    std::vector<oxChannelTally> m_Tallies;
    // Per row, the first owner counted with that number (null: none).
    std::vector<bxObjectWithProperties*> m_FirstOwner;
    std::unordered_map<const bxObjectWithProperties*, std::vector<Counted>> m_Counted;
    bool m_MergeKnown = false;
};

// ---------------------------------------------------------------------------
// Hosts a channel table under its tool bar in a horizontally scrolled area,
// so that the tools scroll along with the columns below them.
class oxBaseChannelPanel : public wxPanel
{
public:
    explicit oxBaseChannelPanel(wxWindow* parent);

    // The panel's tool bar, created on the first call.
    wxToolBar* CreateToolBar(wxWindowID id);
    void SetList(oxBaseChannelList* list, wxToolBar* toolBar);

    wxScrolledWindow* GetScrolledArea() const { return m_Scrolled; }
    oxBaseChannelList* GetList() const { return m_List; }
    wxToolBar* GetToolBar() const { return m_ToolBar; }

private:
    void OnMenu(wxCommandEvent& event);

    wxToolBar* m_ToolBar = nullptr;
    oxBaseChannelList* m_List = nullptr;
    wxScrolledWindow* m_Scrolled;
};

// The channel panel of a table's parent window, when it is the scrolled area
// of one; else null.
oxBaseChannelPanel* oxFindChannelPanel(wxWindow* parent);

// Pictures (16 x 16), drawn with an alpha channel so that their smoothed
// edges blend with whatever they are shown on.
// A tool picture for a tool bar of the given colour (by default the theme's
// tool bar colour): dark tones on a light bar, light ones on a dark bar.
wxBitmap oxToolBitmap(int picture, const wxColour& bar = wxColour());
// The colour of the theme's tool bars.
wxColour oxToolBarColour();
// The plain colour of tool pictures on a bar of the given colour (by default
// the theme's): dark grey on a light bar, light grey on a dark one.
wxColour oxToolInk(const wxColour& bar = wxColour());
// Draws a picture twice, on black and on white, and keeps from the two how
// much of each pixel the drawing covers.
wxBitmap oxPaintPicture(int width, int height, const std::function<void(wxDC&)>& draw);
// The twelve row pictures of the channel tables.
wxImageList* oxCreateChannelRowImages();
// The five status pictures of the group table.
wxImageList* oxCreateGroupRowImages();

#endif
