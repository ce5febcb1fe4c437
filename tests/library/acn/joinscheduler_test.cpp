// Who may take a place in a full located table: the rules a search round at a
// time, without a network.

#include "library/acn/acnjoinscheduler.h"
#include "library/acn/acnlocalcomponent.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/library/acn/devicepackets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// Members in the states a located table holds, each joined by a component of
// its own with no socket, so that its joins fail, or are answered, exactly
// as the joining decides them.
class LocatedTable : public ::testing::Test
{
protected:
    static constexpr std::int64_t GRACE = 10000;

    struct Joined
    {
        char cid[40];
        bxtest::RecordingSink sink;
        std::unique_ptr<bxAcnLocalComponent> local;
        std::unique_ptr<bxtest::RecordingMember> member;
    };

    static bxAcnJoinScheduler::Cid CidOfMember(const bxAcnRemoteComponentSdt& member)
    {
        bxAcnJoinScheduler::Cid cid;
        std::memcpy(cid.data(), member.GetInfo().m_Cid, cid.size());
        return cid;
    }
    // A member for CidOf(n) that joined with no answer until 'failures' of
    // its joins failed; with 'hadSession' it had a session first.
    bxtest::RecordingMember& Member(int n, unsigned failures, bool hadSession = false)
    {
        auto joined = std::make_unique<Joined>();
        std::snprintf(joined->cid, sizeof joined->cid, "00000000-0000-0000-0000-%012X", n);
        joined->local = bxtest::MakeComponent(joined->sink);
        joined->member = std::make_unique<bxtest::RecordingMember>(bxtest::DeviceInfo(joined->cid));
        bxtest::RecordingMember& member = *joined->member;
        EXPECT_EQ(CidOfMember(member), CidOf(n));
        joined->local->AddComponent(&member);
        if (hadSession)
        {
            joined->local->Tick(100); // JOIN
            for (const bxtest::Bytes& pdu :
                 bxtest::DeviceJoinsBack(joined->local->GetOwnInfo().m_Cid, member.GetMid(), 2))
                Deliver(*joined, pdu);
            EXPECT_EQ(member.GetStatus(), bxAcnRemoteComponentSdt::CONNECTED);
        }
        for (int tick = 0; tick < 5000 && member.GetFailedJoins() < failures; ++tick)
            joined->local->Tick(100);
        EXPECT_EQ(member.GetFailedJoins(), failures);
        m_Members[CidOf(n)] = &member;
        m_Joined.push_back(std::move(joined));
        return member;
    }
    // The member's next JOIN goes out and is answered with a JOIN_ACCEPT.
    void AnswersItsNextJoin(bxtest::RecordingMember& member)
    {
        Joined& joined = Of(member);
        const unsigned failures = member.GetFailedJoins();
        for (int tick = 0; tick < 5000 && !(member.GetStatus() == bxAcnRemoteComponentSdt::JOIN_SEND &&
                                            member.HasSentJoin() && member.GetFailedJoins() == failures);
             ++tick)
            joined.local->Tick(100);
        Deliver(joined, bxtest::DeviceJoinsBack(joined.local->GetOwnInfo().m_Cid, member.GetMid(), 2).front());
        ASSERT_EQ(member.GetStatus(), bxAcnRemoteComponentSdt::JOIN_ACCEPT_RECEIVED);
    }
    bxAcnJoinScheduler::MemberOf MemberOf() const
    {
        return [this](const bxAcnJoinScheduler::Cid& cid) -> const bxAcnRemoteComponentSdt* {
            const auto found = m_Members.find(cid);
            return found == m_Members.end() ? nullptr : found->second;
        };
    }
    // The components that make way at nowMs, one newcomer after another, in
    // the order given.
    std::vector<int> MakingWay(bxAcnJoinScheduler& places, std::int64_t nowMs) const
    {
        std::vector<int> gone;
        bxAcnJoinScheduler::Cid next;
        while (gone.size() < 20 && places.NextToMakeWay(next, MemberOf(), nowMs))
        {
            gone.push_back(next[14] << 8 | next[15]);
            places.MadeWay(next, nullptr, nowMs);
        }
        return gone;
    }

private:
    static void Deliver(Joined& joined, const bxtest::Bytes& pdu)
    {
        const bxtest::Bytes packet = bxtest::DevicePacket(pdu, joined.cid);
        joined.local->ReceiveDatagram(packet.data(), packet.size(), bxtest::DEVICE_ADDRESS, bxtest::DEVICE_PORT);
    }
    Joined& Of(const bxAcnRemoteComponentSdt& member)
    {
        for (auto& joined : m_Joined)
            if (joined->member.get() == &member)
                return *joined;
        throw std::logic_error("not a member of the table");
    }

    std::vector<std::unique_ptr<Joined>> m_Joined;
    std::map<bxAcnJoinScheduler::Cid, const bxAcnRemoteComponentSdt*> m_Members;
};

// Which records make way for newcomers to a full table: first those with no
// member once their grace is over, in the order located; then the members
// whose joins failed and never led to a session, those failed most often
// first, the oldest first among equals. A record still in its grace, a
// member never tried, and one that had a session (however often its joins
// fail now) keep their places.
TEST_F(LocatedTable, RecordsMakeWayInTheirRank)
{
    constexpr std::int64_t NOW = 60000;
    bxAcnJoinScheduler places(1, INTERVAL, HOLD, 100, GRACE);
    struct Record
    {
        int n;
        std::int64_t locatedAt;
        int failures; // -1: no member
        bool hadSession;
    };
    const Record records[] = {
        {1, 0, 1, false},
        {2, 0, -1, false},
        {3, 100, 2, false},
        {4, NOW - GRACE + 1, -1, false},
        {5, 200, 2, false},
        {6, 300, 2, true},
        {7, 400, 0, false},
        {8, NOW - GRACE, -1, false},
    };
    for (const Record& r : records)
    {
        places.Located(CidOf(r.n), r.locatedAt);
        if (r.failures >= 0)
            Member(r.n, static_cast<unsigned>(r.failures), r.hadSession);
    }
    places.NewTick();
    EXPECT_EQ(MakingWay(places, NOW), (std::vector<int>{2, 8, 3, 5, 1}));
    for (int kept : {4, 6, 7})
        EXPECT_TRUE(places.IsLocated(CidOf(kept))) << kept;
}

// The ranking is taken once a tick (a flood of newcomers costs one walk over
// the table a tick), and each record is checked again before it goes: a
// member that answers its JOIN within the tick, or a member made meanwhile
// for a record that had none, keeps its place.
TEST_F(LocatedTable, RankedOnceATickAndCheckedAgainBeforeEachGoes)
{
    bxAcnJoinScheduler places(1, INTERVAL, HOLD, 100, GRACE);
    places.Located(CidOf(1), 0);
    bxtest::RecordingMember& answering = Member(1, 1);
    places.Located(CidOf(2), 0); // its member is made after the ranking
    places.Located(CidOf(3), 5000);
    places.Located(CidOf(4), 0);
    Member(4, 1);

    constexpr std::int64_t NOW = 12000;
    places.NewTick();
    bxAcnJoinScheduler::Cid next;
    ASSERT_TRUE(places.NextToMakeWay(next, MemberOf(), NOW)); // ranks 2, then 1 and 4
    Member(2, 0);
    AnswersItsNextJoin(answering);
    EXPECT_EQ(next, CidOf(2)) << "it had no member when ranked";
    EXPECT_TRUE(places.NextToMakeWay(next, MemberOf(), NOW));
    EXPECT_EQ(next, CidOf(4)) << "the member made for 2 and the one answering are passed over";
    places.MadeWay(next, nullptr, NOW);
    EXPECT_FALSE(places.NextToMakeWay(next, MemberOf(), NOW + GRACE))
        << "3's grace ended within the tick: not ranked until the next";
    places.NewTick();
    ASSERT_TRUE(places.NextToMakeWay(next, MemberOf(), NOW + GRACE));
    EXPECT_EQ(next, CidOf(3));
    EXPECT_TRUE(places.IsLocated(CidOf(1)));
    EXPECT_TRUE(places.IsLocated(CidOf(2)));
}

// One that made way is no longer located and waits out the hold before it
// may claim a place again, unless it had a session while it was located: it
// is a device, heard as new. The newcomer that took the place no longer
// waits. An emptied table forgets who had a session.
TEST(JoinScheduler, OneThatMadeWayIsHeldBackUnlessItHadASession)
{
    struct Case
    {
        const char* what;
        bool sessionWhileLocated;
        bool emptiedBetween;
        bool heldBack;
    };
    const Case cases[] = {
        {"never had a session", false, false, true},
        {"had a session", true, false, false},
        {"had a session before the table was emptied", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bxAcnJoinScheduler places(1, INTERVAL, HOLD, 100, 0);
        const auto gone = CidOf(1);
        const auto newcomer = CidOf(2);
        places.Located(gone, 0);
        if (c.sessionWhileLocated)
            places.SessionCameUp(gone);
        if (c.emptiedBetween)
        {
            places.ClearLocated();
            places.Located(gone, 0);
        }
        places.Refused(newcomer, 0);
        ASSERT_TRUE(places.MayClaim(newcomer, 1000));
        places.MadeWay(gone, &newcomer, 1000);
        EXPECT_FALSE(places.IsLocated(gone));
        EXPECT_FALSE(places.IsWaiting(newcomer));
        EXPECT_EQ(places.IsWaiting(gone), c.heldBack);
        EXPECT_EQ(places.MayClaim(gone, 1000 + HOLD - 1), !c.heldBack);
        EXPECT_TRUE(places.MayClaim(gone, 1000 + HOLD + INTERVAL));
    }
}

// A member whose joins keep failing waits twice as long after each failure
// in a row, up to a minute, and never less than its owner asked for.
TEST(JoinScheduler, RejoinDelayGrowsWithFailedJoinsUpToAMinute)
{
    struct Case
    {
        unsigned asked;
        unsigned failedJoins;
        unsigned delay;
    };
    const Case cases[] = {
        {5000, 0, 5000},  {5000, 1, 5000},   {5000, 2, 10000},  {5000, 4, 40000},
        {5000, 5, 60000}, {5000, 200, 60000}, {100, 3, 400},    {90000, 3, 90000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bxAcnJoinScheduler::RejoinDelay(c.asked, c.failedJoins), c.delay)
            << c.asked << " ms asked, " << c.failedJoins << " failed";
}

// Free join places go first to the members whose joins have not failed, the
// one added last first, then to those that keep failing, in the order added;
// a member not ready to join is passed over, and the offers end once the
// places are taken.
TEST(JoinScheduler, JoinPlacesGoToTheNewestUntriedFirstThenToTheFailingInTurn)
{
    struct Case
    {
        const char* failing; // of each member in the order added: 'F' failing
        const char* ready;   // 'r' ready to join
        std::size_t places;
        std::vector<std::size_t> joined;
    };
    const Case cases[] = {
        {"F.F..", "rrrrr", 5, {4, 3, 1, 0, 2}},
        {"F.F..", "rrrrr", 2, {4, 3}},
        {"F.F..", "rr.r.", 3, {3, 1, 0}},
        {"FFF", "rrr", 2, {0, 1}},
        {"...", "...", 3, {}},
        {"", "", 3, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.failing << " " << c.ready << " " << c.places);
        const std::string failing = c.failing;
        const std::string ready = c.ready;
        std::vector<std::size_t> joined;
        std::size_t offers = 0;
        bxAcnJoinScheduler::JoinOrder(
            failing.size(), [&](std::size_t i) { return failing.at(i) == 'F'; },
            [&](std::size_t i) {
                ++offers;
                if (ready.at(i) == 'r')
                    joined.push_back(i);
                return joined.size() < c.places;
            });
        EXPECT_EQ(joined, c.joined);
        EXPECT_LE(offers, failing.size()) << "each member is offered a place at most once";
    }
}

// What a member's failed joins decide, by whether it has had a session:
// the frame gives up the device of a component that never had one once
// three joins in a row failed, while one that had a session stays however
// often its joins fail; and only a member that had a session has its
// failed joins forgiven when it answers a search again (a device coming
// back, not a component of a crowd that never joins).
TEST_F(LocatedTable, FailedJoinsCountAgainstOnlyAMemberThatNeverHadASession)
{
    struct Case
    {
        unsigned failures;
        bool hadSession;
        bool givenUp;
        bool forgiven;
    };
    const Case cases[] = {
        {2, false, false, false}, {3, false, true, false}, {3, true, false, true}, {0, true, false, false},
    };
    int n = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.failures << " failed, had a session " << c.hadSession);
        const bxtest::RecordingMember& member = Member(n++, c.failures, c.hadSession);
        EXPECT_EQ(bxAcnUnansweredComponents::GivenUp(member), c.givenUp);
        EXPECT_EQ(bxAcnJoinScheduler::ForgivenWhenLocated(member), c.forgiven);
    }
}

} // namespace
