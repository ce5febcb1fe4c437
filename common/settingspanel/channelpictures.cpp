#include "common/settingspanel/channelpanel.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>

// Small pictures drawn at run time: discs in the status colours, persons,
// crosses, arrows, loudspeakers, stars and priority bars.

namespace
{

const wxColour kMask(255, 0, 255);
const wxColour kOn(48, 211, 56);
const wxColour kOnDark(20, 140, 40);
const wxColour kOff(210, 40, 40);
const wxColour kGrey(150, 150, 150);
const wxColour kOrange(240, 150, 20);
const wxColour kWhite(230, 230, 230);
const wxColour kGold(230, 190, 30);
const wxColour kDarkStar(90, 90, 90);
const wxColour kYellow(230, 220, 40);
// Persons on the light tool bar: the white and grey of the dark rows would
// vanish there.
const wxColour kToolPerson(60, 60, 60);
const wxColour kToolPersonBehind(115, 115, 115);

class Painter
{
public:
    Painter() : m_Bitmap(16, 16)
    {
        m_Dc.SelectObject(m_Bitmap);
        m_Dc.SetBackground(wxBrush(kMask));
        m_Dc.Clear();
    }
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
        m_Dc.DrawCircle(8, 8, 6);
    }
    void Person(int x, const wxColour& colour)
    {
        Pen(colour);
        Fill(colour);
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
    void Speaker(int waves)
    {
        Pen(kWhite);
        Fill(kWhite);
        wxPoint body[] = {{1, 6}, {4, 6}, {8, 2}, {8, 14}, {4, 10}, {1, 10}};
        m_Dc.DrawPolygon(6, body);
        m_Dc.SetBrush(*wxTRANSPARENT_BRUSH);
        for (int w = 0; w < waves; ++w)
            m_Dc.DrawArc(10 + 2 * w, 12 - 2 * w, 10 + 2 * w, 4 + 2 * w, 8, 8);
    }
    void Star(const wxColour& colour)
    {
        Pen(colour);
        Fill(colour);
        wxPoint star[] = {{8, 1}, {10, 6}, {15, 6}, {11, 9}, {13, 15}, {8, 11}, {3, 15}, {5, 9}, {1, 6}, {6, 6}};
        m_Dc.DrawPolygon(10, star);
    }
    void Bar(const wxColour& colour, int height)
    {
        Pen(colour);
        Fill(colour);
        m_Dc.DrawRectangle(4, 15 - height, 8, height);
    }
    void Microphone(bool crossed)
    {
        Pen(kWhite);
        Fill(kWhite);
        m_Dc.DrawRoundedRectangle(5, 1, 6, 9, 3);
        m_Dc.DrawLine(8, 10, 8, 14);
        m_Dc.DrawLine(5, 14, 11, 14);
        if (crossed)
        {
            Pen(kOff, 2);
            m_Dc.DrawLine(2, 2, 14, 14);
        }
    }
    wxBitmap Done()
    {
        m_Dc.SelectObject(wxNullBitmap);
        m_Bitmap.SetMask(new wxMask(m_Bitmap, kMask));
        return m_Bitmap;
    }

private:
    wxBitmap m_Bitmap;
    wxMemoryDC m_Dc;
};

wxBitmap RowPicture(int index)
{
    Painter p;
    switch (index)
    {
    case oxRP_ON:
        p.Disc(kOn, kOnDark);
        break;
    case oxRP_OFF:
        p.Disc(kOff, wxColour(120, 20, 20));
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
        p.Disc(kOrange, wxColour(150, 90, 10));
        break;
    case oxRP_ON2:
        p.Disc(kOnDark, kOn);
        break;
    default:
        break; // blank
    }
    return p.Done();
}

} // namespace

wxBitmap oxToolBitmap(int picture)
{
    Painter p;
    switch (picture)
    {
    case oxTP_MIC_OFF:
        p.Microphone(true);
        break;
    case oxTP_CLEAR:
        p.Cross(kOff);
        break;
    case oxTP_USER:
        p.Person(8, kToolPerson);
        break;
    case oxTP_GROUP:
        p.Person(5, kToolPersonBehind);
        p.Person(11, kToolPerson);
        break;
    case oxTP_RED_DISC:
        p.Disc(kOff, wxColour(120, 20, 20));
        break;
    case oxTP_ON_DISC:
        p.Disc(kOn, kOnDark);
        break;
    case oxTP_ORANGE_DISC:
        p.Disc(kOrange, wxColour(150, 90, 10));
        break;
    case oxTP_ON_DISC2:
        p.Disc(kOnDark, kOn);
        break;
    case oxTP_CALL_SEND_OFF:
    case oxTP_CALL_SEND_ON:
        p.Arrow(true, kOn);
        if (picture == oxTP_CALL_SEND_OFF)
            p.Cross(kOff);
        break;
    case oxTP_CALL_RECEIVE_OFF:
    case oxTP_CALL_RECEIVE_ON:
        p.Arrow(false, kOn);
        if (picture == oxTP_CALL_RECEIVE_OFF)
            p.Cross(kOff);
        break;
    case oxTP_VOLUME_OFF:
    case oxTP_VOLUME_1:
    case oxTP_VOLUME_2:
    case oxTP_VOLUME_3:
        p.Speaker(picture - oxTP_VOLUME_OFF);
        break;
    case oxTP_STAR_DARK:
        p.Star(kDarkStar);
        break;
    case oxTP_STAR_GOLD:
        p.Star(kGold);
        break;
    case oxTP_PRIORITY_DEFAULT:
        p.Pen(kGrey, 2);
        p.dc().DrawLine(3, 8, 13, 8);
        break;
    case oxTP_PRIORITY_LOW:
        p.Bar(kOn, 5);
        break;
    case oxTP_PRIORITY_NORMAL:
        p.Bar(kYellow, 9);
        break;
    case oxTP_PRIORITY_HIGH:
        p.Bar(kOff, 14);
        break;
    default:
        break;
    }
    return p.Done();
}

wxImageList* oxCreateChannelRowImages()
{
    auto* images = new wxImageList(16, 16, true, oxRP_COUNT);
    for (int i = 0; i < oxRP_COUNT; ++i)
        images->Add(RowPicture(i));
    return images;
}

wxImageList* oxCreateGroupRowImages()
{
    auto* images = new wxImageList(16, 16, true, 5);
    for (int index : {oxRP_ON, oxRP_OFF, oxRP_MIXED, oxRP_ORANGE, oxRP_ON2})
        images->Add(RowPicture(index));
    return images;
}
