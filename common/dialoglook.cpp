#include "common/dialoglook.h"

#include <wx/image.h>
#include <wx/window.h>

wxColour oxDialogBackgroundColour()
{
    return wxColour(150, 150, 150);
}

wxColour oxDialogTextColour()
{
    return wxColour(30, 30, 30);
}

void oxApplyDialogColours(wxWindow* window)
{
    window->SetBackgroundColour(oxDialogBackgroundColour());
    window->SetForegroundColour(oxDialogTextColour());
}

wxBitmap oxDialogPicture()
{
    // A dark disc with a green ring: drawn here so no image file has to
    // travel with the program.
    const int size = oxDIALOG_PICTURE_SIZE;
    wxImage image(size, size);
    image.InitAlpha();
    const double centre = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const double dx = x - centre;
            const double dy = y - centre;
            const double r2 = dx * dx + dy * dy;
            unsigned char red = 30, green = 30, blue = 30, alpha = 255;
            if (r2 > 31.0 * 31.0)
                alpha = 0;
            else if (r2 > 25.0 * 25.0)
                red = 20, green = 140, blue = 40;
            else if (r2 < 9.0 * 9.0)
                red = 20, green = 140, blue = 40;
            image.SetRGB(x, y, red, green, blue);
            image.SetAlpha(x, y, alpha);
        }
    }
    return wxBitmap(image);
}
