#include "library/acn/acnjoinscheduler.h"

#include "library/acn/acnremotecomponentsdt.h"

#include <algorithm>

bool bxAcnJoinScheduler::ProvedSilent(const bxAcnRemoteComponentSdt& member)
{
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

bxAcnJoinScheduler::bxAcnJoinScheduler(std::size_t waitingPerInterval, std::int64_t intervalMs, std::int64_t holdMs,
                                 std::size_t capacity)
    : m_PerInterval(waitingPerInterval), m_IntervalMs(intervalMs), m_HoldMs(holdMs),
      m_Capacity(std::max<std::size_t>(capacity, 1))
{
}

void bxAcnJoinScheduler::StartIntervalIfDue(std::int64_t nowMs)
{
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
    return !m_Searched || nowMs - m_FirstSearchAt < m_StartMs;
}

unsigned bxAcnJoinScheduler::JoinsAtATime(std::int64_t nowMs) const
{
    return m_StartMs > 0 && IsStarting(nowMs) ? m_StartJoins : m_SettledJoins;
}

void bxAcnJoinScheduler::StartInterval(std::int64_t nowMs)
{
    if (!m_Searched)
    {
        m_Searched = true;
        m_FirstSearchAt = nowMs;
    }
    m_IntervalStarted = true;
    m_IntervalStart = nowMs;
    m_TakenInInterval = 0;
}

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
    Remember(cid, nowMs, false);
}

void bxAcnJoinScheduler::Claimed(const Cid& cid, std::int64_t nowMs)
{
    const auto waiting = m_Waiting.find(cid);
    if (waiting == m_Waiting.end())
        return;
    m_Waiting.erase(waiting);
    StartIntervalIfDue(nowMs);
    ++m_TakenInInterval;
}

void bxAcnJoinScheduler::LostPlace(const Cid& cid, std::int64_t nowMs)
{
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

bool bxAcnUnansweredComponents::GivenUp(const bxAcnRemoteComponentSdt& member)
{
    return !member.HasEverConnected() && member.GetFailedJoins() >= FAILED_JOINS_KEPT;
}

bool bxAcnUnansweredComponents::IsHeldBack(const std::uint8_t* cid, std::int64_t nowMs) const
{
    if (!cid)
        return false;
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
            const auto shortest = std::min_element(m_Held.begin(), m_Held.end(), [](const auto& a, const auto& b) {
                return a.second.hold < b.second.hold || (a.second.hold == b.second.hold && a.second.until < b.second.until);
            });
            m_Held.erase(shortest);
        }
        m_Held[key] = {nowMs + FIRST_HOLD_MS, FIRST_HOLD_MS};
        return;
    }
    it->second.hold = std::min(it->second.hold * 2, MAX_HOLD_MS);
    it->second.until = nowMs + it->second.hold;
}
