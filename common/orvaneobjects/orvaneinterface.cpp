/*
 * Fixed dark, grey and accent colours for the interface, plus helpers that give a window the dark
 * background or grey foreground, doing nothing for a null window.
 */
#include "common/orvaneobjects/orvaneinterface.h"

#include <wx/window.h>

wxColour MakeDarkColour()
{
    return wxColour(30, 30, 30);
}

wxColour MakeGreyColour()
{
    return wxColour(150, 150, 150);
}

wxColour MakeAccentColour()
{
    return wxColour(20, 140, 40);
}

void SetDarkBackground(wxWindow* window)
{
    if (window)
        window->SetBackgroundColour(MakeDarkColour());
}

void SetGreyForeground(wxWindow* window)
{
    if (window)
        window->SetForegroundColour(MakeGreyColour());
}
