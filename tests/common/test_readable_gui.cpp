// What the main window shows at its default size on this toolkit's fonts is
// readable: light text on the dark panes, whole labels and column titles,
// whole numbers, a status field that holds its longest text and tool
// pictures that stand out from the tool bar.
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
#include "common/sliderdialog.h"
#include "common/userlist.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/filtercombo.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/mainframefixture.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/support/wxprint.h"

#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/listbook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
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
