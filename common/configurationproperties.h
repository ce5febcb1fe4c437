#ifndef OX_COMMON_CONFIGURATIONPROPERTIES_H
#define OX_COMMON_CONFIGURATIONPROPERTIES_H

#include "common/basedialog.h"
#include "common/presetworkingcopies.h"

#include <wx/panel.h>

#include <memory>

class bxBaseListPropertyGrid;
class bxObjectWithProperties;
class bxPool;
class bxPropertyGrid;
class wxButton;
class wxImageList;
class wxListbook;
class wxBookCtrlEvent;

// One page of the configuration-settings dialog: a property grid over
// working copies of a preset pool (with the list of the copies on the
// left), or over a copy of the generic setting. The Save button is enabled
// exactly while the page holds unsaved changes.
class oxConfigurationPropertyPanel : public wxPanel
{
public:
    enum
    {
        ID_ADD = 6000,
        ID_REMOVE = 6001,
        ID_SAVE = 6003,
        ID_ADD_PROPERTY = 6004,
        ID_LIST = 6005,
        ID_FIRST_CHECK = 6006
    };

    // 'pool' null makes the single-object page over the template (the
    // generic setting itself).
    oxConfigurationPropertyPanel(wxWindow* book, wxWindowID id, const wxString& title, oxPresetKind kind,
                                 bxObjectWithProperties* templateObject, bxPool* pool, bool addRemove,
                                 bool addProperty);
    ~oxConfigurationPropertyPanel() override;

    void Save();
    void Revert();
    // Rows for the current working copies.
    void FillFromPool();
    void AddListItem(bxObjectWithProperties* object);

    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnAddProperty(wxCommandEvent& event);
    void OnObjectModified(wxCommandEvent& event);

    bool IsModified() const;
    bxPropertyGrid* GetGrid() const { return m_Grid; }
    bxBaseListPropertyGrid* GetList() const { return m_List; }
    wxButton* GetSaveButton() const { return m_SaveButton; }
    wxButton* GetAddButton() const { return m_AddButton; }
    wxButton* GetRemoveButton() const { return m_RemoveButton; }
    wxButton* GetAddPropertyButton() const { return m_AddPropertyButton; }
    oxPresetWorkingCopies& GetCopies() { return *m_Copies; }

private:
    void SetModified(bool modified);
    void SelectFirstRow();
    void OnObservedEvent(wxCommandEvent& event);
    void SelectCopy(bxObjectWithProperties* copy);
    // The first selected row's copy, or null.
    bxObjectWithProperties* SelectedCopy() const;

    bxPropertyGrid* m_Grid = nullptr;
    bxBaseListPropertyGrid* m_List = nullptr;
    std::unique_ptr<oxPresetWorkingCopies> m_Copies;
    wxButton* m_AddButton = nullptr;
    wxButton* m_RemoveButton = nullptr;
    wxButton* m_AddPropertyButton = nullptr;
    wxButton* m_SaveButton = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The modal "Configuration Settings" dialog over the audio, security,
// colour and user-interface presets and the generic setting. It has no OK
// or Cancel: it is closed with the close box, and unsaved changes are asked
// about then and whenever the page changes.
class oxConfigurationProperties : public dxBaseDialog
{
public:
    enum
    {
        ID_BOOK = 6000
    };
    enum Page
    {
        PAGE_AUDIO,
        PAGE_SECURITY,
        PAGE_COLORS,
        PAGE_USER_INTERFACE,
        PAGE_GENERIC,
        PAGE_COUNT
    };

    oxConfigurationProperties(wxWindow* parent, wxWindowID id, const wxString& title);
    ~oxConfigurationProperties() override;

    // Opens centred on the main window.
    bool Show(bool show = true) override;

    // "Save modifications?" when any page has unsaved changes: Yes saves
    // all five pages, No reverts all five.
    void CheckModifications();
    // Widens the dialog until every page's grid shows its labels whole.
    void WidenToLabels();

    void OnClose(wxCloseEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    wxListbook* GetBook() const { return m_Book; }
    oxConfigurationPropertyPanel* GetPage(Page page) const { return m_Pages[page]; }

private:
    oxConfigurationPropertyPanel* CreateAudioPage();
    oxConfigurationPropertyPanel* CreateSecurityPage();
    oxConfigurationPropertyPanel* CreateColorPage();
    oxConfigurationPropertyPanel* CreateUserInterfacePage();
    oxConfigurationPropertyPanel* CreateGenericPage();

    wxListbook* m_Book = nullptr;
    wxImageList* m_Images = nullptr;
    oxConfigurationPropertyPanel* m_Pages[PAGE_COUNT] = {};
    bxObjectWithProperties* m_AudioTemplate = nullptr;
    bxObjectWithProperties* m_SecurityTemplate = nullptr;
    bxObjectWithProperties* m_ColorTemplate = nullptr;
    bxObjectWithProperties* m_UITemplate = nullptr;

    wxDECLARE_EVENT_TABLE();
};

#endif
