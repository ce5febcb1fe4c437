// Guards against a quadratic path in loading users: every loaded ID must be
// kept unique among the pool's users, and checking each against the whole
// pool costs 3000 x 3000 reads for a full configuration. The budget is that
// loading 3000 users costs less than 25 times loading 300: a linear loader
// measures about 10, a quadratic one 50 or more. Each size takes the best of
// a few runs, and a failing ratio is measured again before the test gives
// up, so that noise (sanitizers, other tests) does not fail it.

#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/presetxml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// Users first to first + count - 1, each with two targeted channels.
std::unique_ptr<wxXmlDocument> UsersDocument(int first, int count)
{
    wxString text = "<Users>";
    for (int id = first; id < first + count; ++id)
        text += wxString::Format("<Orvane_User><Channels><Channel ChannelNr=\"1\" ID=\"%d\"/>"
                                 "<Channel ChannelNr=\"2\" ID=\"%d\" Is_User=\"1\"/></Channels>"
                                 "<Generic ID=\"%d\" Name=\"User %d\"/></Orvane_User>",
                                 id % 250 + 1, id, id, id);
    text += "</Users>";
    return oxtest::ParseXml(text);
}

// The best time per user of loading the documents one after the other,
// each into an empty pool.
double BestSecondsPerUser(const std::vector<std::unique_ptr<wxXmlDocument>>& docs, int users, int runs)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run)
    {
        double seconds = 0;
        for (const auto& doc : docs)
        {
            const auto start = std::chrono::steady_clock::now();
            const int added = oxOrvaneUser::LoadListXml(doc->GetRoot(), g_UserPool, nullptr);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_EQ(static_cast<size_t>(added), g_UserPool->GetCount());
            g_UserPool->Clear(false, true);
        }
        best = std::min(best, seconds / users);
    }
    return best;
}

using UserScaling = bxtest::GlobalPoolsTest;

TEST_F(UserScaling, TenTimesTheUsersDoNotCostAQuadraticPath)
{
    const double kLimit = 25.0;
    std::vector<std::unique_ptr<wxXmlDocument>> small;
    for (int first = 1; first <= 3000; first += 300)
        small.push_back(UsersDocument(first, 300));
    std::vector<std::unique_ptr<wxXmlDocument>> large;
    large.push_back(UsersDocument(1, 3000));
    ASSERT_TRUE(small.back() && large.back());

    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double perSmall = BestSecondsPerUser(small, 3000, 2);
        const double perLarge = BestSecondsPerUser(large, 3000, 2);
        ratio = 10 * perLarge / perSmall;
        std::printf("per user: 300: %.1f us, 3000: %.1f us; 3000 cost %.2f times 300\n", perSmall * 1e6,
                    perLarge * 1e6, ratio);
        if (ratio < kLimit)
            break;
    }
    EXPECT_LT(ratio, kLimit);
}

} // namespace
