/*
 * Plays an SDT member that a leader joins, speaking raw bytes: Receive checks the root layer,
 * HandleBasePdu dispatches JOIN, JOIN_ACCEPT, LEAVING, NAK and wrappers, and HandleWrapper and
 * HandleBlocks track the leader's sequence numbers and act on its messages. Replies that ride in
 * wrappers are queued in m_Pending and leave only when Tick calls FlushPending, while JOIN_ACCEPT,
 * JOIN, NAK and LEAVING go out at once through Send. The peer also leads its own channel and holds
 * each reliable wrapper it sends, so that a NAK can be answered. Tick must be called regularly: it
 * drives NAK holdoffs and retries, join retries and heartbeats, while the public counters record
 * events for the tests.
 */
#include "tests/library/acn/sdtpeer.h"

#include <algorithm>
#include <cstring>

namespace bxtest
{

namespace
{
void Put8(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
}
// Appends big-endian; Put32 is two Put16 calls, high half first.
void Put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void Put32(Bytes& out, std::uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}
// Fixed-offset reads with the length checked by the caller's table.
std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint32_t Get32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
// Writes flags 0x7 and the 12-bit length of the whole vector into its first two bytes, so builders
// reserve them with Put16(pdu, 0) and call this last.
void SetLength(Bytes& pdu)
{
    pdu[0] = static_cast<std::uint8_t>(0x70 | ((pdu.size() >> 8) & 0x0F));
    pdu[1] = static_cast<std::uint8_t>(pdu.size() & 0xFF);
}
// Sequence order with wraparound, taking the difference as signed: Later(0, 0xFFFFFFFF) is true
// and Later(a, a) is false.
bool Later(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) > 0;
}
// The twelve-byte packet identifier that RootPacket writes and Receive requires after the
// preamble.
const char IDENT[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
} // namespace

// Our own sequence numbers start from the configured values; SendWrapper advances them before each
// use.
SdtTestPeer::SdtTestPeer(const Config& config, SendFunction send)
    : m_Config(config), m_Send(std::move(send)), m_Total(config.firstTotal), m_Reliable(config.firstReliable)
{
}

void SdtTestPeer::SetDrops(double rate, unsigned seed)
{
    // One rate for both directions, one generator for both.
    SetDrops(rate, rate, seed);
}

void SdtTestPeer::SetDrops(double receiveRate, double sendRate, unsigned seed)
{
    m_DropRate = receiveRate;
    m_SendDropRate = sendRate;
    m_Rng.seed(seed);
}

bool SdtTestPeer::Drop(double rate)
{
    // A zero rate returns before drawing, so the random sequence does not advance while drops are
    // off.
    if (rate <= 0)
        return false;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(m_Rng) < rate)
    {
        ++dropped;
        return true;
    }
    return false;
}

bool SdtTestPeer::Send(std::uint32_t address, std::uint16_t port, const Bytes& packet)
{
    // False when nothing left, whether m_Out is set or the packet was dropped; SendNak passes this
    // on.
    if (m_Out || Drop(m_SendDropRate))
        return false;
    m_Send(address, port, packet);
    return true;
}

Bytes SdtTestPeer::RootPacket(const Bytes& pdu, std::uint32_t vector) const
{
    Bytes out;
    // Preamble size 16 and postamble size 0, then the identifier: the first 16 bytes Receive
    // checks.
    Put16(out, 16);
    Put16(out, 0);
    out.insert(out.end(), IDENT, IDENT + 12);
    // The root length counts its 22 header bytes (flags and length, four-byte vector, sender CID)
    // plus the payload, so the packet is 38 bytes plus the PDU.
    Put16(out, 0x7000 | (22 + pdu.size()));
    Put32(out, vector);
    out.insert(out.end(), m_Config.cid, m_Config.cid + 16);
    out.insert(out.end(), pdu.begin(), pdu.end());
    return out;
}

void SdtTestPeer::Receive(const std::uint8_t* data, std::size_t length, std::uint32_t fromAddress,
                          std::uint16_t fromPort)
{
    if (m_Out || Drop(m_DropRate))
        return;
    // Root layer: preamble, postamble, identifier, one PDU with V, H, D.
    if (length < 38 || Get16(data) != 16 || Get16(data + 2) != 0 || std::memcmp(data + 4, IDENT, 12) != 0)
    {
        ++malformed;
        return;
    }
    const std::uint16_t flags = Get16(data + 16);
    const std::size_t pduLength = flags & 0x0FFF;
    // The root PDU needs every flag set and must end exactly at the end of the packet.
    if ((flags & 0xF000) != 0x7000 || pduLength < 22 || 16 + pduLength != length)
    {
        ++malformed;
        return;
    }
    // Vector 1 marks a session packet; any other vector goes to OnRootPdu with the sender CID and
    // the bytes after the root header.
    if (Get32(data + 18) != 1)
    {
        OnRootPdu(Get32(data + 18), data + 22, data + 38, length - 38, fromAddress, fromPort);
        return; // not a session packet
    }
    // Each session packet's sender CID becomes the CID our replies are addressed to.
    std::memcpy(leaderCid, data + 22, 16);
    // Replies go where the leader's packets come from.
    leaderAddress = fromAddress;
    leaderPort = fromPort;
    // The leader sends one base-layer PDU per packet, with every field.
    const std::uint8_t* pdu = data + 38;
    const std::size_t left = length - 38;
    // Two bytes of flags and length plus a one-byte vector at least, and the PDU must take up
    // exactly the rest of the packet.
    if (left < 3 || (Get16(pdu) & 0xF000) != 0x7000 || (Get16(pdu) & 0x0FFF) != left)
    {
        ++malformed;
        return;
    }
    HandleBasePdu(pdu[2], pdu + 3, left - 3);
}

void SdtTestPeer::HandleBasePdu(std::uint8_t vector, const std::uint8_t* d, std::size_t n)
{
    // JOIN, JOIN_ACCEPT and NAK begin with the addressed CID; LEAVING and wrappers do not use this
    // flag.
    const bool forUs = n >= 16 && std::memcmp(d, m_Config.cid, 16) == 0;
    switch (vector)
    {
    case 4: // JOIN: cid mid channel reciprocal total reliable type expiry nakflags holdoff modulus maxwait adhoc
        // Exactly 40 bytes, so a JOIN carrying a group address is longer and counts as malformed.
        if (!forUs || n != 40)
        {
            ++malformed;
            return;
        }
        ++joinsReceived;
        // Offsets: MID 16, channel 18, total 22, reliable 26, expiry 31, holdoff 33, modulus 35,
        // max wait 37. A repeat of the current session's JOIN skips the reset and is only answered
        // again.
        if (Get16(d + 16) != midGiven || Get16(d + 18) != leaderChannel || !joinedByLeader)
        {
            // A new session: everything starts again.
            if (joinedByLeader && ourJoinAccepted)
                ++sessionsEndedByLeader;
            midGiven = Get16(d + 16);
            leaderChannel = Get16(d + 18);
            m_LeaderTotal = Get32(d + 22);
            m_LeaderReliable = Get32(d + 26);
            m_LeaderNewest = m_LeaderReliable;
            m_NaksThisGap = 0;
            // All ones marks no NAK sent yet, so the first NAK of a gap is never held back as too
            // recent.
            m_SinceNak = ~0u;
            leaderExpiry = d[31];
            m_Joined = true;
            m_AckFirst = true;
            ourJoinAccepted = false;
            // With no delay, our JOIN goes out below and its retries start at once; otherwise Tick
            // sends it when the delay runs out.
            m_JoinPending = m_Config.ownJoinDelayMs == 0;
            m_JoinDelayLeft = m_Config.ownJoinDelayMs;
            m_JoinRetry = 0;
            m_SinceLeader = 0;
            joinedByLeader = true;
            m_NakHoldoff = Get16(d + 33);
            // At least 1, since it is the divisor in the NAK holdoff.
            m_NakModulus = std::max<std::uint16_t>(Get16(d + 35), 1);
            m_NakMaxWait = Get16(d + 37);
            m_GapOpen = false;
            m_Waiting = false;
            ++sessionsStarted;
        }
        SendJoinAccept();
        // Every JOIN from the leader, repeats included, resends our JOIN until it is accepted.
        if (!ourJoinAccepted && m_JoinDelayLeft == 0)
            SendOurJoin();
        break;
    case 6: // JOIN_ACCEPT: cid channel mid reliable reciprocal
        if (!forUs || n != 26)
        {
            ++malformed;
            return;
        }
        ++joinAcceptsReceived;
        // Only an accept naming our channel and the MID we gave the leader confirms our JOIN.
        if (Get16(d + 16) == m_Config.channel && Get16(d + 18) == m_Config.leaderMid)
        {
            ourJoinAccepted = true;
            m_JoinPending = false;
        }
        break;
    case 8: // LEAVING
        // A wrong length counts as malformed but the LEAVING is still counted; neither the CID nor
        // the channel is checked.
        if (n != 25)
            ++malformed;
        // Noted only: the leader's LEAVE may still be on its way through the
        // group.
        ++leavingReceived;
        break;
    case 15: // NAK: cid channel mid reliable first last
        if (!forUs || n != 32)
        {
            ++malformed;
            return;
        }
        if (Get16(d + 16) == m_Config.channel)
        {
            const std::uint32_t first = Get32(d + 24), last = Get32(d + 28);
            // Resends each held wrapper from first to last inclusive, in wrapping order; numbers
            // not held are skipped, and a first later than last sends nothing. The MID is not
            // checked.
            for (std::uint32_t seq = first; !Later(seq, last); ++seq)
            {
                auto it = m_Held.find(seq);
                if (it != m_Held.end())
                {
                    ++naksServed;
                    Send(leaderAddress, leaderPort, it->second);
                }
            }
        }
        break;
    case 1:
    case 2:
        // Vector 1 is a reliable wrapper, vector 2 an unreliable one.
        HandleWrapper(d, n, vector == 1);
        break;
    default:
        ++malformed;
        break;
    }
}

void SdtTestPeer::HandleWrapper(const std::uint8_t* d, std::size_t n, bool reliable)
{
    if (n < 20)
    {
        ++malformed;
        return;
    }
    // Wrappers before the leader's JOIN, after giving up, or on another channel are dropped
    // uncounted.
    if (!m_Joined || Get16(d) != leaderChannel)
        return;
    ++leaderWrappers;
    m_SinceLeader = 0;
    const std::uint32_t total = Get32(d + 2), rel = Get32(d + 6);
    const std::uint16_t firstMak = Get16(d + 14), lastMak = Get16(d + 16);
    // The newest reliable number seen, even out of order, bounds the NAK range and shows when a
    // gap has closed.
    if (Later(rel, m_LeaderNewest))
        m_LeaderNewest = rel;
    bool accepted = false;
    // A total not later than the last one taken is a duplicate: it is not taken, though an ACK it
    // asks for is still queued. Otherwise, e.g. with 100 taken, reliable 101 is taken, while 103,
    // or an unreliable wrapper already at 101, means a gap.
    if (!Later(total, m_LeaderTotal))
        ++duplicates;
    else if (rel == m_LeaderReliable || (reliable && rel == m_LeaderReliable + 1))
        accepted = true;
    else if (m_Config.plainMember)
    {
        // The gap is asked for from the tick, after the holdoff.
        if (!m_GapOpen)
        {
            m_GapOpen = true;
            m_GapOpenedMs = m_NowMs;
            m_GapOpenedWrappers = leaderWrappers;
            m_NaksThisGap = 0;
            const unsigned r = m_HoldoffRng() % m_NakModulus;
            // Holdoff times a slot from a random draw plus our MID, capped by the max wait:
            // holdoff 2, modulus 50, MID 3 and a draw of 10 give 2 × 13 = 26, capped to 20.
            m_NakDueMs = std::min<unsigned>(m_NakHoldoff * ((r + midGiven) % m_NakModulus), m_NakMaxWait);
        }
        // A wrapper past a gap is neither taken nor acknowledged.
        return;
    }
    else
    {
        // Reliable wrappers went missing: ask for them, up to this one,
        // unless a NAK went out only just now.
        const bool stalled = m_SinceNak >= m_Config.nakRetryMs && m_SinceTaken >= m_Config.nakRetryMs;
        const bool timedOut = m_Config.nakTimeoutMs && m_SinceNak >= m_Config.nakTimeoutMs;
        // Once this gap has had a NAK, the next one waits until both the last NAK and the last
        // taken wrapper are nakRetryMs old, or the NAK is nakTimeoutMs old; a zero nakRetryMs
        // never holds one back.
        if (m_Config.nakRetryMs && m_NaksThisGap > 0 && !stalled && !timedOut)
            return;
        // A zero maxNaks never gives up; otherwise the peer leaves silently, sending no LEAVING
        // and discarding queued replies.
        if (m_Config.maxNaks && m_NaksThisGap >= m_Config.maxNaks)
        {
            // Gives up: the leader hears nothing more in this session.
            ++gaveUp;
            m_Joined = false;
            joinedByLeader = false;
            m_Pending.clear();
            return;
        }
        ++m_NaksThisGap;
        m_SinceNak = 0;
        // From the first missing number up to this wrapper's own: with 100 taken and 103 seen, 101
        // to 103.
        SendNak(m_LeaderReliable + 1, rel);
        return;
    }
    if (accepted)
    {
        m_LeaderTotal = total;
        m_LeaderReliable = rel;
        m_SinceTaken = 0;
        // Ends the timed NAK wait once the number it waits for is taken.
        NoteTakenInOrder();
        if (!Later(m_LeaderNewest, m_LeaderReliable))
        {
            m_NaksThisGap = 0; // whole again
            m_GapOpen = false;
        }
    }
    // A plain range check without wraparound; the first wrapper taken in a session is acknowledged
    // even unasked, and withholdAcks stops both.
    const bool asked = firstMak <= midGiven && midGiven <= lastMak;
    if ((asked || (accepted && m_AckFirst)) && !withholdAcks)
    {
        m_AckFirst = false;
        // Carries the last reliable number taken, in an unreliable wrapper at the next Tick.
        m_Pending.push_back({14, true, m_LeaderReliable, leaderChannel, false});
        ++acksSent;
    }
    if (accepted)
        HandleBlocks(d + 20, n - 20);
}

void SdtTestPeer::HandleBlocks(const std::uint8_t* d, std::size_t n)
{
    // The leader's client blocks each carry MID, protocol, association, data.
    std::size_t at = 0;
    while (at < n)
    {
        // Each block needs its full 10-byte header; a bad header or an overlong length stops the
        // rest of the wrapper, while blocks already handled stay handled.
        if (n - at < 10 || (Get16(d + at) & 0xF000) != 0x7000)
        {
            ++malformed;
            return;
        }
        const std::size_t len = Get16(d + at) & 0x0FFF;
        if (len < 10 || len > n - at)
        {
            ++malformed;
            return;
        }
        const std::uint16_t mid = Get16(d + at + 2);
        const std::uint32_t protocol = Get32(d + at + 4);
        const std::uint16_t association = Get16(d + at + 8);
        const std::uint8_t* m = d + at + 10;
        const std::size_t mlen = len - 10;
        at += len;
        // Counted before the MID check: non-SDT data addressed to all members.
        if (mid == 0xFFFF && protocol != 1)
            ++dataForAll;
        // Blocks for other members are skipped; MID 0xFFFF reaches everyone.
        if (mid != midGiven && mid != 0xFFFF)
            continue;
        if (protocol != 1)
        {
            OnClientData(protocol, association, m, mlen);
            continue;
        }
        // SDT messages: flags and length, vector, data.
        std::size_t mat = 0;
        while (mat < mlen)
        {
            if (mlen - mat < 3 || (Get16(m + mat) & 0xF000) != 0x7000)
            {
                ++malformed;
                return;
            }
            const std::size_t plen = Get16(m + mat) & 0x0FFF;
            if (plen < 3 || plen > mlen - mat)
            {
                ++malformed;
                return;
            }
            const std::uint8_t vector = m[mat + 2];
            // A message of seven bytes or more carries a four-byte value after the vector; bytes
            // past it are ignored.
            const bool hasValue = plen >= 7;
            const std::uint32_t value = hasValue ? Get32(m + mat + 3) : 0;
            mat += plen;
            switch (vector)
            {
            case 14: // ACK of our channel
                // The association names the acknowledged channel; one naming ours confirms our
                // JOIN.
                if (association == m_Config.channel)
                {
                    ourJoinAccepted = true;
                    m_JoinPending = false;
                }
                break;
            case 9: // CONNECT
                // A CONNECT without a value gets no answer. With one, ignoreConnect wins over
                // refuseConnect, and the reply (11 refuses, 10 accepts) echoes the value in a
                // reliable wrapper.
                if (hasValue && ignoreConnect)
                    ++connectsIgnored;
                else if (hasValue && refuseConnect)
                    m_Pending.push_back({11, true, value, leaderChannel, true});
                else if (hasValue)
                {
                    connectAccepted = true;
                    m_Pending.push_back({10, true, value, leaderChannel, true});
                }
                break;
            case 7:
                ++leaveReceived;
                break;
            case 12:
                ++disconnectReceived;
                break;
            default:
                break;
            }
        }
    }
}

void SdtTestPeer::Disconnect(std::uint32_t protocol)
{
    connectAccepted = false;
    // Queued reliably and sent at the next Tick.
    m_Pending.push_back({12, true, protocol, leaderChannel, true});
}

void SdtTestPeer::SendJoinAccept()
{
    // Leader CID, the leader's channel, the MID it gave us, the last reliable number taken, then
    // our channel as reciprocal: 26 bytes of data.
    Bytes pdu;
    Put16(pdu, 0);
    Put8(pdu, 6);
    pdu.insert(pdu.end(), leaderCid, leaderCid + 16);
    Put16(pdu, leaderChannel);
    Put16(pdu, midGiven);
    Put32(pdu, m_LeaderReliable);
    Put16(pdu, m_Config.channel);
    SetLength(pdu);
    Send(leaderAddress, leaderPort, RootPacket(pdu));
}

void SdtTestPeer::SendOurJoin()
{
    // Invites the leader into our channel: the MID we give it, our channel, its channel as
    // reciprocal and our sequence numbers, then address type 0 and fixed NAK settings, 40 bytes in
    // all.
    Bytes pdu;
    Put16(pdu, 0);
    Put8(pdu, 4);
    pdu.insert(pdu.end(), leaderCid, leaderCid + 16);
    Put16(pdu, m_Config.leaderMid);
    Put16(pdu, m_Config.channel);
    Put16(pdu, leaderChannel);
    Put32(pdu, m_Total);
    Put32(pdu, m_Reliable);
    Put8(pdu, 0);
    Put8(pdu, m_Config.expirySeconds);
    Put8(pdu, 0);
    Put16(pdu, 2);
    Put16(pdu, 50);
    Put16(pdu, 20);
    Put8(pdu, 255);
    SetLength(pdu);
    Send(leaderAddress, leaderPort, RootPacket(pdu));
}

bool SdtTestPeer::SendNak(std::uint32_t first, std::uint32_t last)
{
    Bytes pdu;
    Put16(pdu, 0);
    Put8(pdu, 15);
    pdu.insert(pdu.end(), leaderCid, leaderCid + 16);
    Put16(pdu, leaderChannel);
    Put16(pdu, midGiven);
    Put32(pdu, m_LeaderReliable);
    Put32(pdu, first);
    Put32(pdu, last);
    SetLength(pdu);
    // Counted even when dropped; the return says whether the NAK left, which TickPlainGap needs to
    // time the wait.
    ++naksSent;
    return Send(leaderAddress, leaderPort, RootPacket(pdu));
}

void SdtTestPeer::NoteTakenInOrder()
{
    // E.g. waiting for 101 since 500 ms, taking 101 at 740 ms records 240 ms.
    if (!m_Waiting || Later(m_WaitedSeq, m_LeaderReliable))
        return;
    m_Waiting = false;
    const unsigned waited = static_cast<unsigned>(m_NowMs - m_WaitedSinceMs);
    longestNakWaitMs = std::max(longestNakWaitMs, waited);
    if (waited >= m_Config.plainNakRepeatMs)
        ++nakWaitsOverRepeat;
}

void SdtTestPeer::TickPlainGap(unsigned ms)
{
    if (!m_GapOpen)
        return;
    // Counts down the holdoff set when the gap opened, and after that the repeat interval.
    if (m_NakDueMs > ms)
    {
        m_NakDueMs -= ms;
        return;
    }
    // Checked before counting, so plainMaxNaks NAKs go out and the next due time gives up with
    // LEAVING.
    if (m_NaksThisGap >= m_Config.plainMaxNaks)
    {
        gaveUpMissing = m_LeaderReliable + 1;
        gaveUpNewest = m_LeaderNewest;
        gaveUpGapMs = static_cast<unsigned>(m_NowMs - m_GapOpenedMs);
        gaveUpWrappersSeen = leaderWrappers - m_GapOpenedWrappers;
        SendLeavingLostSequence();
        ++gaveUp;
        ++leavingSent;
        m_Joined = false;
        joinedByLeader = false;
        m_GapOpen = false;
        m_Waiting = false;
        m_Pending.clear();
        return;
    }
    const std::uint32_t first = m_LeaderReliable + 1;
    ++m_NaksThisGap;
    m_NakDueMs = m_Config.plainNakRepeatMs;
    // The wait is timed from the first NAK that left: one lost on the way
    // was never the leader's to answer.
    if (SendNak(first, m_LeaderNewest) && (!m_Waiting || m_WaitedSeq != first))
    {
        m_Waiting = true;
        m_WaitedSeq = first;
        m_WaitedSinceMs = m_NowMs;
    }
}

void SdtTestPeer::SendLeavingLostSequence()
{
    // The same prefix as the other replies, then a one-byte reason: 25 bytes of data.
    Bytes pdu;
    Put16(pdu, 0);
    Put8(pdu, 8);
    pdu.insert(pdu.end(), leaderCid, leaderCid + 16);
    Put16(pdu, leaderChannel);
    Put16(pdu, midGiven);
    Put32(pdu, m_LeaderReliable);
    Put8(pdu, 8); // lost sequence
    SetLength(pdu);
    Send(leaderAddress, leaderPort, RootPacket(pdu));
}

void SdtTestPeer::SendWrapper(bool reliable, const std::vector<Pending>& messages, bool askAck)
{
    // The numbers advance before the header is written, so the wrapper carries its own; an
    // unreliable one repeats the last reliable number.
    ++m_Total;
    if (reliable)
        ++m_Reliable;
    // The lowest held number, or, with none held, this wrapper's number if reliable and the next
    // one if not.
    const std::uint32_t oldest = m_Held.empty() ? (reliable ? m_Reliable : m_Reliable + 1) : m_Held.begin()->first;
    Bytes pdu;
    Put16(pdu, 0);
    Put8(pdu, reliable ? 1 : 2);
    Put16(pdu, m_Config.channel);
    Put32(pdu, m_Total);
    Put32(pdu, m_Reliable);
    Put32(pdu, oldest);
    // Our leader MID twice asks that member for an ACK; 0xFFFF twice otherwise. The MAK threshold
    // is written as 0.
    Put16(pdu, askAck ? m_Config.leaderMid : 0xFFFF);
    Put16(pdu, askAck ? m_Config.leaderMid : 0xFFFF);
    Put16(pdu, 0);
    for (const Pending& p : messages)
    {
        Bytes block;
        Put16(block, 0);
        Put16(block, m_Config.leaderMid);
        Put32(block, p.protocol);
        Put16(block, p.association);
        // An SDT message is a flags-and-length word, a vector and an optional value; other
        // protocols carry their data as is.
        if (p.protocol == 1)
        {
            Put16(block, 0x7000 | (p.hasValue ? 7 : 3));
            Put8(block, p.vector);
            if (p.hasValue)
                Put32(block, p.value);
        }
        else
            block.insert(block.end(), p.data.begin(), p.data.end());
        SetLength(block);
        pdu.insert(pdu.end(), block.begin(), block.end());
    }
    SetLength(pdu);
    const Bytes packet = RootPacket(pdu);
    // The whole root packet is kept even if the send below drops it, so a NAK can bring it back.
    if (reliable)
        m_Held[m_Reliable] = packet;
    Send(leaderAddress, leaderPort, packet);
}

void SdtTestPeer::QueueClientData(std::uint32_t protocol, const Bytes& data, bool reliable)
{
    // Vector and value are unused: protocol and data make this a client-data block.
    Pending p{0, false, 0, 0, reliable};
    p.protocol = protocol;
    p.data = data;
    m_Pending.push_back(p);
}

void SdtTestPeer::FlushPending()
{
    std::vector<Pending> reliable, unreliable;
    for (const Pending& p : m_Pending)
        (p.reliable ? reliable : unreliable).push_back(p);
    m_Pending.clear();
    // Several wrappers when the blocks would not fit one: the leader reads
    // base-layer PDUs of at most 1200 bytes, so the blocks of one wrapper
    // stay below 1150 (its header and the block headers take the rest).
    auto send = [this](bool isReliable, const std::vector<Pending>& all) {
        std::vector<Pending> chunk;
        std::size_t size = 0;
        for (const Pending& p : all)
        {
            // Ten header bytes plus seven or the raw data: three 500-byte blocks (510 each) go as
            // two wrappers, 1020 then 510 bytes. A single oversized block still goes alone.
            const std::size_t blockSize = 10 + (p.protocol == 1 ? 7 : p.data.size());
            if (!chunk.empty() && size + blockSize > 1150)
            {
                SendWrapper(isReliable, chunk, false);
                chunk.clear();
                size = 0;
            }
            chunk.push_back(p);
            size += blockSize;
        }
        if (!chunk.empty())
            SendWrapper(isReliable, chunk, false);
    };
    send(true, reliable);
    send(false, unreliable);
}

void SdtTestPeer::Tick(unsigned ms)
{
    m_NowMs += ms;
    // Wrappers counted since the previous Tick, even while not joined.
    mostWrappersInATick = std::max(mostWrappersInATick, leaderWrappers - m_WrappersAtTick);
    m_WrappersAtTick = leaderWrappers;
    if (!m_Joined)
        return;
    if (m_Config.plainMember)
    {
        TickPlainGap(ms);
        if (!m_Joined)
            return;
    }
    // Saturating, so the all-ones mark never wraps round to a small value.
    if (m_SinceNak < ~0u - ms)
        m_SinceNak += ms;
    if (m_SinceTaken < ~0u - ms)
        m_SinceTaken += ms;
    m_SinceLeader += ms;
    // Leader silence past its expiry, in seconds, counts a breach and restarts the count.
    if (m_SinceLeader > 1000u * leaderExpiry)
    {
        ++leaderSilenceBreaches;
        m_SinceLeader = 0;
    }
    if (m_JoinDelayLeft)
    {
        m_JoinDelayLeft = ms < m_JoinDelayLeft ? m_JoinDelayLeft - ms : 0;
        if (m_JoinDelayLeft == 0 && !ourJoinAccepted)
        {
            m_JoinPending = true;
            m_JoinRetry = 0;
            SendOurJoin();
        }
    }
    if (m_JoinPending)
    {
        // Resends our JOIN every joinRetryMs until an accept or an ACK confirms it.
        m_JoinRetry += ms;
        if (m_JoinRetry >= m_Config.joinRetryMs)
        {
            m_JoinRetry = 0;
            SendOurJoin();
        }
    }
    FlushPending();
    // Our wrappers flow as soon as we lead a channel with the leader in it;
    // the leader takes them once it has accepted our JOIN. They ask it to
    // acknowledge now and then, which also confirms that it joined.
    m_Heartbeat += ms;
    if (m_Heartbeat >= m_Config.heartbeatMs)
    {
        m_Heartbeat = 0;
        ++m_HeartbeatCount;
        // An empty wrapper; every reliableEvery-th is reliable, 0 meaning never. They ask for an
        // ACK until our JOIN is confirmed, then on every fifth heartbeat.
        const bool reliable = m_Config.reliableEvery && m_HeartbeatCount % m_Config.reliableEvery == 0;
        SendWrapper(reliable, {}, !ourJoinAccepted || m_HeartbeatCount % 5 == 0);
    }
}

} // namespace bxtest
