// Who may take a place in a full located table: the rules a search round at a
// time, without a network.

#include "library/acn/acnjoinscheduler.h"

#include <gtest/gtest.h>

namespace
{

bxAcnJoinScheduler::Cid CidOf(int n)
{
    bxAcnJoinScheduler::Cid cid{};
    cid[14] = static_cast<std::uint8_t>(n >> 8);
    cid[15] = static_cast<std::uint8_t>(n);
    return cid;
}

constexpr std::int64_t INTERVAL = 5000;
constexpr std::int64_t HOLD = 60000;

// Components heard for the first time take places without count; of those
// that waited, only so many a search interval, the count starting afresh in
// the next one.
TEST(JoinScheduler, NewComponentsClaimAtOnceThoseThatWaitedAFewAnInterval)
{
    bxAcnJoinScheduler places(2, INTERVAL, HOLD, 100);
    for (int n = 1; n <= 5; ++n)
    {
        ASSERT_TRUE(places.MayClaim(CidOf(n), 0)) << "heard first: " << n;
        places.Claimed(CidOf(n), 0);
    }
    for (int n = 10; n < 15; ++n)
        places.Refused(CidOf(n), 0);
    EXPECT_EQ(places.GetWaitingCount(), 5u);

    struct Round
    {
        std::int64_t at;
        int claimed; // of the five that waited, in order
    };
    const Round rounds[] = {{1000, 2}, {3000, 0}, {6100, 2}, {11200, 1}};
    int next = 10;
    for (const Round& round : rounds)
    {
        int claimed = 0;
        for (int n = next; n < 15; ++n)
            if (places.MayClaim(CidOf(n), round.at))
            {
                places.Claimed(CidOf(n), round.at);
                ++claimed;
            }
            else
                places.Refused(CidOf(n), round.at);
        EXPECT_EQ(claimed, round.claimed) << "at " << round.at;
        next += claimed;
        // A new one is never held up by the count.
        EXPECT_TRUE(places.MayClaim(CidOf(100 + static_cast<int>(round.at)), round.at));
    }
    EXPECT_EQ(places.GetWaitingCount(), 0u);
}

// One that lost its place may claim none until its hold ends, and then
// waits its turn with the others; being turned away meanwhile does not
// shorten the hold.
TEST(JoinScheduler, OneThatLostItsPlaceIsHeldBackThenWaitsItsTurn)
{
    bxAcnJoinScheduler places(1, INTERVAL, HOLD, 100);
    places.LostPlace(CidOf(1), 0);
    places.Refused(CidOf(1), 10);
    EXPECT_FALSE(places.MayClaim(CidOf(1), HOLD - 1));
    EXPECT_TRUE(places.MayClaim(CidOf(1), HOLD));
    places.Refused(CidOf(2), 0);
    ASSERT_TRUE(places.MayClaim(CidOf(2), HOLD));
    places.Claimed(CidOf(2), HOLD);
    EXPECT_FALSE(places.MayClaim(CidOf(1), HOLD + 1)) << "the interval's place is taken";
    EXPECT_TRUE(places.MayClaim(CidOf(1), HOLD + INTERVAL));
}

// The memory is bounded: the one whose hold ends first is forgotten first
// (and is then heard as new); one held back stays held back.
TEST(JoinScheduler, RemembersAtMostItsCapacity)
{
    bxAcnJoinScheduler places(0, INTERVAL, HOLD, 3);
    places.LostPlace(CidOf(1), 0);
    places.Refused(CidOf(2), 100);
    places.LostPlace(CidOf(3), 200);
    places.Refused(CidOf(4), 300);
    EXPECT_EQ(places.GetWaitingCount(), 3u);
    EXPECT_FALSE(places.IsWaiting(CidOf(2)));
    EXPECT_TRUE(places.MayClaim(CidOf(2), 300)) << "forgotten, so new";
    EXPECT_FALSE(places.MayClaim(CidOf(1), 300));
    EXPECT_FALSE(places.MayClaim(CidOf(3), 300));
    EXPECT_FALSE(places.MayClaim(CidOf(4), 300)) << "no place an interval for those that waited";
}

// The start: from the first search for the start's length, those that
// waited take places without count and many join at a time; one that lost
// its place is still held back. Then the count holds again and few join at
// a time. The start runs from the first search, not from construction.
TEST(JoinScheduler, AtTheStartThoseThatWaitedClaimWithoutCountAndManyJoin)
{
    constexpr std::int64_t START = 60000;
    constexpr std::int64_t FIRST_SEARCH = 1000;
    bxAcnJoinScheduler places(2, INTERVAL, HOLD, 1000);
    places.SetStart(START, 64, 4);
    EXPECT_EQ(places.JoinsAtATime(0), 64u) << "before the first search";
    places.StartInterval(FIRST_SEARCH);
    places.LostPlace(CidOf(999), FIRST_SEARCH);

    struct Round
    {
        std::int64_t at; // a search
        int claimed;     // of the 20 that wait
        unsigned joins;
    };
    const Round rounds[] = {
        {FIRST_SEARCH + 5000, 20, 64},
        {FIRST_SEARCH + START - 5000, 20, 64},
        {FIRST_SEARCH + START, 2, 4},
        {FIRST_SEARCH + START + 5000, 2, 4},
    };
    int next = 0;
    for (const Round& round : rounds)
    {
        SCOPED_TRACE(round.at);
        for (int n = next; n < next + 20; ++n)
            places.Refused(CidOf(n), round.at - 100);
        places.StartInterval(round.at);
        int claimed = 0;
        for (int n = next; n < next + 20; ++n)
            if (places.MayClaim(CidOf(n), round.at + 300))
            {
                places.Claimed(CidOf(n), round.at + 300);
                ++claimed;
            }
        EXPECT_EQ(claimed, round.claimed);
        EXPECT_EQ(places.JoinsAtATime(round.at + 300), round.joins);
        EXPECT_FALSE(places.MayClaim(CidOf(999), round.at + 300)) << "one that lost its place is held back";
        next += 20;
    }
}

} // namespace
