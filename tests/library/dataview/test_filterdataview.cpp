#include "tests/library/dataview/filterviewfixture.h"
#include "library/dataview/filtercombo.h"

#include <wx/imaglist.h>
#include "library/dataview/renderernative.h"
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace
{
using namespace bxtest;

TEST_F(FilterViewTest, ShiftSelectingFiveSelectsEachOnceAndAPlainClickDeselectsTheOtherFour)
{
    UserSelects({At(1), At(2), At(3), At(4), At(5)});
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_SELECTED), 5u);
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 0u);
    for (size_t i = 1; i <= 5; ++i)
        EXPECT_TRUE(At(i)->IsSelected());

    recorder.Clear();
    UserSelects({At(3)});
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_SELECTED), 0u);
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 4u);
    EXPECT_TRUE(At(3)->IsSelected());
    EXPECT_FALSE(At(1)->IsSelected());
}

TEST_F(FilterViewTest, SelectionFromElsewhereSelectsTheRowWithoutEchoingBack)
{
    At(2)->SetSelected(true);
    EXPECT_EQ(SelectedRows(), "n3");
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_SELECTED), 1u);
    // Asking for the state a row already has changes nothing.
    grid->SetItemSelected(Item(At(2)), true);
    EXPECT_EQ(grid->m_SelectedItems.GetCount(), 1u);
    // The next user click treats the row as part of the old selection.
    UserSelects({At(4)});
    EXPECT_FALSE(At(2)->IsSelected());
    EXPECT_TRUE(At(4)->IsSelected());
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_SELECTED), 2u);
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 1u);
}

TEST_F(FilterViewTest, ResyncKeepsTheSelectionAndTouchesNoObject)
{
    UserSelects({At(0), At(6)});
    recorder.Clear();
    const int clearedBefore = counter->cleared;
    pool.BeginUpdate();
    pool.EndUpdate();
    view->Resync();
    wxTheApp->Yield(true);
    EXPECT_GT(counter->cleared, clearedBefore);
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 0u);
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_SELECTED), 0u);
    EXPECT_TRUE(At(0)->IsSelected());
    EXPECT_EQ(SelectedRows(), "n1,n7");
    // The mirror still knows both, so a click elsewhere deselects both.
    UserSelects({At(3)});
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 2u);
    EXPECT_FALSE(At(6)->IsSelected());
}

TEST_F(FilterViewTest, SelectionReportsWhileReReadingTheModelAreIgnored)
{
    UserSelects({At(0), At(6)});
    recorder.Clear();
    int reports = 0;
    counter->onCleared = [&] {
        ++reports;
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, grid, wxDataViewItem());
        grid->ProcessWindowEvent(event);
    };
    pool.BeginUpdate();
    pool.EndUpdate();
    EXPECT_GE(reports, 1);
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 0u);
    EXPECT_TRUE(At(0)->IsSelected());
    EXPECT_TRUE(At(6)->IsSelected());
    EXPECT_EQ(SelectedRows(), "n1,n7");
}

TEST_F(FilterViewTest, ClearingTheSelectionFromCodeIsNotAUserChoice)
{
    UserSelects({At(0), At(1)});
    recorder.Clear();
    grid->ClearSelection();
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 0u);
    EXPECT_EQ(SelectedRows(), "");
}

TEST_F(FilterViewTest, RowsFollowPoolNotifications)
{
    EXPECT_EQ(Rows(), "n1,n2,n3,n4,n5,n6,n7,n8");
    Node* added = AddNode(90, "n9", true);
    EXPECT_EQ(Rows(), "n1,n2,n3,n4,n5,n6,n7,n8,n9");
    pool.Remove(At(0), true, false, true);
    EXPECT_EQ(Rows(), "n2,n3,n4,n5,n6,n7,n8,n9");
    EXPECT_EQ(view->GetObjects().size(), 8u);
    // Quiet changes show after a bulk change ends.
    pool.Remove(added, false, false, true);
    pool.BeginUpdate();
    AddNode(100, "n10");
    pool.EndUpdate();
    EXPECT_EQ(Rows(), "n10,n2,n3,n4,n5,n6,n7,n8");
    pool.Clear(true, true);
    EXPECT_EQ(Rows(), "");
    EXPECT_TRUE(view->GetObjects().empty());
}

// Objects that leave the pool while the view keeps them alive elsewhere:
// the view stops observing them, so they may outlive it.
TEST_F(FilterViewTest, ObjectsThatLeaveThePoolUndeletedAreNoLongerObserved)
{
    enum Leave { ClearedUndeleted, RemovedSilentlyInABulkChange };
    for (Leave leave : {ClearedUndeleted, RemovedSilentlyInABulkChange})
    {
        SCOPED_TRACE(leave == ClearedUndeleted ? "cleared" : "removed in a bulk change");
        if (pool.GetCount() == 0)
            for (int i = 1; i <= 4; ++i)
                AddNode(i * 10, wxString::Format("n%d", i), true);
        std::vector<Node*> left;
        if (leave == ClearedUndeleted)
        {
            for (auto* object : *pool.GetList())
                left.push_back(static_cast<Node*>(object));
            pool.Clear(true, false);
        }
        else
        {
            left = {At(1), At(2)};
            pool.BeginUpdate();
            for (Node* node : left)
                pool.Remove(node, false);
            pool.EndUpdate();
        }
        for (Node* node : left)
        {
            EXPECT_FALSE(node->HasEventHandler(view)) << node->m_Name.GetValue();
            EXPECT_EQ(std::count(view->GetObjects().begin(), view->GetObjects().end(), node), 0);
        }
        if (leave == RemovedSilentlyInABulkChange)
        {
            // The view goes; the objects live on and are selected elsewhere.
            delete frame;
            frame = nullptr;
            for (Node* node : left)
                node->SetSelected(true);
        }
        for (Node* node : left)
            delete node;
    }
}

TEST_F(FilterViewTest, ThePanelTakesNoWindowIdOfTheCaller)
{
    // The caller's id (77) names no window: only the filter field and the
    // rows have fixed ids.
    EXPECT_NE(view->GetId(), 77);
    EXPECT_EQ(frame->FindWindow(77), nullptr);
    EXPECT_EQ(view->GetFilterCombo()->GetId(), 6003);
    EXPECT_EQ(grid->GetId(), 6004);
    EXPECT_EQ(view->GetName(), "nodes");
}

class FilteredViewTest : public FilterViewTest
{
protected:
    FilteredViewTest() : FilterViewTest("ID<55") {}
};

TEST_F(FilteredViewTest, OnlyPassingObjectsGetRows)
{
    EXPECT_EQ(Rows(), "n1,n2,n3,n4,n5");
    AddNode(1, "low", true);
    AddNode(99, "high", true);
    EXPECT_EQ(Rows(), "low,n1,n2,n3,n4,n5");
    EXPECT_EQ(view->GetObjects().size(), 6u);
}

// An object that stops passing loses its row and its row's selection; it
// is still watched, as one left out, so that it comes back as soon as it
// passes again.
TEST_F(FilteredViewTest, AnObjectThatStopsPassingLosesItsRowUntilItPassesAgain)
{
    UserSelects({At(1)});
    At(1)->m_Id.SetValue(70);
    At(1)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    EXPECT_EQ(SelectedRows(), "");
    EXPECT_TRUE(view->IsLeftOut(At(1)));
    EXPECT_EQ(view->GetObjects().size(), 4u);
    // Its row goes with it: nobody would keep a row left behind current.
    EXPECT_EQ(Rows(), "n1,n3,n4,n5");
    view->Resync();
    EXPECT_EQ(Rows(), "n1,n3,n4,n5");
    // Selected elsewhere while it has no row: nothing to show here.
    At(1)->SetSelected(false);
    At(1)->SetSelected(true);
    EXPECT_EQ(SelectedRows(), "");
    EXPECT_TRUE(grid->m_SelectedItems.IsEmpty());
    // Passing again: its row is back, selected as the object is.
    At(1)->m_Id.SetValue(20);
    At(1)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    EXPECT_FALSE(view->IsLeftOut(At(1)));
    EXPECT_EQ(Rows(), "n1,n2,n3,n4,n5");
    EXPECT_EQ(SelectedRows(), "n2");
}

// A child row is shown under its parent whatever the filter: one whose
// object stops passing keeps its row, and the row stays current through
// whatever the pool does next.
TEST_F(FilteredViewTest, AChildRowThatStopsPassingStaysAndIsKeptCurrent)
{
    // A device arrives and adopts one at its address, as devices do.
    Node* child = At(1);
    Node* parent = new MenuNode(5, "p");
    parent->AddChild(child);
    pool.Add(parent, true);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* rows; // with the child renamed "renamed"
    };
    const Step steps[] = {
        {"stops passing",
         [&] {
             child->m_Id.SetValue(70);
             child->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
         },
         "n1,n3,n4,n5,p,renamed"},
        {"an object that passes is added", [&] { AddNode(1, "low", true); }, "low,n1,n3,n4,n5,p,renamed"},
        {"an object that does not pass is added", [&] { AddNode(99, "high", true); }, "low,n1,n3,n4,n5,p,renamed"},
        {"the pool's bulk change ends",
         [&] {
             pool.BeginUpdate();
             pool.EndUpdate();
         },
         "low,n1,n3,n4,n5,p,renamed"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        grid->Expand(Item(parent));
        // It renames itself: the control is told, and its row shows it.
        const int told = counter->single;
        child->m_Name.SetValue("renamed");
        child->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
        EXPECT_EQ(counter->single, told + 1);
        EXPECT_EQ(Rows(), wxString(step.rows));
        EXPECT_FALSE(view->IsLeftOut(child));
        child->m_Name.SetValue("n2");
    }
}

// An object can come to pass the filter without the view hearing of it (a
// value set quietly). It is shown at the latest when the pool gets another
// object, whether or not that one passes, even when some other object left
// the filter just as quietly meanwhile.
TEST_F(FilteredViewTest, AnyAddShowsAnObjectThatCameToPassUnheard)
{
    struct Case
    {
        const char* what;
        int addedId;
        bool anotherLeaves;
        const char* rows;
    };
    const Case cases[] = {
        {"an object that does not pass is added", 99, false, "n1,n2,n3,n4,n5"},
        {"an object that passes is added", 1, false, "added,n1,n2,n3,n4,n5"},
        {"one that does not pass, as another left unheard", 99, true, "n1,n2,n4,n5"},
        {"one that passes, as another left unheard", 1, true, "added,n1,n2,n4,n5"},
    };
    Node* returning = At(1);
    Node* leaving = At(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        returning->m_Id.SetValue(70);
        returning->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
        ASSERT_EQ(Rows(), "n1,n3,n4,n5");
        returning->m_Id.SetValue(20);
        if (c.anotherLeaves)
            leaving->m_Id.SetValue(80);
        EXPECT_EQ(Rows(), "n1,n3,n4,n5");
        Node* added = AddNode(c.addedId, "added", true);
        EXPECT_EQ(Rows(), wxString(c.rows));
        pool.Remove(added, true, false, true);
        leaving->m_Id.SetValue(30);
        leaving->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
        ASSERT_EQ(Rows(), "n1,n2,n3,n4,n5");
    }
}

// Devices report in bursts: when many left-out objects come to pass the
// filter together (all renamed back at once), a view that holds its updates
// reads its rows again once, on its timer, not once per object; each re-read
// costs the whole pool.
TEST_F(FilteredViewTest, HeldObjectsComingToPassTogetherCostOneReRead)
{
    view->SetHoldUpdates(true);
    std::vector<Node*> returning;
    for (int i = 0; i < 40; ++i)
        returning.push_back(AddNode(100 + i, wxString::Format("r%02d", i), true));
    wxTheApp->Yield(true);
    ASSERT_EQ(Rows(), "n1,n2,n3,n4,n5");
    const int before = counter->cleared;
    for (Node* node : returning)
    {
        node->m_Id.SetValue(1);
        node->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    }
    EXPECT_LE(counter->cleared - before, 1);
    RunLoopFor(250);
    EXPECT_EQ(counter->cleared - before, 1);
    EXPECT_EQ(view->GetObjects().size(), 45u);
    EXPECT_FALSE(view->IsLeftOut(returning.back()));
    // Leaving again before the timer: no row comes back for it.
    returning.front()->m_Id.SetValue(99);
    returning.front()->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    returning.back()->m_Id.SetValue(99);
    returning.back()->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    returning.back()->m_Id.SetValue(2);
    returning.back()->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    returning.back()->m_Id.SetValue(99);
    returning.back()->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    RunLoopFor(250);
    EXPECT_EQ(view->GetObjects().size(), 43u);
    EXPECT_TRUE(view->IsLeftOut(returning.back()));
}

TEST_F(FilteredViewTest, OneObjectIsJudgedAsAFreshListWouldJudgeIt)
{
    Node* outside = new MenuNode(5, "outside");
    for (const char* typed : {"", "n3", "Name==n3+ID>60", "ID<45,ID>15", "ID!=20", "Location=rack n7", "zzz"})
    {
        wxCommandEvent pick(wxEVT_COMBOBOX);
        pick.SetString(typed);
        if (*typed)
            view->GetFilterCombo()->OnComboBox(pick);
        bxObjectWithPropertiesPool fresh;
        view->GetFilterCombo()->GetFilteredList(fresh);
        for (auto* object : *pool.GetList())
            EXPECT_EQ(view->IsInFilter(object), view->IsInFilter(object, &fresh))
                << typed << " " << static_cast<Node*>(object)->m_Name.GetValue();
        // Not in the pool: never in a list filtered from it.
        EXPECT_FALSE(view->IsInFilter(outside)) << typed;
    }
    delete outside;
}

TEST_F(FilteredViewTest, HeldUpdatesOfRowsAFilterChangeHidTouchNothing)
{
    view->SetHoldUpdates(true);
    At(1)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    At(2)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    wxCommandEvent pick(wxEVT_COMBOBOX);
    pick.SetString("Name=n3");
    view->GetFilterCombo()->OnComboBox(pick);
    EXPECT_EQ(Rows(), "n3");
    // The flush timer runs out (given time on a loaded machine) without
    // touching the hidden rows.
    for (int waited = 0; waited < 2000 && view->IsRefreshPending(); waited += 50)
        RunLoopFor(50);
    EXPECT_FALSE(view->IsRefreshPending());
}

TEST_F(FilteredViewTest, AFilterChangeDeselectsEveryObjectOfThePool)
{
    At(7)->SetSelected(true); // not shown, selected elsewhere
    UserSelects({At(0)});
    // Picking a past filter applies it at once.
    wxCommandEvent pick(wxEVT_COMBOBOX);
    pick.SetString("Name=n2");
    view->GetFilterCombo()->OnComboBox(pick);
    EXPECT_FALSE(At(7)->IsSelected());
    EXPECT_FALSE(At(0)->IsSelected());
    EXPECT_EQ(Rows(), "n2");
}

TEST_F(FilterViewTest, HeldUpdatesAreFlushedOnceByTheTimer)
{
    view->SetHoldUpdates(true);
    wxTheApp->Yield(true);
    counter->single = counter->batches = 0;
    for (int round = 0; round < 10; ++round)
        At(round % 3)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    EXPECT_TRUE(view->IsRefreshPending());
    EXPECT_EQ(view->GetPendingItems().GetCount(), 3u);
    EXPECT_EQ(counter->batches + counter->single, 0);
    RunLoopFor(250);
    EXPECT_EQ(counter->batches, 1);
    EXPECT_EQ(counter->lastBatch, 3u);
    EXPECT_EQ(counter->single, 0);
    EXPECT_FALSE(view->IsRefreshPending());
}

// Rows that keep changing faster than the flush interval are still shown:
// the first held change starts the timer and later ones do not restart it.
TEST_F(FilterViewTest, HeldUpdatesFlushOnceAHundredMillisecondsAfterTheFirstChange)
{
    view->SetHoldUpdates(true);
    wxTheApp->Yield(true);
    counter->single = counter->batches = 0;
    wxStopWatch sinceFirst;
    long firstFlush = -1;
    // A change every 20 ms for a second, as devices report.
    for (int round = 0; sinceFirst.Time() < 1000; ++round)
    {
        At(round % 4)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
        if (round == 0)
            sinceFirst.Start();
        RunLoopFor(20);
        if (firstFlush < 0 && counter->batches > 0)
            firstFlush = sinceFirst.Time();
    }
    ASSERT_GE(firstFlush, 0) << "a steady stream of changes was never shown";
    EXPECT_GE(firstFlush, 100);
    EXPECT_GE(counter->batches, 2);
    EXPECT_EQ(counter->single, 0);
}

TEST_F(FilterViewTest, RemovedObjectsLeaveNeitherHeldUpdatesNorMirror)
{
    view->SetHoldUpdates(true);
    UserSelects({At(2), At(3)});
    At(2)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    At(4)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    Node* doomed = At(2);
    pool.Remove(doomed, true, false, true); // deleted right after the notification
    EXPECT_EQ(view->GetPendingItems().GetCount(), 1u);
    EXPECT_EQ(grid->m_SelectedItems.GetCount(), 1u);
    // A click elsewhere deselects only the survivor; the timer only touches it.
    UserSelects({At(5)});
    RunLoopFor(250);
    EXPECT_EQ(counter->lastBatch, 1u);

    // Cleared with deletion: the objects are gone before the pool says so.
    At(0)->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    pool.Clear(true, true, true);
    EXPECT_TRUE(view->GetPendingItems().IsEmpty());
    EXPECT_TRUE(grid->m_SelectedItems.IsEmpty());
    RunLoopFor(150);
}

TEST_F(FilterViewTest, AnObjectArrivingWithATreeResyncsInsteadOfAddingATopLevelRow)
{
    // A new node adopts an existing one before it is added.
    Node* parent = new MenuNode(5, "parent");
    parent->AddChild(At(3));
    pool.Add(parent);
    EXPECT_EQ(Rows(), "n1,n2,n3,n5,n6,n7,n8,parent");
    grid->Expand(Item(parent));
    EXPECT_EQ(Rows(), "n1,n2,n3,n4,n5,n6,n7,n8,parent");

    // And a node that arrives as somebody's child.
    Node* child = new MenuNode(6, "child");
    parent->AddChild(child);
    pool.Add(child);
    grid->Expand(Item(parent));
    EXPECT_EQ(Rows(), "child,n1,n2,n3,n4,n5,n6,n7,n8,parent");
}

TEST_F(FilterViewTest, ContextMenuContents)
{
    const int COUNT = bxBaseFilterDataView::ID_COUNT;
    const int PRINT = bxBaseFilterDataView::ID_PRINT;
    const int REMOVE = bxBaseFilterDataView::ID_REMOVE;
    struct Case
    {
        bool select, extra, canRemove;
        std::vector<int> ids;
        const char* count;
    };
    const Case cases[] = {
        {false, false, true, {COUNT, PRINT}, "8 Items, 0 Selected"},
        {false, true, true, {COUNT, PRINT, 6009}, "8 Items, 0 Selected"},
        {true, false, true, {COUNT, PRINT, REMOVE, 6039}, "8 Items, 2 Selected"},
        {true, true, false, {COUNT, PRINT, 6009, 6039}, "8 Items, 2 Selected"},
    };
    for (const Case& k : cases)
    {
        view->withExtra = k.extra;
        view->canRemove = k.canRemove;
        if (k.select)
            UserSelects({At(4), At(6)});
        else
            UserSelects({});
        std::unique_ptr<wxMenu> menu(view->BuildContextMenu());
        std::vector<int> ids;
        for (wxMenuItem* item : menu->GetMenuItems())
            ids.push_back(item->GetId());
        EXPECT_EQ(ids, k.ids);
        EXPECT_EQ(menu->GetLabelText(COUNT), k.count);
        EXPECT_FALSE(menu->IsEnabled(COUNT));
        if (k.select)
        {
            EXPECT_EQ(menu->GetLabelText(6039), "Own n5");
        }
    }
}

TEST_F(FilterViewTest, RightClickOnAnUnselectedRowSelectsItFirst)
{
    UserSelects({At(1), At(2)});
    recorder.Clear();
    wxDataViewEvent menuEvent(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, grid, Item(At(5)));
    grid->ProcessWindowEvent(menuEvent);
    EXPECT_EQ(view->popups, 1);
    EXPECT_EQ(SelectedRows(), "n6");
    EXPECT_TRUE(At(5)->IsSelected());
    EXPECT_FALSE(At(1)->IsSelected());
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 2u);

    // On a selected row the selection stays as it is.
    UserSelects({At(1), At(2)});
    wxDataViewEvent again(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, grid, Item(At(2)));
    grid->ProcessWindowEvent(again);
    EXPECT_EQ(SelectedRows(), "n2,n3");

    // The object's own command goes to the first selected row's object.
    wxCommandEvent command(wxEVT_MENU, 6039);
    view->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(static_cast<MenuNode*>(At(1))->commands, std::vector<int>{6039});
    wxCommandEvent extra(wxEVT_MENU, 6009);
    view->GetEventHandler()->ProcessEvent(extra);
    EXPECT_EQ(static_cast<MenuNode*>(At(1))->commands.size(), 1u);
}

TEST_F(FilterViewTest, RemovingAParentWithItsChildDeletesEachOnce)
{
    Node* parent = At(0);
    Node* child = At(1);
    Node* grandchild = At(2);
    parent->AddChild(child);
    child->AddChild(grandchild);
    pool.BeginUpdate();
    pool.EndUpdate();
    grid->Expand(Item(parent));
    grid->Expand(Item(child));
    UserSelects({parent, child, grandchild, At(4)});
    wxCommandEvent remove(wxEVT_MENU, bxBaseFilterDataView::ID_REMOVE);
    view->GetEventHandler()->ProcessEvent(remove);
    EXPECT_EQ(pool.GetCount(), 4u);
    EXPECT_EQ(Rows(), "n4,n6,n7,n8");
    EXPECT_TRUE(grid->m_SelectedItems.IsEmpty());
    // Whatever the user does next touches only live objects.
    UserSelects({At(0)});
    EXPECT_TRUE(At(0)->IsSelected());
}

TEST_F(FilterViewTest, RemovingAChildRowRemovesOnlyTheChild)
{
    Node* parent = At(0);
    Node* stale = At(1);
    Node* other = At(2);
    parent->AddChild(stale);
    parent->AddChild(other);
    pool.BeginUpdate();
    pool.EndUpdate();
    grid->Expand(Item(parent));
    UserSelects({stale});
    wxCommandEvent remove(wxEVT_MENU, bxBaseFilterDataView::ID_REMOVE);
    view->GetEventHandler()->ProcessEvent(remove);
    EXPECT_EQ(pool.GetCount(), 7u);
    ASSERT_EQ(parent->GetChildren().size(), 1u);
    EXPECT_EQ(parent->GetChildren()[0], other);
    grid->Expand(Item(parent));
    EXPECT_EQ(Rows(), "n1,n3,n4,n5,n6,n7,n8");
}

TEST_F(FilterViewTest, ColumnsComeFromTheTemplate)
{
    EXPECT_EQ(view->GetColumnLabels().GetCount(), 2u);
    EXPECT_EQ(view->GetColumnNames()[1], "Name");
    // Two property columns and the empty trailing one.
    ASSERT_EQ(grid->GetColumnCount(), 3u);
    EXPECT_EQ(grid->GetColumn(2)->GetTitle(), "");
    EXPECT_EQ(grid->GetColumn(1)->GetModelColumn(), 1u);
    // Sorting asks the model with the view's names.
    auto* model = view->GetDVModel();
    EXPECT_EQ(model->Compare(Item(At(7)), Item(At(0)), 0, true), 1);
    EXPECT_EQ(model->Compare(Item(At(7)), Item(At(0)), 0, false), -1);
}

TEST_F(FilterViewTest, DoubleClickActivatesAndAHeaderClickOnlyClearsTheRows)
{
    wxDataViewEvent activated(wxEVT_DATAVIEW_ITEM_ACTIVATED, grid, Item(At(4)));
    grid->ProcessWindowEvent(activated);
    EXPECT_EQ(At(4)->m_Activated, 1);
    EXPECT_EQ(At(3)->m_Activated, 0);

    UserSelects({At(1), At(2)});
    recorder.Clear();
    wxDataViewEvent header(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, grid, grid->GetColumn(1));
    grid->ProcessWindowEvent(header);
    EXPECT_EQ(SelectedRows(), "");
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 0u);
    // The next click still deselects what the objects say is selected.
    UserSelects({At(5)});
    EXPECT_EQ(recorder.Count(bxEVT_OBJECT_DESELECTED), 2u);
}

TEST_F(FilterViewTest, AnInsertedControlSitsBetweenFilterAndRows)
{
    auto* bar = new wxPanel(view, wxID_ANY);
    view->InsertControl(bar);
    const wxSizerItemList& items = view->GetSizer()->GetChildren();
    ASSERT_EQ(items.size(), 3u);
    auto it = items.begin();
    EXPECT_EQ((*it++)->GetWindow(), view->GetFilterCombo());
    EXPECT_EQ((*it++)->GetWindow(), bar);
    EXPECT_EQ((*it)->GetWindow(), grid);
    EXPECT_EQ((*it)->GetProportion(), 1);
    // The view's own windows survived the old sizer.
    EXPECT_EQ(grid->GetParent(), view);
    EXPECT_EQ(Rows(), "n1,n2,n3,n4,n5,n6,n7,n8");
}

TEST_F(FilterViewTest, TheNewestControlsRendererIsInstalled)
{
    EXPECT_EQ(&wxRendererNative::Get(), static_cast<wxRendererNative*>(grid->m_Renderer));
    auto* second = new bxBaseDataViewPropertyGrid(frame, wxID_ANY);
    EXPECT_EQ(&wxRendererNative::Get(), static_cast<wxRendererNative*>(second->m_Renderer));
    EXPECT_TRUE(second->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(second->GetName(), "dataviewCtrl");
}

TEST(FilterViewIcons, FirstColumnShowsTheIconWhenTheNumberIsInRange)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    bxPool pool(10);
    Node templateNode;
    Node node(1, "one");
    pool.Add(&node);
    wxImageList images(16, 16);
    wxBitmap bitmap(16, 16);
    images.Add(bitmap);
    images.Add(bitmap);
    auto* view = new bxBaseFilterDataView(frame, wxID_ANY, &pool, wxString(), 0, "icons");
    view->SetTemplateObject(&templateNode, &images);
    auto* model = view->GetDVModel();
    struct Case
    {
        int image;
        bool icon;
    };
    for (const Case& k : {Case{-1, false}, Case{0, true}, Case{1, true}, Case{2, false}, Case{-5, false}})
    {
        node.m_Image = k.image;
        wxVariant value;
        model->GetValue(value, wxDataViewItem(&node), 0);
        wxDataViewIconText iconText;
        iconText << value;
        EXPECT_EQ(iconText.GetText(), "1");
        EXPECT_EQ(iconText.GetBitmapBundle().IsOk(), k.icon) << k.image;
    }
    wxVariant second;
    model->GetValue(second, wxDataViewItem(&node), 1);
    EXPECT_EQ(second.GetString(), "one");
    delete frame;
    pool.Clear(false);
}

// An observer that deletes objects while the mirror is still walking the
// user's selection change: the mirror must not reach a deleted object.
TEST_F(FilterViewTest, AnObjectDeletedByAnObserverDuringTheMirrorIsNotTouched)
{
    struct Case
    {
        const char* what;
        wxEventType trigger; // the notice during which the observer deletes
        bool bulk;           // inside a bulk change of the pool
    };
    const Case cases[] = {
        {"deleted while the old row is deselected", bxEVT_OBJECT_DESELECTED, false},
        {"deleted while a new row is selected", bxEVT_OBJECT_SELECTED, false},
        {"deleted inside a bulk change", bxEVT_OBJECT_DESELECTED, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UserSelects({At(0)});
        Node* trigger = c.trigger == bxEVT_OBJECT_SELECTED ? At(1) : At(0);
        Node* victim = At(3);
        const wxString survivor = At(2)->m_Name.GetValue();
        bool fired = false;
        recorder.onEvent = [&](const RecordedEvent& e) {
            if (fired || e.type != c.trigger || e.sender != trigger)
                return;
            fired = true;
            if (c.bulk)
                pool.BeginUpdate();
            pool.Remove(victim, true, false, true);
            if (c.bulk)
                pool.EndUpdate();
        };
        // A plain click that moves the selection from the first row to three others.
        UserSelects({At(1), At(2), At(3)});
        recorder.onEvent = nullptr;
        EXPECT_TRUE(fired);
        EXPECT_EQ(std::find(pool.GetList()->begin(), pool.GetList()->end(), victim), pool.GetList()->end());
        // The surviving rows the user picked stay picked, in the objects and in the rows.
        EXPECT_TRUE(At(1)->IsSelected());
        EXPECT_TRUE(At(2)->IsSelected());
        EXPECT_NE(SelectedRows().Find(survivor), wxNOT_FOUND);
        for (const wxDataViewItem& item : grid->m_SelectedItems)
            EXPECT_NE(item.GetID(), static_cast<void*>(victim));
        // The next case works on the nodes that moved up.
        pool.DeselectAll(true);
    }
}

// Another observer of the pool deletes a second selected object while the
// first one is being removed: the remove command must not delete it again.
TEST_F(FilterViewTest, RemovingSkipsAnObjectAnObserverDeletedMeanwhile)
{
    Node* first = At(1);
    Node* second = At(4);
    Node* parentOfGone = At(6);
    Node* childOfGone = At(7);
    parentOfGone->AddChild(childOfGone);
    pool.BeginUpdate();
    pool.EndUpdate();
    struct Deleter : public wxEvtHandler
    {
        bxPool* pool = nullptr;
        Node* trigger = nullptr;
        std::vector<Node*> victims;
        bool ProcessEvent(wxEvent& event) override
        {
            auto* command = dynamic_cast<wxCommandEvent*>(&event);
            if (command && command->GetInt() == bxPOOL_OBJECT_REMOVED && command->GetClientData() == trigger)
            {
                trigger = nullptr;
                for (Node* victim : victims)
                {
                    if (Node* up = static_cast<Node*>(victim->GetParentObject()))
                        up->RemoveChild(victim);
                    victim->ClearChildren();
                    pool->Remove(victim, true, false, true);
                }
            }
            return false;
        }
    } deleter;
    deleter.pool = &pool;
    deleter.trigger = first;
    deleter.victims = {second, childOfGone, parentOfGone};
    pool.AddEventHandler(&deleter);
    UserSelects({first, second, parentOfGone});
    view->DeleteItems([&] {
        wxDataViewItemArray items;
        grid->GetSelections(items);
        return items;
    }());
    pool.RemoveEventHandler(&deleter);
    EXPECT_EQ(pool.GetCount(), 4u);
    EXPECT_EQ(Rows(), "n1,n3,n4,n6");
    EXPECT_TRUE(grid->m_SelectedItems.IsEmpty());
}

} // namespace

namespace
{
// Shown, so the toolkit's idle work reaches the control.
class ShownFilterViewTest : public bxtest::FilterViewTest
{
protected:
    ShownFilterViewTest() { m_Show = true; }
};

TEST_F(ShownFilterViewTest, ARowAskedIntoViewThatGoesBeforeTheNextIdleTimeIsNotReadAgain)
{
    // The toolkit scrolls to the row once more at its next idle time; each
    // way of losing the row before that runs here, with the idle time after.
    struct Case
    {
        const char* what;
        std::function<void(bxPool&, Node*)> lose;
    };
    const Case cases[] = {
        {"removed and deleted by the pool", [](bxPool& pool, Node* node) { pool.Remove(node, true, false, true); }},
        {"removed inside a bulk change",
         [](bxPool& pool, Node* node) {
             pool.BeginUpdate();
             pool.Remove(node, true, false, true);
             pool.EndUpdate();
         }},
        {"deleted behind the pool's back",
         [](bxPool& pool, Node* node) {
             pool.Remove(node, false, false, false);
             delete node;
         }},
        {"the pool cleared with its objects", [](bxPool& pool, Node*) { pool.Clear(true, true, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(pool.GetList()->empty());
        Node* node = At(pool.GetCount() - 1);
        grid->EnsureVisible(Item(node));
        c.lose(pool, node);
        wxTheApp->ProcessIdle();
        EXPECT_FALSE(grid->GetScrollTarget().IsOk());
    }
}

TEST_F(ShownFilterViewTest, ClearingTheViewScrollsWhileItsRowsStillExist)
{
    grid->EnsureVisible(Item(At(7)));
    view->ClearView();
    EXPECT_FALSE(grid->GetScrollTarget().IsOk());
    pool.Clear(false, true);
    wxTheApp->ProcessIdle();
}
} // namespace
