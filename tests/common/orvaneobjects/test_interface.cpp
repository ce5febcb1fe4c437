/*
 * Checks the fixed dark, grey and accent colours, that the two setters put the dark and grey
 * colours on a real window and accept a null window, and that the dialog icon's XPM data is a 64
 * by 64 picture that wxImage can load.
 */
#include "common/orvaneobjects/orvaneinterface.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cstdio>

namespace
{

TEST(InterfaceColours, FixedValues)
{
    EXPECT_EQ(wxColour(30, 30, 30), MakeDarkColour());
    EXPECT_EQ(wxColour(150, 150, 150), MakeGreyColour());
    EXPECT_EQ(wxColour(20, 140, 40), MakeAccentColour());
}

TEST(InterfaceColours, AppliedToAWindow)
{
    // The frame has no parent and is released with Destroy at the end, as wxWidgets expects for
    // top-level windows, rather than with delete.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "colours");
    SetDarkBackground(frame);
    SetGreyForeground(frame);
    EXPECT_EQ(wxColour(30, 30, 30), frame->GetBackgroundColour());
    EXPECT_EQ(wxColour(150, 150, 150), frame->GetForegroundColour());
    SetDarkBackground(nullptr); // no window, nothing to do
    SetGreyForeground(nullptr);
    frame->Destroy();
}

TEST(DialogIcon, IsA64By64PictureOf190Colours)
{
    const char* const* xpm = GetDialogIconXpm();
    ASSERT_NE(nullptr, xpm);
    int width = 0, height = 0, colours = 0, chars = 0;
    // The first XPM string holds width, height, colour count and characters per pixel, and all
    // four must parse before the values are compared.
    ASSERT_EQ(4, std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &chars));
    EXPECT_EQ(64, width);
    EXPECT_EQ(64, height);
    EXPECT_EQ(190, colours);
    EXPECT_EQ(2, chars);

    wxImage image(xpm);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(64, image.GetWidth());
    EXPECT_EQ(64, image.GetHeight());
    // dark in the middle of the tile's top, transparent corners
    EXPECT_LT(image.GetRed(32, 6), 80);
    // Checking the corner pixel only proves something once the image has a mask or alpha channel,
    // so that is asserted first.
    ASSERT_TRUE(image.HasMask() || image.HasAlpha());
    EXPECT_TRUE(image.IsTransparent(0, 0));
}

} // namespace
