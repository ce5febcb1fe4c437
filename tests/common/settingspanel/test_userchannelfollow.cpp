// The user channel table follows its users when they change elsewhere: a
// device's settings copied into a user, an edit in the side pane's grid, a
// rename. After every change the rows show what one merge over all the
// selected users shows, at the operator's 3000 users, and a change costs
// the same however many users are selected.
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/settingspanel.h"
#include "common/settingspanel/userchannellist.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/cputime.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{

constexpr int kUsers = 3000;

class UserTableFollows : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "follow", wxDefaultPosition, wxSize(1200, 900));
        auto* pane = new oxSettingsPanel(frame, wxID_ANY);
        auto* panel = new oxBaseChannelPanel(pane);
        table = new oxUserChannelList(panel->GetScrolledArea(), wxID_ANY);
        panel->SetList(table, table->GetToolBar());
        pane->SetChannelList(table);
        pane->SplitWith(panel);
        for (int g = 1; g <= 3; ++g)
        {
            auto* group = new oxOrvaneGroup(wxString::Format("G%d", g));
            group->SetID(10 * g);
            g_GroupPool->Add(group);
        }
        // Every user talks to group 10 on channel 1 and to user 7 on
        // channel 2, shown as user 8; other channels vary a little.
        for (int i = 1; i <= kUsers; ++i)
        {
            auto* user = new oxOrvaneUser();
            user->SetID(static_cast<unsigned>(i));
            user->SetUserName(wxString::Format("Crew %d", i));
            for (int n = 0; n < 32; ++n)
                user->FindChannel(n)->m_ID = 10;
            user->FindChannel(1)->m_ID = 7;
            user->FindChannel(1)->Is_User = 1;
            user->FindChannel(1)->Alternative_ID = 8 + 256;
            user->FindChannel(5)->Priority = i % 2 ? 1 : 2; // mixed from the second user on
            g_UserPool->Add(user);
        }
    }
    void TearDown() override
    {
        frame->Destroy();
        frame = nullptr;
        wxTheApp->ProcessIdle();
    }

    oxOrvaneUser* User(int id) { return static_cast<oxOrvaneUser*>((*g_UserPool->GetList())[id - 1]); }

    void SelectFirst(int count)
    {
        table->ClearObjects();
        for (int id = 1; id <= count; ++id)
            table->AddObject(User(id));
    }

    // What one merge over every selected user shows in a row.
    std::vector<oxCell> ExpectedCells(int number) const
    {
        std::unique_ptr<oxOrvaneChannel> merged;
        for (bxObjectWithProperties* owner : table->GetObjects())
        {
            const oxOrvaneChannel* channel = static_cast<oxOrvaneUser*>(owner)->FindChannel(number - 1);
            if (!merged)
            {
                merged = std::make_unique<oxOrvaneChannel>();
                oxCopyRowValues(*merged, *channel);
            }
            else
                oxMergeChannel(*merged, *channel, oxChannelKind::User);
        }
        return oxUserRowCells(*merged, g_GroupPool, g_UserPool);
    }

    void ExpectFullMerge(const char* when)
    {
        SCOPED_TRACE(when);
        ASSERT_EQ(table->GetItemCount(), 32);
        for (int number = 1; number <= 32; ++number)
        {
            const std::vector<oxCell> cells = ExpectedCells(number);
            for (size_t c = 0; c < cells.size(); ++c)
            {
                wxListItem item;
                item.SetId(number - 1);
                item.SetColumn(static_cast<int>(c));
                item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
                table->GetItem(item);
                EXPECT_EQ(item.GetText(), cells[c].text) << "row " << number << " column " << c;
                if (cells[c].picture >= 0) // none: the row keeps its blank picture
                {
                    EXPECT_EQ(item.GetImage(), cells[c].picture) << "row " << number << " column " << c;
                }
            }
        }
    }

    // What copying a device's settings into a user does to it: channels
    // rewritten, then one announcement of -1.
    static void Synced(oxOrvaneUser* user, const std::function<void(oxOrvaneUser*)>& rewrite)
    {
        rewrite(user);
        user->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
    }
    // What an edit in the grid does: the property's new value, then a
    // queued announcement of its identifier, handled when the loop is idle.
    static void EditedInGrid(oxOrvaneUser* user, bxProperty& property, const std::function<void()>& edit)
    {
        edit();
        user->NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, property.GetId(), wxString()));
        wxTheApp->ProcessPendingEvents();
    }

    wxFrame* frame = nullptr;
    oxUserChannelList* table = nullptr;
};

} // namespace

TEST_F(UserTableFollows, RowsEqualAFullMergeAfterEveryChangeElsewhere)
{
    struct Step
    {
        const char* what;
        int selected; // users 1 to this are selected
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a middle user's talk mode copied from its device", kUsers,
         [&] { Synced(User(1500), [](oxOrvaneUser* u) { u->FindChannel(2)->Talk_Enable = 2; }); }},
        {"the same user copied back", kUsers,
         [&] { Synced(User(1500), [](oxOrvaneUser* u) { u->FindChannel(2)->Talk_Enable = 1; }); }},
        {"the leading user's target rewritten", kUsers,
         [&] { Synced(User(1), [](oxOrvaneUser* u) { u->FindChannel(4)->m_ID = 20; }); }},
        {"every user but the first follows it", kUsers,
         [&] {
             for (int id = 2; id <= kUsers; ++id)
                 Synced(User(id), [](oxOrvaneUser* u) { u->FindChannel(4)->m_ID = 20; });
         }},
        {"the target user renamed in the grid", kUsers,
         [&] { EditedInGrid(User(7), User(7)->m_Name, [&] { User(7)->SetUserName("Stage Manager"); }); }},
        {"the display user renamed in the grid", kUsers,
         [&] { EditedInGrid(User(8), User(8)->m_Name, [&] { User(8)->SetUserName("Floor"); }); }},
        {"the target user given another identifier", kUsers,
         [&] { EditedInGrid(User(7), User(7)->m_ID, [&] { User(7)->SetID(3001); }); }},
        {"a single selected user copied from its device", 1,
         [&] { Synced(User(1), [](oxOrvaneUser* u) { u->FindChannel(9)->Call_Send = 1; }); }},
        {"a single selected user renamed while it targets itself", 1,
         [&] {
             Synced(User(1), [](oxOrvaneUser* u) {
                 u->FindChannel(10)->m_ID = 1;
                 u->FindChannel(10)->Is_User = 1;
             });
             EditedInGrid(User(1), User(1)->m_Name, [&] { User(1)->SetUserName("Director"); });
         }},
    };
    int selected = 0;
    for (const Step& step : steps)
    {
        if (selected != step.selected)
        {
            SelectFirst(step.selected);
            selected = step.selected;
        }
        step.change();
        ExpectFullMerge(step.what);
    }
}

TEST_F(UserTableFollows, UsersThatLeaveTheTableNoLongerReachIt)
{
    SelectFirst(3);
    // A deselected user and one taken out of the pool but kept alive.
    table->RemoveObject(User(3));
    EXPECT_FALSE(User(3)->HasEventHandler(table));
    oxOrvaneUser* kept = User(2);
    g_UserPool->Remove(kept, true, false, false);
    std::unique_ptr<oxOrvaneUser> owned(kept);
    EXPECT_FALSE(kept->HasEventHandler(table));
    ASSERT_EQ(table->GetObjects().size(), 1u);
    EXPECT_TRUE(User(1)->HasEventHandler(table));
    // A selected user deleted outright leaves the table empty.
    oxOrvaneUser* first = User(1);
    g_UserPool->Remove(first, true, false, true);
    EXPECT_TRUE(table->GetObjects().empty());
    EXPECT_EQ(table->GetItemCount(), 0);
    kept->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
}

// A user changed elsewhere costs the table that user only: the same
// changes take about as long with ten times the users selected, where a
// merge over every selected user per change takes about ten times longer.
TEST_F(UserTableFollows, AChangeCostsTheSameHoweverManyUsersAreSelected)
{
    // Processor time, the best of a few runs of each.
    auto secondsFor300Changes = [&](int selected, int runs) {
        SelectFirst(selected);
        return bxtest::BestCpuSeconds(runs, [&] {
            for (int round = 0; round < 2; ++round)
                for (int id = 1; id <= 150; ++id)
                    Synced(User(id), [round](oxOrvaneUser* u) { u->FindChannel(3)->Talk_Enable = round ? 1 : 3; });
        });
    };
    secondsFor300Changes(300, 1); // warm up
    const double small = secondsFor300Changes(300, 3);
    const double large = secondsFor300Changes(kUsers, 2);
    RecordProperty("seconds_300_selected", std::to_string(small));
    RecordProperty("seconds_3000_selected", std::to_string(large));
    std::printf("300 changes: %.4f s with 300 users selected, %.4f s with 3000\n", small, large);
    ExpectFullMerge("after the changes");
    // Tiny times are all noise.
    if (large > 0.02)
    {
        EXPECT_LT(large / small, 4.0);
    }
}

// Selected users deleted without being deselected first leave the table
// through their destruction; each costs the table that user only, so
// deleting all 3000 one by one costs a count linear in users, where a merge
// over every remaining user per deletion costs millions.
TEST_F(UserTableFollows, DeletedUsersCostTheTableThemselvesOnly)
{
    SelectFirst(kUsers);
    // A user counted out of 32 tallies, with room for the leading owner of
    // a row passing to the next.
    constexpr unsigned long long kPerUser = 2 * 32;
    const unsigned long long before = oxChannelTally::Operations();
    int deleted = 0;
    auto deleteQuietly = [&](int id) {
        // Taken out of the pool without a word and deleted: the table hears
        // of it only through its destruction.
        g_UserPool->Remove(User(id), false, false, true);
        ++deleted;
        ASSERT_LE(oxChannelTally::Operations() - before, kPerUser * static_cast<unsigned long long>(deleted))
            << "after " << deleted << " users deleted";
    };
    // The leading users first, so that each row's leading owner passes on,
    // then from the back.
    for (int n = 0; n < kUsers / 2; ++n)
    {
        deleteQuietly(1);
        if (HasFatalFailure())
            return;
    }
    ASSERT_EQ(table->GetObjects().size(), static_cast<size_t>(kUsers / 2));
    ExpectFullMerge("half of the users deleted");
    while (g_UserPool->GetCount() > 1)
    {
        deleteQuietly(static_cast<int>(g_UserPool->GetCount()));
        if (HasFatalFailure())
            return;
    }
    ASSERT_EQ(table->GetObjects().size(), 1u);
    ExpectFullMerge("one user left");
    deleteQuietly(1);
    EXPECT_TRUE(table->GetObjects().empty());
    EXPECT_EQ(table->GetItemCount(), 0);
    RecordProperty("tally_operations", std::to_string(oxChannelTally::Operations() - before));
}

namespace
{

// A few users and a table that can go before they do.
class UserTableObservers : public bxtest::GlobalPoolsTest
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "observers", wxDefaultPosition, wxSize(1200, 600));
        auto* panel = new oxBaseChannelPanel(frame);
        table = new oxUserChannelList(panel->GetScrolledArea(), wxID_ANY);
        panel->SetList(table, table->GetToolBar());
        for (int i = 1; i <= 3; ++i)
        {
            auto* user = new oxOrvaneUser();
            user->SetID(static_cast<unsigned>(i));
            user->SetUserName(wxString::Format("Crew %d", i));
            users.push_back(user);
            g_UserPool->Add(user);
        }
    }
    void TearDown() override { DestroyTable(); }

    void DestroyTable()
    {
        if (!frame)
            return;
        frame->Destroy();
        frame = nullptr;
        table = nullptr;
        wxTheApp->ProcessIdle();
    }

    bool Owns(const oxOrvaneUser* user) const
    {
        const bxObjectWithPropertiesPool& owners = table->GetObjects();
        return std::find(owners.begin(), owners.end(), user) != owners.end();
    }

    wxFrame* frame = nullptr;
    oxUserChannelList* table = nullptr;
    std::vector<oxOrvaneUser*> users;
};

} // namespace

// Users that leave the pool without a removal of their own being told, and
// stay alive, must stop calling the table once it forgets them: the table
// may go first, and the user's next announcement or its destruction would
// reach it.
TEST_F(UserTableObservers, UsersForgottenWithTheirPoolNeverReachAGoneTable)
{
    struct Case
    {
        const char* what;
        std::function<void(oxOrvaneUser* leaving)> leave;
    };
    const Case cases[] = {
        {"the pool cleared, its users kept", [](oxOrvaneUser*) { g_UserPool->Clear(true, false); }},
        {"taken out quietly within an update",
         [](oxOrvaneUser* leaving) {
             g_UserPool->BeginUpdate();
             g_UserPool->Remove(leaving, false);
             g_UserPool->EndUpdate();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        g_UserPool->Clear(false, true);
        users.clear();
        SetUp();
        table->AddObject(users[0]);
        table->AddObject(users[1]);
        oxOrvaneUser* leaving = users[1];
        c.leave(leaving);
        // Users out of the pool are the test's to delete.
        std::vector<std::unique_ptr<oxOrvaneUser>> kept;
        const bxObjectWithPropertiesPool& content = *g_UserPool->GetList();
        for (oxOrvaneUser* user : users)
            if (std::find(content.begin(), content.end(), user) == content.end())
                kept.emplace_back(user);
        EXPECT_FALSE(Owns(leaving));
        EXPECT_FALSE(leaving->HasEventHandler(table));
        DestroyTable();
        leaving->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
        kept.clear(); // their destruction is announced to whoever still observes them
    }
}

// A user held twice in the pool stays an owner when one entry goes, so the
// table keeps observing it: deleted later without a word from the pool, it
// leaves the table through its own destruction.
TEST_F(UserTableObservers, AUserStillInThePoolIsFollowedUntilItIsDestroyed)
{
    oxOrvaneUser* twice = users[0];
    g_UserPool->Add(twice, true, true);
    table->AddObject(twice);
    table->AddObject(users[1]);
    g_UserPool->Remove(twice, true, true);
    ASSERT_TRUE(Owns(twice));
    EXPECT_TRUE(twice->HasEventHandler(table));
    g_UserPool->Remove(twice, false, false, true);
    EXPECT_FALSE(Owns(twice));
    EXPECT_EQ(table->GetObjects().size(), 1u);
    table->CheckChannels();
    table->ClearObjects();
    EXPECT_EQ(table->GetItemCount(), 0);
}
