#ifndef OX_COMMON_FILTERLIST_H
#define OX_COMMON_FILTERLIST_H

#include "common/settingspanel/settingspanel.h"
#include "library/dataview/baselist.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>
#include <unordered_map>

class bxFilterComboCtrl;
class bxPool;
class bxPropertyGrid;
class bxSelectionContainer;
class oxBaseChannelList;
class oxFilterList;
class oxAuiManager;
class wxMenu;
class wxToolBar;
class wxXmlNode;

// The lists' 16 x 16 pictures. Tools: 0 microphone off, 1 microphone on,
// 2 speech bubble, 3 padlock. States: 0 connected, 1 lost, 2 disconnected,
// 3 on several devices, 4 on several devices and online.
wxBitmap oxMakeListToolPicture(int index);
wxBitmap oxMakeUserStatePicture(int index);

// Hides the dock's current side pane and shows this one instead; nothing
// when it is the current one already.
void oxShowSidePane(oxAuiManager* dock, wxWindow* pane);

// The side pane of a list: the property grid that edits the selected
// objects and the channel table that shows their channels (null until a
// table is given).
class oxListSidePane : public wxPanel
{
public:
    oxListSidePane(wxWindow* parent, wxWindowID id, oxFilterList* owner);
    ~oxListSidePane() override;

    bxPropertyGrid* GetGrid() const { return m_Grid; }
    bxSelectionContainer* GetChannelList() const { return m_ChannelList; }
    void SetChannelList(bxSelectionContainer* table) { m_ChannelList = table; }
    oxFilterList* GetOwner() const { return m_Owner; }

    // Replaces the pane's own grid by a settings panel that fills the pane:
    // its grid edits the selected objects from now on, and the selection
    // reaches its channel table. The first grid stays (hidden) for objects
    // made before, which still name it.
    void SetSettingsPanel(oxSettingsPanel* panel);
    oxSettingsPanel* GetSettingsPanel() const { return m_SettingsPanel; }
    // The channel table of the settings panel, or null.
    oxBaseChannelList* GetChannelTable() const;

    // Hiding the pane hides the settings panel too, which lets the owning
    // list drop its selection.
    bool Show(bool show = true) override;

private:
    bxPropertyGrid* m_Grid;
    bxSelectionContainer* m_ChannelList = nullptr;
    oxFilterList* m_Owner;
    oxSettingsPanel* m_SettingsPanel = nullptr;
    // Hands the selection to the settings panel's channel table.
    std::unique_ptr<bxSelectionContainer> m_TableSelection;
};

// The list control of a list pane: a property-grid list that also hands the
// objects of its selected rows to the side pane's channel table.
class oxSettingsList : public bxBaseListPropertyGrid
{
public:
    oxSettingsList(oxFilterList* owner, wxWindowID id, const wxSize& size, long style);

    void DeselectAll() override;
    void ItemSelected(bxObjectWithProperties* object) override;
    void ItemDeselected(bxObjectWithProperties* object) override;
    void OnSetFocus(wxFocusEvent& event);

    void SetChannelList(bxSelectionContainer* table) { m_ChannelList = table; }
    bxSelectionContainer* GetChannelList() const { return m_ChannelList; }

private:
    oxFilterList* m_Owner;
    bxSelectionContainer* m_ChannelList = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// A pane that shows one pool as a report list under a filter field and a
// small tool bar, kept in step with the pool and its objects.
class oxFilterList : public wxPanel, public oxSidePaneOwner
{
public:
    static constexpr int ID_ADD = 6000;
    static constexpr int ID_REMOVE = 6001;
    static constexpr int ID_EXTRA = 6002;
    static constexpr int ID_FILTER = 6003;
    static constexpr int ID_LIST = 6004;

    oxFilterList(wxWindow* parent, wxWindowID id, bxPool* pool, const wxString& baseFilter, long listStyle,
                 oxAuiManager* dock);
    ~oxFilterList() override;

    void AddColumn(const wxString& label, int width, const wxString& name = wxString(),
                   int format = 0 /* wxLIST_FORMAT_LEFT */);
    // Widens a column, where the list's font needs it, so that its title
    // and the given widest text (after a row picture of pictureWidth) show
    // whole.
    void FitColumn(int column, const wxString& widest, int pictureWidth = 0);
    void LayoutWithToolbar(wxToolBar* toolBar);
    void SetSettingsPanel(oxListSidePane* pane);
    oxListSidePane* GetSettingsPanel() const { return m_SettingsPanel; }
    void ShowPane(wxWindow* pane);
    // The list takes the keyboard focus and its side pane shows (what the
    // focus brings when the toolkit delivers it at once).
    void TakeFocus();
    void DeselectAllObjects() override;
    bool PassesFilter(bxObjectWithProperties* object);
    void Refill();
    void RemoveRow(long row);
    // Writes the pool into the element in pool order.
    void SaveXml(wxXmlNode* element);

    virtual void AddObject(bxObjectWithProperties* object);
    virtual void UpdateRow(long row);
    virtual void RemoveSelected();
    virtual void OnAdd(wxCommandEvent& event) = 0;
    virtual void OnExtraCommand(wxCommandEvent& event);
    virtual void OnOtherCommand(wxCommandEvent& event);
    virtual wxMenu* CreateContextMenu();

    oxSettingsList* GetList() const { return m_List; }
    bxPool* GetPool() const { return m_Pool; }
    bxFilterComboCtrl* GetFilterCombo() const { return m_FilterCombo; }
    // The rows showing the object, in row order.
    std::vector<long> FindRows(bxObjectWithProperties* object) const;

    // The text colour of rows whose microphone is active, and with the
    // block flag also set.
    static wxColour ActiveRowColour();
    static wxColour BlockedActiveRowColour();

protected:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnObjectModifiedEvent(wxCommandEvent& event);
    void OnPoolRebuild(wxCommandEvent& event);
    void OnPoolChanged(wxCommandEvent& event);
    void OnObjectSelected(wxCommandEvent& event);
    void OnObjectDeselected(wxCommandEvent& event);
    void OnObjectDestroyed(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    // Deletes the rows of an object that leaves (or left) the pool; a
    // selected object is first taken out of the channel table and the
    // grid, so that neither keeps a pointer to a deleted object.
    void ForgetObject(bxObjectWithProperties* object, bool objectAlive);

    oxSettingsList* m_List = nullptr;
    // The rows of each object as last found (see FindRows); valid while
    // the list has m_RowIndexCount rows.
    mutable std::unordered_multimap<const bxObjectWithProperties*, long> m_RowIndex;
    mutable long m_RowIndexCount = -1;
    // The number of rows at the last look-up that scanned them.
    mutable long m_ScannedCount = -1;
    bxPool* m_Pool;
    bxFilterComboCtrl* m_FilterCombo = nullptr;
    wxWindowID m_Id;
    wxArrayString m_ColumnLabels;
    wxArrayString m_ColumnNames;
    oxListSidePane* m_SettingsPanel = nullptr;
    oxAuiManager* m_Dock;
    // Begun and not yet ended bulk updates of the pool.
    int m_BulkDepth = 0;

private:
    // The last column takes the width the others leave, so that long
    // names show whole; it never gets narrower than it was made.
    void OnListSize(wxSizeEvent& event);
    int m_LastColumnWidth = 0;

    wxDECLARE_EVENT_TABLE();
};

#endif
