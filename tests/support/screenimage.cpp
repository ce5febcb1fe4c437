/*
 * Reads a screen rectangle into an image straight from the X server, over a connection of its own
 * to the default display. It falls back to the toolkit's screen device context when no display
 * opens. Each X pixel is split into red, green and blue by the image's channel masks.
 */
#include "tests/support/screenimage.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace bxtest
{
namespace
{
// The channel of a pixel that a mask selects, scaled to 0..255.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    // A zero mask has no set bit, so it returns 0 before the scan for the lowest set bit.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long top = mask >> shift;
    // Shifts the channel down and scales it to 0..255 by its own maximum. For example, mask 0xF800
    // gives shift 11 and top 31, so a channel value of 16 becomes 16 * 255 / 31 = 131.
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
}
} // namespace

wxImage ScreenImage(const wxRect& rect)
{
    wxImage image(rect.GetWidth(), rect.GetHeight());
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        // No X server: the toolkit's own reading.
        wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
        {
            wxMemoryDC memory(bitmap);
            wxScreenDC screen;
            memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
        }
        return bitmap.ConvertToImage();
    }
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.GetX(), rect.GetY(),
                             static_cast<unsigned>(rect.GetWidth()), static_cast<unsigned>(rect.GetHeight()),
                             AllPlanes, ZPixmap);
    // When XGetImage fails, the image is returned as it was created.
    if (shot)
    {
        for (int y = 0; y < rect.GetHeight(); ++y)
            for (int x = 0; x < rect.GetWidth(); ++x)
            {
                const unsigned long pixel = XGetPixel(shot, x, y);
                image.SetRGB(x, y, Channel(pixel, shot->red_mask), Channel(pixel, shot->green_mask),
                             Channel(pixel, shot->blue_mask));
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}
} // namespace bxtest
