/*
 * Lets the operator pick one network adapter from a radio box and choose whether the dialog
 * appears at start-up. Both choices are kept in two globals and in the given wxConfigBase.
 * CreatePanel reads the adapters and stored values once. Each Show rebuilds the box from a fresh
 * adapter list, keeping the operator's adapter selected where it can. Closing, by the close box or
 * Escape, saves the settings and hands the chosen adapter's address to the apply function. The
 * box's positions index both m_Adapters and m_ShownDescriptions, so all three are rebuilt
 * together.
 */
#include "common/settingsdialog.h"
#include "library/widgets/toplevelplacement.h"

#include <wx/checkbox.h>
#include <wx/confbase.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstdio>

// These start as "All" and false and are reset to those values before each read, so a missing
// configuration key leaves these defaults.
wxString g_NetworkInterfaceName = "All";
bool g_ShowInterfaceSelectAtStartup = false;

namespace
{
const char* const NETWORK_INTERFACE_KEY = "NetworkInterface";
const char* const SHOW_AT_STARTUP_KEY = "ShowInterfaceSelectAtStartup";
const wxColour GREY(150, 150, 150);
const wxColour DARK(30, 30, 30);
}

// clang-format off
wxBEGIN_EVENT_TABLE(oxSettingsDialog, wxDialog)
    EVT_CLOSE(oxSettingsDialog::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

oxSettingsDialog::oxSettingsDialog(wxWindow* parent, const wxString& title, wxConfigBase* config,
                                   ApplyFunction apply)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(600, 450), wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_Config(config), m_Apply(std::move(apply))
{
    SetBackgroundColour(GREY);
    SetForegroundColour(DARK);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(CreatePanel(), 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    sizer->Fit(this);
    // This replaces the size Fit computed with a fixed 600 by 500.
    SetSize(600, 500);
    CentreOnParent();
    Bind(wxEVT_CHAR_HOOK, &oxSettingsDialog::OnCharHook, this);
}

void oxSettingsDialog::OnCharHook(wxKeyEvent& event)
{
    // The dialog has no Cancel button for the toolkit to press: Escape
    // closes it as its close box does, keeping and applying the choice.
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
    {
        Close();
        return;
    }
    event.Skip();
}

void oxSettingsDialog::UpdateNetworkInterfaces()
{
    std::fputs("Update Network Interfaces\n", stdout);
    m_Adapters = oxListUsableAdapters(oxGetAdapterSource().GetAdapters(MAX_ADAPTERS));
}

wxRadioBox* oxSettingsDialog::MakeRadioBox()
{
    wxArrayString labels;
    for (const oxListedAdapter& adapter : m_Adapters)
        labels.Add(adapter.label);
    // This records the descriptions as shown in the box. RefreshInterfaces needs them after
    // m_Adapters has been replaced by a newer list.
    m_ShownDescriptions.clear();
    for (const oxListedAdapter& adapter : m_Adapters)
        m_ShownDescriptions.push_back(adapter.description);
    auto* box = new wxRadioBox(m_Panel, RADIOBOX_ID, _("Network Interface Options"), wxDefaultPosition,
                               wxDefaultSize, labels, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
    box->SetBackgroundColour(GREY);
    return box;
}

wxPanel* oxSettingsDialog::CreatePanel()
{
    UpdateNetworkInterfaces();
    m_Panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                          "panel");
    m_Panel->SetBackgroundColour(GREY);
    m_Panel->SetForegroundColour(*wxBLACK);
    m_PanelSizer = new wxBoxSizer(wxVERTICAL);
    m_NoAdapterText = new wxStaticText(m_Panel, wxID_ANY, _("No network adapters connected."), wxDefaultPosition,
                                       wxDefaultSize, 0, "staticText");
    m_NoAdapterText->Hide();

    g_NetworkInterfaceName = "All";
    if (m_Config)
        m_Config->Read(NETWORK_INTERFACE_KEY, &g_NetworkInterfaceName);
    if (!m_Adapters.empty())
    {
        m_RadioBox = MakeRadioBox();
        // When no adapter's description equals the stored name, the first adapter is preselected.
        int selection = 0;
        for (size_t i = 0; i < m_Adapters.size(); ++i)
            if (m_Adapters[i].description == g_NetworkInterfaceName)
            {
                selection = static_cast<int>(i);
                break;
            }
        m_RadioBox->SetSelection(selection);
        m_PanelSizer->Add(m_RadioBox, 0, wxEXPAND | wxALL, 5);
        // The hidden no-adapter text is always in the sizer, so RefreshInterfaces can show or hide
        // it without inserting it.
        m_PanelSizer->Add(m_NoAdapterText, 0, wxEXPAND | wxALL, 5);
    }
    else
    {
        m_PanelSizer->Add(m_NoAdapterText, 0, wxEXPAND | wxALL, 5);
        m_NoAdapterText->Show();
    }
    m_PanelSizer->AddStretchSpacer(1);
    m_CheckBox = new wxCheckBox(m_Panel, CHECKBOX_ID, _("Show at Startup"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "check");
    m_PanelSizer->Add(m_CheckBox, 0, wxALL, 5);
    g_ShowInterfaceSelectAtStartup = false;
    if (m_Config)
        m_Config->Read(SHOW_AT_STARTUP_KEY, &g_ShowInterfaceSelectAtStartup);
    m_CheckBox->SetValue(g_ShowInterfaceSelectAtStartup);
    m_Panel->SetSizer(m_PanelSizer);
    // This stores the preselected adapter's address, so closing without touching the box applies
    // it.
    StoreSelection();
    return m_Panel;
}

void oxSettingsDialog::RefreshInterfaces()
{
    if (!m_Panel)
        return;
    UpdateNetworkInterfaces();
    if (!m_Adapters.empty())
    {
        // The chosen adapter is followed by its label, or by its name when
        // its address changed meanwhile; after a time without adapters by the
        // stored name. Anything else would hand the next close another
        // adapter than the one the operator chose.
        int selection = -1;
        // The stored name is the fallback when no box exists, as after a time without adapters.
        wxString name = g_NetworkInterfaceName;
        if (m_RadioBox)
        {
            const int old = m_RadioBox->GetSelection();
            const wxString oldLabel = old >= 0 ? m_RadioBox->GetString(old) : wxString();
            // A match by label comes first. A label shown at position 2 that reappears at position
            // 0 of the new list selects 0.
            for (size_t i = 0; i < m_Adapters.size() && selection < 0; ++i)
                if (m_Adapters[i].label == oldLabel)
                    selection = static_cast<int>(i);
            // The name comes from the snapshot of the old box, since m_Adapters already holds the
            // new list and its position old may be another adapter.
            if (old >= 0 && static_cast<size_t>(old) < m_ShownDescriptions.size())
                name = m_ShownDescriptions[old];
        }
        for (size_t i = 0; i < m_Adapters.size() && selection < 0; ++i)
            if (m_Adapters[i].description == name)
                selection = static_cast<int>(i);
        if (selection < 0)
            selection = 0;
        wxRadioBox* fresh = MakeRadioBox();
        if (m_RadioBox)
        {
            // Replace keeps the old box's place and flags in the sizer, and the old box is
            // destroyed only after it has been detached.
            m_PanelSizer->Replace(m_RadioBox, fresh);
            m_RadioBox->Destroy();
        }
        else
        {
            // Inserting at position 0 puts the box above the no-adapter text, as CreatePanel
            // arranges them.
            m_PanelSizer->Insert(0, fresh, 0, wxEXPAND | wxALL, 5);
            m_NoAdapterText->Hide();
        }
        m_RadioBox = fresh;
        m_RadioBox->SetSelection(selection);
    }
    else
    {
        // Every adapter vanished: the old box goes with them.
        if (m_RadioBox)
        {
            m_PanelSizer->Detach(m_RadioBox);
            m_RadioBox->Destroy();
            m_RadioBox = nullptr;
        }
        m_NoAdapterText->Show();
    }
    m_Panel->Layout();
}

void oxSettingsDialog::StoreSelection()
{
    // Without a box or entries, m_ChosenAddress keeps whatever it held before.
    if (!m_RadioBox || m_RadioBox->GetCount() == 0)
        return;
    const int selection = m_RadioBox->GetSelection();
    if (selection >= 0 && static_cast<size_t>(selection) < m_Adapters.size())
        m_ChosenAddress = m_Adapters[selection].address;
}

void oxSettingsDialog::SaveSettings()
{
    StoreSelection();
    // The start-up choice is the operator's whether or not an adapter is
    // connected right now.
    g_ShowInterfaceSelectAtStartup = m_CheckBox->GetValue();
    // The interface name is written only while the box lists adapters, so a stored choice survives
    // a session with none connected.
    if (m_RadioBox && m_RadioBox->GetCount() > 0)
    {
        const int selection = m_RadioBox->GetSelection();
        if (selection >= 0 && static_cast<size_t>(selection) < m_Adapters.size())
            g_NetworkInterfaceName = m_Adapters[selection].description;
        if (m_Config)
            m_Config->Write(NETWORK_INTERFACE_KEY, g_NetworkInterfaceName);
    }
    if (m_Config)
    {
        m_Config->Write(SHOW_AT_STARTUP_KEY, g_ShowInterfaceSelectAtStartup);
        m_Config->Flush();
    }
}

bool oxSettingsDialog::Show(bool show)
{
    // The refresh runs for hiding as well as for showing.
    RefreshInterfaces();
    // Centred on the main window where it stands now: at start-up the frame
    // is placed only after the dialog was made.
    if (show && !IsShown() && GetParent())
        bxCentreOnMainWindow(this);
    return wxDialog::Show(show);
}

void oxSettingsDialog::OnClose(wxCloseEvent& event)
{
    SaveSettings();
    // The apply function is called only while adapters are listed; otherwise the close only saves.
    if (m_RadioBox && !m_Adapters.empty() && m_Apply)
        m_Apply(m_ChosenAddress);
    // The default handling hides the dialog; it lives as long as its frame.
    event.Skip();
}
