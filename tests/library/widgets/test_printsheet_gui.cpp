// The print sheet handed to the toolkit's preview.
#include "library/widgets/printsheet.h"
#include "tests/library/dataview/listobjects.h"
#include "tests/support/assertcapture.h"
#include "tests/support/stderrcapture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/prntbase.h>
#include <wx/uiaction.h>

#include <memory>
#include <vector>

// Last: Xlib's macros would clash with the toolkit's and the test
// framework's names.
#include "tests/support/xwindow.h"

namespace
{
std::vector<wxPreviewFrame*> PreviewFrames()
{
    std::vector<wxPreviewFrame*> found;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(window))
            if (!preview->IsBeingDeleted())
                found.push_back(preview);
    return found;
}
}

TEST(PrintSheetPreview, ShowsAPreviewOfTheListAndReportsIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    bxtest::Person columnsFrom;
    const bxPropertyList columns{&columnsFrom.m_Id, &columnsFrom.m_Name};
    bxtest::Person a("1", "Anna"), b("2", "Bob <&>");

    EXPECT_FALSE(bxPrintSheet::Print(frame, "Print List", wxString(), {}, true, &columns));
    EXPECT_TRUE(PreviewFrames().empty());

    EXPECT_TRUE(bxPrintSheet::Print(frame, "Print List", wxString(), {&a, &b}, true, &columns));
    const auto previews = PreviewFrames();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0]->IsShown());
    // Closing (not only destroying) lets the preview give back the windows
    // it disabled.
    for (wxPreviewFrame* preview : previews)
        preview->Close(true);
    frame->Destroy();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}

// The toolkit opens the preview at a fixed size narrower than its tool bar
// on this toolkit's fonts, centred on the owner and kept on the screen at
// that size; grown to its tool bar afterwards, it reached past the screen's
// edge with its Close button when the owner sat at that edge.
TEST(PrintSheetPreview, OpensWideEnoughForItsToolBarAndOnTheScreen)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(300, 200));
    frame->Move(screen.GetRight() - 300, screen.GetBottom() - 200);
    frame->Show();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    bxtest::Person columnsFrom;
    const bxPropertyList columns{&columnsFrom.m_Id, &columnsFrom.m_Name};
    bxtest::Person a("1", "Anna");

    ASSERT_TRUE(bxPrintSheet::Print(frame, "Print List", wxString(), {&a}, true, &columns));
    const auto previews = PreviewFrames();
    ASSERT_EQ(previews.size(), 1u);
    wxPreviewFrame* preview = previews[0];
    const int needed = preview->GetBestSize().x;
    EXPECT_GE(preview->GetSize().x, needed);
    EXPECT_TRUE(screen.Contains(preview->GetRect())) << preview->GetRect().x << "," << preview->GetRect().y << " "
                                                     << preview->GetRect().width << "x" << preview->GetRect().height;
    // Still so once the toolkit has laid it out.
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    EXPECT_GE(preview->GetSize().x, needed);
    EXPECT_TRUE(screen.Contains(preview->GetRect())) << preview->GetRect().x << "," << preview->GetRect().y << " "
                                                     << preview->GetRect().width << "x" << preview->GetRect().height;
    preview->Close(true);
    frame->Destroy();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}

// Opening the preview writes nothing on standard error: each warning the
// toolkit writes there ("Negative content height" and the like) is a
// control of the preview given less room than it needs.
TEST(PrintSheetPreview, OpensWithoutToolkitWarnings)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(1000, 700));
    frame->Show();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    bxtest::Person columnsFrom;
    const bxPropertyList columns{&columnsFrom.m_Id, &columnsFrom.m_Name};
    std::vector<std::unique_ptr<bxtest::Person>> people;
    bxObjectWithPropertiesPool rows;
    for (int i = 1; i <= 40; ++i)
    {
        people.push_back(std::make_unique<bxtest::Person>(wxString::Format("%d", i), wxString::Format("Crew %d", i)));
        rows.push_back(people.back().get());
    }

    bxtest::StderrCapture capture;
    ASSERT_TRUE(bxPrintSheet::Print(frame, "Print List", wxString(), rows, true, &columns));
    for (int i = 0; i < 30; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    for (wxPreviewFrame* preview : PreviewFrames())
        preview->Close(true);
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    EXPECT_EQ(capture.Stop(), "");
    frame->Destroy();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}

// The preview opens with the keyboard focus, so that the operator's Escape
// closes it at once, without a click into it first.
TEST(PrintSheetPreview, ClosesOnEscapeAsSoonAsItOpens)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(600, 400));
    frame->Show();
    frame->Raise();
    bxtest::YieldUntil([frame] { return frame->IsActive(); }, 3000);
    bxtest::Person columnsFrom;
    const bxPropertyList columns{&columnsFrom.m_Id, &columnsFrom.m_Name};
    bxtest::Person a("1", "Anna");

    ASSERT_TRUE(bxPrintSheet::Print(frame, "Print List", wxString(), {&a}, true, &columns));
    ASSERT_EQ(PreviewFrames().size(), 1u);
    wxPreviewFrame* preview = PreviewFrames()[0];
    // Where the window manager lets it take the keys.
    EXPECT_TRUE(bxtest::YieldUntil([preview] { return preview->IsActive(); }, 3000));
    bxtest::YieldUntil([] { return false; }, 200);
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(bxtest::YieldUntil([] { return PreviewFrames().empty(); }, 3000)) << "the preview stayed open";
    for (wxPreviewFrame* left : PreviewFrames())
        left->Close(true);
    frame->Destroy();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
}
