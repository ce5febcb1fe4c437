#ifndef OX_COMMON_SETTINGSDIALOG_H
#define OX_COMMON_SETTINGSDIALOG_H

#include "common/networkadapters.h"

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <vector>

class wxCheckBox;
class wxConfigBase;
class wxPanel;
class wxRadioBox;
class wxStaticText;
class wxBoxSizer;

// Description of the chosen adapter ("NetworkInterface"; "All" matches no
// adapter and so stands for the first one) and whether the dialog is shown
// at start-up ("ShowInterfaceSelectAtStartup").
extern wxString g_NetworkInterfaceName;
extern bool g_ShowInterfaceSelectAtStartup;

// The modeless "IP Settings" dialog: lists the machine's IPv4 adapters,
// keeps the choice and the start-up flag in the configuration store and, on
// every close, hands the chosen adapter's address to the program's socket.
class oxSettingsDialog : public wxDialog
{
public:
    static constexpr int RADIOBOX_ID = 1;
    static constexpr int CHECKBOX_ID = 2;
    static constexpr int MAX_ADAPTERS = 10;

    // Called on close with the chosen adapter's address (host byte order).
    using ApplyFunction = std::function<void(std::uint32_t)>;

    oxSettingsDialog(wxWindow* parent, const wxString& title, wxConfigBase* config,
                     ApplyFunction apply = ApplyFunction());

    // Refreshes the adapter list first, then shows or hides; a dialog that
    // opens is centred on its parent.
    bool Show(bool show = true) override;

    void OnClose(wxCloseEvent& event);
    // Escape closes the dialog as its close box does.
    void OnCharHook(wxKeyEvent& event);

    void UpdateNetworkInterfaces();
    void RefreshInterfaces();
    void StoreSelection();
    void SaveSettings();

    const std::vector<oxListedAdapter>& GetAdapters() const { return m_Adapters; }
    wxRadioBox* GetRadioBox() const { return m_RadioBox; }
    wxCheckBox* GetCheckBox() const { return m_CheckBox; }
    wxStaticText* GetNoAdapterText() const { return m_NoAdapterText; }
    std::uint32_t GetChosenAddress() const { return m_ChosenAddress; }

private:
    wxPanel* CreatePanel();
    wxRadioBox* MakeRadioBox();

    wxConfigBase* m_Config;
    ApplyFunction m_Apply;
    std::vector<oxListedAdapter> m_Adapters;
    wxPanel* m_Panel = nullptr;
    wxBoxSizer* m_PanelSizer = nullptr;
    wxRadioBox* m_RadioBox = nullptr;
    // The adapter names behind the radio box's entries, which the adapter
    // list no longer holds once it is refreshed.
    std::vector<wxString> m_ShownDescriptions;
    wxStaticText* m_NoAdapterText = nullptr;
    wxCheckBox* m_CheckBox = nullptr;
    std::uint32_t m_ChosenAddress = 0;

    wxDECLARE_EVENT_TABLE();
};

#endif
