#ifndef OX_COMMON_FILTERDATAVIEW_H
#define OX_COMMON_FILTERDATAVIEW_H

#include "common/filterlist.h"
#include "library/dataview/basefilterdataview.h"
#include "library/dataview/renderernative.h"

// Draws a selected row in the accent green and every other row plainly;
// the tree expanders are the base's.
class oxOrvaneRendererNative : public bxRendererNative
{
public:
    oxOrvaneRendererNative() = default;
    ~oxOrvaneRendererNative() override = default;

    void DrawItemSelectionRect(wxWindow* window, wxDC& dc, const wxRect& rect, int flags = 0) override;
};

// A filtered data view with a side pane in the docking manager: selecting
// an object hands it to the side pane's channel table and shows the pane.
class oxFilterDataView : public bxBaseFilterDataView
{
public:
    oxFilterDataView(wxWindow* parent, wxWindowID id, bxPool* pool, const wxString& baseFilter, long style,
                     oxAuiManager* dock);
    ~oxFilterDataView() override;

protected:
    // For creation by name: no window, no pool, no docking manager.
    oxFilterDataView() = default;

public:

    // The object's row is selected and scrolled into view too, so that an
    // object selected from elsewhere (a device asking for it) is never in
    // the edit selection unseen.
    void OnObjectSelected(wxCommandEvent& event) override;
    void OnObjectDeselected(wxCommandEvent& event) override;
    void ShowPane(wxWindow* pane);

    void SetSidePane(oxListSidePane* pane) { m_SidePane = pane; }
    oxListSidePane* GetSidePane() const { return m_SidePane; }

protected:
    void OnFocus(wxFocusEvent& event);

    oxListSidePane* m_SidePane = nullptr;
    oxAuiManager* m_Dock = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};

#endif
