// The device view's frame: a filtered data view whose selection feeds the
// side pane's channel table and shows the pane, and its selection colour.
#include "common/mainframe.h"
#include "common/filterdataview.h"
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/object/pool.h"
#include "tests/library/dataview/dvtestobjects.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <set>

namespace
{

// Records, as a set, the objects the side pane hands to its channel table, so tests can compare
// contents without caring about order.
class RecordingTable : public bxSelectionContainer
{
public:
    void AddObject(bxObjectWithProperties* object) override { held.insert(object); }
    void RemoveObject(bxObjectWithProperties* object) override { held.erase(object); }
    std::set<bxObjectWithProperties*> held;
};

class FilterDataViewPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "devices", wxDefaultPosition, wxSize(600, 400));
        for (int i = 1; i <= 40; ++i)
            pool.Add(new bxtest::Node(i, wxString::Format("d%d", i)));
        // wxDV_MULTIPLE allows several rows to be selected; the dock manager passed in is where
        // the view records which side pane is current.
        view = new oxFilterDataView(frame, 6002, &pool, wxString(), wxDV_MULTIPLE, &dock);
        view->SetTemplateObject(&templateNode);
        auto* pane = new oxListSidePane(frame, 6006, nullptr);
        pane->SetChannelList(&table);
        // The pane starts hidden, so a test can see that a selection brings it up.
        pane->Hide();
        view->SetSidePane(pane);
        // Lets the pending window events run before a test starts.
        wxTheApp->Yield(true);
    }
    void TearDown() override
    {
        // The frame, and with it the view and the pane, goes before the pool's objects are
        // cleared.
        delete frame;
        pool.Clear(false, true);
    }
    // 0-based index into the pool: At(35) is the node made with i = 36.
    bxtest::Node* At(size_t i) const { return static_cast<bxtest::Node*>((*pool.GetList())[i]); }
    std::set<void*> SelectedItems() const
    {
        wxDataViewItemArray items;
        view->GetGrid()->GetSelections(items);
        std::set<void*> out;
        for (const auto& item : items)
            out.insert(item.GetID());
        return out;
    }

    bxtest::Node templateNode;
    bxPool pool{100};
    RecordingTable table;
    oxAuiManager dock;
    wxFrame* frame = nullptr;
    oxFilterDataView* view = nullptr;
};

TEST_F(FilterDataViewPaneTest, AnObjectSelectedFromElsewhereSelectsItsRowAndShowsThePane)
{
    // As when a device asks to be selected: the object is selected first.
    bxtest::Node* far = At(35);
    far->SetSelected(true);
    EXPECT_EQ(SelectedItems(), (std::set<void*>{far}));
    EXPECT_EQ(table.held, (std::set<bxObjectWithProperties*>{far}));
    EXPECT_EQ(dock.m_CurrentSidePane, view->GetSidePane());
    EXPECT_TRUE(view->GetSidePane()->IsShown());

    // The mirror knows the row, so a user click elsewhere deselects it.
    bxtest::Node* other = At(2);
    view->GetGrid()->UnselectAll();
    view->GetGrid()->Select(wxDataViewItem(other));
    // Select alone sends no selection event, so the event is sent by hand, just as a user click
    // would produce.
    wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, view->GetGrid(), wxDataViewItem(other));
    view->GetGrid()->ProcessWindowEvent(changed);
    EXPECT_FALSE(far->IsSelected());
    EXPECT_TRUE(other->IsSelected());
    EXPECT_EQ(table.held, (std::set<bxObjectWithProperties*>{other}));

    // Deselecting the object from outside clears both the row and the table.
    other->SetSelected(false);
    EXPECT_TRUE(SelectedItems().empty());
    EXPECT_TRUE(table.held.empty());
}

TEST_F(FilterDataViewPaneTest, ShowPaneSwapsTheDockedPane)
{
    auto* first = new wxPanel(frame);
    auto* second = new wxPanel(frame);
    view->ShowPane(first);
    EXPECT_EQ(dock.m_CurrentSidePane, first);
    view->ShowPane(second);
    EXPECT_EQ(dock.m_CurrentSidePane, second);
    EXPECT_FALSE(first->IsShown());
    EXPECT_TRUE(second->IsShown());
    second->Hide();
    // ShowPane does nothing for the pane that is already current, even when that pane is hidden.
    view->ShowPane(second); // already current: left alone
    EXPECT_FALSE(second->IsShown());
}

TEST_F(FilterDataViewPaneTest, ShowPaneKeepsTheDockingManagerInStep)
{
    auto* first = new wxPanel(frame);
    auto* second = new wxPanel(frame);
    {
        oxAuiManager manager(frame);
        manager.AddPane(first, wxAuiPaneInfo().Name("first").Right());
        manager.AddPane(second, wxAuiPaneInfo().Name("second").Right().Hide());
        manager.m_CurrentSidePane = first;
        // With a real docking manager, the old pane is hidden and the new one shown through the
        // manager's own pane info, not just the window.
        oxShowSidePane(&manager, second);
        EXPECT_FALSE(manager.GetPane(first).IsShown());
        EXPECT_TRUE(manager.GetPane(second).IsShown());
        EXPECT_EQ(manager.m_CurrentSidePane, second);
        // The manager must be uninitialised before it goes out of scope, while the frame is still
        // alive.
        manager.UnInit();
    }
}

TEST(OrvaneRendererTest, FillsOnlySelectedItemsWithTheAccentColour)
{
    oxOrvaneRendererNative renderer;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "r");
    struct Case
    {
        int flags;
        wxColour expect;
    };
    const wxColour white(255, 255, 255);
    // Only wxCONTROL_SELECTED gets the green fill; current and focused without selected leave the
    // background white.
    for (const Case& c : {Case{wxCONTROL_SELECTED, wxColour(20, 140, 40)}, Case{0, white},
                          Case{wxCONTROL_CURRENT | wxCONTROL_FOCUSED, white}})
    {
        wxBitmap bitmap(20, 10);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        renderer.DrawItemSelectionRect(frame, dc, wxRect(2, 2, 16, 6), c.flags);
        // The bitmap is released from the memory DC before it is converted, so the drawing is
        // complete in the image.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        // The three points lie inside wxRect(2, 2, 16, 6), which covers x 2 to 17 and y 2 to 7;
        // point (0, 0) lies outside it and must stay white.
        for (const wxPoint p : {wxPoint(2, 2), wxPoint(10, 5), wxPoint(16, 6)})
            EXPECT_EQ(wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)), c.expect)
                << c.flags << " at " << p.x << "," << p.y;
        EXPECT_EQ(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)), white);
    }
    delete frame;
}

} // namespace
