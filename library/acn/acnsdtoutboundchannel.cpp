#include "library/acn/acnsdtoutboundchannel.h"

#include "library/acn/acnjoinscheduler.h"
#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnpdu.h"
#include "library/acn/acnsdtpdu.h"
#include "library/network/byteorder.h"
#include "library/object/clock.h"

#include <wx/debug.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr unsigned MIN_BUFFER_COUNT = 500;
constexpr unsigned MAK_INTERVAL_MS = 2000;
constexpr unsigned MIN_MAK_INTERVAL_MS = 100;
constexpr unsigned EXPIRY_MS = 10000;
constexpr unsigned JOIN_DELAY_MS = 100;
// Resent wrappers are paced at one per RESEND_SPACING_MS (1000 a second,
// some 11 Mbit/s of full wrappers): twenty members that each lost a
// different early wrapper of the burst their connect-time reads bring need
// most of it again, and its passes go out well within the 200 ms after
// which a member asks again. A timer that fires late may send what the
// pace allowed meanwhile, but never more than RESEND_BURST back to back:
// fewer than one tick of fresh wrappers while members connect, which
// devices already take.
constexpr unsigned RESEND_SPACING_MS = 1;
constexpr unsigned RESEND_BURST = 4;
// A NAK naming the wrapper resent less than this long ago crossed it on
// the way.
constexpr unsigned RESEND_CROSSING_MS = 10;
// A member that asked for fewer wrappers than this is catching up.
constexpr std::uint32_t CATCHING_UP = 64;
// The repair of a member catching up goes out this many times over. A
// member takes wrappers only in order, so one lost resend makes it drop
// the rest of the pass, and it asks again only some 200 ms later; members
// give up after a few NAKs. Each further pass takes it on from the wrapper
// it lost: on a lossy network that, not the NAK, is what keeps a gap of a
// few dozen wrappers from costing a session.
constexpr unsigned REPAIR_PASSES = 3;
// A pending range that has had no wrapper sent for this many ticks is
// served before shorter ones.
constexpr unsigned RESEND_MAX_IDLE_TICKS = 10;
constexpr std::uint32_t FIRST_TOTAL_SEQ = 1001;
constexpr std::uint32_t FIRST_RELIABLE_SEQ = 101;
constexpr std::size_t WRAPPER_FLAGS_AT = bxACN_ROOT_HEADER_SIZE;
// Room a client block is given when deciding whether it still fits.
constexpr std::size_t BLOCK_ROOM = 12;
}

bxAcnSdtOutboundChannel::bxAcnSdtOutboundChannel(bxAcnLocalComponent* localComponent, std::uint16_t channelNumber,
                                                 unsigned bufferCount, std::uint32_t destinationAddress,
                                                 std::uint16_t destinationPort)
    : m_LocalComponent(localComponent), m_DestinationAddress(destinationAddress),
      m_DestinationPort(destinationPort), m_ChannelNumber(channelNumber), m_NextMid(bxSDT_FIRST_MID),
      m_TotalSeq(FIRST_TOTAL_SEQ), m_ReliableSeq(FIRST_RELIABLE_SEQ),
      m_MakTimer(0), m_MakInterval(MAK_INTERVAL_MS), m_Expiry(EXPIRY_MS), m_MaxJoining(1), m_CreditMs(0),
      m_ResendCredit(RESEND_BURST)
{
    m_Send.BufferCount = std::max(bufferCount, MIN_BUFFER_COUNT);
    m_Send.Entries.resize(m_Send.BufferCount);
    for (WrapperEntry& entry : m_Send.Entries)
        std::memset(&entry, 0, sizeof entry);
    m_Send.Current = 0;
    m_Send.Oldest = 0;
}

bxAcnSdtOutboundChannel::~bxAcnSdtOutboundChannel()
{
    // Members outlive the channel only by mistake; they must not reach back.
    for (bxAcnRemoteComponentSdt* member : m_Members)
        member->m_Outbound.Channel = nullptr;
    m_Members.clear();
    m_ByCid.clear();
    m_MemberSet.clear();
}

std::size_t bxAcnSdtOutboundChannel::CidHash::operator()(const Cid& cid) const
{
    // CIDs are random enough that a few of their bytes spread them.
    std::size_t hash = 0;
    for (std::size_t i = 0; i < sizeof hash && i < cid.size(); ++i)
        hash = (hash << 8) ^ cid[cid.size() - 1 - i] ^ (cid[i] << 3);
    return hash;
}

void bxAcnSdtOutboundChannel::IndexMember(bxAcnRemoteComponentSdt* member)
{
    Cid key;
    std::memcpy(key.data(), member->m_Info.m_Cid, key.size());
    m_ByCid[key].push_back(member);
    m_MemberSet.insert(member);
}

void bxAcnSdtOutboundChannel::UnindexMember(bxAcnRemoteComponentSdt* member)
{
    m_MemberSet.erase(member);
    Cid key;
    std::memcpy(key.data(), member->m_Info.m_Cid, key.size());
    const auto found = m_ByCid.find(key);
    if (found == m_ByCid.end())
        return;
    auto& same = found->second;
    same.erase(std::remove(same.begin(), same.end(), member), same.end());
    if (same.empty())
        m_ByCid.erase(found);
}

bool bxAcnSdtOutboundChannel::HasMember(const bxAcnRemoteComponentSdt* member) const
{
    return m_MemberSet.count(member) != 0;
}

bxAcnRemoteComponentSdt* bxAcnSdtOutboundChannel::FindMember(const std::uint8_t* cid) const
{
    if (!cid)
        return nullptr;
    Cid key;
    std::memcpy(key.data(), cid, key.size());
    const auto found = m_ByCid.find(key);
    return found == m_ByCid.end() ? nullptr : found->second.front();
}

std::uint16_t bxAcnSdtOutboundChannel::AllocateMid()
{
    // Ids run from 1 to 0xFFF0 and wrap; one still held by a member in a
    // session is skipped, so 0 and 0xFFFF (all members) are never handed out.
    for (unsigned tries = 0; tries < bxSDT_LAST_MID; ++tries)
    {
        const std::uint16_t candidate = m_NextMid;
        m_NextMid = m_NextMid >= bxSDT_LAST_MID ? bxSDT_FIRST_MID : static_cast<std::uint16_t>(m_NextMid + 1);
        const bool inUse = std::any_of(m_Members.begin(), m_Members.end(), [candidate](const auto* member) {
            return member->m_Status != bxAcnRemoteComponentSdt::IDLE && member->m_Mid == candidate;
        });
        if (!inUse)
            return candidate;
    }
    wxFAIL_MSG("no free member id");
    return 0;
}

bool bxAcnSdtOutboundChannel::IsJoining(const bxAcnRemoteComponentSdt* member) const
{
    return std::find(m_Joining.begin(), m_Joining.end(), member) != m_Joining.end();
}

bool bxAcnSdtOutboundChannel::StartJoin(bxAcnRemoteComponentSdt* member, unsigned delay)
{
    const std::uint16_t mid = AllocateMid();
    if (!mid || !member->Join(this, mid, delay))
        return false;
    member->m_JoinHold = 0;
    m_Joining.push_back(member);
    return true;
}

void bxAcnSdtOutboundChannel::LeaveJoining(bxAcnRemoteComponentSdt* member)
{
    m_Joining.erase(std::remove(m_Joining.begin(), m_Joining.end(), member), m_Joining.end());
}

void bxAcnSdtOutboundChannel::SetMaxJoining(unsigned count)
{
    m_MaxJoining = std::max(count, 1u);
    FillJoinPlaces();
}

std::uint16_t bxAcnSdtOutboundChannel::AddToChannel(bxAcnRemoteComponentSdt* member, unsigned delay)
{
    wxCHECK_MSG(member, 0, "member");
    wxCHECK_MSG(!HasMember(member), member->m_Mid, "member already in the channel");
    m_Members.push_back(member);
    IndexMember(member);
    member->m_Outbound.Channel = this;
    if (!member->IsIdle())
        return member->m_Mid;
    if (m_Joining.size() < m_MaxJoining && StartJoin(member, delay))
        return member->m_Mid;
    // Waits for a place; a rejoin delay still runs meanwhile.
    member->m_Mid = 0;
    member->m_JoinHold = delay > JOIN_DELAY_MS ? delay : 0;
    return 0;
}

void bxAcnSdtOutboundChannel::MemberLocated(bxAcnRemoteComponentSdt* member)
{
    if (!member || !HasMember(member) || !bxAcnJoinScheduler::ForgivenWhenLocated(*member))
        return;
    member->m_FailedJoins = 0;
    if (member->IsIdle() && member->m_JoinHold > 0)
    {
        member->m_JoinHold = 0;
        FillJoinPlaces();
    }
    else if (member->m_Status == bxAcnRemoteComponentSdt::JOIN_SEND && !member->HasSentJoin() &&
             member->m_Countdown > JOIN_DELAY_MS)
        member->m_Countdown = JOIN_DELAY_MS; // it waited out its delay in a place
}

void bxAcnSdtOutboundChannel::JoinNext(bxAcnRemoteComponentSdt* member)
{
    if (!IsJoining(member))
        return;
    LeaveJoining(member);
    FillJoinPlaces();
}

void bxAcnSdtOutboundChannel::FillJoinPlaces()
{
    if (m_Joining.size() >= m_MaxJoining)
        return;
    bxAcnJoinScheduler::JoinOrder(
        m_Members.size(), [this](std::size_t i) { return m_Members[i]->m_FailedJoins > 0; },
        [this](std::size_t i) {
            bxAcnRemoteComponentSdt* member = m_Members[i];
            if (member->IsIdle() && member->m_JoinHold == 0 && !IsJoining(member))
                StartJoin(member, JOIN_DELAY_MS);
            return m_Joining.size() < m_MaxJoining;
        });
}

void bxAcnSdtOutboundChannel::TickJoinWaits(unsigned ms)
{
    bool ready = false;
    for (bxAcnRemoteComponentSdt* member : m_Members)
    {
        if (!member->IsIdle() || member->m_JoinHold == 0)
            continue;
        member->m_JoinHold = member->m_JoinHold > ms ? member->m_JoinHold - ms : 0;
        ready = ready || member->m_JoinHold == 0;
    }
    if (!ready)
        ready = std::any_of(m_Members.begin(), m_Members.end(), [this](const bxAcnRemoteComponentSdt* member) {
            return member->IsIdle() && member->m_JoinHold == 0 && !IsJoining(member);
        });
    if (!ready)
        return;
    // A member that took a place only to wait out its rejoin delay there
    // gives it up to one that can join now, and waits on without it.
    for (std::size_t i = 0; i < m_Joining.size() && m_Joining.size() >= m_MaxJoining;)
    {
        bxAcnRemoteComponentSdt* waiting = m_Joining[i];
        if (waiting->m_Status != bxAcnRemoteComponentSdt::JOIN_SEND || waiting->HasSentJoin() ||
            waiting->m_Countdown <= JOIN_DELAY_MS)
        {
            ++i;
            continue;
        }
        const unsigned left = waiting->m_Countdown;
        waiting->Leave(0);
        waiting->m_Mid = 0;
        waiting->m_JoinHold = left;
        m_Joining.erase(m_Joining.begin() + static_cast<std::ptrdiff_t>(i));
    }
    FillJoinPlaces();
}

void bxAcnSdtOutboundChannel::RemoveFromChannel(bxAcnRemoteComponentSdt* member, int reason, bool rejoinAtOnce)
{
    auto it = std::find(m_Members.begin(), m_Members.end(), member);
    if (it == m_Members.end())
        return;
    m_Members.erase(it);
    UnindexMember(member);
    // Its repairs would only follow the newest wrappers for nobody.
    if (member->m_Mid != 0)
        m_Resends.erase(std::remove_if(m_Resends.begin(), m_Resends.end(),
                                       [member](const ResendRange& range) { return range.Requester == member->m_Mid; }),
                        m_Resends.end());
    if (IsJoining(member))
        JoinNext(member);
    // Leaving tells the member's owner, who may delete it there and then; a
    // deleted member is neither added again nor touched.
    const std::weak_ptr<const void> alive = member->GetLiveness();
    const bool watched = !alive.expired();
    const unsigned delay = member->Leave(reason);
    if (watched && alive.expired())
        return;
    // The owner may also have added it again while it was told.
    if (HasMember(member))
        return;
    if (delay != 0)
        AddToChannel(member,
                     rejoinAtOnce ? JOIN_DELAY_MS : bxAcnJoinScheduler::RejoinDelay(delay, member->m_FailedJoins));
    else
        member->m_Outbound.Channel = nullptr;
}

void bxAcnSdtOutboundChannel::StartWrapper(WrapperEntry& entry, bool reliable)
{
    entry.Reliable = reliable ? 1 : 0;
    entry.Length = 0;
    if (!bxAcnWriteRootLayer(entry.Data, sizeof entry.Data, bxACN_VECTOR_ROOT_SDT,
                             m_LocalComponent->GetOwnInfo().m_Cid))
        return;
    ++m_TotalSeq;
    if (reliable)
        ++m_ReliableSeq;
    entry.ReliableSeq = m_ReliableSeq;

    std::uint16_t firstMak = bxSDT_ALL_MEMBERS, lastMak = bxSDT_ALL_MEMBERS;
    if (m_MakTimer == 0)
    {
        m_MakTimer = m_MakInterval;
        firstMak = bxSDT_FIRST_MID;
        lastMak = bxSDT_LAST_MID;
    }
    bxSdtWrapperHeader header;
    header.reliable = reliable;
    header.channel = m_ChannelNumber;
    header.totalSeq = m_TotalSeq;
    header.reliableSeq = m_ReliableSeq;
    header.oldestAvailable = OldestAvailable(reliable);
    header.firstMak = firstMak;
    header.lastMak = lastMak;
    header.makThreshold = 0;
    bxByteWriter writer(entry.Data + bxACN_ROOT_HEADER_SIZE, sizeof entry.Data - bxACN_ROOT_HEADER_SIZE);
    if (!bxSdtWriteWrapperHeader(writer, header))
        return;
    entry.Length = static_cast<std::uint32_t>(bxACN_ROOT_HEADER_SIZE + writer.Position());
}

std::uint32_t bxAcnSdtOutboundChannel::OldestAvailable(bool startingReliable) const
{
    if (m_Send.Oldest != m_Send.Current)
    {
        // A reliable wrapper that fills the ring pushes the oldest entry out
        // as it is sent: it must not announce that one.
        const unsigned next = (m_Send.Current + 1) % m_Send.BufferCount;
        if (startingReliable && next == m_Send.Oldest)
            return m_Send.Entries[(m_Send.Oldest + 1) % m_Send.BufferCount].ReliableSeq;
        return m_Send.Entries[m_Send.Oldest].ReliableSeq;
    }
    // Nothing is held yet: the wrapper being started is the oldest one when
    // it is reliable; otherwise none is available.
    return startingReliable ? m_ReliableSeq : m_ReliableSeq + 1;
}

bool bxAcnSdtOutboundChannel::SendWrappedData(std::uint32_t protocol, std::uint16_t mid,
                                              std::uint16_t association, const std::uint8_t* data,
                                              std::size_t length, bool reliable)
{
    if (length > bxSDT_MAX_CLIENT_DATA || (length && !data))
        return false;
    WrapperEntry* entry = &m_Send.Entries[m_Send.Current];
    if (entry->Length > 0 && (entry->Reliable != 0) != reliable)
    {
        PurgeCurrentBuffer();
        entry = &m_Send.Entries[m_Send.Current];
    }
    if (bxSDT_WRAPPER_BUFFER_SIZE - entry->Length < length + BLOCK_ROOM)
    {
        PurgeCurrentBuffer();
        entry = &m_Send.Entries[m_Send.Current];
    }
    if (entry->Length == 0)
        StartWrapper(*entry, reliable);
    if (entry->Length == 0)
        return false;
    if (mid == 0)
        return true;

    bxByteWriter writer(entry->Data + entry->Length, sizeof entry->Data - entry->Length);
    if (!bxSdtWriteClientBlock(writer, mid, protocol, association, data, length))
        return false;
    entry->Length += static_cast<std::uint32_t>(writer.Position());
    return true;
}

void bxAcnSdtOutboundChannel::PurgeCurrentBuffer()
{
    WrapperEntry& entry = m_Send.Entries[m_Send.Current];
    if (entry.Length > bxACN_ROOT_HEADER_SIZE)
    {
        std::uint16_t flags = 0;
        bxAcnFlagsAndLength(bxACN_PDU_VHD, entry.Length - bxACN_ROOT_HEADER_SIZE, flags);
        bxByteWriter writer(entry.Data + WRAPPER_FLAGS_AT, 2);
        writer.WriteU16BE(flags);
        m_LocalComponent->SendRlp(entry.Data, entry.Length, m_DestinationAddress, m_DestinationPort);
        if (entry.Reliable)
        {
            m_Send.Current = (m_Send.Current + 1) % m_Send.BufferCount;
            if (m_Send.Current == m_Send.Oldest)
                m_Send.Oldest = (m_Send.Oldest + 1) % m_Send.BufferCount;
            // A member still waiting for a repair drops this one too, as
            // out of order: its range runs on to take it.
            for (ResendRange& range : m_Resends)
                if (!range.Done && bxSdtSeqDiff(entry.ReliableSeq, range.Last) > 0)
                    range.Last = entry.ReliableSeq;
        }
    }
    WrapperEntry& next = m_Send.Entries[m_Send.Current];
    next.Length = 0;
    next.Reliable = 0;
}

void bxAcnSdtOutboundChannel::QueueResend(std::uint32_t first, std::uint32_t last, std::uint16_t requester)
{
    // Only a range that was sent and is still held is remembered, so what
    // is pending never exceeds the ring.
    unsigned index = 0;
    if (bxSdtSeqDiff(last, first) < 0 || !FindHeld(first, index) || !FindHeld(last, index))
        return;
    // A member takes wrappers only in order: everything sent after the
    // first one it misses was dropped as well, whatever the NAK names.
    // Serving only what was asked would leave it a new gap behind each
    // repair, and it would have to ask again and again.
    std::uint32_t newest = last;
    if (NewestHeld(newest) && bxSdtSeqDiff(newest, last) > 0)
        last = newest;
    // The member has everything before the first wrapper it asks for now:
    // its range starts over there, also when it was served past it
    // already (a wrapper it asked for was lost) or is still short of it.
    // Ranges of no known member are only widened.
    const std::int64_t now = bxGetClock().MonotonicMs();
    const auto restart = [&](ResendRange& range) {
        // A NAK for the wrapper resent only just now crossed it on the
        // way: the member asked before it had it. Starting over would send
        // it again and leave the member behind the next fresh wrapper.
        if (requester != 0 && range.SentMs >= 0 && first == range.SentSeq &&
            now - range.SentMs < static_cast<std::int64_t>(RESEND_CROSSING_MS) &&
            bxSdtSeqDiff(range.Next, first) > 0)
        {
            if (bxSdtSeqDiff(last, range.Last) > 0)
                range.Last = last;
            return;
        }
        if (requester != 0 || bxSdtSeqDiff(first, range.First) < 0)
            range.First = first;
        if (requester != 0 || bxSdtSeqDiff(first, range.Next) < 0)
            range.Next = first;
        if (bxSdtSeqDiff(last, range.Last) > 0)
            range.Last = last;
        range.PassesLeft = PassesFor(range.First, range.Last);
    };
    // A member asking again for what it asked for already, or for more
    // next to it, extends its pending range; another member's range is
    // kept apart, so that it takes its own turns.
    for (ResendRange& range : m_Resends)
    {
        if (range.Requester != requester || bxSdtSeqDiff(first, range.Last) > 1 ||
            bxSdtSeqDiff(range.Next, last) > 1)
            continue;
        restart(range);
        return;
    }
    // Each range holds at least one held wrapper; more ranges than the ring
    // holds wrappers are folded into the requester's first pending one, or
    // dropped when it has none.
    if (m_Resends.size() >= m_Send.BufferCount)
    {
        for (ResendRange& range : m_Resends)
        {
            if (range.Requester != requester)
                continue;
            restart(range);
            return;
        }
        return;
    }
    m_Resends.push_back({requester, first, first, last, 0, false, PassesFor(first, last), 0, -1});
}

unsigned bxAcnSdtOutboundChannel::PassesFor(std::uint32_t first, std::uint32_t last)
{
    return last - first < CATCHING_UP ? REPAIR_PASSES - 1 : 0;
}

bool bxAcnSdtOutboundChannel::NewestHeld(std::uint32_t& seq) const
{
    if (m_Send.Oldest == m_Send.Current)
        return false;
    const unsigned index = (m_Send.Current + m_Send.BufferCount - 1) % m_Send.BufferCount;
    const WrapperEntry& entry = m_Send.Entries[index];
    if (!entry.Reliable)
        return false;
    seq = entry.ReliableSeq;
    return true;
}

bool bxAcnSdtOutboundChannel::FindHeld(std::uint32_t seq, unsigned& index) const
{
    // The ring holds the reliable wrappers sent, oldest to newest, in the
    // entries from the oldest index up to (not including) the current one.
    if (m_Send.Oldest == m_Send.Current)
        return false;
    const unsigned held = (m_Send.Current + m_Send.BufferCount - m_Send.Oldest) % m_Send.BufferCount;
    const std::uint32_t oldestSeq = m_Send.Entries[m_Send.Oldest].ReliableSeq;
    const std::int32_t offset = bxSdtSeqDiff(seq, oldestSeq);
    if (offset < 0 || static_cast<std::uint32_t>(offset) >= held)
        return false;
    index = (m_Send.Oldest + static_cast<unsigned>(offset)) % m_Send.BufferCount;
    const WrapperEntry& entry = m_Send.Entries[index];
    return entry.Reliable && entry.ReliableSeq == seq;
}

bool bxAcnSdtOutboundChannel::SendNextOfRange(ResendRange& range)
{
    unsigned index = 0;
    // Wrappers sent since the NAK may have overwritten the rest of the
    // range; what is gone is not sent.
    if (!FindHeld(range.Next, index))
    {
        range.Done = true;
        return false;
    }
    const std::uint32_t seq = range.Next;
    WrapperEntry& entry = m_Send.Entries[index];
    m_LocalComponent->SendRlp(entry.Data, entry.Length, m_DestinationAddress, m_DestinationPort);
    // Every range that waits for exactly this wrapper next has it now, in
    // its order. A range that needs it later gets it again when its turn
    // comes: members take wrappers only in order, so one that arrived
    // ahead of the wrappers before it is of no use to them.
    for (ResendRange& other : m_Resends)
    {
        if (other.Done || other.Next != seq)
            continue;
        other.IdleTicks = 0;
        other.SentSeq = seq;
        other.SentMs = bxGetClock().MonotonicMs();
        if (other.Next != other.Last)
            ++other.Next;
        else if (other.PassesLeft > 0 && other.Last - other.First < CATCHING_UP)
        {
            --other.PassesLeft;
            other.Next = other.First;
        }
        else
            other.Done = true;
    }
    return true;
}

std::size_t bxAcnSdtOutboundChannel::PickResend() const
{
    // Members take wrappers only in order, so a member behind needs every
    // wrapper from its first missing one on, and one multicast pass from
    // the oldest wrapper still needed serves every member on the way: a
    // range joins the pass when it reaches the range's next wrapper (the
    // ranges waiting for exactly the wrapper sent all advance). Members
    // catching up (a range shorter than CATCHING_UP) go first, so that a
    // member asking for the whole ring does not hold back the others for
    // the seconds its pass takes; such a long range passed over for
    // RESEND_MAX_IDLE_TICKS ticks gets a wrapper first, so that short
    // repairs asked for without pause cannot hold it back for ever.
    const std::size_t none = m_Resends.size();
    std::size_t starved = none, catching = none, far = none;
    for (std::size_t i = 0; i < m_Resends.size(); ++i)
    {
        const ResendRange& range = m_Resends[i];
        if (range.Done)
            continue;
        if (range.IdleTicks >= RESEND_MAX_IDLE_TICKS &&
            (starved == none || range.IdleTicks > m_Resends[starved].IdleTicks))
            starved = i;
        std::size_t& oldest = range.Last - range.First < CATCHING_UP ? catching : far;
        if (oldest == none || bxSdtSeqDiff(range.Next, m_Resends[oldest].Next) < 0)
            oldest = i;
    }
    if (starved != none)
        return starved;
    return catching != none ? catching : far;
}

void bxAcnSdtOutboundChannel::RefillResendCredit(std::int64_t now)
{
    if (m_ResendCredit >= RESEND_BURST)
    {
        m_CreditMs = now;
        return;
    }
    const std::int64_t gained = (now - m_CreditMs) / RESEND_SPACING_MS;
    if (gained <= 0)
        return;
    m_ResendCredit = static_cast<unsigned>(std::min<std::int64_t>(RESEND_BURST, m_ResendCredit + gained));
    m_CreditMs = m_ResendCredit >= RESEND_BURST ? now : m_CreditMs + gained * RESEND_SPACING_MS;
}

void bxAcnSdtOutboundChannel::ServeResends()
{
    // As many wrappers as the pace allows now, from the tick and from a
    // short timer between ticks: the thread is never held while the pace
    // is kept, so a NAK that comes meanwhile is read at once and its repair
    // joins the pass.
    if (m_Resends.empty())
        return;
    const std::int64_t now = bxGetClock().MonotonicMs();
    RefillResendCredit(now);
    // A range whose next wrapper is gone ends without sending; the next
    // one is tried.
    while (m_ResendCredit > 0 && !m_Resends.empty())
    {
        const std::size_t pick = PickResend();
        if (pick >= m_Resends.size())
            return;
        const bool wasSent = SendNextOfRange(m_Resends[pick]);
        m_Resends.erase(std::remove_if(m_Resends.begin(), m_Resends.end(),
                                       [](const ResendRange& range) { return range.Done; }),
                        m_Resends.end());
        if (wasSent)
        {
            if (m_ResendCredit == RESEND_BURST)
                m_CreditMs = now;
            --m_ResendCredit;
        }
    }
}

int bxAcnSdtOutboundChannel::ResendDueInMs() const
{
    if (m_Resends.empty())
        return -1;
    if (m_ResendCredit > 0)
        return 0;
    const std::int64_t wait = m_CreditMs + RESEND_SPACING_MS - bxGetClock().MonotonicMs();
    return wait > 0 ? static_cast<int>(wait) : 0;
}

unsigned bxAcnSdtOutboundChannel::MakIntervalForMembers() const
{
    unsigned interval = MAK_INTERVAL_MS;
    for (const bxAcnRemoteComponentSdt* member : m_Members)
    {
        if (member->m_Expiry == 0 || (member->m_Status != bxAcnRemoteComponentSdt::WAIT_FIRST_ACK &&
                                      member->m_Status != bxAcnRemoteComponentSdt::CONNECTED))
            continue;
        // Half the expiry leaves room for a lost request and for the time
        // the answer takes.
        const unsigned half = static_cast<unsigned>(member->m_Expiry) * 1000u / 2;
        interval = std::min(interval, std::max(half, MIN_MAK_INTERVAL_MS));
    }
    return interval;
}

void bxAcnSdtOutboundChannel::OnTick(unsigned ms)
{
    // A heartbeat that asks every member to acknowledge, at least every
    // MAK interval; a member with a short expiry that just joined shortens
    // the wait at once.
    m_MakInterval = MakIntervalForMembers();
    if (m_MakTimer > m_MakInterval)
        m_MakTimer = m_MakInterval;
    if (m_MakTimer > ms)
        m_MakTimer -= ms;
    else
        m_MakTimer = 0;
    if (m_MakTimer == 0 && !m_Members.empty())
        SendWrappedData(0, 0, 0, nullptr, 0, false);

    // A repair due now goes ahead of this tick's fresh wrappers; the rest
    // follow from the resend timer.
    for (ResendRange& range : m_Resends)
        ++range.IdleTicks;
    ServeResends();

    // Members may leave the list while ticked; walk by index.
    for (std::size_t i = 0; i < m_Members.size(); ++i)
        m_Members[i]->OnTick(ms);

    if (!m_Members.empty())
        PurgeCurrentBuffer();

    // Lost members are left and joined again, as many a tick as may be
    // joining at a time: one a tick let hundreds of components that never
    // answer take half a minute to be tried again.
    unsigned removed = 0;
    for (std::size_t i = 0; i < m_Members.size() && removed < m_MaxJoining;)
    {
        bxAcnRemoteComponentSdt* member = m_Members[i];
        if (member->m_Status != bxAcnRemoteComponentSdt::LOST)
        {
            ++i;
            continue;
        }
        // Removing it may delete it, add it again at the end, or (through
        // its owner) remove others: start over from the front, which the
        // count bounds.
        RemoveFromChannel(member, -1);
        ++removed;
        i = 0;
    }

    TickJoinWaits(ms);
}

void bxAcnSdtOutboundChannel::HandleSdtPdus(const std::uint8_t* data, std::size_t length,
                                            const std::uint8_t* senderCid, std::uint32_t senderAddress)
{
    bxAcnRemoteComponentSdt* member = FindMember(senderCid);
    // Only a member's own addresses speak for it: knowing its CID is not enough.
    if (!member || !member->IsKnownAddress(senderAddress))
        return;
    const std::weak_ptr<const void> alive = member->GetLiveness();
    const std::uint8_t* ownCid = m_LocalComponent->GetOwnInfo().m_Cid;
    bxAcnPduWalker walker(data, length, 1, 0, bxSDT_MAX_BASE_PDU);
    bxAcnPdu pdu;
    while (!alive.expired() && HasMember(member) && walker.Next(pdu))
    {
        const bool forUs = pdu.dataLength >= bxACN_UUID_SIZE && std::memcmp(pdu.data, ownCid, bxACN_UUID_SIZE) == 0;
        switch (pdu.vector)
        {
        case bxSDT_REL_WRAP:
        case bxSDT_UNREL_WRAP:
            member->SdtHandleWrapper(pdu.data, pdu.dataLength, pdu.vector == bxSDT_REL_WRAP);
            break;
        case bxSDT_JOIN:
            if (forUs)
                member->SdtHandleJoin(pdu.data, pdu.dataLength);
            break;
        case bxSDT_JOIN_ACCEPT:
            if (forUs)
                member->SdtHandleJoinAccept(pdu.data, pdu.dataLength);
            break;
        case bxSDT_NAK:
            if (forUs)
            {
                bxSdtNak nak;
                if (bxSdtParseNak(pdu.data, pdu.dataLength, nak) && nak.channel == m_ChannelNumber &&
                    nak.mid == member->m_Mid)
                    QueueResend(nak.firstMissed, nak.lastMissed, member->m_Mid);
            }
            break;
        case bxSDT_LEAVING:
            if (forUs)
                HandleLeaving(member, pdu.data, pdu.dataLength);
            break;
        default:
            break;
        }
    }
}

void bxAcnSdtOutboundChannel::HandleLeaving(bxAcnRemoteComponentSdt* member, const std::uint8_t* data,
                                            std::size_t length)
{
    // The member left our channel: it takes nothing more of this session,
    // so the session ends now rather than at its expiry seconds later, and
    // nothing more is repaired for it. One that lost its sequence (a gap
    // not filled in time) is joined again at once: a new session costs it
    // almost nothing, and waiting would cost it what is sent meanwhile.
    bxSdtLeaving leaving;
    if (!bxSdtParseLeaving(data, length, leaving) || leaving.channel != m_ChannelNumber ||
        leaving.mid != member->m_Mid || member->m_Status != bxAcnRemoteComponentSdt::CONNECTED)
        return;
    RemoveFromChannel(member, -1,
                      leaving.reason == static_cast<std::uint8_t>(bxSdtLeavingReason::LOST_SEQUENCE));
}

bool bxAcnSdtOutboundChannel::SendBaseLayer(bxAcnRemoteComponentSdt* member, const std::uint8_t* pdu,
                                            std::size_t length)
{
    std::uint8_t packet[bxACN_ROOT_HEADER_SIZE + 64];
    if (length > sizeof packet - bxACN_ROOT_HEADER_SIZE)
        return false;
    if (!bxAcnWriteRootLayer(packet, sizeof packet, bxACN_VECTOR_ROOT_SDT, m_LocalComponent->GetOwnInfo().m_Cid))
        return false;
    std::memcpy(packet + bxACN_ROOT_HEADER_SIZE, pdu, length);
    return m_LocalComponent->SendRlp(packet, bxACN_ROOT_HEADER_SIZE + length, member->m_Address, member->m_Port);
}

bool bxAcnSdtOutboundChannel::SendJoin(bxAcnRemoteComponentSdt* member)
{
    bxSdtJoin join;
    std::memcpy(join.cid, member->m_Info.m_Cid, bxACN_UUID_SIZE);
    join.mid = member->m_Mid;
    join.channel = m_ChannelNumber;
    join.reciprocal = member->m_Inbound.ChannelNumber;
    // The numbers of the last wrapper sent. A wrapper already started has
    // taken the next ones but leaves only later, after this JOIN: announcing
    // its numbers would make the member drop it as a duplicate.
    std::uint32_t totalSeq = m_TotalSeq;
    std::uint32_t reliableSeq = m_ReliableSeq;
    const WrapperEntry& open = m_Send.Entries[m_Send.Current];
    if (open.Length > 0)
    {
        --totalSeq;
        if (open.Reliable)
            --reliableSeq;
    }
    join.totalSeq = totalSeq;
    join.reliableSeq = reliableSeq;
    join.addressType = 0; // the group is not announced
    join.expiry = static_cast<std::uint8_t>(m_Expiry / 1000);
    join.nakFlags = 0;
    join.nakHoldoff = 2;
    join.nakModulus = 50;
    join.nakMaxWait = 20;
    join.adhocExpiry = 255;
    std::uint8_t pdu[64];
    bxByteWriter writer(pdu, sizeof pdu);
    return bxSdtWriteJoin(writer, join) && SendBaseLayer(member, pdu, writer.Position());
}

bool bxAcnSdtOutboundChannel::SendJoinAccept(bxAcnRemoteComponentSdt* member)
{
    bxSdtJoinAccept accept;
    std::memcpy(accept.cid, member->m_Info.m_Cid, bxACN_UUID_SIZE);
    accept.channel = member->m_Inbound.ChannelNumber;
    accept.mid = member->m_OwnMid;
    accept.reliableSeq = member->m_LastReliableSeq;
    accept.reciprocal = m_ChannelNumber;
    std::uint8_t pdu[64];
    bxByteWriter writer(pdu, sizeof pdu);
    return bxSdtWriteJoinAccept(writer, accept) && SendBaseLayer(member, pdu, writer.Position());
}

bool bxAcnSdtOutboundChannel::SendLeaving(bxAcnRemoteComponentSdt* member, std::uint8_t reason)
{
    bxSdtLeaving leaving;
    std::memcpy(leaving.cid, member->m_Info.m_Cid, bxACN_UUID_SIZE);
    leaving.channel = member->m_Inbound.ChannelNumber;
    leaving.mid = member->m_OwnMid;
    leaving.reliableSeq = member->m_LastReliableSeq;
    leaving.reason = reason;
    std::uint8_t pdu[64];
    bxByteWriter writer(pdu, sizeof pdu);
    return bxSdtWriteLeaving(writer, leaving) && SendBaseLayer(member, pdu, writer.Position());
}

bool bxAcnSdtOutboundChannel::SendNack(bxAcnRemoteComponentSdt* member, std::uint32_t lastMissed)
{
    bxSdtNak nak;
    std::memcpy(nak.cid, member->m_Info.m_Cid, bxACN_UUID_SIZE);
    nak.channel = member->m_Inbound.ChannelNumber;
    nak.mid = member->m_OwnMid;
    nak.reliableSeq = member->m_LastReliableSeq;
    nak.firstMissed = member->m_LastReliableSeq + 1;
    nak.lastMissed = lastMissed;
    std::uint8_t pdu[64];
    bxByteWriter writer(pdu, sizeof pdu);
    return bxSdtWriteNak(writer, nak) && SendBaseLayer(member, pdu, writer.Position());
}

bool bxAcnSdtOutboundChannel::SendSdtMessage(bxAcnRemoteComponentSdt* member, std::uint8_t vector,
                                             const std::uint32_t* value, std::uint16_t association, bool reliable)
{
    std::uint8_t message[8];
    bxByteWriter writer(message, sizeof message);
    return bxSdtWriteMessage(writer, vector, value) &&
           SendWrappedData(bxACN_PROTOCOL_SDT, member->m_Mid, association, message, writer.Position(), reliable);
}

bool bxAcnSdtOutboundChannel::SendAck(bxAcnRemoteComponentSdt* member)
{
    const std::uint32_t reliable = member->m_LastReliableSeq;
    return SendSdtMessage(member, bxSDT_ACK, &reliable, member->m_Inbound.ChannelNumber, false);
}

bool bxAcnSdtOutboundChannel::SendConnect(bxAcnRemoteComponentSdt* member, std::uint32_t protocol)
{
    return SendSdtMessage(member, bxSDT_CONNECT, &protocol, 0, true);
}

bool bxAcnSdtOutboundChannel::SendDisconnect(bxAcnRemoteComponentSdt* member, std::uint32_t protocol)
{
    return SendSdtMessage(member, bxSDT_DISCONNECT, &protocol, member->m_Inbound.ChannelNumber, false);
}

bool bxAcnSdtOutboundChannel::SendLeave(bxAcnRemoteComponentSdt* member)
{
    return SendSdtMessage(member, bxSDT_LEAVE, nullptr, 0, true);
}
