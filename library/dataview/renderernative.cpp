/*
 * Draws the tree expander as a grey filled triangle and leaves all other drawing to the platform's
 * default renderer.
 */
#include "library/dataview/renderernative.h"

#include <wx/dc.h>

// Without an argument the delegate would draw with the generic renderer;
// the expander is the only thing drawn differently from the platform's.
bxRendererNative::bxRendererNative() : wxDelegateRendererNative(wxRendererNative::GetDefault()) {}

const wxColour& bxRendererNative::GetExpanderColour()
{
    static const wxColour grey(150, 150, 150);
    return grey;
}

bxRendererNative::ExpanderShape bxRendererNative::GetExpanderShape(const wxRect& rect, int flags)
{
    const int w = rect.width;
    const int h = rect.height;
    ExpanderShape shape;
    // The inset is a fifth of the width, used for both axes: width 10 gives d 2 and a triangle 6
    // wide.
    const int d = static_cast<int>((w - 0.6 * w) * 0.5);
    shape.offset = wxPoint(rect.x + d, rect.y + d);
    // For a 10 by 10 rectangle the expanded triangle is (0,0),(6,0),(3,4), the collapsed one
    // (0,0),(0,6),(4,3); w/2 and h/2 are integer halves.
    if (flags & wxCONTROL_EXPANDED)
    {
        // Pointing down.
        shape.points = {wxPoint(0, 0), wxPoint(static_cast<int>(0.6 * w), 0),
                        wxPoint(static_cast<int>(0.6 * (w / 2)), static_cast<int>(0.6 * 0.8 * h)),
                        wxPoint(0, 0)};
    }
    else
    {
        // Pointing right.
        shape.points = {wxPoint(0, 0), wxPoint(0, static_cast<int>(0.6 * h)),
                        wxPoint(static_cast<int>(0.6 * 0.8 * w), static_cast<int>(0.6 * (h / 2))),
                        wxPoint(0, 0)};
    }
    return shape;
}

void bxRendererNative::DrawTreeItemButton(wxWindow*, wxDC& dc, const wxRect& rect, int flags)
{
    const ExpanderShape shape = GetExpanderShape(rect, flags);
    dc.SetBrush(wxBrush(GetExpanderColour()));
    dc.SetPen(wxPen(GetExpanderColour(), 1));
    wxPoint points[4] = {shape.points[0], shape.points[1], shape.points[2], shape.points[3]};
    // The shape's offset shifts every point into the rectangle; the fourth point repeats the first
    // to close the outline.
    dc.DrawPolygon(4, points, shape.offset.x, shape.offset.y, wxODDEVEN_RULE);
}
