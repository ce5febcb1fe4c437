// What the main window shows at its default size on this toolkit's fonts is
// readable: light text on the dark panes, whole labels and column titles,
// whole numbers, a status field that holds its longest text, tool pictures
// that stand out from their tool bars and show no mask colour, whole labels
// in Configuration Settings, and side panes whose channel table and grid
// share the width.
#include "common/configurationproperties.h"
#include "common/devicehandling.h"
#include "common/deviceview.h"
#include "common/deviceviewlogic.h"
#include "common/filterlist.h"
#include "common/grouplist.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/settingspanel.h"
#include "common/sliderdialog.h"
#include "common/userlist.h"
#include "library/acn/acncomponentinfo.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/filtercombo.h"
#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/mainframefixture.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace
{
// The interface text colour on the dark panes.
constexpr int GREY = 150;

bool AtLeastGrey(const wxColour& colour)
{
    return colour.IsOk() && colour.Red() >= GREY && colour.Green() >= GREY && colour.Blue() >= GREY;
}

wxString Describe(const wxColour& colour)
{
    return colour.IsOk() ? colour.GetAsString(wxC2S_CSS_SYNTAX) : wxString("none");
}

class Readable : public bxtest::MainFrameTest
{
protected:
    void StartWithShow()
    {
        Start();
        oxtest::AddGroup(1, "Stage");
        oxtest::AddGroup(250, "All Call");
        oxtest::AddUser(1, "Lighting Director", {1, 250});
        oxtest::AddUser(120, "Wardrobe", {1});
        oxtest::AddUser(3000, "Security", {250});
        // Loaded objects belong to the side panes' grids, as in use.
        const wxString show = m_Home + "/shows/show.ovx";
        ASSERT_TRUE(m_Frame->SaveFile(show));
        ASSERT_TRUE(m_Frame->LoadFile(show));
        m_Frame->Show();
        bxtest::RunLoopFor(300);
    }
};

TEST_F(Readable, DarkListsShowTheirRowsInLightText)
{
    StartWithShow();
    struct Case
    {
        const char* list;
        oxFilterList* pane;
    };
    const Case cases[] = {{"users", m_Frame->GetUserList()}, {"groups", m_Frame->GetGroupList()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        wxListCtrl* list = c.pane->GetList();
        ASSERT_GT(list->GetItemCount(), 0);
        EXPECT_LT(list->GetBackgroundColour().GetLuminance(), 0.5);
        for (long row = 0; row < list->GetItemCount(); ++row)
            EXPECT_TRUE(AtLeastGrey(list->GetItemTextColour(row)))
                << "row " << row << ": " << Describe(list->GetItemTextColour(row));
    }
}

TEST_F(Readable, TypedFilterTextIsLightAndItsSuggestionDimmerOnTheDarkField)
{
    StartWithShow();
    bxFilterComboCtrl* filter = m_Frame->GetUserList()->GetFilterCombo();
    wxTextCtrl* field = filter->GetTextCtrl();
    field->SetFocus();
    bxtest::RunLoopFor(100);
    wxUIActionSimulator keys;
    keys.Text("na");
    for (int i = 0; i < 100 && field->GetValue() != "name"; ++i)
        bxtest::RunLoopFor(20);
    ASSERT_EQ(field->GetValue(), "name") << "no suggestion after typing";
    ASSERT_EQ(filter->GetCompletionPoint(), 2);

    const wxColour background = field->GetBackgroundColour();
    EXPECT_LT(background.GetLuminance(), 0.5) << Describe(background);
    wxTextAttr typed, suggested;
    ASSERT_TRUE(field->GetStyle(0, typed));
    ASSERT_TRUE(field->GetStyle(3, suggested));
    EXPECT_TRUE(AtLeastGrey(typed.GetTextColour())) << Describe(typed.GetTextColour());
    EXPECT_TRUE(AtLeastGrey(suggested.GetTextColour())) << Describe(suggested.GetTextColour());
    EXPECT_GT(typed.GetTextColour().GetLuminance(), suggested.GetTextColour().GetLuminance() + 0.2)
        << "the suggestion is not dimmer than the typed part";
    if (suggested.HasBackgroundColour())
    {
        EXPECT_LT(suggested.GetBackgroundColour().GetLuminance(), 0.5)
            << "the suggestion sits on " << Describe(suggested.GetBackgroundColour());
    }
    field->Clear();
}

TEST_F(Readable, StatusFieldHoldsItsLongestTexts)
{
    Start();
    m_Frame->Show();
    bxtest::RunLoopFor(200);
    wxStatusBar* status = m_Frame->GetStatusBar();
    wxRect field;
    ASSERT_TRUE(status->GetFieldRect(1, field));
    for (const wxString& text : {oxDeviceCountText(oxMAX_DEVICES), oxSyncStatusText(oxMAX_DEVICES, oxMAX_DEVICES)})
    {
        SCOPED_TRACE(text.ToStdString());
        status->SetStatusText(text, 1);
        // The field's frame and margins take a few pixels on either side.
        EXPECT_GE(field.GetWidth(), status->GetTextExtent(text).GetWidth() + 8);
    }
}

TEST_F(Readable, LabelsColumnTitlesAndNumbersShowWholeAtTheDefaultSize)
{
    StartWithShow();
    g_UserPool->GetList()->at(0)->SetSelected(true);
    auto* pane = dynamic_cast<oxListSidePane*>(m_Frame->GetUserSidePane());
    ASSERT_NE(pane, nullptr);
    bxPropertyGrid* grid = pane->GetGrid();
    // The grid rebuilds from its timer.
    for (int i = 0; i < 100 && grid->GetRoot()->GetChildCount() == 0; ++i)
        bxtest::RunLoopFor(30);
    bxtest::RunLoopFor(300);

    // Every label of the user's settings within the grid's label column.
    ASSERT_TRUE(grid->IsShown());
    int labels = 0;
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it)
    {
        if ((*it)->IsCategory())
            continue;
        ++labels;
        const wxString label = (*it)->GetLabel();
        EXPECT_GE(grid->GetSplitterPosition(), grid->GetMarginWidth() + grid->GetTextExtent(label).GetWidth())
            << label;
    }
    EXPECT_GT(labels, 5);

    // Column titles of the lists and of the channel table, and the largest
    // IDs (after the user's state picture).
    oxBaseChannelList* table = pane->GetChannelTable();
    ASSERT_NE(table, nullptr);
    struct Case
    {
        const char* what;
        wxListCtrl* list;
        int column;
        wxString widest; // text that must show whole in that column
        int picture;
    };
    const Case cases[] = {{"user IDs", m_Frame->GetUserList()->GetList(), 0, "3000", 16},
                          {"user names", m_Frame->GetUserList()->GetList(), 1, "Lighting Director", 0},
                          {"group IDs", m_Frame->GetGroupList()->GetList(), 0, "250", 0},
                          {"channel table", table, 0, wxString(), 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.list->GetColumnCount(), 1);
        for (int column = 0; column < c.list->GetColumnCount(); ++column)
        {
            wxListItem item;
            item.SetMask(wxLIST_MASK_TEXT);
            c.list->GetColumn(column, item);
            EXPECT_GE(c.list->GetColumnWidth(column), c.list->GetTextExtent(item.GetText()).GetWidth() + 8)
                << item.GetText();
        }
        if (!c.widest.empty())
        {
            EXPECT_GE(c.list->GetColumnWidth(c.column), c.picture + c.list->GetTextExtent(c.widest).GetWidth() + 8);
        }
    }
    g_UserPool->GetList()->at(0)->SetSelected(false);
}

TEST_F(Readable, ANarrowedSidePaneKeepsItsTableAndGridInSight)
{
    StartWithShow();
    g_UserPool->GetList()->at(0)->SetSelected(true);
    auto* pane = dynamic_cast<oxListSidePane*>(m_Frame->GetUserSidePane());
    ASSERT_NE(pane, nullptr);
    bxPropertyGrid* grid = pane->GetGrid();
    for (int i = 0; i < 100 && grid->GetRoot()->GetChildCount() == 0; ++i)
        bxtest::RunLoopFor(30);
    bxtest::RunLoopFor(300);
    // Then the lists are widened by their sashes and leave the side pane
    // little room.
    oxAuiManager& dock = m_Frame->GetAuiManager();
    dock.GetPane(m_Frame->GetGroupListPane()).MinSize(wxSize(560, 200));
    dock.GetPane(m_Frame->GetDeviceViewPane()).MinSize(wxSize(560, 300));
    dock.Update();
    bxtest::RunLoopFor(300);

    const wxRect area(wxPoint(0, 0), grid->GetParent()->GetClientSize());
    ASSERT_LT(area.width, 500) << "the pane was not narrowed";
    wxWindow* table = pane->GetChannelTable();
    ASSERT_NE(table, nullptr);
    // The table's panel is the splitter's other window.
    wxWindow* tableSide = table;
    while (tableSide->GetParent() != grid->GetParent())
        tableSide = tableSide->GetParent();
    for (wxWindow* side : {static_cast<wxWindow*>(grid), tableSide})
    {
        const wxRect shown = side->GetRect().Intersect(area);
        EXPECT_GE(shown.width, 100) << side->GetName() << " at " << side->GetRect().x << " width "
                                    << side->GetRect().width << " in " << area.width;
    }
    g_UserPool->GetList()->at(0)->SetSelected(false);
}

TEST_F(Readable, AddPropertiesBoxesShowTheirLabelsWhole)
{
    Start();
    oxConfigurationProperties dialog(m_Frame, wxID_ANY, "Configuration Settings");
    dialog.Show();
    dialog.GetBook()->SetSelection(oxConfigurationProperties::PAGE_USER_INTERFACE);
    oxConfigurationPropertyPanel* page = dialog.GetPage(oxConfigurationProperties::PAGE_USER_INTERFACE);
    ASSERT_NE(page, nullptr);
    wxCommandEvent preset(wxEVT_BUTTON, oxConfigurationPropertyPanel::ID_ADD);
    page->GetEventHandler()->ProcessEvent(preset);
    int boxes = 0;
    page->CallAfter([&] {
        bxtest::RunLoopFor(200);
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* chooser = dynamic_cast<wxDialog*>(window);
            if (!chooser || !chooser->IsModal())
                continue;
            for (wxWindow* child : chooser->GetChildren())
                if (auto* box = dynamic_cast<wxStaticBox*>(child))
                {
                    ++boxes;
                    EXPECT_GE(box->GetSize().GetWidth(), box->GetTextExtent(box->GetLabel()).GetWidth() + 8)
                        << box->GetLabel();
                }
            chooser->EndModal(wxID_CANCEL);
        }
    });
    wxCommandEvent add(wxEVT_BUTTON, oxConfigurationPropertyPanel::ID_ADD_PROPERTY);
    page->GetEventHandler()->ProcessEvent(add);
    EXPECT_GT(boxes, 1);
    dialog.Hide();
}

// The mean lightness of a picture's visible pixels, weighted by their
// opacity.
double MeanLuminance(const wxImage& image)
{
    double sum = 0;
    double weight = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if (image.IsTransparent(x, y))
                continue;
            const double alpha = image.HasAlpha() ? image.GetAlpha(x, y) / 255.0 : 1.0;
            sum += alpha * wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetLuminance();
            weight += alpha;
        }
    return weight > 0 ? sum / weight : 1.0;
}

TEST_F(Readable, ToolPicturesStandOutFromTheLightToolBars)
{
    Start();
    auto* pane = dynamic_cast<oxListSidePane*>(m_Frame->GetUserSidePane());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetChannelTable(), nullptr);
    // The main tool bar's pictures come from the theme; the channel
    // table's person pictures are drawn here.
    struct Case
    {
        const char* bar;
        wxToolBar* toolBar;
        std::vector<wxString> tools; // short help texts; empty: every tool
    };
    const Case cases[] = {
        {"main", m_Frame->GetToolBar(), {}},
        {"user channel table",
         pane->GetChannelTable()->GetToolBar(),
         {"Set User", "Set Group", "Display User", "Display Group"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bar);
        ASSERT_NE(c.toolBar, nullptr);
        const double background = c.toolBar->GetBackgroundColour().GetLuminance();
        ASSERT_GT(background, 0.5);
        size_t checked = 0;
        for (size_t i = 0; i < c.toolBar->GetToolsCount(); ++i)
        {
            const wxToolBarToolBase* tool = c.toolBar->GetToolByPos(static_cast<int>(i));
            if (tool->IsControl() || tool->IsSeparator())
                continue;
            const wxString name = c.tools.empty() ? tool->GetLabel() : tool->GetShortHelp();
            if (!c.tools.empty() && std::find(c.tools.begin(), c.tools.end(), name) == c.tools.end())
                continue;
            ++checked;
            const wxImage picture = tool->GetNormalBitmap().ConvertToImage();
            EXPECT_LT(MeanLuminance(picture), background - 0.3) << name;
        }
        EXPECT_EQ(checked, c.tools.empty() ? c.toolBar->GetToolsCount() : c.tools.size());
    }
}

// What the display shows in a rectangle of the screen.
wxImage ScreenImage(const wxRect& rect)
{
    wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC display;
        memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &display, rect.GetX(), rect.GetY());
    }
    return bitmap.ConvertToImage();
}

// The contrast ratio of two colours as the accessibility guidelines define
// it: 1 for equal colours, 21 for black on white.
double ContrastRatio(const wxColour& a, const wxColour& b)
{
    auto luminance = [](const wxColour& c) {
        auto linear = [](int channel) {
            const double v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.Red()) + 0.7152 * linear(c.Green()) + 0.0722 * linear(c.Blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far the text drawn in a rectangle of the screen stands out from the
// rectangle's most common colour (its background): the contrast of the
// pixel that differs most on the text's side, darker on a light background
// and lighter on a dark one, which the stems of the letters reach. Lighter
// shapes on a light background (a slider's knob) are no text.
double TextContrast(const wxRect& rect, wxColour* background = nullptr)
{
    const wxImage image = ScreenImage(rect);
    std::map<unsigned long, int> counts;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ++counts[(unsigned long)image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y)];
    if (counts.empty())
        return 1;
    auto colour = [](unsigned long rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); };
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const wxColour back = colour(most->first);
    if (background)
        *background = back;
    // Middle grey: as much contrast to black as to white.
    const bool lightBackground = ContrastRatio(back, *wxBLACK) > ContrastRatio(back, *wxWHITE);
    const double backLight = ContrastRatio(back, *wxBLACK);
    double best = 1;
    for (const auto& entry : counts)
    {
        const wxColour pixel = colour(entry.first);
        const bool darker = ContrastRatio(pixel, *wxBLACK) < backLight;
        if (darker == lightBackground)
            best = std::max(best, ContrastRatio(back, pixel));
    }
    return best;
}

constexpr double READABLE_CONTRAST = 4.5;

TEST_F(Readable, VolumeSliderShowsItsValueReadably)
{
    Start();
    m_Frame->Show();
    auto* dialog = new oxSliderDialog;
    ASSERT_TRUE(dialog->Create(m_Frame, "Volume (in dB)", 0, -37, 12));
    dialog->GetTimer().Stop();
    dialog->Move(100, 100);
    dialog->Show();
    dialog->Raise();
    bxtest::RunLoopFor(400);
    // The value shows between the dialog's title text and the slider's
    // trough.
    const wxWindow* title = nullptr;
    for (const wxWindow* child : dialog->GetPanel()->GetChildren())
        if (auto* text = dynamic_cast<const wxStaticText*>(child); text && text->GetLabel() == "Volume (in dB)")
            title = text;
    ASSERT_NE(title, nullptr);
    const wxRect slider(dialog->GetSlider()->GetScreenPosition(), dialog->GetSlider()->GetSize());
    const int top = title->GetScreenPosition().y + title->GetSize().GetHeight();
    const wxRect value(slider.GetLeft(), top, slider.GetWidth(), slider.GetTop() + slider.GetHeight() * 2 / 5 - top);
    wxColour background;
    const double contrast = TextContrast(value, &background);
    EXPECT_GE(contrast, READABLE_CONTRAST) << "on " << Describe(background);
    EXPECT_EQ(background, wxColour(150, 150, 150));
    dialog->Destroy();
}

TEST_F(Readable, DeviceListHeadersStandOut)
{
    Start();
    auto* device = new oxOrvaneDevice();
    device->m_DeviceName.SetValue("Belt Pack 1");
    g_DevicePool->Add(device);
    Command(oxOrvaneControlFrame::ID_SHOW_DEVICES);
    m_Frame->Show();
    m_Frame->Raise();
    bxtest::RunLoopFor(400);
    wxDataViewCtrl* grid = m_Frame->GetDeviceView()->GetGrid();
    ASSERT_TRUE(grid->IsShownOnScreen());
    // The headings fill the band above the first row.
    const wxRect row = grid->GetItemRect(wxDataViewItem(device), grid->GetColumn(0));
    ASSERT_GT(row.GetTop(), 10);
    int width = 0;
    for (unsigned c = 0; c < grid->GetColumnCount(); ++c)
        width += grid->GetColumn(c)->GetWidth();
    const wxRect headers(grid->GetScreenPosition(), wxSize(std::min(width, grid->GetSize().GetWidth()), row.GetTop()));
    wxColour background;
    const double contrast = TextContrast(headers, &background);
    EXPECT_GE(contrast, READABLE_CONTRAST) << "on " << Describe(background);
    EXPECT_TRUE(CloseAnswering(wxNO));
}

} // namespace

namespace
{
// Every window of a kind under a window, the window itself included.
template <typename T>
void CollectWindows(wxWindow* window, std::vector<T*>& found)
{
    if (auto* wanted = dynamic_cast<T*>(window))
        found.push_back(wanted);
    for (wxWindow* child : window->GetChildren())
        CollectWindows(child, found);
}

// A picture as it shows on a background: its mask or alpha applied.
struct ShownPixel
{
    wxColour colour;
    int alpha; // 0 to 255: how much of the picture covers the background
};

std::vector<ShownPixel> Compose(const wxBitmap& bitmap, const wxColour& background)
{
    std::vector<ShownPixel> pixels;
    if (!bitmap.IsOk())
        return pixels;
    const wxImage image = bitmap.ConvertToImage();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if (image.HasMask() && image.IsTransparent(x, y))
                continue;
            const int alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            if (alpha == 0)
                continue;
            auto mix = [&](unsigned char picture, unsigned char behind) {
                return static_cast<unsigned char>((picture * alpha + behind * (255 - alpha) + 127) / 255);
            };
            pixels.push_back({wxColour(mix(image.GetRed(x, y), background.Red()),
                                       mix(image.GetGreen(x, y), background.Green()),
                                       mix(image.GetBlue(x, y), background.Blue())),
                              alpha});
        }
    return pixels;
}

// Relative luminance and contrast ratio as the accessibility guidelines
// define them (sRGB).
double RelativeLuminance(const wxColour& colour)
{
    auto linear = [](unsigned char value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red()) + 0.7152 * linear(colour.Green()) + 0.0722 * linear(colour.Blue());
}

double Contrast(const wxColour& a, const wxColour& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool NearMagenta(const wxColour& colour)
{
    // Red and blue both well above green, and close to each other.
    return std::min(colour.Red(), colour.Blue()) > colour.Green() + 80 &&
           std::abs(colour.Red() - colour.Blue()) < 70;
}

// Every picture the main window's tool bars and lists show, with the
// background it shows on.
struct ShownPicture
{
    wxString where;
    wxBitmap bitmap;
    wxColour background;
};

// The colour a window is drawn with on the screen: the commonest colour of
// a row of its pixels near its top. A colour asked of the window may not be
// the one drawn: a tool bar can hold its pane's colour while the theme
// draws it in its own.
wxColour DrawnColour(wxWindow* window)
{
    if (!window->IsShownOnScreen())
        return window->GetBackgroundColour();
    // Only the part its parents show: a tool bar in a scrolled area is as
    // wide as its tools.
    wxRect rect = window->GetScreenRect().Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    for (wxWindow* parent = window->GetParent(); parent; parent = parent->GetParent())
        rect.Intersect(wxRect(parent->ClientToScreen(wxPoint(0, 0)), parent->GetClientSize()));
    if (rect.width <= 0 || rect.height < 3)
        return window->GetBackgroundColour();
    wxBitmap shot(rect.width, 1, 24);
    {
        wxMemoryDC memory(shot);
        wxScreenDC screen;
        memory.Blit(0, 0, rect.width, 1, &screen, rect.x, rect.y + 1);
    }
    const wxImage row = shot.ConvertToImage();
    std::map<unsigned long, int> counts;
    for (int x = 0; x < row.GetWidth(); ++x)
        ++counts[(row.GetRed(x, 0) << 16) | (row.GetGreen(x, 0) << 8) | row.GetBlue(x, 0)];
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    return wxColour((commonest->first >> 16) & 0xff, (commonest->first >> 8) & 0xff, commonest->first & 0xff);
}

std::vector<ShownPicture> ShownPictures(wxWindow* frame, bool toolsOnly)
{
    std::vector<ShownPicture> pictures;
    std::vector<wxToolBar*> bars;
    CollectWindows(frame, bars);
    for (wxToolBar* bar : bars)
        for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            if (tool->IsControl() || tool->IsSeparator())
                continue;
            const wxString help = tool->GetShortHelp().empty() ? tool->GetLabel() : tool->GetShortHelp();
            pictures.push_back({bar->GetParent()->GetName() + " / " + help, tool->GetNormalBitmap(), DrawnColour(bar)});
        }
    if (toolsOnly)
        return pictures;
    std::vector<wxListCtrl*> lists;
    CollectWindows(frame, lists);
    for (wxListCtrl* list : lists)
        if (wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL))
            for (int i = 0; i < images->GetImageCount(); ++i)
                pictures.push_back({wxString::Format("%s picture %d", list->GetName(), i), images->GetBitmap(i),
                                    list->GetBackgroundColour()});
    return pictures;
}

TEST_F(Readable, DrawnPicturesShowNoMaskColourAtTheirEdges)
{
    Start();
    const std::vector<ShownPicture> pictures = ShownPictures(m_Frame, false);
    ASSERT_GT(pictures.size(), 40u);
    for (const ShownPicture& picture : pictures)
    {
        int magenta = 0;
        for (const ShownPixel& pixel : Compose(picture.bitmap, picture.background))
            magenta += NearMagenta(pixel.colour);
        EXPECT_EQ(magenta, 0) << picture.where;
    }
}

TEST_F(Readable, EveryToolPictureStandsOutFromItsBar)
{
    Start();
    m_Frame->Show();
    bxtest::RunLoopFor(300);
    const std::vector<ShownPicture> pictures = ShownPictures(m_Frame, true);
    ASSERT_GT(pictures.size(), 30u);
    for (const ShownPicture& picture : pictures)
    {
        // Most of what the picture covers stands out from the bar by 3:1, not
        // only a rim or a stroke across it.
        int covering = 0;
        int standing = 0;
        for (const ShownPixel& pixel : Compose(picture.bitmap, picture.background))
        {
            if (pixel.alpha < 128)
                continue;
            ++covering;
            standing += Contrast(pixel.colour, picture.background) >= 3.0;
        }
        EXPECT_GT(covering, 0) << picture.where;
        EXPECT_GE(2 * standing, covering) << picture.where << ": " << standing << " of " << covering
                                          << " pixels stand out from " << Describe(picture.background);
    }
}

// How far apart two colours look: the distance of their CIE L*a*b*
// coordinates (CIE76). About 2 is the least an eye tells apart; 20 and
// more are plainly different colours.
double ColourDistance(const wxColour& a, const wxColour& b)
{
    auto lab = [](const wxColour& c, double out[3]) {
        auto linear = [](unsigned char value) {
            const double v = value / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double r = linear(c.Red()), g = linear(c.Green()), bl = linear(c.Blue());
        const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047,
                               0.2126 * r + 0.7152 * g + 0.0722 * bl,
                               (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883};
        double f[3];
        for (int i = 0; i < 3; ++i)
            f[i] = xyz[i] > 0.008856 ? std::cbrt(xyz[i]) : 7.787 * xyz[i] + 16.0 / 116.0;
        out[0] = 116 * f[1] - 16;
        out[1] = 500 * (f[0] - f[1]);
        out[2] = 200 * (f[1] - f[2]);
    };
    double la[3], lb[3];
    lab(a, la);
    lab(b, lb);
    return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                     (la[2] - lb[2]) * (la[2] - lb[2]));
}

constexpr double PLAINLY_DIFFERENT = 20;

// The colour a list paints a selected row with: what the renderer in use
// draws for it.
wxColour SelectedRowColour(wxWindow* list, int flags)
{
    wxBitmap bitmap(24, 24, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        wxRendererNative::Get().DrawItemSelectionRect(list, dc, wxRect(0, 0, 24, 24), flags);
    }
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(12, 12), image.GetGreen(12, 12), image.GetBlue(12, 12));
}

// The row pictures of every list of the main window, the device list's
// included, each list's pictures together.
std::map<wxString, std::vector<wxBitmap>> RowPictures(oxOrvaneControlFrame* frame)
{
    std::map<wxString, std::vector<wxBitmap>> pictures;
    std::vector<wxListCtrl*> lists;
    CollectWindows(frame, lists);
    for (wxListCtrl* list : lists)
        if (wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL))
            for (int i = 0; i < images->GetImageCount(); ++i)
                pictures[list->GetName() + wxString::Format(" %p", static_cast<void*>(list))].push_back(
                    images->GetBitmap(i));
    if (bxBaseDataViewPropertyGrid* grid = frame->GetDeviceView()->GetGrid())
        if (bxObjectWithPropertiesDVModel* model = grid->GetDVModel(); model && model->m_ImageList)
            for (int i = 0; i < model->m_ImageList->GetImageCount(); ++i)
                pictures["device list"].push_back(model->m_ImageList->GetBitmap(i));
    return pictures;
}

// Pixels at the outer edge of a picture that hide the background whole and
// are darker than both the background and anything the picture covers
// whole inside its edges: the dark rim a picture drawn on black and masked
// by that colour keeps where its smoothed edges mixed with the black. A
// picture drawn with an alpha channel lets the background through its
// smoothed edges instead.
int DarkRimPixels(const wxBitmap& bitmap, const wxColour& background)
{
    const wxImage image = bitmap.ConvertToImage();
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    auto alphaAt = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || (image.HasMask() && image.IsTransparent(x, y)))
            return 0;
        return image.HasAlpha() ? static_cast<int>(image.GetAlpha(x, y)) : 255;
    };
    auto shownAt = [&](int x, int y) {
        const int alpha = alphaAt(x, y);
        auto mix = [&](unsigned char p, unsigned char q) {
            return static_cast<unsigned char>((p * alpha + q * (255 - alpha) + 127) / 255);
        };
        return wxColour(mix(image.GetRed(x, y), background.Red()), mix(image.GetGreen(x, y), background.Green()),
                        mix(image.GetBlue(x, y), background.Blue()));
    };
    auto covered4 = [&](int x, int y) {
        return alphaAt(x - 1, y) > 0 && alphaAt(x + 1, y) > 0 && alphaAt(x, y - 1) > 0 && alphaAt(x, y + 1) > 0;
    };
    // The darkest the picture is where it covers its background whole,
    // inside its edges.
    double inside = 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alphaAt(x, y) == 255 && covered4(x, y))
                inside = std::min(inside, RelativeLuminance(shownAt(x, y)));
    if (inside > 1)
        return 0; // thin strokes only: no inside to compare with
    const double least = std::min(inside, RelativeLuminance(background));
    int rim = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alphaAt(x, y) == 255 && !covered4(x, y))
                rim += RelativeLuminance(shownAt(x, y)) < 0.7 * least - 0.005;
    return rim;
}

// Every picture of the tool bars and lists, the device list's included, on
// every background it shows on (a list's rows, a selected row, its tool
// bar): no dark rim at its edges.
TEST_F(Readable, DrawnPicturesShowNoDarkRimOnTheirBackgrounds)
{
    Start();
    m_Frame->Show();
    bxtest::RunLoopFor(300);
    // The main tool bar's pictures are the theme's; the rest are drawn here.
    std::vector<ShownPicture> pictures;
    for (const ShownPicture& picture : ShownPictures(m_Frame, false))
        if (!picture.where.StartsWith(m_Frame->GetName() + " / "))
            pictures.push_back(picture);
    wxListCtrl* anyList = m_Frame->GetUserList()->GetList();
    const wxColour selected = SelectedRowColour(anyList, wxCONTROL_SELECTED);
    size_t tools = 0;
    for (const ShownPicture& picture : ShownPictures(m_Frame, true))
        tools += !picture.where.StartsWith(m_Frame->GetName() + " / ");
    // List pictures on a selected row too.
    for (size_t i = tools, count = pictures.size(); i < count; ++i)
        pictures.push_back({pictures[i].where + " selected", pictures[i].bitmap, selected});
    for (const auto& list : RowPictures(m_Frame))
        if (list.first == "device list")
            for (size_t i = 0; i < list.second.size(); ++i)
                for (const wxColour& background : {m_Frame->GetDeviceView()->GetGrid()->GetBackgroundColour(), selected})
                    pictures.push_back({wxString::Format("device list picture %zu on %s", i, Describe(background)),
                                        list.second[i], background});
    ASSERT_GT(pictures.size(), 60u);
    for (const ShownPicture& picture : pictures)
        EXPECT_EQ(DarkRimPixels(picture.bitmap, picture.background), 0) << picture.where;
}

// A picture on a selected row: most of what it covers stands plainly apart
// from the selection, and pictures of different meaning stay apart from
// each other there.
TEST_F(Readable, EveryRowPictureStaysDistinctOnASelectedRow)
{
    Start();
    m_Frame->Show();
    bxtest::RunLoopFor(300);
    const std::map<wxString, std::vector<wxBitmap>> lists = RowPictures(m_Frame);
    ASSERT_GE(lists.size(), 4u);
    wxListCtrl* anyList = m_Frame->GetUserList()->GetList();
    const struct
    {
        const char* row;
        wxColour colour;
    } rows[] = {{"a selected row", SelectedRowColour(anyList, wxCONTROL_SELECTED)},
                {"a selected row with the focus", SelectedRowColour(anyList, wxCONTROL_SELECTED | wxCONTROL_FOCUSED)}};
    for (const auto& row : rows)
        for (const auto& list : lists)
        {
            SCOPED_TRACE(testing::Message() << list.first << " on " << row.row << " " << Describe(row.colour));
            std::vector<std::vector<ShownPixel>> shown;
            std::vector<wxImage> raw;
            for (size_t i = 0; i < list.second.size(); ++i)
            {
                shown.push_back(Compose(list.second[i], row.colour));
                raw.push_back(list.second[i].ConvertToImage());
                int covering = 0;
                int apart = 0;
                for (const ShownPixel& pixel : shown.back())
                {
                    if (pixel.alpha < 128)
                        continue;
                    ++covering;
                    apart += ColourDistance(pixel.colour, row.colour) >= PLAINLY_DIFFERENT;
                }
                if (covering == 0)
                    continue; // a blank picture
                EXPECT_GE(2 * apart, covering) << "picture " << i << ": " << apart << " of " << covering
                                               << " pixels stand apart";
            }
            // Pictures drawn alike stand for the same thing; others differ in
            // more than a few pixels.
            for (size_t i = 0; i < list.second.size(); ++i)
                for (size_t j = i + 1; j < list.second.size(); ++j)
                {
                    const wxImage& a = raw[i];
                    const wxImage& b = raw[j];
                    if (a.GetSize() != b.GetSize())
                        continue;
                    bool alike = true;
                    for (int y = 0; y < a.GetHeight() && alike; ++y)
                        for (int x = 0; x < a.GetWidth() && alike; ++x)
                            alike = a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
                                    a.GetBlue(x, y) == b.GetBlue(x, y) &&
                                    (a.HasAlpha() ? a.GetAlpha(x, y) : 255) == (b.HasAlpha() ? b.GetAlpha(x, y) : 255);
                    if (alike)
                        continue;
                    // Compare what shows at each place of the row.
                    auto shownAt = [&](const wxImage& image, int x, int y) {
                        const int alpha = image.HasAlpha() ? image.GetAlpha(x, y) : (image.IsTransparent(x, y) ? 0 : 255);
                        auto mix = [&](unsigned char p, unsigned char q) {
                            return static_cast<unsigned char>((p * alpha + q * (255 - alpha) + 127) / 255);
                        };
                        return wxColour(mix(image.GetRed(x, y), row.colour.Red()),
                                        mix(image.GetGreen(x, y), row.colour.Green()),
                                        mix(image.GetBlue(x, y), row.colour.Blue()));
                    };
                    int differing = 0;
                    for (int y = 0; y < a.GetHeight(); ++y)
                        for (int x = 0; x < a.GetWidth(); ++x)
                            differing += ColourDistance(shownAt(a, x, y), shownAt(b, x, y)) >= PLAINLY_DIFFERENT;
                    EXPECT_GE(differing, 10) << "pictures " << i << " and " << j << " look alike";
                }
        }
}

} // namespace

namespace
{
TEST_F(Readable, ConfigurationSettingsShowEveryLabelWholeOnEveryPage)
{
    Start();
    oxConfigurationProperties dialog(m_Frame, wxID_ANY, "Configuration Settings");
    dialog.Show();
    bxtest::RunLoopFor(200);
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(dialog.GetScreenRect())) << "the dialog reaches past the screen";
    int checked = 0;
    for (size_t page = 0; page < dialog.GetBook()->GetPageCount(); ++page)
    {
        dialog.GetBook()->SetSelection(page);
        bxtest::RunLoopFor(300);
        bxPropertyGrid* grid = dialog.GetPage(static_cast<oxConfigurationProperties::Page>(page))->GetGrid();
        SCOPED_TRACE(dialog.GetBook()->GetPageText(page).ToStdString());
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it)
        {
            if ((*it)->IsCategory())
                continue;
            ++checked;
            EXPECT_GE(grid->GetSplitterPosition(), grid->GetMarginWidth() + grid->GetTextExtent((*it)->GetLabel()).x)
                << (*it)->GetLabel() << " in a grid " << grid->GetSize().x << " wide";
        }
    }
    EXPECT_GT(checked, 20);
    dialog.Hide();
}
} // namespace

namespace
{
class SidePaneWidth : public Readable
{
protected:
    struct Owner
    {
        const char* kind;
        wxWindow* pane;
        bxObjectWithProperties* object;
    };

    // A show with groups and users and three devices in the list.
    std::vector<Owner> StartWithOwners()
    {
        StartWithShow();
        // Devices are edited in their side pane's grid, as discovered ones.
        auto* devicePane = dynamic_cast<oxListSidePane*>(m_Frame->GetDeviceSidePane());
        EXPECT_TRUE(devicePane && devicePane->GetSettingsPanel());
        bxPropertyGrid* deviceGrid =
            devicePane && devicePane->GetSettingsPanel() ? devicePane->GetSettingsPanel()->GetPropertyGrid() : nullptr;
        for (unsigned i = 0; i < 3; ++i)
        {
            bxAcnComponentInfo info;
            info.m_AddressCount = 1;
            info.m_Addresses[0] = bxtest::Ip(127, 0, 0, 2 + i);
            auto* device = new oxOrvaneDevice(deviceGrid, &info);
            device->m_DeviceName.SetValue(wxString::Format("Belt Pack %u", i + 1));
            g_DevicePool->Add(device);
        }
        bxtest::RunLoopFor(200);
        return {{"user", m_Frame->GetUserSidePane(), g_UserPool->GetList()->at(0)},
                {"group", m_Frame->GetGroupSidePane(), g_GroupPool->GetList()->at(0)},
                {"device", m_Frame->GetDeviceSidePane(), g_DevicePool->GetList()->at(0)}};
    }

    // Shows the owner's side pane with the owner selected, once its grid
    // shows the owner's settings.
    oxSettingsPanel* Select(const Owner& owner)
    {
        oxShowSidePane(&m_Frame->GetAuiManager(), owner.pane);
        owner.object->SetSelected(true);
        auto* side = dynamic_cast<oxListSidePane*>(owner.pane);
        if (!side || !side->GetSettingsPanel())
            return nullptr;
        bxPropertyGrid* grid = side->GetSettingsPanel()->GetPropertyGrid();
        for (int i = 0; i < 100 && grid->GetRoot()->GetChildCount() == 0; ++i)
            bxtest::RunLoopFor(30);
        bxtest::RunLoopFor(300);
        return side->GetSettingsPanel();
    }

    static int ColumnsWidth(wxListCtrl* table)
    {
        int width = 0;
        for (int c = 0; c < table->GetColumnCount(); ++c)
            width += table->GetColumnWidth(c);
        return width;
    }

    // How far the table's last column reaches past what its pane shows of
    // it (0 or less: every column in view).
    static int ColumnsHidden(wxListCtrl* table)
    {
        int visibleRight = table->GetScreenRect().x + table->GetSize().x;
        for (wxWindow* parent = table->GetParent(); parent && !parent->IsTopLevel(); parent = parent->GetParent())
            visibleRight = std::min(visibleRight, parent->ClientToScreen(wxPoint(parent->GetClientSize().x, 0)).x);
        return table->ClientToScreen(wxPoint(ColumnsWidth(table), 0)).x - visibleRight;
    }

    // The right edge on screen of what the table's panes show of it.
    static int VisibleRight(wxWindow* window)
    {
        int right = window->GetScreenRect().x + window->GetSize().x;
        for (wxWindow* parent = window->GetParent(); parent && !parent->IsTopLevel(); parent = parent->GetParent())
            right = std::min(right, parent->ClientToScreen(wxPoint(parent->GetClientSize().x, 0)).x);
        return right;
    }

    static void ExpectLabelsWhole(bxPropertyGrid* grid)
    {
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it)
        {
            if (!(*it)->IsCategory())
            {
                EXPECT_GE(grid->GetSplitterPosition(),
                          grid->GetMarginWidth() + grid->GetTextExtent((*it)->GetLabel()).GetWidth())
                    << (*it)->GetLabel();
            }
        }
    }

    // Drags the sash of a splitter sideways with the mouse.
    static void DragSash(wxSplitterWindow* splitter, int by)
    {
        const wxPoint from = splitter->ClientToScreen(
            wxPoint(splitter->GetSashPosition() + splitter->GetSashSize() / 2, splitter->GetClientSize().y / 2));
        wxUIActionSimulator mouse;
        mouse.MouseMove(from);
        bxtest::RunLoopFor(100);
        mouse.MouseDown();
        bxtest::RunLoopFor(100);
        for (int step = 1; step <= 4; ++step)
        {
            mouse.MouseMove(from + wxPoint(by * step / 4, 0));
            bxtest::RunLoopFor(60);
        }
        mouse.MouseUp();
        bxtest::RunLoopFor(300);
    }
};

// Every channel column shows beside the grid, whose labels stay whole, in a
// window wide enough for both as they like (as an operator makes it on a
// wide screen), and in one that leaves the grid less than its labels twice
// over but room for its labels and more than a few characters of values
// (a wide screen at a large font): there the grid's values give way first,
// and "Priority" is not cut to "Norma".
TEST_F(SidePaneWidth, EveryChannelColumnShowsBesideTheGridWhereTheWindowHasRoom)
{
    const std::vector<Owner> owners = StartWithOwners();
    const struct
    {
        const char* what;
        bool gridAsItLikes;
    } widths[] = {{"the grid as it likes", true}, {"the grid's values with room to spare", false}};
    for (const auto& width : widths)
        for (const Owner& owner : owners)
        {
            SCOPED_TRACE(testing::Message() << owner.kind << ", " << width.what);
            oxSettingsPanel* panel = Select(owner);
            ASSERT_NE(panel, nullptr);
            wxListCtrl* table = panel->GetChannelList();
            ASSERT_NE(table, nullptr);
            ASSERT_GT(table->GetItemCount(), 0);
            bxPropertyGrid* grid = panel->GetPropertyGrid();
            const int labels = grid->GetLabelFitWidth();
            if (width.gridAsItLikes)
            {
                const int wanted = ColumnsWidth(table) + 2 * labels + 80;
                const int missing = wanted - panel->GetClientSize().x;
                if (missing > 0)
                    m_Frame->SetSize(m_Frame->GetSize().x + missing, m_Frame->GetSize().y);
                bxtest::RunLoopFor(400);
                ASSERT_GE(panel->GetClientSize().x, wanted);
            }
            else
            {
                const int values = 10 * grid->GetCharWidth();
                ASSERT_GT(labels, values) << "the grid's labels leave its values nothing to spare";
                const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, panel);
                const int wanted =
                    ColumnsWidth(table) + scrollBar + 4 + panel->GetSashSize() + labels + values + scrollBar;
                m_Frame->SetSize(m_Frame->GetSize().x + wanted - panel->GetClientSize().x, m_Frame->GetSize().y);
                bxtest::RunLoopFor(400);
                ASSERT_NEAR(panel->GetClientSize().x, wanted, 2);
            }
            EXPECT_LE(ColumnsHidden(table), 0) << "sash at " << panel->GetSashPosition() << " of "
                                               << panel->GetClientSize().x << ", columns " << ColumnsWidth(table);
            ExpectLabelsWhole(grid);
            owner.object->SetSelected(false);
            m_Frame->SetSize(1245, 700);
            bxtest::RunLoopFor(200);
        }
}

TEST_F(SidePaneWidth, AtTheDefaultSizeTheSashMovesBothWaysWidthIsSharedAndHiddenColumnsScrollIntoView)
{
    const std::vector<Owner> owners = StartWithOwners();
    oxSettingsPanel* panel = Select(owners[0]);
    ASSERT_NE(panel, nullptr);
    wxListCtrl* table = panel->GetChannelList();
    ExpectLabelsWhole(panel->GetPropertyGrid());

    struct Drag
    {
        const char* way;
        int by;
    };
    for (const Drag& drag : {Drag{"right", 120}, Drag{"left", -120}})
    {
        SCOPED_TRACE(drag.way);
        const int before = panel->GetSashPosition();
        DragSash(panel, drag.by);
        EXPECT_NEAR(panel->GetSashPosition() - before, drag.by, 10) << "from " << before;
    }

    // A wider window widens both sides.
    const wxSize tableBefore = panel->GetWindow1()->GetSize();
    const wxSize gridBefore = panel->GetWindow2()->GetSize();
    m_Frame->SetSize(m_Frame->GetSize().x + 300, m_Frame->GetSize().y);
    bxtest::RunLoopFor(400);
    EXPECT_GE(panel->GetWindow1()->GetSize().x - tableBefore.x, 100);
    EXPECT_GE(panel->GetWindow2()->GetSize().x - gridBefore.x, 100);

    // What still does not fit comes into view when scrolled to.
    m_Frame->SetSize(1245, 700);
    bxtest::RunLoopFor(300);
    auto* scrolled = dynamic_cast<wxScrolledWindow*>(table->GetParent());
    ASSERT_NE(scrolled, nullptr);
    if (ColumnsHidden(table) > 0)
    {
        scrolled->Scroll(scrolled->GetVirtualSize().x, 0);
        bxtest::RunLoopFor(200);
        EXPECT_LE(ColumnsHidden(table), 0) << "scrolled to " << scrolled->GetViewStart().x;
    }
}
// The sash dragged as far as it goes either way leaves the other side
// room for a dozen characters of the font in use, at any font size.
TEST_F(SidePaneWidth, NeitherSideNarrowsBelowADozenCharactersOfTheFont)
{
    const std::vector<Owner> owners = StartWithOwners();
    oxSettingsPanel* panel = Select(owners[0]);
    ASSERT_NE(panel, nullptr);
    const int dozen = 12 * panel->GetCharWidth();
    struct Drag
    {
        const char* way;
        int by;
        wxWindow* kept;
    };
    const Drag drags[] = {{"to the left", -1500, panel->GetWindow1()}, {"to the right", 1500, panel->GetWindow2()}};
    for (const Drag& drag : drags)
    {
        SCOPED_TRACE(drag.way);
        DragSash(panel, drag.by);
        EXPECT_GE(drag.kept->GetSize().GetWidth(), dozen)
            << "sash at " << panel->GetSashPosition() << " of " << panel->GetClientSize().x;
        // Back to the middle for the next drag.
        DragSash(panel, -drag.by / 2);
    }
    owners[0].object->SetSelected(false);
}

// A show whose channels name operators with long names, in every talk mode,
// priority and volume, as a large show has them: what the channel tables
// must show whole.
class ChannelTexts : public SidePaneWidth
{
protected:
    std::vector<Owner> StartWithOperators()
    {
        Start();
        oxtest::AddGroup(1, "Stage");
        oxtest::AddGroup(250, "All Call Production Office");
        const wxString operators[] = {"Operator 0001 Stage Left", "Operator 0002 Stage Right",
                                      "Operator 0003 Fly Floor", "Operator 0004 Stage Left Wing Two"};
        for (unsigned i = 0; i < 4; ++i)
            oxtest::AddUser(101 + i, operators[i], {1});
        oxOrvaneUser* lead = oxtest::AddUser(1, "Lighting Director", {1, 250});
        for (int i = 0; i < 8; ++i)
        {
            oxOrvaneChannel* channel = lead->FindChannel(2 + i);
            channel->m_ID = 101 + i % 4;
            channel->Is_User = 1;
            channel->Talk_Enable = static_cast<int8_t>(i % 4);
            channel->Priority = i % 4;
            channel->Alternative_ID = 256 + 101 + (i + 1) % 4;
        }
        // Loaded objects belong to the side panes' grids, as in use.
        const wxString show = m_Home + "/shows/show.ovx";
        EXPECT_TRUE(m_Frame->SaveFile(show));
        EXPECT_TRUE(m_Frame->LoadFile(show));
        m_Frame->Show();
        bxtest::RunLoopFor(300);
        // The file's objects replaced the ones made here.
        lead = nullptr;
        for (bxObjectWithProperties* object : *g_UserPool->GetList())
            if (auto* user = dynamic_cast<oxOrvaneUser*>(object); user && user->GetID() == 1)
                lead = user;
        EXPECT_NE(lead, nullptr);

        auto* devicePane = dynamic_cast<oxListSidePane*>(m_Frame->GetDeviceSidePane());
        bxPropertyGrid* deviceGrid =
            devicePane && devicePane->GetSettingsPanel() ? devicePane->GetSettingsPanel()->GetPropertyGrid() : nullptr;
        bxAcnComponentInfo info;
        info.m_AddressCount = 1;
        info.m_Addresses[0] = bxtest::Ip(127, 0, 0, 2);
        auto* device = new oxOrvaneDevice(deviceGrid, &info);
        device->m_DeviceName.SetValue("Belt Pack 1");
        static const int volumes[] = {0, 219, 231, 243, 255, 159};
        for (int i = 0; i < 8; ++i)
        {
            oxOrvaneChannel* channel = oxGetChannel(device->GetChannels(), i);
            channel->m_ID = 101 + i % 4;
            channel->Is_User = 1;
            channel->Talk_Enable = static_cast<int8_t>(i % 4);
            channel->m_Volume = volumes[i % 6];
            channel->Alternative_ID = 256 + 101 + (i + 3) % 4;
        }
        g_DevicePool->Add(device);
        bxtest::RunLoopFor(200);
        return {{"user", m_Frame->GetUserSidePane(), lead},
                {"group", m_Frame->GetGroupSidePane(), g_GroupPool->GetList()->at(0)},
                {"device", m_Frame->GetDeviceSidePane(), device}};
    }

    // Every cell's text in the rows' font, after its picture, within its
    // column as the toolkit's report list draws a cell: the text within the
    // column's width less 8 pixels of margins, after the picture and 5
    // pixels.
    static int CellsCut(oxBaseChannelList* table)
    {
        int pictureWidth = 0, pictureHeight = 0;
        if (wxImageList* images = table->GetImageList(wxIMAGE_LIST_SMALL))
            images->GetSize(0, pictureWidth, pictureHeight);
        const wxWindow* rows = table->GetRowWindow();
        int cut = 0;
        for (long row = 0; row < table->GetItemCount(); ++row)
            for (int column = 0; column < table->GetColumnCount(); ++column)
            {
                wxListItem item;
                item.SetId(row);
                item.SetColumn(column);
                item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
                if (!table->GetItem(item) || item.GetText().empty())
                    continue;
                const int text = rows->GetTextExtent(item.GetText()).GetWidth();
                const int picture = item.GetImage() >= 0 ? pictureWidth + 5 : 0;
                const int width = table->GetColumnWidth(column);
                if (text + picture + 8 > width)
                {
                    ++cut;
                    ADD_FAILURE() << "row " << row << " column " << column << ": \"" << item.GetText()
                                  << "\" needs " << text << " + " << picture << " + 8 of " << width;
                }
            }
        return cut;
    }
};

TEST_F(ChannelTexts, EveryCellShowsItsWholeTextInTheRowsFont)
{
    const std::vector<Owner> owners = StartWithOperators();
    for (const Owner& owner : owners)
    {
        SCOPED_TRACE(owner.kind);
        oxSettingsPanel* panel = Select(owner);
        ASSERT_NE(panel, nullptr);
        oxBaseChannelList* table = panel->GetChannelList();
        ASSERT_NE(table, nullptr);
        ASSERT_GT(table->GetItemCount(), 0);
        EXPECT_EQ(CellsCut(table), 0);
        owner.object->SetSelected(false);
        bxtest::RunLoopFor(100);
    }
}

// At the default size and on a half-wide screen's window the pane cannot
// show every column beside the grid: the grid's values give way before the
// table's first two columns (the channel and what it is set to), and the
// grid's labels stay whole.
TEST_F(ChannelTexts, TheGridsValuesGiveWayBeforeTheTablesFirstTwoColumns)
{
    const std::vector<Owner> owners = StartWithOperators();
    for (const wxSize size : {wxSize(1245, 700), wxSize(1280, 800)})
    {
        m_Frame->SetSize(size);
        bxtest::RunLoopFor(300);
        for (const Owner& owner : owners)
        {
            SCOPED_TRACE(testing::Message() << owner.kind << " at " << size.x << " x " << size.y);
            oxSettingsPanel* panel = Select(owner);
            ASSERT_NE(panel, nullptr);
            oxBaseChannelList* table = panel->GetChannelList();
            ASSERT_NE(table, nullptr);
            ASSERT_GE(table->GetColumnCount(), 2);
            bxPropertyGrid* grid = panel->GetPropertyGrid();
            const int twoColumns = table->GetColumnWidth(0) + table->GetColumnWidth(1);
            const int shownTo = table->ClientToScreen(wxPoint(twoColumns, 0)).x;
            const int values = grid->GetClientSize().x - grid->GetSplitterPosition();
            // Either the two columns show whole, or the values have given
            // way first, to a few characters (and the room of a scroll bar
            // the grid does not show).
            const int few = 7 * grid->GetCharWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid);
            EXPECT_TRUE(shownTo <= VisibleRight(table) || values <= few)
                << "the columns end at " << shownTo << ", the pane shows to " << VisibleRight(table)
                << ", and the grid's values keep " << values << " pixels";
            ExpectLabelsWhole(grid);
            owner.object->SetSelected(false);
            bxtest::RunLoopFor(100);
        }
    }
}

// The operator widens a column by dragging its border in the heading; the
// table keeps that width when its rows are filled again.
TEST_F(ChannelTexts, TheOperatorWidensAColumnByDraggingItsBorder)
{
    const std::vector<Owner> owners = StartWithOperators();
    oxSettingsPanel* panel = Select(owners[0]);
    ASSERT_NE(panel, nullptr);
    oxBaseChannelList* table = panel->GetChannelList();
    ASSERT_NE(table, nullptr);
    wxWindow* heading = nullptr;
    for (wxWindow* child : table->GetChildren())
        if (child != table->GetRowWindow())
            heading = child;
    ASSERT_NE(heading, nullptr);
    ASSERT_TRUE(heading->IsShownOnScreen());
    const int before = table->GetColumnWidth(1);
    const int border = table->GetColumnWidth(0) + before;
    // A border the pane does not show is scrolled into view first, as the
    // operator would.
    const int hiddenBy = heading->ClientToScreen(wxPoint(border, 0)).x - (VisibleRight(table) - 100);
    if (hiddenBy > 0)
    {
        auto* scrolled = dynamic_cast<wxScrolledWindow*>(table->GetParent());
        ASSERT_NE(scrolled, nullptr);
        scrolled->Scroll(scrolled->GetViewStart().x + hiddenBy, 0);
        bxtest::RunLoopFor(200);
    }
    // The toolkit takes a press within a few pixels of a border near the
    // top of the heading.
    const wxPoint from = heading->ClientToScreen(wxPoint(border - 1, std::min(10, heading->GetSize().y / 2)));
    wxUIActionSimulator mouse;
    mouse.MouseMove(from);
    bxtest::RunLoopFor(100);
    mouse.MouseDown();
    bxtest::RunLoopFor(100);
    for (int step = 1; step <= 5; ++step)
    {
        mouse.MouseMove(from + wxPoint(12 * step, 0));
        bxtest::RunLoopFor(60);
    }
    mouse.MouseUp();
    bxtest::RunLoopFor(300);
    EXPECT_NEAR(table->GetColumnWidth(1), before + 60, 4);
    EXPECT_TRUE(table->IsColumnSizedByOperator(1));

    // The rows are filled again from another selection: the width stays.
    const int dragged = table->GetColumnWidth(1);
    bxObjectWithProperties* other = nullptr;
    for (bxObjectWithProperties* user : *g_UserPool->GetList())
        if (user != owners[0].object)
            other = user;
    ASSERT_NE(other, nullptr);
    owners[0].object->SetSelected(false);
    bxtest::RunLoopFor(100);
    other->SetSelected(true);
    bxtest::RunLoopFor(300);
    ASSERT_GT(table->GetItemCount(), 0);
    EXPECT_EQ(table->GetColumnWidth(1), dragged);
    other->SetSelected(false);
}

} // namespace
