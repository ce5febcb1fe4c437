// The group and user list panes as windows: rows that follow the pool and
// the filter, the selection feeding the channel table, removal, duplicate,
// the context menus, the tool commands and the device events.
#include "common/mainframe.h"
#include "common/channeltabledialogs.h"
#include "common/grouplist.h"
#include "common/groupwizard.h"
#include "common/listlogic.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/userlist.h"
#include "library/dataview/filtercombo.h"
#include "library/object/pool.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/cputime.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace
{

// Stands in for the side pane's channel table: which objects it holds, and
// the name each had when it was dropped (read then, so a dropped object
// that was already deleted shows up under the address sanitizer).
class RecordingTable : public bxSelectionContainer
{
public:
    void AddObject(bxObjectWithProperties* object) override { held.insert(object); }
    void RemoveObject(bxObjectWithProperties* object) override
    {
        held.erase(object);
        dropped.push_back(object->GetPropertyDisplayString("GenericName"));
    }
    std::set<bxObjectWithProperties*> held;
    std::vector<wxString> dropped;
};

class RecordingLink : public oxListDeviceLink
{
public:
    std::map<std::pair<bxObjectWithProperties*, const oxOrvaneGroup*>, int> channels;
    std::map<oxOrvaneUser*, std::vector<std::pair<bxObjectWithProperties*, int>>> userDevices;
    std::vector<std::tuple<bxObjectWithProperties*, int, int>> micOff;
    std::vector<std::tuple<bxObjectWithProperties*, int, wxString>> texts;
    std::vector<oxOrvaneUser*> statusAsked;
    bool micActiveChanges = false;

    int FindChannelNumberForGroup(bxObjectWithProperties* device, const oxOrvaneGroup* group) override
    {
        auto it = channels.find({device, group});
        return it == channels.end() ? -1 : it->second;
    }
    void SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex) override
    {
        micOff.emplace_back(device, slot, channelIndex);
    }
    void SendText(bxObjectWithProperties* device, int slot, const wxString& text) override
    {
        texts.emplace_back(device, slot, text);
    }
    std::vector<std::pair<bxObjectWithProperties*, int>> GetUserDevices(oxOrvaneUser* user) override
    {
        return userDevices[user];
    }
    void UpdateStatus(oxOrvaneUser* user) override { statusAsked.push_back(user); }
    bool UpdateMicActive(oxOrvaneUser*) override { return micActiveChanges; }
};

// The lists with the text question answered from the test, and their row
// updates counted.
class TestGroupList : public oxGroupList
{
public:
    using oxGroupList::oxGroupList;
    wxString answer;
    int asked = 0;
    int rowUpdates = 0;
    void UpdateRow(long row) override
    {
        ++rowUpdates;
        oxGroupList::UpdateRow(row);
    }

protected:
    wxString AskMessageText() override
    {
        ++asked;
        return answer;
    }
};

class TestUserList : public oxUserList
{
public:
    using oxUserList::oxUserList;
    wxString answer;
    int asked = 0;
    int rowUpdates = 0;
    size_t IndexedRows() const { return m_RowIndex.size(); }
    // Runs while the question is open, as events do under a modal dialog.
    std::function<void()> whileAsking;
    void UpdateRow(long row) override
    {
        ++rowUpdates;
        oxUserList::UpdateRow(row);
    }

protected:
    wxString AskMessageText() override
    {
        ++asked;
        if (whileAsking)
            whileAsking();
        return answer;
    }
};

class ListsTest : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        m_PreviousLink = oxSetListDeviceLink(&link);
        frame = new wxFrame(nullptr, wxID_ANY, "lists");
        groups = new TestGroupList(frame, 6000, &dock);
        users = new TestUserList(frame, 6001, &dock);
        for (oxFilterList* list : {static_cast<oxFilterList*>(groups), static_cast<oxFilterList*>(users)})
        {
            list->GetSettingsPanel()->SetChannelList(&table);
            list->SetSettingsPanel(list->GetSettingsPanel());
        }
    }
    void TearDown() override
    {
        // Deleted now, not at idle time: the pools are cleared right after.
        delete frame;
        wxTheApp->ProcessPendingEvents();
        oxSetListDeviceLink(m_PreviousLink);
    }

    oxOrvaneGroup* AddGroup(int id, const wxString& name, bool notify = true)
    {
        auto* group = new oxOrvaneGroup(name, groups->GetSidePane()->GetGrid());
        group->SetID(static_cast<unsigned>(id));
        EXPECT_TRUE(g_GroupPool->Add(group, notify));
        return group;
    }
    oxOrvaneUser* AddUser(int id, const wxString& name)
    {
        auto* user = new oxOrvaneUser(users->GetSidePane()->GetGrid());
        user->SetUserName(name);
        user->SetID(static_cast<unsigned>(id));
        EXPECT_TRUE(g_UserPool->Add(user));
        return user;
    }
    static std::vector<wxString> Rows(oxFilterList* list)
    {
        std::vector<wxString> rows;
        for (long row = 0; row < list->GetList()->GetItemCount(); ++row)
            rows.push_back(list->GetList()->GetItemText(row, 0) + ":" + list->GetList()->GetItemText(row, 1));
        return rows;
    }
    static std::vector<long> SelectedRows(oxFilterList* list)
    {
        std::vector<long> rows;
        for (long row = list->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = list->GetList()->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(row);
        return rows;
    }
    static void SetFilter(oxFilterList* list, const wxString& text)
    {
        // As typed: the field applies it when its delay runs out.
        bxFilterComboCtrl* field = list->GetFilterCombo();
        field->GetTextCtrl()->ChangeValue("");
        field->GetTextCtrl()->WriteText(text);
        wxStopWatch watch;
        while (field->IsDelayPending() && watch.Time() < 5000)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        ASSERT_FALSE(field->IsDelayPending());
        ASSERT_EQ(field->GetFilterText(), text);
    }
    static void Command(oxFilterList* list, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }

    RecordingLink link;
    RecordingTable table;
    oxAuiManager dock;
    wxFrame* frame = nullptr;
    TestGroupList* groups = nullptr;
    TestUserList* users = nullptr;

private:
    oxListDeviceLink* m_PreviousLink = nullptr;
};

// ---------------------------------------------------------------------------
// Rows following the pool

TEST_F(ListsTest, RowsFollowPoolNotificationsThroughTheFilter)
{
    AddGroup(1, "Alpha");
    AddGroup(2, "Bravo");
    oxOrvaneGroup* second = AddGroup(3, "Alpha Two");
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"1:Alpha", "2:Bravo", "3:Alpha Two"}));

    SetFilter(groups, "Alpha");
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"1:Alpha", "3:Alpha Two"}));

    // New objects are filtered one by one.
    AddGroup(4, "Charlie");
    AddGroup(5, "Alpha Three");
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"1:Alpha", "3:Alpha Two", "5:Alpha Three"}));

    // A changed object keeps its row until the next refill.
    second->SetGroupName("Zed");
    second->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"1:Alpha", "3:Zed", "5:Alpha Three"}));

    // A bulk change rebuilds from the filter.
    g_GroupPool->BeginUpdate();
    g_GroupPool->EndUpdate();
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"1:Alpha", "5:Alpha Three"}));

    g_GroupPool->Clear(true, true);
    EXPECT_TRUE(Rows(groups).empty());
}

TEST_F(ListsTest, RemovalElsewhereDeletesEveryRowShowingTheObject)
{
    AddGroup(1, "A");
    oxOrvaneGroup* twice = AddGroup(2, "B");
    AddGroup(3, "C");
    ASSERT_TRUE(g_GroupPool->Add(twice, true, true));
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"1:A", "2:B", "3:C", "2:B"}));
    g_GroupPool->Remove(twice, true, false, true);
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"1:A", "3:C"}));
}

TEST_F(ListsTest, UserRowsShowTheStatePicture)
{
    AddUser(7, "Stage");
    AddUser(8, "Sound");
    EXPECT_EQ(Rows(users), (std::vector<wxString>{"7:Stage", "8:Sound"}));
    wxListItem item;
    item.SetId(0);
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(users->GetList()->GetItem(item));
    EXPECT_EQ(item.GetImage(), oxUserList::StatusPicture(oxOrvaneUser::DISCONNECTED));
    const std::vector<std::pair<int, int>> pictures = {{0, 2}, {1, 0}, {2, 1}, {3, 3}, {4, 4}, {5, -1}, {-1, -1}};
    for (const auto& [status, picture] : pictures)
        EXPECT_EQ(oxUserList::StatusPicture(status), picture) << status;

    // The timer's refresh asks every row's user for its status.
    users->RefreshAllUsers();
    EXPECT_EQ(link.statusAsked.size(), 2u);
}

// The timer refreshes every user row every few seconds: rows whose content
// did not change are not written again, and every change still shows.
// Sorting moves a row's cells with its user: what a refresh skips as
// unchanged is judged by what that user's row shows, wherever it stands.
TEST_F(ListsTest, RowsMovedBySortingShowTheirUserAfterARefresh)
{
    oxOrvaneUser* first = AddUser(1, "Anna");
    AddUser(2, "Bert");
    users->RefreshAllUsers();
    bxBaseListPropertyGrid* list = users->GetList();
    auto rowOf = [&](oxOrvaneUser* user) {
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (list->GetObject(row) == user)
                return row;
        return -1L;
    };
    ASSERT_EQ(rowOf(first), 0);

    // An edit of one user updates only that user's row.
    auto rename = [&](const wxString& name) {
        first->SetUserName(name);
        wxCommandEvent changed(bxEVT_PROPERTY_CHANGED);
        changed.SetEventObject(first);
        users->GetEventHandler()->ProcessEvent(changed);
    };
    list->SortItems(1, false); // by name, descending: Anna moves down
    ASSERT_EQ(rowOf(first), 1);
    rename("Carl");
    EXPECT_EQ(list->GetItemText(rowOf(first), 1), "Carl");

    list->SortItems(0, true); // by ID: back to the first row
    ASSERT_EQ(rowOf(first), 0);
    rename("Anna");
    EXPECT_EQ(list->GetItemText(rowOf(first), 1), "Anna");
    users->RefreshAllUsers();
    EXPECT_EQ(list->GetItemText(rowOf(first), 1), "Anna");
}

TEST_F(ListsTest, RefreshWritesOnlyRowsThatChanged)
{
    constexpr int USERS = 1500;
    std::vector<oxOrvaneUser*> all;
    for (int id = 1; id <= USERS; ++id)
        all.push_back(AddUser(id, wxString::Format("User %d", id)));
    users->RefreshAllUsers();
    auto picture = [&](long row) {
        wxListItem item;
        item.SetId(row);
        item.SetMask(wxLIST_MASK_IMAGE);
        return users->GetList()->GetItem(item) ? item.GetImage() : -2;
    };

    // Changes of the user behind a row, each seen at the next refresh.
    all[3]->m_Status.SetValue(oxOrvaneUser::CONNECTED);
    all[4]->SetUserName("Renamed");
    users->RefreshAllUsers();
    EXPECT_EQ(picture(3), oxUserList::StatusPicture(oxOrvaneUser::CONNECTED));
    EXPECT_EQ(users->GetList()->GetItemText(4, 1), "Renamed");
    all[3]->m_Status.SetValue(oxOrvaneUser::DISCONNECTED);
    all[4]->SetUserName("User 5");
    users->RefreshAllUsers();
    EXPECT_EQ(picture(3), oxUserList::StatusPicture(oxOrvaneUser::DISCONNECTED));
    EXPECT_EQ(users->GetList()->GetItemText(4, 1), "User 5");
    // A row that now shows another user shows that user's state.
    all[7]->m_Status.SetValue(oxOrvaneUser::LOST);
    g_UserPool->Remove(all[6], true, true, true);
    all.erase(all.begin() + 6);
    users->RefreshAllUsers();
    EXPECT_EQ(users->GetList()->GetItemText(6, 1), "User 8");
    EXPECT_EQ(picture(6), oxUserList::StatusPicture(oxOrvaneUser::LOST));

    // Nothing changed: far cheaper than when every row changed. The best
    // processor time of several runs of each is compared, so that a busy
    // machine slowing one run does not decide the outcome.
    const double same = bxtest::BestCpuSeconds(5, [&] { users->RefreshAllUsers(); });
    const double changed = bxtest::BestCpuSeconds(
        3,
        [&] {
            for (oxOrvaneUser* user : all)
                user->SetUserName(user->GetUserName() + "x");
        },
        [&] { users->RefreshAllUsers(); });
    EXPECT_EQ(users->GetList()->GetItemText(0, 1), "User 1xxx");
    EXPECT_LT(2 * same, changed) << "unchanged " << static_cast<long>(same * 1e6) << " us, changed "
                                 << static_cast<long>(changed * 1e6) << " us";
}

// Sorting moves rows with what they show: a user's row written after a
// sort shows that user, also when its state went back to what it was
// before the sort.
TEST_F(ListsTest, ARowWrittenAfterSortingShowsItsOwnUser)
{
    oxOrvaneUser* first = AddUser(1, "One");
    AddUser(2, "Two");
    users->RefreshAllUsers();
    auto row = [&](long r) {
        wxListItem item;
        item.SetId(r);
        item.SetMask(wxLIST_MASK_IMAGE);
        const int image = users->GetList()->GetItem(item) ? item.GetImage() : -2;
        return users->GetList()->GetItemText(r, 0) + ":" + users->GetList()->GetItemText(r, 1) + ":" +
               wxString::Format("%d", image);
    };
    const int off = oxUserList::StatusPicture(oxOrvaneUser::DISCONNECTED);
    const int on = oxUserList::StatusPicture(oxOrvaneUser::CONNECTED);
    struct Step
    {
        bool ascending;
        int status;
        const char* name;
        long firstRow; // where the first user's row is after the sort
    };
    const std::vector<Step> steps = {{false, oxOrvaneUser::CONNECTED, "Changed", 1},
                                     {true, oxOrvaneUser::DISCONNECTED, "One", 0},
                                     {false, oxOrvaneUser::CONNECTED, "Changed", 1}};
    for (const Step& step : steps)
    {
        users->GetList()->SortItems(0, step.ascending);
        ASSERT_EQ(users->GetList()->GetObject(step.firstRow), first);
        first->m_Status.SetValue(step.status);
        first->SetUserName(step.name);
        first->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
        EXPECT_EQ(row(step.firstRow), wxString::Format("1:%s:%d", step.name,
                                                       step.status == oxOrvaneUser::CONNECTED ? on : off))
            << step.name;
        EXPECT_EQ(row(1 - step.firstRow), wxString::Format("2:Two:%d", off)) << step.name;
    }
}

// Removing selected rows changes the rows before every look-up of the
// object that leaves: each look-up is a plain scan, not an index built over
// every row only to be dropped at the next removal.
TEST_F(ListsTest, RemovingRowsOneByOneBuildsNoRowIndex)
{
    for (int id = 1; id <= 6; ++id)
        AddUser(id, wxString::Format("User %d", id));
    for (long row = 0; row < 4; ++row)
        users->GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The index as the selection left it: the removals build none anew.
    const size_t indexed = users->IndexedRows();
    users->RemoveSelected();
    EXPECT_EQ(Rows(users), (std::vector<wxString>{"5:User 5", "6:User 6"}));
    EXPECT_EQ(users->IndexedRows(), indexed);
    // Look-ups among unchanged rows still use the index.
    oxOrvaneUser* last = dynamic_cast<oxOrvaneUser*>(users->GetList()->GetObject(1));
    ASSERT_NE(last, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        last->SetUserName("Last");
        last->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    }
    EXPECT_EQ(Rows(users), (std::vector<wxString>{"5:User 5", "6:Last"}));
    EXPECT_EQ(users->IndexedRows(), 2u);
}

TEST_F(ListsTest, ADestroyedListNoLongerHearsThePool)
{
    AddGroup(1, "A");
    delete frame;
    frame = nullptr;
    wxTheApp->ProcessPendingEvents();
    // Both the pool and the object still have notifications to give.
    auto* group = new oxOrvaneGroup("B");
    g_GroupPool->Add(group);
    group->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    g_GroupPool->Clear(true, true);
}

// ---------------------------------------------------------------------------
// Selection, the channel table and removal

TEST_F(ListsTest, SelectingAnObjectSelectsItsRowAndFeedsTheTable)
{
    oxOrvaneUser* a = AddUser(1, "A");
    oxOrvaneUser* b = AddUser(2, "B");
    a->SetSelected(true);
    b->SetSelected(true);
    EXPECT_EQ(SelectedRows(users), (std::vector<long>{0, 1}));
    EXPECT_EQ(table.held, (std::set<bxObjectWithProperties*>{a, b}));
    b->SetSelected(false);
    EXPECT_EQ(SelectedRows(users), (std::vector<long>{0}));
    EXPECT_EQ(table.held, (std::set<bxObjectWithProperties*>{a}));
}

TEST_F(ListsTest, RemoveSelectedDropsFromTableAndGridBeforeDeleting)
{
    AddUser(1, "A");
    oxOrvaneUser* b = AddUser(2, "B");
    oxOrvaneUser* c = AddUser(3, "C");
    b->SetSelected(true);
    c->SetSelected(true);
    bxPropertyGrid* grid = users->GetSidePane()->GetGrid();
    ASSERT_EQ(grid->GetObjects().size(), 2u);

    Command(users, oxFilterList::ID_REMOVE);

    EXPECT_EQ(Rows(users), (std::vector<wxString>{"1:A"}));
    EXPECT_EQ(g_UserPool->GetCount(), 1u);
    EXPECT_TRUE(table.held.empty());
    EXPECT_EQ(table.dropped.front(), "C"); // from the last selected row up
    EXPECT_TRUE(grid->GetObjects().empty());
    grid->RunTimerTick();
}

TEST_F(ListsTest, RemovalElsewhereOfASelectedObjectLetsGoOfIt)
{
    oxOrvaneGroup* group = AddGroup(4, "Lighting");
    group->SetSelected(true);
    ASSERT_EQ(table.held.count(group), 1u);
    g_GroupPool->Remove(group, true, true, true);
    EXPECT_TRUE(table.held.empty());
    EXPECT_EQ(table.dropped, (std::vector<wxString>{"Lighting"}));
    EXPECT_TRUE(groups->GetSidePane()->GetGrid()->GetObjects().empty());
    EXPECT_TRUE(Rows(groups).empty());
}

TEST_F(ListsTest, RefillLeavesNoRowSelectedAndEmptiesTheTable)
{
    oxOrvaneGroup* a = AddGroup(1, "A");
    AddGroup(2, "B");
    a->SetSelected(true);
    wxCommandEvent filterChanged(bxEVT_FILTER_CHANGED);
    groups->GetEventHandler()->ProcessEvent(filterChanged);
    EXPECT_TRUE(SelectedRows(groups).empty());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(table.held.empty());
    EXPECT_EQ(Rows(groups).size(), 2u);
}

// ---------------------------------------------------------------------------
// Context menus and duplicate

TEST_F(ListsTest, ContextMenusOfferTheirCommands)
{
    struct Entry
    {
        oxFilterList* list;
        int id;
        const char* text;
    };
    const Entry entries[] = {
        {groups, oxFilterList::ID_ADD, "&Add new group"},
        {groups, oxFilterList::ID_REMOVE, "&Remove selected group(s)"},
        {users, oxFilterList::ID_ADD, "&Add User"},
        {users, oxFilterList::ID_REMOVE, "&Remove User(s)"},
        {users, oxUserList::ID_DUPLICATE, "Duplicate User"},
    };
    std::map<oxFilterList*, size_t> counts;
    for (const Entry& e : entries)
    {
        std::unique_ptr<wxMenu> menu(e.list->CreateContextMenu());
        wxMenuItem* item = menu->FindItem(e.id);
        ASSERT_NE(item, nullptr) << e.text;
        EXPECT_EQ(item->GetItemLabel(), e.text);
        counts[e.list] = menu->GetMenuItemCount();
    }
    EXPECT_EQ(counts[groups], 2u);
    EXPECT_EQ(counts[users], 3u);
}

TEST_F(ListsTest, DuplicateCopiesTheFirstSelectedUserWithItsRemoteSwitches)
{
    Command(users, oxUserList::ID_DUPLICATE); // nothing selected: nothing
    EXPECT_EQ(g_UserPool->GetCount(), 0u);

    AddUser(1, "Other");
    oxOrvaneUser* stage = AddUser(5, "Stage");
    AddUser(6, "Taken");
    stage->SetRemoteEnable(true);
    stage->SetRemoteDisable(true);
    stage->FindChannel(0)->m_ID = 12;
    stage->SetSelected(true);

    Command(users, oxUserList::ID_DUPLICATE);
    ASSERT_EQ(g_UserPool->GetCount(), 4u);
    auto* copy = dynamic_cast<oxOrvaneUser*>(g_UserPool->GetList()->back());
    ASSERT_NE(copy, stage);
    EXPECT_EQ(copy->GetUserName(), "Stage");
    EXPECT_EQ(copy->GetID(), 7u);
    EXPECT_TRUE(copy->GetRemoteEnable());
    EXPECT_TRUE(copy->GetRemoteDisable());
    EXPECT_EQ(copy->FindChannel(0)->m_ID, 12);
    EXPECT_EQ(Rows(users).back(), "7:Stage");
}

TEST_F(ListsTest, LoadedUsersAndGroupsAppearInFileOrder)
{
    wxXmlNode groupsElement(wxXML_ELEMENT_NODE, "Groups");
    wxXmlNode usersElement(wxXML_ELEMENT_NODE, "Users");
    AddGroup(9, "Nine");
    AddGroup(3, "Three");
    AddUser(30, "Thirty");
    AddUser(10, "Ten");
    groups->SaveXml(&groupsElement);
    users->SaveXml(&usersElement);
    g_GroupPool->Clear(true, true);
    g_UserPool->Clear(true, true);
    ASSERT_TRUE(Rows(groups).empty());

    groups->LoadXml(&groupsElement);
    users->LoadXml(&usersElement);
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"9:Nine", "3:Three"}));
    EXPECT_EQ(Rows(users), (std::vector<wxString>{"30:Thirty", "10:Ten"}));
}

// ---------------------------------------------------------------------------
// Adding through the wizard, driven from inside its modal loop

// The wizard the list opened, found among the top-level windows.
oxOrvaneGroupWizard* OpenGroupWizard()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* wizard = dynamic_cast<oxOrvaneGroupWizard*>(window))
            if (wizard->IsModal())
                return wizard;
    return nullptr;
}

void SendTextEvent(wxWindow* control)
{
    wxCommandEvent event(wxEVT_TEXT, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

// Opens the add wizard through the context-menu command while 'drive'
// acts on it; a watchdog cancels a run the script fails to end.
void AddThroughWizard(oxFilterList* list, std::function<void(oxOrvaneGroupWizard*)> drive)
{
    list->CallAfter([drive] {
        oxOrvaneGroupWizard* wizard = OpenGroupWizard();
        ASSERT_NE(wizard, nullptr);
        drive(wizard);
    });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        ADD_FAILURE() << "the script did not end the wizard";
        if (oxOrvaneGroupWizard* wizard = OpenGroupWizard())
            wizard->EndModal(wxID_CANCEL);
    });
    watchdog.StartOnce(10000);
    wxCommandEvent add(wxEVT_MENU, oxFilterList::ID_ADD);
    list->GetEventHandler()->ProcessEvent(add);
    watchdog.Stop();
}

TEST_F(ListsTest, WizardAddsNumberedGroupsAndACancelAddsNothing)
{
    AddGroup(2, "Taken");
    AddThroughWizard(groups, [](oxOrvaneGroupWizard* wizard) { wizard->EndModal(wxID_CANCEL); });
    EXPECT_EQ(g_GroupPool->GetCount(), 1u);

    AddThroughWizard(groups, [](oxOrvaneGroupWizard* wizard) {
        auto* first = dynamic_cast<bxWizardPageTextAndSpinCtrl*>(wizard->GetCurrentPage());
        ASSERT_NE(first, nullptr);
        first->GetTextCtrl()->SetValue("Stage");
        SendTextEvent(first->GetTextCtrl());
        first->GetSpinCtrl()->SetValue(3);
        SendTextEvent(first->GetSpinCtrl());
        first->PressNext();
        auto* idPage = dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage());
        ASSERT_NE(idPage, first);
        idPage->PressNext(); // the last page: finishes
    });
    EXPECT_EQ(Rows(groups), (std::vector<wxString>{"2:Taken", "1:Stage 1", "3:Stage 2", "4:Stage 3"}));
    for (bxObjectWithProperties* o : *g_GroupPool->GetList())
        EXPECT_EQ(o->GetSelectionContainer(), groups->GetSidePane()->GetGrid());
}

// A full pool takes nothing the wizard would make: Add in a list, and "Add
// new User" or "Add new Group" in a channel table, say so at once, before
// any page asks for an answer, and add nothing.
TEST_F(ListsTest, AddOnAFullPoolTellsTheOperatorInsteadOfRunningTheWizard)
{
    auto addGroup = [this](int id) { AddGroup(id, "Full", false); };
    auto addUser = [this](int id) {
        auto* user = new oxOrvaneUser(users->GetSidePane()->GetGrid());
        user->SetID(static_cast<unsigned>(id));
        EXPECT_TRUE(g_UserPool->Add(user, false));
    };
    const struct
    {
        const char* what;
        bxPool* pool;
        std::function<void(int)> fill;
        std::function<void()> add;
        const char* limit;
    } cases[] = {
        {"group list", g_GroupPool, addGroup, [this] { Command(groups, oxFilterList::ID_ADD); }, "250"},
        {"user list", g_UserPool, addUser, [this] { Command(users, oxFilterList::ID_ADD); }, "3000"},
        {"channel table, new group", g_GroupPool, addGroup,
         [this] { EXPECT_EQ(oxRunNewObjectWizard(frame, false), nullptr); }, "250"},
        {"channel table, new user", g_UserPool, addUser,
         [this] { EXPECT_EQ(oxRunNewObjectWizard(frame, true), nullptr); }, "3000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int id = 1; static_cast<int>(c.pool->GetCount()) < c.pool->GetMaxCount(); ++id)
            c.fill(id);
        bxtest::ScriptedPrompt prompt;
        bool wizardShown = false;
        // Ends a wizard that opens anyway, once its modal loop runs.
        frame->CallAfter([&wizardShown] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* wizard = dynamic_cast<bxWizard*>(window))
                    if (wizard->IsModal())
                    {
                        wizardShown = true;
                        wizard->EndModal(wxID_CANCEL);
                    }
        });
        const size_t before = c.pool->GetCount();
        c.add();
        wxTheApp->ProcessPendingEvents();
        EXPECT_FALSE(wizardShown);
        EXPECT_EQ(c.pool->GetCount(), before);
        EXPECT_EQ(prompt.shown.size(), 1u);
        if (!prompt.shown.empty())
        {
            EXPECT_NE(prompt.shown[0].message.Find(c.limit), wxNOT_FOUND) << prompt.shown[0].message;
        }
    }
}

// ---------------------------------------------------------------------------
// Tool commands

TEST_F(ListsTest, GroupToolsReachTheDevicesOfTheSelectedGroup)
{
    oxOrvaneGroup* stage = AddGroup(12, "Stage");
    AddGroup(13, "Sound");
    auto* deviceA = new oxOrvaneGroup("device A");
    auto* deviceB = new oxOrvaneGroup("device B");
    for (auto* d : {deviceA, deviceB})
    {
        d->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        g_DevicePool->Add(d);
    }
    link.channels[{deviceA, stage}] = 5;
    link.channels[{deviceB, stage}] = 1;
    stage->SetSelected(true);

    Command(groups, oxGroupList::ID_MUTE);
    EXPECT_EQ(link.micOff, (std::vector<std::tuple<bxObjectWithProperties*, int, int>>{{deviceA, 0, 4},
                                                                                         {deviceB, 0, 0}}));
    EXPECT_EQ(groups->asked, 0);

    groups->answer = ""; // cancelled or empty: nothing
    Command(groups, oxGroupList::ID_TEST_MESSAGE);
    EXPECT_TRUE(link.texts.empty());
    groups->answer = "Standby";
    Command(groups, oxGroupList::ID_TEST_MESSAGE);
    EXPECT_EQ(groups->asked, 2);
    EXPECT_EQ(link.texts, (std::vector<std::tuple<bxObjectWithProperties*, int, wxString>>{
                              {deviceA, 0, "Standby"}, {deviceB, 0, "Standby"}}));
}

TEST_F(ListsTest, UserToolsReachEveryDeviceOfTheSelectedUsers)
{
    oxOrvaneUser* a = AddUser(1, "A");
    oxOrvaneUser* b = AddUser(2, "B");
    AddUser(3, "Unselected");
    auto* device = new oxOrvaneGroup("device");
    device->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
    g_DevicePool->Add(device);
    link.userDevices[a] = {{device, 0}, {device, 1}};
    link.userDevices[b] = {};
    a->SetSelected(true);
    b->SetSelected(true);

    Command(users, oxUserList::ID_MUTE);
    EXPECT_EQ(link.micOff,
              (std::vector<std::tuple<bxObjectWithProperties*, int, int>>{{device, 0, -1}, {device, 1, -1}}));

    Command(users, oxUserList::ID_TEST_MESSAGE);
    EXPECT_TRUE(link.texts.empty());
    users->answer = "Hi";
    Command(users, oxUserList::ID_TEST_MESSAGE);
    EXPECT_EQ(link.texts, (std::vector<std::tuple<bxObjectWithProperties*, int, wxString>>{{device, 0, "Hi"},
                                                                                            {device, 1, "Hi"}}));
}

// A configuration received while the text question is open replaces the
// users: the message goes to the users selected when it is sent, and the
// replaced ones are never touched.
TEST_F(ListsTest, UserTestMessageGoesToTheUsersSelectedAfterTheQuestion)
{
    oxOrvaneUser* before = AddUser(1, "Before");
    auto* device = new oxOrvaneGroup("device");
    device->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
    g_DevicePool->Add(device);
    link.userDevices[before] = {{device, 0}};
    before->SetSelected(true);

    oxOrvaneUser* after = nullptr;
    users->whileAsking = [&] {
        link.userDevices.clear();
        g_UserPool->Clear(true, true);
        after = AddUser(2, "After");
        link.userDevices[after] = {{device, 3}};
        after->SetSelected(true);
    };
    users->answer = "Hello";
    Command(users, oxUserList::ID_TEST_MESSAGE);
    EXPECT_EQ(link.texts, (std::vector<std::tuple<bxObjectWithProperties*, int, wxString>>{{device, 3, "Hello"}}));
}

// ---------------------------------------------------------------------------
// Device events

TEST_F(ListsTest, BlockFlagEventsAreStoredOnceAndReachEveryChannel)
{
    const wxEventType micState = wxNewEventType();
    const wxEventType blockFlag = wxNewEventType();
    users->BindDeviceEvents(micState, blockFlag);
    oxOrvaneUser* user = AddUser(7, "Stage");
    users->rowUpdates = 0;

    struct Step
    {
        int flag;
        bool expectStored;
        int expectUpdates;
    };
    // Same value as stored: nothing; any non-zero value counts as set.
    const Step steps[] = {{0, false, 0}, {1, true, 1}, {1, true, 1}, {5, true, 2}, {0, false, 3}};
    for (const Step& s : steps)
    {
        user->Notify(bxNotification(blockFlag, nullptr, s.flag));
        EXPECT_EQ(oxUserList::GetUserBlockFlag(user), s.expectStored) << s.flag;
        EXPECT_EQ(users->rowUpdates, s.expectUpdates) << s.flag;
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(user->FindChannel(i)->m_BlockFlag != 0, s.expectStored) << i;
    }

    link.micActiveChanges = false;
    user->Notify(bxNotification(micState, nullptr, 3));
    EXPECT_EQ(users->rowUpdates, 3);
    link.micActiveChanges = true;
    user->Notify(bxNotification(micState, nullptr, 3));
    EXPECT_EQ(users->rowUpdates, 4);
}

TEST_F(ListsTest, GroupRowsTakeTheActiveColoursFromUserEvents)
{
    const wxEventType micState = wxNewEventType();
    const wxEventType blockFlag = wxNewEventType();
    groups->BindDeviceEvents(micState, blockFlag);
    oxOrvaneGroup* group = AddGroup(12, "Stage");
    oxOrvaneUser* user = AddUser(7, "Talker");
    user->AddEventHandler(groups);
    const wxColour normal = groups->GetList()->GetItemTextColour(0);

    struct Step
    {
        bool mic;
        bool state;
        wxColour expect;
    };
    const Step steps[] = {{true, false, oxFilterList::ActiveRowColour()},
                          {true, true, oxFilterList::BlockedActiveRowColour()},
                          {false, true, normal},
                          {true, false, oxFilterList::ActiveRowColour()}};
    for (const Step& s : steps)
    {
        group->SetMicActive(s.mic);
        group->SetStateFlag(s.state);
        user->Notify(bxNotification(micState, group, 0));
        EXPECT_EQ(groups->GetList()->GetItemTextColour(0), s.expect) << s.mic << s.state;
    }

    // Nothing changed since: no row update. A null group: nothing.
    groups->rowUpdates = 0;
    user->Notify(bxNotification(blockFlag, group, 1));
    user->Notify(bxNotification(blockFlag, nullptr, 1));
    EXPECT_EQ(groups->rowUpdates, 0);
    user->RemoveEventHandler(groups);
}

} // namespace
