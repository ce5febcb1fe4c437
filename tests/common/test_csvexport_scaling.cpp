// Guards against a quadratic path in the spreadsheet export: every channel
// names its target, and finding each name by walking the whole user pool
// costs 3000 x 3000 reads for a full configuration. The budget is that
// exporting 3000 users costs less than 25 times exporting 300: a linear
// export measures about 10, the walk 50 or more. Each size takes the best
// of a few runs, and a failing ratio is measured again before the test
// gives up, so that noise (sanitizers, other tests) does not fail it.

#include "common/csvexport.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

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

double BestSecondsPerUser(int users, int runs)
{
    Fill(users);
    double best = 1e9;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        const wxString text = oxMakeCsvExport("Show");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(text.Contains(wxString::Format("\n%d,User %d,", users, users)));
        best = std::min(best, seconds / users);
    }
    return best;
}

using CsvExportScaling = bxtest::GlobalPoolsTest;

TEST_F(CsvExportScaling, TenTimesTheUsersDoNotCostAQuadraticPath)
{
    const double kLimit = 25.0;
    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double perSmall = BestSecondsPerUser(300, 3);
        const double perLarge = BestSecondsPerUser(3000, 2);
        ratio = 10 * perLarge / perSmall;
        std::printf("per user: 300: %.1f us, 3000: %.1f us; 3000 cost %.2f times 300\n", perSmall * 1e6,
                    perLarge * 1e6, ratio);
        if (ratio < kLimit)
            break;
    }
    EXPECT_LT(ratio, kLimit);
}

} // namespace
