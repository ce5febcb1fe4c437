// The object lists in a real window: sorting, selection into the objects,
// Ctrl+A, deleting rows and the mouse.
#include "library/dataview/baselist.h"
#include "tests/library/dataview/listobjects.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <memory>
#include <vector>

namespace
{
// HookedList records each object the list hands to its ItemSelected and ItemDeselected hooks.
// Tests can then check the hooks separately from the objects' own selected flags.
class HookedList : public bxBaseListPropertyGrid
{
public:
    using bxBaseListPropertyGrid::bxBaseListPropertyGrid;
    void ItemSelected(bxObjectWithProperties* object) override { hooked.push_back(object); }
    void ItemDeselected(bxObjectWithProperties* object) override { unhooked.push_back(object); }
    std::vector<bxObjectWithProperties*> hooked, unhooked;
};

class ListTest : public testing::Test
{
protected:
    // Each test gets a fresh shown frame whose list already has the two columns ID and Name.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(400, 300));
        parent = new wxPanel(frame);
        list = new HookedList(parent, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        parent->SetSizer(sizer);
        list->InsertColumn(0, "ID");
        list->InsertColumn(1, "Name");
        frame->Show();
        frame->Layout();
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion. The flush after it runs what is queued, so the
        // frame is gone before the next test builds its own.
        frame->Destroy();
        bxtest::FlushPendingEvents();
    }
    // Each Person gets the observer as an event handler, so its selection notifications are
    // counted. The list only holds raw pointers; the objects stay owned by the fixture's vector.
    void Fill(const std::vector<std::pair<const char*, const char*>>& rows)
    {
        for (const auto& r : rows)
        {
            objects.push_back(std::make_unique<bxtest::Person>(r.first, r.second));
            objects.back()->AddEventHandler(&observer);
            const long row = list->AppendObject(objects.back().get(), r.first);
            list->SetItem(row, 1, r.second);
        }
    }
    std::vector<wxString> Column(int column)
    {
        std::vector<wxString> out;
        for (long row = 0; row < list->GetItemCount(); ++row)
            out.push_back(list->GetItemText(row, column));
        return out;
    }
    // A synthetic column-click event goes straight to the list's handler, the same path a click on
    // the header takes, without the mouse.
    void ClickHeader(int column)
    {
        wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
        click.SetEventObject(list);
        click.SetColumn(column);
        list->GetEventHandler()->ProcessEvent(click);
    }
    // GetNextItem starting at -1 walks the selected rows in order until it returns -1.
    std::vector<long> SelectedRows()
    {
        std::vector<long> rows;
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(row);
        return rows;
    }
    void Select(long row, bool on = true)
    {
        // The mask limits the change to the selected bit, so the focus state and other states stay
        // as they are.
        list->SetItemState(row, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
    std::vector<wxString> Labels()
    {
        const wxArrayString& labels = list->GetColumnLabels();
        return std::vector<wxString>(labels.begin(), labels.end());
    }

    bxtest::EventRecorder observer; // outlives the objects
    std::vector<std::unique_ptr<bxtest::Person>> objects;
    wxFrame* frame = nullptr;
    wxPanel* parent = nullptr;
    HookedList* list = nullptr;
};
}

TEST_F(ListTest, HeaderClickSortsDescendingThenAscendingAndKeepsTheSelection)
{
    Fill({{"3", "Carl"}, {"10", "anna"}, {"2", "Bob"}, {"21", "Dave"}});
    Select(0); // "3"
    ClickHeader(0);
    // Compared as text, "3" would come before "21". NumberTextProperty compares the values as
    // numbers, so 21 comes first when descending.
    EXPECT_EQ(Column(0), (std::vector<wxString>{"21", "10", "3", "2"}));
    EXPECT_FALSE(list->IsAscending());
    // The selection follows object "3" from row 0 to its new row 2.
    EXPECT_EQ(SelectedRows(), std::vector<long>{2});
    EXPECT_TRUE(objects[0]->IsSelected());
    ClickHeader(0);
    // A second click on the same column turns the order to ascending, and "3" moves to row 1.
    EXPECT_EQ(Column(0), (std::vector<wxString>{"2", "3", "10", "21"}));
    EXPECT_EQ(SelectedRows(), std::vector<long>{1});
    // Another column: the direction keeps alternating.
    ClickHeader(1);
    EXPECT_EQ(list->GetSortColumn(), 1);
    // Descending and case-sensitive: the lowercase 'a' sorts above every uppercase initial.
    EXPECT_EQ(Column(1), (std::vector<wxString>{"anna", "Dave", "Carl", "Bob"})); // case counts
    // Sorting again by the last column.
    list->SortItems(-1, true);
    // Column -1 reuses the last sort column, 1. Ascending puts the uppercase names before "anna".
    EXPECT_EQ(Column(1), (std::vector<wxString>{"Bob", "Carl", "Dave", "anna"}));
}

TEST_F(ListTest, ColumnLabelsFollowInsertionAndDeletion)
{
    // Inserting at 1 moves Name to index 2 in the kept labels as well.
    list->InsertColumn(1, "Group");
    EXPECT_EQ(Labels(), (std::vector<wxString>{"ID", "Group", "Name"}));
    list->InsertColumn(7, "Beyond"); // beyond the labels: the control appends, no label kept
    EXPECT_EQ(list->GetColumnLabels().size(), 3u);
    // Deleting column 1 removes the "Group" label, and Name moves back to index 1.
    EXPECT_TRUE(list->DeleteColumn(1));
    EXPECT_EQ(Labels(), (std::vector<wxString>{"ID", "Name"}));
    EXPECT_TRUE(list->DeleteColumn(2)); // the unlabelled one
    EXPECT_EQ(list->GetColumnLabels().size(), 2u);
}

TEST_F(ListTest, RowSelectionGoesIntoTheObjects)
{
    Fill({{"1", "Anna"}, {"2", "Bob"}});
    Select(1);
    EXPECT_TRUE(objects[1]->IsSelected());
    // Selecting a row calls the hook exactly once, with that row's object.
    ASSERT_EQ(list->hooked.size(), 1u);
    EXPECT_EQ(list->hooked[0], objects[1].get());
    Select(1, false);
    EXPECT_FALSE(objects[1]->IsSelected());
    ASSERT_EQ(list->unhooked.size(), 1u);
    // A row without an object is passed over.
    list->InsertItem(2, "loose");
    Select(2);
    // The count stays at one because the new row carries no object.
    EXPECT_EQ(list->hooked.size(), 1u);
}

TEST_F(ListTest, CtrlASelectsEveryObjectButNoRow)
{
    std::vector<std::pair<const char*, const char*>> rows;
    const char* ids[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (const char* id : ids)
        rows.push_back({id, "x"});
    Fill(rows);
    observer.Clear();
    // The key event is built by hand with only the code and the Ctrl flag, and sent to the list's
    // handler.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'A';
    key.m_controlDown = true;
    key.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(key);
    // All ten objects get a selected notification, while the rows themselves stay unselected.
    EXPECT_EQ(observer.Count(bxEVT_OBJECT_SELECTED), 10u);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    // The handler skips the event, so it travels on after the list has handled it.
    EXPECT_TRUE(key.GetSkipped());
    // A plain A selects nothing.
    observer.Clear();
    // The objects are cleared first, so the plain A starts from nothing selected.
    for (auto& o : objects)
        o->SetSelected(false, false);
    key.m_controlDown = false;
    list->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(observer.Count(bxEVT_OBJECT_SELECTED), 0u);
}

TEST_F(ListTest, DeletingASelectedRowDeselectsItsObjectFirst)
{
    Fill({{"1", "Anna"}, {"2", "Bob"}});
    Select(0);
    observer.Clear();
    int rowsWhenDeselected = -1;
    // The callback runs during the deselect notification and records how many rows exist at that
    // moment.
    observer.onEvent = [&](const bxtest::RecordedEvent& e) {
        if (e.type == bxEVT_OBJECT_DESELECTED)
            rowsWhenDeselected = list->GetItemCount();
    };
    EXPECT_TRUE(list->DeleteItem(0, true));
    EXPECT_EQ(observer.Count(bxEVT_OBJECT_DESELECTED), 1u);
    EXPECT_EQ(rowsWhenDeselected, 2); // before the row went
    EXPECT_FALSE(objects[0]->IsSelected());
    EXPECT_EQ(list->GetItemCount(), 1);
    observer.onEvent = nullptr;
    // Without deselect the object keeps its state.
    objects[1]->SetSelected(true, false);
    // With false, the row goes but the object's selected flag stays untouched.
    EXPECT_TRUE(list->DeleteItem(0, false));
    EXPECT_TRUE(objects[1]->IsSelected());
}

TEST_F(ListTest, DoubleClickActivatesTheObject)
{
    Fill({{"1", "Anna"}, {"2", "Bob"}});
    // An activation event for row 1 stands in for a double click; only that row's object is
    // activated.
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activate.SetEventObject(list);
    activate.m_itemIndex = 1;
    list->GetEventHandler()->ProcessEvent(activate);
    EXPECT_EQ(objects[1]->m_Activations, 1);
    EXPECT_EQ(objects[0]->m_Activations, 0);
}

TEST_F(ListTest, DeselectAllDeselectsObjectsAndTheNextPlainClickClearsTheRows)
{
    Fill({{"1", "Anna"}, {"2", "Bob"}, {"3", "Carl"}});
    Select(0);
    Select(2);
    // Row 2 gets the focus mark so the test can show that DeselectAll removes it.
    list->SetItemState(2, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    observer.Clear();
    list->DeselectAll();
    // Two notifications arrive, one for each object that was selected; the unselected object gets
    // none.
    EXPECT_EQ(observer.Count(bxEVT_OBJECT_DESELECTED), 2u);
    EXPECT_FALSE(objects[2]->IsSelected());
    // The rows keep their selection but lose the focus mark.
    EXPECT_EQ(SelectedRows(), (std::vector<long>{0, 2}));
    EXPECT_EQ(list->GetItemState(2, wxLIST_STATE_FOCUSED), 0);

    // A Ctrl+click keeps them; a plain click clears them first.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(list);
    click.SetControlDown(true);
    // The click carries no position; with Ctrl down the list keeps both selected rows.
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(SelectedRows().size(), 2u);
    click.SetControlDown(false);
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_FALSE(objects[0]->IsSelected());
}

TEST_F(ListTest, LeftButtonReleaseReachesTheParentWindows)
{
    int parentUps = 0, frameUps = 0, parentDowns = 0;
    // Each handler calls Skip so the same event can go on to the next window up.
    parent->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) { ++parentUps; e.Skip(); });
    frame->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) { ++frameUps; e.Skip(); });
    parent->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { ++parentDowns; e.Skip(); });
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(up);
    // Mouse events do not propagate by default, so these counts show that the list passes a
    // left-button release on to the panel and then to the frame.
    EXPECT_EQ(parentUps, 1);
    EXPECT_EQ(frameUps, 1);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(parentDowns, 0); // other mouse events stay in the list
}

// A real click after DeselectAll: only the clicked row stays selected.
TEST_F(ListTest, RealClickAfterDeselectAllSelectsOnlyTheClickedRow)
{
    Fill({{"1", "Anna"}, {"2", "Bob"}, {"3", "Carl"}, {"4", "Dave"}});
    Select(0);
    Select(2);
    list->SetItemState(2, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    list->DeselectAll();
    // Raising the frame and yielding lets it come to the top and draw its rows, so GetItemRect is
    // valid and the simulated click lands on the list.
    frame->Raise();
    bxtest::FlushPendingEvents();
    wxTheApp->Yield(true);
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(2, rect));
    wxUIActionSimulator mouse;
    // The pointer goes 20 pixels into row 2, at half the row's height.
    mouse.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.height / 2)));
    wxTheApp->Yield(true);
    mouse.MouseClick();
    // The real click arrives asynchronously, so the test polls up to 40 times at 10 ms, about 400
    // ms in all, before checking.
    for (int i = 0; i < 40 && SelectedRows() != std::vector<long>{2}; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    EXPECT_EQ(SelectedRows(), std::vector<long>{2});
    EXPECT_TRUE(objects[2]->IsSelected());
    EXPECT_FALSE(objects[0]->IsSelected());
}
