#include "common/settingspanel/settingspanel.h"

#include "common/orvaneobjects/orvaneglobals.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/splitlogic.h"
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
    m_PropertyGrid->SetRebuiltHandler([this] { OnGridRebuilt(); });
    // The grid centres its splitter as it is resized; where it has less
    // than twice its labels, the labels are given back their width.
    m_PropertyGrid->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        CallAfter([this] { KeepLabelsWhole(); });
        event.Skip();
    });
    Bind(wxEVT_SIZE, &oxSettingsPanel::OnSize, this);
    // Only the operator's drag announces a sash that is changing.
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, &oxSettingsPanel::OnSashDragged, this);
    Initialize(m_PropertyGrid);
}

void oxSettingsPanel::SplitWith(wxWindow* channelPanel)
{
    if (!channelPanel)
        return;
    // Neither side gets narrower than its scroll bars can be drawn in; the
    // sash moves freely in between.
    SetMinimumPaneSize(MinPaneWidth());
    SplitVertically(channelPanel, m_PropertyGrid);
    SetSashPosition(400, true);
}

void oxSettingsPanel::OnGridRebuilt()
{
    const int labels = m_PropertyGrid->GetLabelFitWidth();
    // The grid centres its splitter: the values get as much as the labels.
    const int wanted = 2 * labels + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (labels > 0)
        m_LabelWidth = labels;
    if (labels <= 0 || wanted == m_GridWidth)
    {
        KeepLabelsWhole();
        return;
    }
    m_GridWidth = wanted;
    if (IsSplit())
        SetSashPosition(PlaceSash(GetClientSize().GetWidth()), true);
    KeepLabelsWhole();
}

void oxSettingsPanel::KeepLabelsWhole()
{
    const int width = m_PropertyGrid->GetClientSize().GetWidth();
    if (m_LabelWidth <= 0 || width <= 0)
        return;
    const int labels = std::min(m_LabelWidth, width - ValueLeastWidth());
    const long style = m_PropertyGrid->GetWindowStyleFlag();
    if (labels <= width / 2)
    {
        // Room for both halves: the grid centres its splitter again.
        if (!(style & wxPG_SPLITTER_AUTO_CENTER))
        {
            m_PropertyGrid->SetWindowStyleFlag(style | wxPG_SPLITTER_AUTO_CENTER);
            m_PropertyGrid->CenterSplitter(true);
        }
        return;
    }
    if (style & wxPG_SPLITTER_AUTO_CENTER)
        m_PropertyGrid->SetWindowStyleFlag(style & ~wxPG_SPLITTER_AUTO_CENTER);
    if (labels != m_PropertyGrid->GetSplitterPosition())
        m_PropertyGrid->SetSplitterPosition(labels);
    // The grid may refuse a position it did not work out itself; it
    // places the splitter by its labels then.
    if (m_PropertyGrid->GetSplitterPosition() < labels)
        m_PropertyGrid->SetSplitterLeft();
}

int oxSettingsPanel::ValueLeastWidth() const
{
    // A few characters: "<..>", an ID or a level. The values give way to
    // that before the channel table's first two columns do; a longer value
    // is read whole in its editor, which scrolls (a number's editor leaves
    // its arrows out where they leave its text no room).
    return 6 * GetCharWidth();
}

int oxSettingsPanel::GridLeastWidth() const
{
    return m_LabelWidth + ValueLeastWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
}

int oxSettingsPanel::MinPaneWidth() const
{
    // Wide enough for scroll bars and a few characters at any font size.
    return std::max(MIN_PANE_WIDTH, MIN_PANE_WIDTH * GetCharWidth() / 8);
}

int oxSettingsPanel::TableLeastWidth() const
{
    if (!m_ChannelList)
        return 0;
    int least = 0;
    for (int c = 0; c < std::min(2, m_ChannelList->GetColumnCount()); ++c)
        least += m_ChannelList->GetColumnWidth(c);
    least += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_ChannelList) + 4;
    return least;
}

int oxSettingsPanel::TableWidth() const
{
    if (!m_ChannelList)
        return 0;
    int columns = 0;
    for (int c = 0; c < m_ChannelList->GetColumnCount(); ++c)
        columns += m_ChannelList->GetColumnWidth(c);
    // The table's own vertical scroll bar and frame.
    return columns + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_ChannelList) + 4;
}

int oxSettingsPanel::PlaceSash(int width) const
{
    const int room = width - GetSashSize();
    if (m_SashDragged || m_GridWidth <= 0 || room <= 0)
        return GetSashPosition();
    oxSplitWidths widths;
    widths.room = room;
    widths.table = TableWidth();
    widths.tableLeast = TableLeastWidth();
    widths.gridWanted = m_GridWidth;
    widths.gridLeast = GridLeastWidth();
    widths.paneLeast = MinPaneWidth();
    return oxPlaceSash(widths);
}

void oxSettingsPanel::OnSize(wxSizeEvent& event)
{
    // Until the operator places the sash, each new width is shared out
    // afresh; after that the sash's gravity shares it.
    if (IsSplit() && !m_SashDragged && m_GridWidth > 0)
        SetSashPosition(PlaceSash(event.GetSize().GetWidth()), false);
    event.Skip();
}

void oxSettingsPanel::OnSashDragged(wxSplitterEvent& event)
{
    // From now on the sash stays where the operator put it, and width the
    // pane gains or loses is shared by both sides.
    m_SashDragged = true;
    SetSashGravity(0.5);
    event.Skip();
}

void oxSettingsPanel::SetChannelList(oxBaseChannelList* list)
{
    m_ChannelList = list;
    if (!list)
        return;
    list->SetPropertyGrid(m_PropertyGrid);
    // Columns that grew or shrank to their texts change what the table
    // needs: the width is shared out again (once per burst of changes).
    list->SetColumnsResizedHandler([this] {
        if (m_ReplaceQueued)
            return;
        m_ReplaceQueued = true;
        CallAfter([this] {
            m_ReplaceQueued = false;
            if (IsSplit() && !m_SashDragged && m_GridWidth > 0)
                SetSashPosition(PlaceSash(GetClientSize().GetWidth()), true);
        });
    });
}

bool oxSettingsPanel::Show(bool show)
{
    if (!show && m_List)
        m_List->DeselectAllObjects();
    return wxSplitterWindow::Show(show);
}
