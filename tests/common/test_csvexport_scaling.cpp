// Guards against a quadratic path in the spreadsheet export: every channel
// names its target, and finding each name by walking the whole user pool
// costs 3000 x 3000 reads for a full configuration. The export counts its
// walks over the pools: one export walks each pool a fixed number of times,
// the same for 300 users as for 3000, and its text names every target.

#include "common/csvexport.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/cputime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace
{

// 250 groups and 'users' users whose 32 channels talk mostly to users
// and show another user's name.
void Fill(int users)
{
    g_UserPool->Clear(false, true);
    g_GroupPool->Clear(false, true);
    for (unsigned id = 1; id <= 250; ++id)
    {
        auto* group = new oxOrvaneGroup(wxString::Format("Group %u", id));
        group->SetID(id);
        g_GroupPool->Add(group, false);
    }
    for (int id = 1; id <= users; ++id)
    {
        auto* user = new oxOrvaneUser(nullptr);
        user->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        user->SetID(static_cast<unsigned>(id));
        user->SetUserName(wxString::Format("User %d", id));
        for (int n = 0; n < 32; ++n)
        {
            oxOrvaneChannel* channel = user->FindChannel(n);
            channel->Is_User = n % 4 != 0;
            channel->m_ID = channel->Is_User ? (id * 7 + n) % users + 1 : (id + n) % 250 + 1;
            channel->Alternative_ID = 256 + (id * 13 + n) % users + 1;
        }
        g_UserPool->Add(user, false);
    }
}

// The walks one export makes over the pools, and its text.
unsigned long WalksOfOneExport(int users, wxString& text)
{
    Fill(users);
    const unsigned long before = oxCsvExportPoolWalks();
    text = oxMakeCsvExport("Show");
    return oxCsvExportPoolWalks() - before;
}

using CsvExportScaling = bxtest::GlobalPoolsTest;

TEST_F(CsvExportScaling, TenTimesTheUsersDoNotCostAQuadraticPath)
{
    wxString small, large;
    const unsigned long smallWalks = WalksOfOneExport(300, small);
    const unsigned long largeWalks = WalksOfOneExport(3000, large);
    // Each pool is gone to for its size, its names and its rows.
    EXPECT_LE(smallWalks, 6u);
    EXPECT_EQ(smallWalks, largeWalks);
    // The names were found all the same: the last user's row, and user 1's
    // channel 1 (group 2, showing user 14) and channel 2 (user 9).
    for (const auto& [users, text] : {std::make_pair(300, small), std::make_pair(3000, large)})
    {
        EXPECT_TRUE(text.Contains(wxString::Format("\n%d,User %d,", users, users))) << users;
        EXPECT_TRUE(text.Contains("\n1,Group 2,")) << users;
        EXPECT_TRUE(text.Contains(",User 14,\n")) << users;
        EXPECT_TRUE(text.Contains("\n2,User 9,")) << users;
    }
}

// 'users' users whose 32 channels aim at, and show, users at the end of
// the pool: a walk of the pool for each of them goes nearly all the way.
void FillAimedAtTheEnd(int users)
{
    Fill(users);
    for (bxObjectWithProperties* o : *g_UserPool->GetList())
    {
        auto* user = static_cast<oxOrvaneUser*>(o);
        for (int n = 0; n < 32; ++n)
        {
            oxOrvaneChannel* channel = user->FindChannel(n);
            channel->Is_User = true;
            channel->m_ID = users - n % 8;
            channel->Alternative_ID = 256 + users - n % 4;
        }
    }
}

// The same guard measured from outside, whatever path the export takes to
// the names: the time of the export for each user. A walk of the user pool
// for every channel, however it is written, makes each of 3000 users cost
// several times what each of 300 costs; names looked up once keep them
// alike.
TEST_F(CsvExportScaling, EachUserCostsAboutTheSameAt300And3000Users)
{
    const double kLimit = 2.0;
    auto perUser = [](int users) {
        FillAimedAtTheEnd(users);
        wxString text;
        const double best = bxtest::BestCpuSeconds(2, [&] { text = oxMakeCsvExport("Show"); });
        EXPECT_TRUE(text.Contains(wxString::Format("\n1,User %d,", users))) << users;
        return best / users;
    };
    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double few = perUser(300);
        const double many = perUser(3000);
        ratio = many / few;
        std::printf("export: %.1f us a user at 300 users, %.1f us at 3000 (%.2f times)\n", few * 1e6, many * 1e6,
                    ratio);
        if (ratio < kLimit)
            break;
    }
    EXPECT_LT(ratio, kLimit);
}

} // namespace
