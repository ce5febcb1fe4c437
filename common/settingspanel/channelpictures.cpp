/*
 * Draws the 16 x 16 pictures of the channel tables and their tool bars at run time. Each picture
 * goes through Paint, which wraps a Painter around the device context that oxPaintPicture hands
 * out. oxPaintPicture draws the picture on black and on white, and works out each pixel's alpha
 * and colour from the two results. Row pictures use fixed bright colours. Tool pictures take one
 * of two ToolInk sets, chosen by the luminance of the tool bar colour. The two image-list builders
 * allocate a new list and hand it to the caller.
 */
#include "common/settingspanel/channelpanel.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

#include <algorithm>

// Small pictures drawn at run time: discs in the status colours, persons,
// crosses, arrows, loudspeakers, stars and priority bars.

namespace
{

const wxColour kOn(48, 211, 56);
const wxColour kOnDark(20, 140, 40);
const wxColour kOnDeep(10, 75, 20);
const wxColour kOff(210, 40, 40);
const wxColour kOffRim(120, 20, 20);
const wxColour kGrey(150, 150, 150);
const wxColour kOrange(240, 150, 20);
const wxColour kOrangeRim(150, 90, 10);
const wxColour kWhite(230, 230, 230);
const wxColour kGold(230, 190, 30);
const wxColour kDarkStar(90, 90, 90);
const wxColour kYellow(230, 220, 40);

// The colours of the tool pictures. The row pictures' bright tones are made
// for the dark tables; on the light tool bar of most themes they would
// hardly show, so the tools take darker tones of the same hues there.
struct ToolInk
{
    // The fill and rim pairs of the discs: on, a second on tone, off and orange. In the light set
    // on2 is darker than its rim, and in the dark set the other way round.
    wxColour on, onRim, on2, on2Rim, off, offRim, orange, orangeRim;
    wxColour ink;    // microphone, loudspeaker, the person in front
    wxColour behind; // the person behind
    wxColour gold, darkStar, yellow, line;
};

// Listed in ToolInk's field order. off and offRim keep the row pictures' red in both sets.
const ToolInk kLightBarInk = {
    wxColour(20, 140, 40), wxColour(10, 80, 20), wxColour(10, 100, 25), wxColour(20, 150, 40),
    kOff, kOffRim, wxColour(190, 100, 0), wxColour(120, 60, 0),
    wxColour(60, 60, 60), wxColour(115, 115, 115),
    wxColour(165, 120, 0), wxColour(70, 70, 70), wxColour(140, 125, 0), wxColour(100, 100, 100)};

// On a dark bar the tools use the row pictures' own tones, with kWhite in front and kGrey for the
// person behind and the priority line.
const ToolInk kDarkBarInk = {
    kOn, kOnDark, kOnDark, kOn, kOff, kOffRim, kOrange, kOrangeRim,
    kWhite, kGrey, kGold, kDarkStar, kYellow, kGrey};

// Every shape assumes a 16 x 16 grid centred on (8, 8). Each helper sets its own pen and brush, so
// the shapes of one picture can be drawn in any order.
class Painter
{
public:
    explicit Painter(wxDC& dc) : m_Dc(dc) {}
    wxDC& dc() { return m_Dc; }
    void Pen(const wxColour& colour, int width = 1)
    {
        m_Dc.SetPen(wxPen(colour, width));
    }
    void Fill(const wxColour& colour) { m_Dc.SetBrush(wxBrush(colour)); }
    void Disc(const wxColour& fill, const wxColour& rim)
    {
        Pen(rim);
        Fill(fill);
        // Radius 6 around (8, 8) covers about 2 to 14, leaving a small margin on every side.
        m_Dc.DrawCircle(8, 8, 6);
    }
    void Person(int x, const wxColour& colour)
    {
        Pen(colour);
        Fill(colour);
        // A head of radius 3 at height 4 above a 9 x 7 body from y 8 to 14, centred on x. An x of
        // 5 and 11 gives the two overlapping persons of a group.
        m_Dc.DrawCircle(x, 4, 3);
        m_Dc.DrawRectangle(x - 4, 8, 9, 7);
    }
    void Cross(const wxColour& colour)
    {
        Pen(colour, 3);
        m_Dc.DrawLine(3, 3, 13, 13);
        m_Dc.DrawLine(13, 3, 3, 13);
    }
    void Plus(const wxColour& colour)
    {
        Pen(colour, 2);
        // Sits in the lower right corner, over whatever person was drawn before it.
        m_Dc.DrawLine(12, 9, 12, 16);
        m_Dc.DrawLine(9, 12, 16, 12);
    }
    void Arrow(bool outgoing, const wxColour& colour)
    {
        Pen(colour, 2);
        m_Dc.DrawLine(2, 8, 14, 8);
        if (outgoing)
        {
            m_Dc.DrawLine(14, 8, 10, 4);
            m_Dc.DrawLine(14, 8, 10, 12);
        }
        else
        {
            m_Dc.DrawLine(2, 8, 6, 4);
            m_Dc.DrawLine(2, 8, 6, 12);
        }
    }
    void Speaker(int waves, const wxColour& colour)
    {
        Pen(colour);
        Fill(colour);
        wxPoint body[] = {{1, 6}, {4, 6}, {8, 2}, {8, 14}, {4, 10}, {1, 10}};
        m_Dc.DrawPolygon(6, body);
        Pen(colour, 2);
        m_Dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // Each wave is an arc around (8, 8) whose radius grows by 2 per wave. The first runs from
        // (10, 12) to (10, 4).
        for (int w = 0; w < waves; ++w)
            m_Dc.DrawArc(10 + 2 * w, 12 - 2 * w, 10 + 2 * w, 4 + 2 * w, 8, 8);
    }
    void Star(const wxColour& colour, const wxColour& rim)
    {
        Pen(rim);
        Fill(colour);
        wxPoint star[] = {{8, 1}, {10, 6}, {15, 6}, {11, 9}, {13, 15}, {8, 11}, {3, 15}, {5, 9}, {1, 6}, {6, 6}};
        m_Dc.DrawPolygon(10, star);
    }
    void Bar(const wxColour& colour, int height)
    {
        Pen(colour);
        Fill(colour);
        // Stands on y 15 and grows upward, so a height of 5 spans y 10 to 14.
        m_Dc.DrawRectangle(4, 15 - height, 8, height);
    }
    void Microphone(bool crossed, const wxColour& colour)
    {
        Pen(colour);
        Fill(colour);
        m_Dc.DrawRoundedRectangle(5, 1, 6, 9, 3);
        Pen(colour, 2);
        m_Dc.DrawLine(8, 10, 8, 14);
        m_Dc.DrawLine(5, 14, 11, 14);
        if (crossed)
        {
            // The strike line always uses the row pictures' red, whatever ink the tool uses.
            Pen(kOff, 2);
            m_Dc.DrawLine(2, 2, 14, 14);
        }
    }

private:
    wxDC& m_Dc;
};

// Fixes the size at 16 x 16, matching the image lists built below.
wxBitmap Paint(const std::function<void(Painter&)>& draw)
{
    return oxPaintPicture(16, 16, [&](wxDC& dc) {
        Painter painter(dc);
        draw(painter);
    });
}

// An index with no case draws nothing and, after oxPaintPicture, becomes a fully transparent
// picture.
wxBitmap RowPicture(int index)
{
    return Paint([index](Painter& p) {
        switch (index)
        {
        case oxRP_ON:
            p.Disc(kOn, kOnDark);
            break;
        case oxRP_OFF:
            p.Disc(kOff, kOffRim);
            break;
        case oxRP_MIXED:
            p.Disc(kGrey, wxColour(90, 90, 90));
            break;
        case oxRP_USER:
        case oxRP_USER2:
            p.Person(8, kWhite);
            break;
        case oxRP_GROUP:
        case oxRP_GROUP2:
            p.Person(5, kGrey);
            p.Person(11, kWhite);
            break;
        case oxRP_USER_PLUS:
            p.Person(6, kWhite);
            p.Plus(kOn);
            break;
        case oxRP_GROUP_PLUS:
            p.Person(4, kGrey);
            p.Person(9, kWhite);
            p.Plus(kOn);
            break;
        case oxRP_ORANGE:
            p.Disc(kOrange, kOrangeRim);
            break;
        case oxRP_ON2:
            // The on disc with a deep centre. Its tones the other way round
            // (a dark fill in a bright ring) would fill it with the
            // selection's own green and leave only the ring on a selected
            // row.
            p.Disc(kOn, kOnDark);
            p.Pen(kOnDeep);
            p.Fill(kOnDeep);
            p.dc().DrawCircle(8, 8, 3);
            break;
        default:
            break; // blank
        }
    });
}

} // namespace

wxBitmap oxPaintPicture(int width, int height, const std::function<void(wxDC&)>& draw)
{
    // Smoothed edges drawn on one background colour keep that colour in
    // their pixels, and a mask can only drop pixels whole. Drawn on black
    // and on white, a pixel that changes with the background by d (0 to
    // 255) lets 255 - d of the drawing through; the drawing's colour is
    // what remains on black divided by that.
    wxImage on[2];
    const wxColour backgrounds[2] = {*wxBLACK, *wxWHITE};
    for (int b = 0; b < 2; ++b)
    {
        // The inner scope ends the memory DC before ConvertToImage, so the drawing is in the
        // bitmap when it is read.
        wxBitmap bitmap(width, height, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(backgrounds[b]));
            dc.Clear();
            draw(dc);
        }
        on[b] = bitmap.ConvertToImage();
    }
    wxImage picture(width, height);
    picture.InitAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned char black[3] = {on[0].GetRed(x, y), on[0].GetGreen(x, y), on[0].GetBlue(x, y)};
            const unsigned char white[3] = {on[1].GetRed(x, y), on[1].GetGreen(x, y), on[1].GetBlue(x, y)};
            int through = 0;
            for (int c = 0; c < 3; ++c)
                through = std::max(through, white[c] - black[c]);
            // The clamp keeps alpha in 0 to 255 even when a channel came out darker on white than
            // on black.
            const int alpha = 255 - std::min(255, std::max(0, through));
            unsigned char colour[3] = {0, 0, 0};
            // Fully transparent pixels stay black, which also avoids dividing by zero.
            if (alpha > 0)
                for (int c = 0; c < 3; ++c)
                    colour[c] = static_cast<unsigned char>(std::min(255, (black[c] * 255 + alpha / 2) / alpha));
            picture.SetRGB(x, y, colour[0], colour[1], colour[2]);
            picture.SetAlpha(x, y, static_cast<unsigned char>(alpha));
        }
    return wxBitmap(picture);
}

wxColour oxToolBarColour()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

namespace
{
const ToolInk& InkFor(const wxColour& bar)
{
    // An invalid colour, which is the default argument, stands for the theme's tool bar colour. A
    // luminance above 0.5 counts as a light bar.
    const wxColour face = bar.IsOk() ? bar : oxToolBarColour();
    return face.GetLuminance() > 0.5 ? kLightBarInk : kDarkBarInk;
}
} // namespace

wxColour oxToolInk(const wxColour& bar)
{
    return InkFor(bar).ink;
}

wxBitmap oxToolBitmap(int picture, const wxColour& bar)
{
    const ToolInk& ink = InkFor(bar);
    // Paint runs the lambda before it returns, so capturing the ink set by reference is enough.
    return Paint([picture, &ink](Painter& p) {
        switch (picture)
        {
        case oxTP_MIC_OFF:
            p.Microphone(true, ink.ink);
            break;
        case oxTP_CLEAR:
            p.Cross(ink.off);
            break;
        case oxTP_USER:
            p.Person(8, ink.ink);
            break;
        case oxTP_GROUP:
            p.Person(5, ink.behind);
            p.Person(11, ink.ink);
            break;
        case oxTP_RED_DISC:
            p.Disc(ink.off, ink.offRim);
            break;
        case oxTP_ON_DISC:
            p.Disc(ink.on, ink.onRim);
            break;
        case oxTP_ORANGE_DISC:
            p.Disc(ink.orange, ink.orangeRim);
            break;
        case oxTP_ON_DISC2:
            p.Disc(ink.on2, ink.on2Rim);
            break;
        case oxTP_CALL_SEND_OFF:
        case oxTP_CALL_SEND_ON:
            // The send and receive tools share one arrow each. Their off variants draw the
            // off-coloured cross over it.
            p.Arrow(true, ink.on);
            if (picture == oxTP_CALL_SEND_OFF)
                p.Cross(ink.off);
            break;
        case oxTP_CALL_RECEIVE_OFF:
        case oxTP_CALL_RECEIVE_ON:
            p.Arrow(false, ink.on);
            if (picture == oxTP_CALL_RECEIVE_OFF)
                p.Cross(ink.off);
            break;
        case oxTP_VOLUME_OFF:
        case oxTP_VOLUME_1:
        case oxTP_VOLUME_2:
        case oxTP_VOLUME_3:
            // The number of waves is the distance from oxTP_VOLUME_OFF, so these ids must stay
            // consecutive: OFF gives no waves and VOLUME_3 gives three.
            p.Speaker(picture - oxTP_VOLUME_OFF, ink.ink);
            break;
        case oxTP_STAR_DARK:
            p.Star(ink.darkStar, ink.darkStar);
            break;
        case oxTP_STAR_GOLD:
            p.Star(ink.gold, ink.orangeRim);
            break;
        case oxTP_PRIORITY_DEFAULT:
            p.Pen(ink.line, 2);
            p.dc().DrawLine(3, 8, 13, 8);
            break;
        case oxTP_PRIORITY_LOW:
            p.Bar(ink.on, 5);
            break;
        case oxTP_PRIORITY_NORMAL:
            p.Bar(ink.yellow, 9);
            break;
        case oxTP_PRIORITY_HIGH:
            p.Bar(ink.off, 14);
            break;
        default:
            break;
        }
    });
}

wxImageList* oxCreateChannelRowImages()
{
    // Masked 16 x 16 images with room for oxRP_COUNT pictures. Picture i is added as image i, so
    // the oxRP_ values double as image indices.
    auto* images = new wxImageList(16, 16, true, oxRP_COUNT);
    for (int i = 0; i < oxRP_COUNT; ++i)
        images->Add(RowPicture(i));
    return images;
}

wxImageList* oxCreateGroupRowImages()
{
    auto* images = new wxImageList(16, 16, true, 5);
    // Only five pictures, in this order. The group table's image indices are therefore 0 to 4, not
    // the oxRP_ values.
    for (int index : {oxRP_ON, oxRP_OFF, oxRP_MIXED, oxRP_ORANGE, oxRP_ON2})
        images->Add(RowPicture(index));
    return images;
}
