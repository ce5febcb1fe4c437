/*
 * Adapts the base filtered data view to the dark look and to a side pane held in the docking
 * manager. The renderer fills only selected rows with the accent colour. A selected object is
 * handed to the side pane's channel list, the pane is shown through oxShowSidePane, and the
 * object's row is scrolled into view. A deselected object is taken back out. The destructor
 * detaches and destroys the side pane.
 */
#include "common/filterdataview.h"

#include "common/orvaneobjects/orvaneinterface.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/filtercombo.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include "common/mainframe.h"
#include <wx/dc.h>

// ---------------------------------------------------------------------------
// oxOrvaneRendererNative

void oxOrvaneRendererNative::DrawItemSelectionRect(wxWindow* WXUNUSED(window), wxDC& dc, const wxRect& rect,
                                                   int flags)
{
    if (!(flags & wxCONTROL_SELECTED))
        return;
    const wxColour accent = MakeAccentColour();
    dc.SetBrush(wxBrush(accent));
    // The pen matches the brush, so the outline does not stand out from the fill.
    dc.SetPen(wxPen(accent, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(rect);
}

// ---------------------------------------------------------------------------
// oxFilterDataView

wxBEGIN_EVENT_TABLE(oxFilterDataView, bxBaseFilterDataView)
    EVT_SET_FOCUS(oxFilterDataView::OnFocus)
wxEND_EVENT_TABLE()

oxFilterDataView::oxFilterDataView(wxWindow* parent, wxWindowID id, bxPool* pool, const wxString& baseFilter,
                                   long style, oxAuiManager* dock)
    : bxBaseFilterDataView(parent, id, pool, baseFilter, style, "Panel"), m_Dock(dock)
{
    SetBackgroundColour(MakeDarkColour());
    SetForegroundColour(MakeGreyColour());
    // The grid and the filter field can be null here, so each is coloured only when it exists.
    if (m_Grid)
    {
        m_Grid->SetBackgroundColour(MakeDarkColour());
        m_Grid->SetForegroundColour(MakeGreyColour());
    }
    if (m_FilterCombo)
        m_FilterCombo->SetBackgroundColour(MakeDarkColour());
}

oxFilterDataView::~oxFilterDataView()
{
    if (m_SidePane)
    {
        if (m_Dock)
            m_Dock->DetachPane(m_SidePane);
        // oxShowSidePane later hides whatever m_CurrentSidePane names, so leaving it pointing at
        // the destroyed pane would reach a dead window.
        if (m_Dock && m_Dock->m_CurrentSidePane == m_SidePane)
            m_Dock->m_CurrentSidePane = nullptr;
        m_SidePane->Destroy();
        m_SidePane = nullptr;
    }
}

void oxFilterDataView::OnObjectSelected(wxCommandEvent& event)
{
    auto* object = dynamic_cast<bxObjectWithProperties*>(event.GetEventObject());
    if (object && m_SidePane && m_SidePane->GetChannelList())
        m_SidePane->GetChannelList()->AddObject(object);
    // With no side pane this does nothing, since oxShowSidePane returns on a null pane.
    ShowPane(m_SidePane);
    bxBaseFilterDataView::OnObjectSelected(event);
    // Scrolls only when the object is a data-view node with a tree item, the grid exists and
    // IsLeftOut does not exclude the node.
    if (auto* node = dynamic_cast<bxObjectWithPropertiesDV*>(object))
        if (node->GetItem() && m_Grid && !IsLeftOut(node))
            m_Grid->EnsureVisible(wxDataViewItem(node->GetItem()));
}

void oxFilterDataView::OnObjectDeselected(wxCommandEvent& event)
{
    auto* object = dynamic_cast<bxObjectWithProperties*>(event.GetEventObject());
    if (object && m_SidePane && m_SidePane->GetChannelList())
        m_SidePane->GetChannelList()->RemoveObject(object);
    bxBaseFilterDataView::OnObjectDeselected(event);
}

void oxFilterDataView::ShowPane(wxWindow* pane)
{
    oxShowSidePane(m_Dock, pane);
}

void oxFilterDataView::OnFocus(wxFocusEvent& WXUNUSED(event)) {}
