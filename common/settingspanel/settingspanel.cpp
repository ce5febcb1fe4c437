#include "common/settingspanel/settingspanel.h"

#include "common/orvaneobjects/orvaneglobals.h"
#include "common/settingspanel/channelpanel.h"
#include "library/widgets/propertygrid.h"

#include <wx/settings.h>

#include <algorithm>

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
    Bind(wxEVT_SIZE, &oxSettingsPanel::OnSize, this);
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
    if (labels <= 0 || wanted <= m_GridWidth)
        return;
    m_GridWidth = wanted;
    LimitGrid(GetClientSize().GetWidth());
    if (IsSplit())
        SetSashPosition(GetSashPosition(), true);
}

void oxSettingsPanel::LimitGrid(int width)
{
    if (m_GridWidth <= 0)
        return;
    // The splitter keeps a pane at least as wide as its window's minimum;
    // in a narrow pane the channel panel keeps its own minimum too.
    const int room = width - GetSashSize() - MIN_PANE_WIDTH;
    m_PropertyGrid->SetMinSize(wxSize(std::max(MIN_PANE_WIDTH, std::min(m_GridWidth, room)), -1));
}

void oxSettingsPanel::OnSize(wxSizeEvent& event)
{
    // Before the splitter places its sash for the new size.
    LimitGrid(event.GetSize().GetWidth());
    event.Skip();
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
