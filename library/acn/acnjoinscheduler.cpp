/*
 * Paces joins to remote components and chooses which located components give up their place.
 * Waiting entries, keyed by CID, hold the time until which a refused or displaced component must
 * wait; MayClaim, Claimed, Refused and LostPlace read and write them, and claims per interval are
 * capped except during the starting period. Located, SessionCameUp, NextToMakeWay and MadeWay keep
 * a table of located components in the order found and rank those that may make way.
 * bxAcnUnansweredComponents keeps a separate bounded table of CIDs held back with a doubling hold.
 */
#include "library/acn/acnjoinscheduler.h"

#include "library/acn/acnremotecomponentsdt.h"

#include <algorithm>

bool bxAcnJoinScheduler::ProvedSilent(const bxAcnRemoteComponentSdt& member)
{
    // A member counts as silent only if it never connected and has at least one failed join, and
    // not while it is in one of the four states of answering a join.
    if (member.HasEverConnected() || member.GetFailedJoins() == 0)
        return false;
    switch (member.GetStatus())
    {
    case bxAcnRemoteComponentSdt::JOIN_ACCEPT_RECEIVED:
    case bxAcnRemoteComponentSdt::RECIPROCAL_JOIN_SEND:
    case bxAcnRemoteComponentSdt::WAIT_FIRST_ACK:
    case bxAcnRemoteComponentSdt::CONNECTED:
        return false; // answering its join now
    default:
        return true;
    }
}

// Capacity is at least 1, so when Remember evicts, the table always has an entry to remove.
bxAcnJoinScheduler::bxAcnJoinScheduler(std::size_t waitingPerInterval, std::int64_t intervalMs, std::int64_t holdMs,
                                 std::size_t capacity, std::int64_t graceMs)
    : m_PerInterval(waitingPerInterval), m_IntervalMs(intervalMs), m_HoldMs(holdMs),
      m_Capacity(std::max<std::size_t>(capacity, 1)), m_GraceMs(graceMs)
{
}

void bxAcnJoinScheduler::StartIntervalIfDue(std::int64_t nowMs)
{
    // An interval lasts m_IntervalMs. With 1000 ms and a start at 5000, a call at 5999 keeps the
    // interval, and a call at 6000 starts a new one with zero claims.
    if (m_IntervalStarted && nowMs - m_IntervalStart < m_IntervalMs)
        return;
    StartInterval(nowMs);
}

void bxAcnJoinScheduler::SetStart(std::int64_t startMs, unsigned startJoins, unsigned settledJoins)
{
    m_StartMs = std::max<std::int64_t>(startMs, 0);
    m_StartJoins = std::max(startJoins, 1u);
    m_SettledJoins = std::max(settledJoins, 1u);
}

bool bxAcnJoinScheduler::IsStarting(std::int64_t nowMs) const
{
    // It is always the starting period before the first interval; after that, it lasts m_StartMs
    // from that first interval.
    return !m_Searched || nowMs - m_FirstSearchAt < m_StartMs;
}

unsigned bxAcnJoinScheduler::JoinsAtATime(std::int64_t nowMs) const
{
    // The starting join count applies only when a start period is set (m_StartMs > 0).
    return m_StartMs > 0 && IsStarting(nowMs) ? m_StartJoins : m_SettledJoins;
}

void bxAcnJoinScheduler::StartInterval(std::int64_t nowMs)
{
    // The first search time is recorded once and never moved by later intervals.
    if (!m_Searched)
    {
        m_Searched = true;
        m_FirstSearchAt = nowMs;
    }
    m_IntervalStarted = true;
    m_IntervalStart = nowMs;
    m_TakenInInterval = 0;
}

// A CID with no waiting entry may claim at once, and a CID whose hold has not ended may not. Once
// the hold ends, it may claim freely during the starting period; otherwise only while the current
// interval has fewer than m_PerInterval claims. This call can start a new interval.
bool bxAcnJoinScheduler::MayClaim(const Cid& cid, std::int64_t nowMs)
{
    const auto waiting = m_Waiting.find(cid);
    if (waiting == m_Waiting.end())
        return true;
    if (nowMs < waiting->second)
        return false;
    if (m_StartMs > 0 && IsStarting(nowMs))
        return true;
    StartIntervalIfDue(nowMs);
    return m_TakenInInterval < m_PerInterval;
}

void bxAcnJoinScheduler::Refused(const Cid& cid, std::int64_t nowMs)
{
    // Its hold ends now, but it still counts against the per-interval cap. An existing entry keeps
    // its time because replace is false.
    Remember(cid, nowMs, false);
}

void bxAcnJoinScheduler::Claimed(const Cid& cid, std::int64_t nowMs)
{
    // Only a CID that was waiting counts towards the interval; claiming an unknown CID changes
    // nothing.
    const auto waiting = m_Waiting.find(cid);
    if (waiting == m_Waiting.end())
        return;
    m_Waiting.erase(waiting);
    StartIntervalIfDue(nowMs);
    ++m_TakenInInterval;
}

void bxAcnJoinScheduler::LostPlace(const Cid& cid, std::int64_t nowMs)
{
    // Unlike a refusal, this replaces any existing entry, so losing a place always restarts the
    // full hold.
    Remember(cid, nowMs + m_HoldMs, true);
}

void bxAcnJoinScheduler::Remember(const Cid& cid, std::int64_t untilMs, bool replace)
{
    const auto known = m_Waiting.find(cid);
    if (known != m_Waiting.end())
    {
        if (replace)
            known->second = untilMs;
        return;
    }
    // Bounded as the table is: the entry whose hold ends first goes first.
    if (m_Waiting.size() >= m_Capacity)
        m_Waiting.erase(std::min_element(m_Waiting.begin(), m_Waiting.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; }));
    m_Waiting.emplace(cid, untilMs);
}

void bxAcnJoinScheduler::Located(const Cid& cid, std::int64_t nowMs)
{
    // Locating a CID again refreshes its time and moves it to the end of the located order, since
    // m_NextOrder only grows.
    m_Located[cid] = {nowMs, m_NextOrder++};
}

void bxAcnJoinScheduler::ClearLocated()
{
    m_Located.clear();
    m_HadSession.clear();
}

void bxAcnJoinScheduler::SessionCameUp(const Cid& cid)
{
    Forget(cid);
    // Only for a component in the table: bounded as the table is.
    if (IsLocated(cid))
        m_HadSession.insert(cid);
}

bool bxAcnJoinScheduler::MayMakeWay(std::int64_t locatedAt, const bxAcnRemoteComponentSdt* member,
                                    std::int64_t nowMs) const
{
    // A member may make way only when proved silent. A CID without a member may make way once
    // m_GraceMs has passed since it was located: with a grace of 3000 ms and a locate time of
    // 1000, from 4000 on.
    return member ? ProvedSilent(*member) : nowMs - locatedAt >= m_GraceMs;
}

bool bxAcnJoinScheduler::NextToMakeWay(Cid& next, const MemberOf& memberOf, std::int64_t nowMs)
{
    // The ranking is built once; while m_RankTaken stays set, later calls only take from the
    // stored list.
    if (!m_RankTaken)
    {
        m_RankTaken = true;
        m_MayMakeWay.clear();
        std::vector<std::pair<std::uint64_t, const Cid*>> located; // in the order located
        located.reserve(m_Located.size());
        for (const auto& [cid, place] : m_Located)
            located.emplace_back(place.order, &cid);
        std::sort(located.begin(), located.end());
        // Those without a member first, in the order located; then those
        // whose joins failed most often, the oldest first among equals.
        std::vector<std::pair<unsigned, const Cid*>> ranked; // failed joins (no member: highest)
        for (const auto& [order, cid] : located)
        {
            const bxAcnRemoteComponentSdt* member = memberOf(*cid);
            if (!MayMakeWay(m_Located.at(*cid).at, member, nowMs))
                continue;
            ranked.emplace_back(member ? member->GetFailedJoins() : ~0u, cid);
        }
        // The stable sort keeps the located order among equals, and the ~0u given to CIDs without
        // a member puts them first. Pushing in reverse leaves the first-ranked at the back, so it
        // is taken first: A (no member), B (3 failed, older), C (3 failed), D (1 failed) are
        // stored D, C, B, A and taken A, B, C, D.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto it = ranked.rbegin(); it != ranked.rend(); ++it)
            m_MayMakeWay.push_back(*it->second);
    }
    while (!m_MayMakeWay.empty())
    {
        // Each candidate is checked again, since it may have been removed or may have answered
        // since the ranking was taken.
        next = m_MayMakeWay.back();
        m_MayMakeWay.pop_back();
        const auto place = m_Located.find(next);
        // Still as it was when taken.
        if (place != m_Located.end() && MayMakeWay(place->second.at, memberOf(next), nowMs))
            return true;
    }
    return false;
}

void bxAcnJoinScheduler::MadeWay(const Cid& gone, const Cid* claimant, std::int64_t nowMs)
{
    // The claimant, if any, is counted as claimed before the displaced CID is dealt with. A
    // displaced CID that had a session is forgotten; any other is held back for m_HoldMs.
    m_Located.erase(gone);
    if (claimant)
        Claimed(*claimant, nowMs);
    if (m_HadSession.erase(gone))
        Forget(gone);
    else
        LostPlace(gone, nowMs);
}

// Doubles the delay once for each failed join after the first, capped at MAX_REJOIN_DELAY_MS but
// never below the delay given. With a delay of 500 and 3 failed joins, 500 becomes 1000 and then
// 2000. A delay of 0 stays 0.
unsigned bxAcnJoinScheduler::RejoinDelay(unsigned delay, unsigned failedJoins)
{
    unsigned grown = delay;
    for (unsigned i = 1; i < failedJoins && grown < MAX_REJOIN_DELAY_MS; ++i)
        grown *= 2;
    return std::max(delay, std::min(grown, MAX_REJOIN_DELAY_MS));
}

bool bxAcnJoinScheduler::ForgivenWhenLocated(const bxAcnRemoteComponentSdt& member)
{
    return member.GetFailedJoins() != 0 && member.HasEverConnected();
}

void bxAcnJoinScheduler::JoinOrder(std::size_t count, const std::function<bool(std::size_t)>& failing,
                                   const std::function<bool(std::size_t)>& offer)
{
    // Non-failing indices are offered from last to first, then failing ones from first to last;
    // the first false from offer stops both passes.
    for (std::size_t i = count; i-- > 0;)
        if (!failing(i) && !offer(i))
            return;
    for (std::size_t i = 0; i < count; ++i)
        if (failing(i) && !offer(i))
            return;
}

bool bxAcnUnansweredComponents::GivenUp(const bxAcnRemoteComponentSdt& member)
{
    return !member.HasEverConnected() && member.GetFailedJoins() >= FAILED_JOINS_KEPT;
}

bool bxAcnUnansweredComponents::IsHeldBack(const std::uint8_t* cid, std::int64_t nowMs) const
{
    if (!cid)
        return false;
    // Copies 16 bytes, so the caller's CID must have at least that many.
    std::array<std::uint8_t, 16> key;
    std::copy(cid, cid + key.size(), key.begin());
    const auto it = m_Held.find(key);
    return it != m_Held.end() && nowMs < it->second.until;
}

void bxAcnUnansweredComponents::HoldBack(const std::uint8_t* cid, std::int64_t nowMs)
{
    if (!cid)
        return;
    std::array<std::uint8_t, 16> key;
    std::copy(cid, cid + key.size(), key.begin());
    auto it = m_Held.find(key);
    if (it == m_Held.end())
    {
        if (m_Held.size() >= MAX_ENTRIES)
        {
            // When full, the entry with the shortest hold is evicted, and among equal holds the
            // one that ends first.
            const auto shortest = std::min_element(m_Held.begin(), m_Held.end(), [](const auto& a, const auto& b) {
                return a.second.hold < b.second.hold || (a.second.hold == b.second.hold && a.second.until < b.second.until);
            });
            m_Held.erase(shortest);
        }
        m_Held[key] = {nowMs + FIRST_HOLD_MS, FIRST_HOLD_MS};
        return;
    }
    // Each later call doubles the hold, up to MAX_HOLD_MS, and counts it from now, so a hold of h
    // becomes 2h.
    it->second.hold = std::min(it->second.hold * 2, MAX_HOLD_MS);
    it->second.until = nowMs + it->second.hold;
}
