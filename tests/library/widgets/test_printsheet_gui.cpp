// The print sheet handed to the toolkit's preview.
#include "library/widgets/printsheet.h"
#include "tests/library/dataview/listobjects.h"
#include "tests/support/assertcapture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/prntbase.h>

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
