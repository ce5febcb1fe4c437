#ifndef BX_LIBRARY_DATAVIEW_RENDERERNATIVE_H
#define BX_LIBRARY_DATAVIEW_RENDERERNATIVE_H

#include <wx/gdicmn.h>
#include <wx/renderer.h>

#include <array>

// The tree expander drawn as a small grey triangle; everything else is the
// toolkit's default drawing.
class bxRendererNative : public wxDelegateRendererNative
{
public:
    bxRendererNative();

    void DrawTreeItemButton(wxWindow* window, wxDC& dc, const wxRect& rect, int flags = 0) override;

    // The four corners of the closed polygon (the last repeats the first)
    // and the offset it is drawn at, for a button in the given rectangle.
    struct ExpanderShape
    {
        std::array<wxPoint, 4> points;
        wxPoint offset;
    };
    static ExpanderShape GetExpanderShape(const wxRect& rect, int flags);

    static const wxColour& GetExpanderColour();
};

#endif
