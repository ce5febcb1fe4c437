#include "common/settingspanel/settingspanel.h"

#include "common/orvaneobjects/orvaneglobals.h"
#include "common/settingspanel/channelpanel.h"
#include "library/widgets/propertygrid.h"

#include <wx/settings.h>

oxSettingsPanel::oxSettingsPanel(wxWindow* parent, wxWindowID id, oxSidePaneOwner* list)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_3DSASH | wxSP_NOBORDER, "splitter"),
      m_List(list)
{
    const wxColour grey(150, 150, 150);
    const wxColour dark(30, 30, 30);
    SetBackgroundColour(grey);
    SetForegroundColour(grey);
    m_PropertyGrid = new bxPropertyGrid(this, 6001, wxDefaultPosition, wxDefaultSize,
                                        wxPG_TOOLTIPS | wxPG_SPLITTER_AUTO_CENTER | wxPG_BOLD_MODIFIED,
                                        "wxPropertyGrid");
    m_PropertyGrid->SetCaptionBackgroundColour(dark);
    m_PropertyGrid->SetCellBackgroundColour(wxColour(20, 140, 40));
    m_PropertyGrid->SetCellTextColour(*wxWHITE);
    m_PropertyGrid->SetEmptySpaceColour(dark);
    m_PropertyGrid->SetCellDisabledTextColour(dark);
    m_PropertyGrid->SetMarginColour(dark);
    m_PropertyGrid->SetLineColour(dark);
    m_PropertyGrid->m_UndoController = g_UndoController;
    m_PropertyGrid->SetRebuiltHandler([this] { KeepGridReadable(); });
    Initialize(m_PropertyGrid);
}

void oxSettingsPanel::SplitWith(wxWindow* channelPanel)
{
    if (!channelPanel)
        return;
    // Neither side gets narrower than its scroll bars can be drawn in when
    // the pane is narrowed.
    SetMinimumPaneSize(MIN_PANE_WIDTH);
    SplitVertically(channelPanel, m_PropertyGrid);
    SetSashPosition(400, true);
    KeepGridReadable();
}

void oxSettingsPanel::KeepGridReadable()
{
    const int labels = m_PropertyGrid->GetLabelFitWidth();
    // The grid centres its splitter: the values get as much as the labels.
    const int wanted = 2 * labels + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (labels <= 0 || wanted <= m_PropertyGrid->GetMinWidth())
        return;
    // The splitter keeps a pane at least as wide as its window's minimum.
    m_PropertyGrid->SetMinSize(wxSize(wanted, -1));
    if (IsSplit())
        SetSashPosition(GetSashPosition(), true);
}

void oxSettingsPanel::SetChannelList(oxBaseChannelList* list)
{
    m_ChannelList = list;
    if (list)
        list->SetPropertyGrid(m_PropertyGrid);
}

bool oxSettingsPanel::Show(bool show)
{
    if (!show && m_List)
        m_List->DeselectAllObjects();
    return wxSplitterWindow::Show(show);
}
