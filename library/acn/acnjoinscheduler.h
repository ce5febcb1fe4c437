#ifndef BX_LIBRARY_ACN_ACNJOINSCHEDULER_H
#define BX_LIBRARY_ACN_ACNJOINSCHEDULER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class bxAcnRemoteComponentSdt;

// The join policy, without a network: which located component makes way
// in a full located table, who may take its place at the cost of a
// component that proved silent, and how many members join at a time.
//
// A component heard for the first time may, at once: it may be a device
// just switched on. One that was turned away before, or lost its place, is
// waiting: when thousands more components answer the searches than the
// table holds, those left outside would otherwise take the places as fast as
// joins prove their holders silent, and each newcomer would go ahead of the
// older members to join: a device among them would wait until the whole
// crowd had gone round. So the waiting ones get only a few places each
// search interval, and one that lost its place gets none back for a while.
class bxAcnJoinScheduler
{
public:
    using Cid = std::array<std::uint8_t, 16>;

    // waitingPerInterval places in each interval go to components that
    // waited; one that lost its place waits holdMs before it may claim
    // another; at most capacity components are remembered (those whose
    // hold ends first are forgotten first, and are then heard as new). A
    // located component with no member is not proved silent for graceMs
    // after it was located, while the member made for it may still be on
    // its way.
    bxAcnJoinScheduler(std::size_t waitingPerInterval, std::int64_t intervalMs, std::int64_t holdMs,
                    std::size_t capacity, std::int64_t graceMs = 0);

    // A search went out: the count of places given to those that waited
    // starts afresh. The replies to one search come in over a while, and not
    // always as soon after it as those to the search before: counted from
    // the first place given, the interval could still run when the next
    // round's replies come, and that round would get none.
    void StartInterval(std::int64_t nowMs);
    // Whether this component may take a place now. Counts nothing.
    bool MayClaim(const Cid& cid, std::int64_t nowMs);
    // It got no place: from now on it is one that waits.
    void Refused(const Cid& cid, std::int64_t nowMs);
    // It took a place.
    void Claimed(const Cid& cid, std::int64_t nowMs);
    // It lost its place to another.
    void LostPlace(const Cid& cid, std::int64_t nowMs);
    // The start: the first search finds every component already on the
    // network at once, the devices of a running show among thousands that
    // may never answer a JOIN, and nothing tells the two apart before a
    // JOIN. For startMs from the first search, those that waited take the
    // places of silent ones without count and startJoins members may join
    // at a time, so that the whole crowd is tried within a few search
    // rounds, whatever the order its replies come in; then settledJoins at
    // a time, which bounds what components that never answer cost (each
    // join sends at most three JOINs in 400 ms). No start (the default):
    // the count holds from the first search.
    void SetStart(std::int64_t startMs, unsigned startJoins, unsigned settledJoins);
    bool IsStarting(std::int64_t nowMs) const;
    // How many members may be joining at a time now.
    unsigned JoinsAtATime(std::int64_t nowMs) const;

    // It proved to be a device (it had a session): it neither waits nor is
    // held back, now or when it answers again after losing its place.
    void Forget(const Cid& cid) { m_Waiting.erase(cid); }

    // A member that never had a session and whose joins failed without an
    // answer that led anywhere: a component that answers searches only.
    static bool ProvedSilent(const bxAcnRemoteComponentSdt& member);

    // The located table: which of its components makes way for another.
    // A component took a place in the table.
    void Located(const Cid& cid, std::int64_t nowMs);
    // The table was emptied.
    void ClearLocated();
    bool IsLocated(const Cid& cid) const { return m_Located.count(cid) != 0; }
    // A session with the component came up: it is a device, not one of a
    // crowd that never joins. Should its place go later (the operator
    // removed the lost device), it is not held back when it answers again,
    // but heard as new.
    void SessionCameUp(const Cid& cid);
    // A network tick began: the components that may make way are ranked
    // afresh when next asked for (the joins fail and the devices go between
    // ticks), so that a flood of newcomers costs one ranking a tick, not
    // one each.
    void NewTick() { m_RankTaken = false; }
    // The member joining for a located component, or null.
    using MemberOf = std::function<const bxAcnRemoteComponentSdt*(const Cid&)>;
    // The located component that makes way next, if any: one with no member
    // after its grace period, in the order located, then the members that
    // proved silent, those whose joins failed most often first, the oldest
    // first among equals. A member in session, joining with answers or not
    // yet tried keeps its place. Each is checked again before it is given:
    // a member may have answered since, or been made.
    bool NextToMakeWay(Cid& next, const MemberOf& memberOf, std::int64_t nowMs);
    // It made way: it is no longer located, and it waits (held back for a
    // while, unless it had a session). The claimant (null: none) took its
    // place.
    void MadeWay(const Cid& gone, const Cid* claimant, std::int64_t nowMs);

    // The joining of the members, one member at a time.
    // The longest a member whose joins keep failing waits before it is
    // tried again.
    static constexpr unsigned MAX_REJOIN_DELAY_MS = 60000;
    // The wait before a member whose session ended or whose join failed
    // joins again: the delay its owner asked for, twice as long after each
    // failed join in a row up to MAX_REJOIN_DELAY_MS (never shorter than
    // asked), so that components that never answer cost little of the
    // joining.
    static unsigned RejoinDelay(unsigned delay, unsigned failedJoins);
    // Whether a member that answered a search again has its failed joins
    // forgiven: only joins that failed are, and only to a member that has
    // had a session, a device coming back. A component that answers
    // searches but never joined keeps its count and its growing delay, or
    // it would be tried again at every search; the plain delay after a lost
    // session stays as it is.
    static bool ForgivenWhenLocated(const bxAcnRemoteComponentSdt& member);
    // The order in which the members, count of them in the order added,
    // are offered the free join places: first those whose joins have not
    // failed ('failing' false), the one added last first (a component that
    // has just answered, or a device whose session just ended), then those
    // that keep failing, in the order added. Thousands of components that
    // answer searches but never a JOIN, located earlier, thus do not hold up
    // a device that answers now. 'offer' takes the place if the member is
    // ready, and returns whether places are left; the order is asked for
    // each member as it comes.
    static void JoinOrder(std::size_t count, const std::function<bool(std::size_t)>& failing,
                          const std::function<bool(std::size_t)>& offer);

    bool IsWaiting(const Cid& cid) const { return m_Waiting.count(cid) != 0; }
    std::size_t GetWaitingCount() const { return m_Waiting.size(); }

private:
    void Remember(const Cid& cid, std::int64_t untilMs, bool replace);
    void StartIntervalIfDue(std::int64_t nowMs);
    bool MayMakeWay(std::int64_t locatedAt, const bxAcnRemoteComponentSdt* member, std::int64_t nowMs) const;

    const std::size_t m_PerInterval;
    const std::int64_t m_IntervalMs;
    const std::int64_t m_HoldMs;
    const std::size_t m_Capacity;
    const std::int64_t m_GraceMs;
    // The components that waited, each with the time until which it may
    // not claim a place (in the past for one only turned away).
    std::map<Cid, std::int64_t> m_Waiting;
    std::int64_t m_IntervalStart = 0;
    std::int64_t m_StartMs = 0;
    unsigned m_StartJoins = 1;
    unsigned m_SettledJoins = 1;
    bool m_Searched = false;
    std::int64_t m_FirstSearchAt = 0;
    bool m_IntervalStarted = false;
    std::size_t m_TakenInInterval = 0;

    struct Place
    {
        std::int64_t at;     // when it was located
        std::uint64_t order; // the order it was located in
    };
    std::map<Cid, Place> m_Located;
    std::uint64_t m_NextOrder = 0;
    // The located components that had a session.
    std::set<Cid> m_HadSession;
    // The components that may make way, taken once a tick, the next to go
    // at the back.
    std::vector<Cid> m_MayMakeWay;
    bool m_RankTaken = false;
};

// Components that were located and joined but never had a session: once a
// member's joins have failed a few times in a row the frame drops its device,
// and the component is not made a device again for a while, twice as long
// each time it is dropped again. A locator flood of components that never
// answer thus leaves no rows for good and few joins.
class bxAcnUnansweredComponents
{
public:
    // Failed joins in a row after which a never-connected device goes.
    static constexpr unsigned FAILED_JOINS_KEPT = 3;
    static constexpr std::int64_t FIRST_HOLD_MS = 60000;
    static constexpr std::int64_t MAX_HOLD_MS = 15 * 60000;
    // Bounded, as the located components are; the entry of least
    // interest (held back the shortest) goes first.
    static constexpr std::size_t MAX_ENTRIES = 6000;

    // Whether the device made for this member goes: it never had a session
    // and its joins kept failing.
    static bool GivenUp(const bxAcnRemoteComponentSdt& member);

    bool IsHeldBack(const std::uint8_t* cid, std::int64_t nowMs) const;
    void HoldBack(const std::uint8_t* cid, std::int64_t nowMs);
    std::size_t GetCount() const { return m_Held.size(); }

private:
    struct Entry
    {
        std::int64_t until;
        std::int64_t hold;
    };
    std::map<std::array<std::uint8_t, 16>, Entry> m_Held;
};

#endif
