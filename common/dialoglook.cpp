/*
 * Supplies the shared dialog look: the two colour functions wrap the application's grey and dark
 * colours, and oxApplyDialogColours sets them as a window's background and text colours. The
 * dialog picture comes from an XPM icon, while the wizard picture is painted pixel by pixel at
 * oxWIZARD_PICTURE_SIZE.
 */
#include "common/dialoglook.h"

#include "common/orvaneobjects/orvaneinterface.h"

#include <wx/image.h>
#include <wx/window.h>

wxColour oxDialogBackgroundColour()
{
    return MakeGreyColour();
}

wxColour oxDialogTextColour()
{
    return MakeDarkColour();
}

void oxApplyDialogColours(wxWindow* window)
{
    window->SetBackgroundColour(oxDialogBackgroundColour());
    window->SetForegroundColour(oxDialogTextColour());
}

namespace
{

// The wizards' picture, a dark disc with a green ring and centre: drawn
// here so no image file has to travel with the program.
wxBitmap DrawPicture(int size)
{
    wxImage image(size, size);
    // SetAlpha below needs an alpha channel, which a freshly made wxImage does not have.
    image.InitAlpha();
    // Pixel centres are symmetric about this point: with size 218 the centre is 108.5, between
    // pixels 108 and 109.
    const double centre = (size - 1) / 2.0;
    const double scale = size / 64.0;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const double dx = x - centre;
            const double dy = y - centre;
            const double r2 = dx * dx + dy * dy;
            unsigned char red = 30, green = 30, blue = 30, alpha = 255;
            // Squared distances avoid a square root. The radii are given for a 64-pixel picture.
            // At 218, scale is 3.40625, so the outer edge is about 105.6 pixels out and the corner
            // (0,0), at a distance of about 153.4, is transparent.
            if (r2 > 31.0 * 31.0 * scale * scale)
                alpha = 0;
            else if (r2 > 25.0 * 25.0 * scale * scale)
                red = 20, green = 140, blue = 40;
            else if (r2 < 9.0 * 9.0 * scale * scale)
                red = 20, green = 140, blue = 40;
            image.SetRGB(x, y, red, green, blue);
            image.SetAlpha(x, y, alpha);
        }
    }
    return wxBitmap(image);
}

} // namespace

wxBitmap oxDialogPicture()
{
    return wxBitmap(GetDialogIconXpm());
}

wxBitmap oxWizardPicture()
{
    return DrawPicture(oxWIZARD_PICTURE_SIZE);
}
