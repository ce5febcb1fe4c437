#include "library/acn/acnremotecomponentsdt.h"

#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnpdu.h"
#include "library/acn/acnsdtdefs.h"
#include "library/acn/acnsdtoutboundchannel.h"
#include "library/acn/acnsdtpdu.h"
#include "library/network/byteorder.h"
#include "library/object/clock.h"

#include <wx/debug.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr unsigned JOIN_RETRY_MS = 100;
constexpr unsigned ACCEPT_WAIT_MS = 1000;
constexpr unsigned FIRST_ACK_WAIT_MS = 2000;
constexpr int FIRST_ACK_TRIES = 5;
constexpr std::uint8_t LEAVING_REASON = static_cast<std::uint8_t>(bxSdtLeavingReason::NO_RECIPROCAL_CHANNEL);
}

bxAcnRemoteComponentSdt::bxAcnRemoteComponentSdt(const bxAcnComponentInfo* info)
    : m_Status(IDLE), m_Countdown(0), m_CountdownRunning(false), m_Tries(0), m_AwaitingLateJoin(false), m_EverConnected(false),
      m_FailedJoins(0), m_JoinHold(0),
      m_ConnectedProtocol(0), m_Outbound{nullptr}, m_Mid(0), m_Inbound{0}, m_OwnMid(0), m_LastTotalSeq(0),
      m_LastReliableSeq(0), m_Expiry(0), m_NakFlags(0), m_NakHoldoff(0), m_NakModulus(0), m_NakMaxWait(0),
      m_ExpiryCountdown(0), m_ExpiryRunning(false), m_LastTickAt(-1), m_LastTickMs(0), m_Address(0), m_Port(0),
      m_Alive(std::make_shared<int>(0))
{
    if (info)
    {
        m_Info = *info;
        if (m_Info.m_AddressCount > bxACN_MAX_ADDRESSES)
            m_Info.m_AddressCount = bxACN_MAX_ADDRESSES;
        m_Address = m_Info.m_AddressCount ? m_Info.m_Addresses[0] : 0;
        m_Port = m_Info.m_Port;
    }
}

bxAcnRemoteComponentSdt::~bxAcnRemoteComponentSdt()
{
    // Queued events naming this member are dropped from now on.
    m_Alive.reset();
    // Whatever its state, a member listed in a channel leaves the list, so the
    // channel never holds a deleted member.
    if (m_Outbound.Channel && m_Outbound.Channel->HasMember(this))
        m_Outbound.Channel->RemoveFromChannel(this, 0);
}

unsigned bxAcnRemoteComponentSdt::OnSessionStatus(int)
{
    return 0;
}

void bxAcnRemoteComponentSdt::HandleSessionData(std::uint32_t, const std::uint8_t*, std::size_t, std::uint16_t)
{
}

void bxAcnRemoteComponentSdt::OnProtocolStatus(std::uint32_t, int)
{
}

void bxAcnRemoteComponentSdt::SetAddress(const bxAcnComponentInfo& info)
{
    // A newer locator reply: the member is known by the addresses it gives now.
    m_Info.m_AddressCount = info.m_AddressCount < bxACN_MAX_ADDRESSES ? info.m_AddressCount : bxACN_MAX_ADDRESSES;
    std::memcpy(m_Info.m_Addresses, info.m_Addresses, sizeof m_Info.m_Addresses);
    m_Info.m_Port = info.m_Port;
    m_Address = m_Info.m_AddressCount ? m_Info.m_Addresses[0] : 0;
    m_Port = info.m_Port;
}

bool bxAcnRemoteComponentSdt::Join(bxAcnSdtOutboundChannel* channel, std::uint16_t mid, unsigned delay)
{
    wxCHECK_MSG(m_Status == IDLE, false, "m_Status == IDLE");
    m_Outbound.Channel = channel;
    m_Mid = mid;
    m_Tries = JOIN_TRIES;
    m_AwaitingLateJoin = false;
    m_SessionUp = false;
    m_JoinAccepted = false;
    m_ReciprocalJoined = false;
    m_AckedAny = false;
    StartCountdown(delay);
    m_Status = JOIN_SEND;
    return true;
}

bool bxAcnRemoteComponentSdt::Connect(std::uint32_t protocol)
{
    if (protocol == 0 || m_Status != CONNECTED || !m_Outbound.Channel)
        return false;
    m_Outbound.Channel->SendConnect(this, protocol);
    m_Outbound.Channel->PurgeCurrentBuffer();
    return true;
}

bool bxAcnRemoteComponentSdt::SendSessionData(std::uint32_t protocol, std::uint16_t association,
                                              const std::uint8_t* data, std::size_t length, bool reliable)
{
    if (!m_Outbound.Channel)
        return false;
    if (!m_Outbound.Channel->SendWrappedData(protocol, m_Mid, association, data, length, reliable))
        return false;
    // The wrapper now being filled carries it; a reliable one has its
    // number from its start.
    if (reliable)
        m_LastReliableSent = m_Outbound.Channel->GetReliableSeq();
    return true;
}

bool bxAcnRemoteComponentSdt::HasAcknowledged(std::uint32_t reliableSeq) const
{
    return m_AckedAny && bxSdtSeqDiff(m_AckedReliableSeq, reliableSeq) >= 0;
}

unsigned bxAcnRemoteComponentSdt::Leave(int reason)
{
    m_CountdownRunning = false;
    m_AwaitingLateJoin = false;
    m_ExpiryCountdown = 0;
    m_ExpiryRunning = false;
    if (m_Status != CONNECTED && !(m_Status == LOST && m_SessionUp))
    {
        // Not in a session, but the member must be idle again so that it can
        // be added anew. One whose join failed is told of that alone, and is
        // joined again when it asks. A member that never answered has
        // nothing to hear; one that accepted our JOIN is in our channel all
        // the same and is told to leave it (and that we leave its own, once
        // we had joined that).
        bxAcnSdtOutboundChannel* channel = m_Outbound.Channel;
        if (channel && m_Status != IDLE && m_JoinAccepted)
        {
            channel->SendLeave(this);
            channel->PurgeCurrentBuffer();
            if (m_ReciprocalJoined)
                channel->SendLeaving(this, LEAVING_REASON);
        }
        m_JoinAccepted = false;
        m_ReciprocalJoined = false;
        const bool failedJoin = m_Status == LOST;
        m_Status = IDLE;
        m_ConnectedProtocol = 0;
        m_Inbound.ChannelNumber = 0;
        return failedJoin ? OnSessionStatus(reason) : 0;
    }
    bxAcnSdtOutboundChannel* channel = m_Outbound.Channel;
    if (channel)
    {
        if (m_ConnectedProtocol)
        {
            const std::uint32_t protocol = m_ConnectedProtocol;
            channel->SendDisconnect(this, protocol);
            channel->PurgeCurrentBuffer();
            // The owner may delete the member when told; then there is no one
            // left to leave. (From the destructor the token is already gone.)
            const std::weak_ptr<const void> alive = m_Alive;
            const bool watched = !alive.expired();
            OnProtocolStatus(protocol, 0);
            if (watched && alive.expired())
                return 0;
            m_ConnectedProtocol = 0;
        }
        channel->SendLeave(this);
        channel->PurgeCurrentBuffer();
        channel->SendLeaving(this, LEAVING_REASON);
    }
    m_ConnectedProtocol = 0;
    m_Status = IDLE;
    m_Inbound.ChannelNumber = 0;
    return OnSessionStatus(reason);
}

void bxAcnRemoteComponentSdt::SetLost()
{
    m_Status = LOST;
    m_CountdownRunning = false;
    m_ExpiryCountdown = 0;
    m_ExpiryRunning = false;
    OnSessionStatus(-1);
}

void bxAcnRemoteComponentSdt::StartCountdown(unsigned ms)
{
    m_Countdown = ms;
    m_CountdownRunning = true;
}

void bxAcnRemoteComponentSdt::ReloadExpiry()
{
    // An expiry of 0 announces none. A member still waiting for its first
    // ACK has no other way to end that wait: it is given our own channel's
    // expiry instead.
    unsigned expiryMs = static_cast<unsigned>(m_Expiry) * 1000u;
    if (expiryMs == 0 && m_Status == WAIT_FIRST_ACK && m_Outbound.Channel)
        expiryMs = m_Outbound.Channel->GetExpiry();
    m_ExpiryRunning = expiryMs != 0;
    if (!m_ExpiryRunning)
    {
        m_ExpiryCountdown = 0;
        return;
    }
    // How far into the current tick interval the member spoke; never more
    // than the interval, so a stalled thread makes no one lost early.
    unsigned intoTick = 0;
    if (m_LastTickAt >= 0)
    {
        const std::int64_t since = bxGetClock().MonotonicMs() - m_LastTickAt;
        intoTick = since <= 0 ? 0u : static_cast<unsigned>(std::min<std::int64_t>(since, m_LastTickMs));
    }
    m_ExpiryCountdown = expiryMs + intoTick;
}

void bxAcnRemoteComponentSdt::OnTick(unsigned ms)
{
    if (m_CountdownRunning)
    {
        if (ms < m_Countdown)
            m_Countdown -= ms;
        else
        {
            m_Countdown = 0;
            m_CountdownRunning = false;
            OnStateTimeout();
        }
    }
    m_LastTickAt = bxGetClock().MonotonicMs();
    m_LastTickMs = ms;
    if (m_ExpiryRunning)
    {
        if (ms <= m_ExpiryCountdown)
            m_ExpiryCountdown -= ms;
        else
        {
            m_ExpiryCountdown = 0;
            m_ExpiryRunning = false;
            SetLost();
        }
    }
}

void bxAcnRemoteComponentSdt::OnStateTimeout()
{
    bxAcnSdtOutboundChannel* channel = m_Outbound.Channel;
    switch (m_Status)
    {
    case JOIN_SEND:
        if (m_Tries > 0)
        {
            --m_Tries;
            if (channel)
                channel->SendJoin(this);
            StartCountdown(JOIN_RETRY_MS);
        }
        else
        {
            m_ConnectedProtocol = 0;
            m_Status = LOST;
            ++m_FailedJoins;
            if (channel)
                channel->JoinNext(this);
        }
        break;
    case JOIN_ACCEPT_RECEIVED:
    case WAIT_FIRST_ACK:
        if (m_Tries > 0)
        {
            --m_Tries;
            if (channel)
                channel->JoinNext(this);
            StartCountdown(JOIN_RETRY_MS);
        }
        else if (m_Status == JOIN_ACCEPT_RECEIVED)
        {
            if (!m_AwaitingLateJoin)
            {
                // The member accepted but has not joined us back yet. Its JOIN
                // may still come (slow devices send it seconds later) and is
                // then taken; meanwhile later joins are not held up.
                m_AwaitingLateJoin = true;
                if (channel)
                    channel->JoinNext(this);
                StartCountdown(channel ? channel->GetExpiry() : 0);
            }
            else
            {
                // Still no JOIN after as long as a session may stay silent:
                // give it up like a member that never answered, so that it is
                // joined again from the start.
                m_AwaitingLateJoin = false;
                m_ConnectedProtocol = 0;
                m_Status = LOST;
                ++m_FailedJoins;
            }
        }
        break;
    default:
        break;
    }
}

void bxAcnRemoteComponentSdt::SdtHandleJoinAccept(const std::uint8_t* data, std::size_t length)
{
    if (m_Status != JOIN_SEND || !m_Outbound.Channel)
        return;
    bxSdtJoinAccept accept;
    if (!bxSdtParseJoinAccept(data, length, accept))
        return;
    if (accept.channel != m_Outbound.Channel->GetChannelNumber() || accept.mid != m_Mid)
        return;
    m_Inbound.ChannelNumber = accept.reciprocal;
    m_JoinAccepted = true;
    StartCountdown(ACCEPT_WAIT_MS);
    m_Status = JOIN_ACCEPT_RECEIVED;
}

void bxAcnRemoteComponentSdt::SdtHandleJoin(const std::uint8_t* data, std::size_t length)
{
    if (m_Status != JOIN_ACCEPT_RECEIVED || !m_Outbound.Channel)
        return;
    bxSdtJoin join;
    if (!bxSdtParseJoin(data, length, join))
        return;
    if (join.channel != m_Inbound.ChannelNumber || join.reciprocal != m_Outbound.Channel->GetChannelNumber())
        return;

    m_OwnMid = join.mid;
    m_LastTotalSeq = join.totalSeq;
    m_LastReliableSeq = join.reliableSeq;
    m_Expiry = join.expiry;
    m_NakFlags = join.nakFlags;
    m_NakHoldoff = join.nakHoldoff;
    m_NakModulus = join.nakModulus;
    m_NakMaxWait = join.nakMaxWait;
    m_ReciprocalJoined = true;
    m_Outbound.Channel->SendJoinAccept(this);
    m_Outbound.Channel->SendAck(this);
    m_Tries = FIRST_ACK_TRIES;
    m_AwaitingLateJoin = false;
    StartCountdown(FIRST_ACK_WAIT_MS);
    m_Status = WAIT_FIRST_ACK;
    ReloadExpiry();
}

bxAcnRemoteComponentSdt::SequenceResult bxAcnRemoteComponentSdt::CheckSequence(std::uint32_t total,
                                                                               std::uint32_t reliableSeq,
                                                                               std::uint32_t oldest, bool reliable)
{
    const std::int32_t step = bxSdtSeqDiff(total, m_LastTotalSeq);
    bool accept = false;
    if (step == 1)
        accept = true;
    else if (step <= 0)
        return SEQUENCE_DUPLICATE;
    else if (reliableSeq == m_LastReliableSeq || (reliable && reliableSeq == m_LastReliableSeq + 1))
        accept = true; // only wrappers without reliable data were missed
    else if (bxSdtSeqDiff(oldest, m_LastReliableSeq) < 2)
    {
        if (m_Outbound.Channel)
            m_Outbound.Channel->SendNack(this, reliableSeq);
        return SEQUENCE_NAK_SENT;
    }
    else
    {
        SetLost();
        return SEQUENCE_LOST;
    }
    if (accept)
    {
        m_LastTotalSeq = total;
        m_LastReliableSeq = reliableSeq;
    }
    return SEQUENCE_ACCEPTED;
}

void bxAcnRemoteComponentSdt::SdtHandleWrapper(const std::uint8_t* data, std::size_t length, bool reliable)
{
    if (m_Status != WAIT_FIRST_ACK && m_Status != CONNECTED && m_Status != LOST)
        return;
    bxSdtWrapperHeader header;
    std::size_t blocksAt = 0;
    if (!bxSdtParseWrapperHeader(data, length, reliable, header, blocksAt))
        return;

    const SequenceResult result =
        CheckSequence(header.totalSeq, header.reliableSeq, header.oldestAvailable, reliable);
    if (result != SEQUENCE_ACCEPTED && result != SEQUENCE_DUPLICATE)
        return;
    if (header.firstMak <= m_OwnMid && m_OwnMid <= header.lastMak && m_Outbound.Channel)
        m_Outbound.Channel->SendAck(this);
    ReloadExpiry();
    if (result == SEQUENCE_ACCEPTED)
        HandleClientBlocks(data + blocksAt, length - blocksAt);
}

void bxAcnRemoteComponentSdt::HandleClientBlocks(const std::uint8_t* data, std::size_t length)
{
    // Vector: destination MID; header: protocol and association.
    bxAcnPduWalker walker(data, length, 2, 6);
    bxAcnPdu block;
    // The member may be deleted by a handler; then the walk stops.
    const std::weak_ptr<const void> alive = m_Alive;
    while (!alive.expired() && walker.Next(block))
    {
        const std::uint16_t mid = static_cast<std::uint16_t>(block.vector);
        if (mid != m_OwnMid && mid != bxSDT_ALL_MEMBERS)
            continue;
        std::uint32_t protocol = 0;
        std::uint16_t association = 0;
        bxByteReader header(block.header, 6);
        header.ReadU32BE(protocol);
        header.ReadU16BE(association);
        if (protocol == bxACN_PROTOCOL_SDT)
            HandleSdtMessages(block.data, block.dataLength, association);
        else
            HandleSessionData(protocol, block.data, block.dataLength, association);
    }
}

void bxAcnRemoteComponentSdt::HandleSdtMessages(const std::uint8_t* data, std::size_t length,
                                                std::uint16_t association)
{
    if (!m_Outbound.Channel)
        return;
    const std::uint16_t ourChannel = m_Outbound.Channel->GetChannelNumber();
    bxAcnPduWalker walker(data, length, 1, 0);
    bxAcnPdu message;
    const std::weak_ptr<const void> alive = m_Alive;
    while (!alive.expired() && walker.Next(message))
    {
        std::uint32_t value = 0;
        const bool hasValue = bxSdtParseMessageValue(message.data, message.dataLength, value);
        switch (message.vector)
        {
        case bxSDT_LEAVE:
            OnSessionStatus(0);
            break;
        case bxSDT_CONNECT_ACCEPT:
            if (hasValue && m_Status == CONNECTED && association == ourChannel)
            {
                m_ConnectedProtocol = value;
                OnProtocolStatus(value, 1);
            }
            break;
        case bxSDT_CONNECT_REFUSE:
            if (hasValue && m_Status == CONNECTED && association == ourChannel)
                OnProtocolStatus(value, -1);
            break;
        case bxSDT_DISCONNECT:
            if (hasValue && m_Status == CONNECTED && association == ourChannel)
                OnProtocolStatus(value, 0);
            break;
        case bxSDT_ACK:
            if (hasValue && association == ourChannel)
            {
                // The member holds every reliable wrapper up to this one;
                // a number past the newest wrapper sent is no such word.
                const bool sent = !m_Outbound.Channel ||
                                  bxSdtSeqDiff(value, m_Outbound.Channel->GetReliableSeq()) <= 0;
                if (sent && (!m_AckedAny || bxSdtSeqDiff(value, m_AckedReliableSeq) > 0))
                {
                    m_AckedReliableSeq = value;
                    m_AckedAny = true;
                }
                const bool first = m_Status == WAIT_FIRST_ACK;
                if (first)
                {
                    m_Status = CONNECTED;
                    m_SessionUp = true;
                    m_EverConnected = true;
                    m_FailedJoins = 0;
                    m_CountdownRunning = false;
                }
                // After the step to CONNECTED: the expiry that runs there is
                // the member's own.
                ReloadExpiry();
                if (first)
                {
                    OnSessionStatus(1);
                    if (!alive.expired() && m_Outbound.Channel)
                        m_Outbound.Channel->JoinNext(this);
                }
            }
            break;
        default:
            break;
        }
    }
}
