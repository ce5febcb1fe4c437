#ifndef BX_LIBRARY_ACN_ACNREMOTECOMPONENTSDT_H
#define BX_LIBRARY_ACN_ACNREMOTECOMPONENTSDT_H

#include "library/acn/acncomponentinfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class bxAcnSdtOutboundChannel;
class bxByteReader;

// One member of our outbound channel: a remote component with whom a session
// is led, and the session's state machine.
class bxAcnRemoteComponentSdt
{
public:
    enum Status
    {
        IDLE = 0,
        JOIN_SEND = 1,
        JOIN_ACCEPT_RECEIVED = 2,
        RECIPROCAL_JOIN_SEND = 3,
        WAIT_FIRST_ACK = 4,
        CONNECTED = 5,
        LOST = 6,
    };

    // Outcome of the sequence check of a received wrapper.
    static constexpr int JOIN_TRIES = 3;

    enum SequenceResult
    {
        SEQUENCE_ACCEPTED,
        SEQUENCE_DUPLICATE,
        SEQUENCE_NAK_SENT,
        SEQUENCE_LOST,
    };

    explicit bxAcnRemoteComponentSdt(const bxAcnComponentInfo* info);
    bxAcnRemoteComponentSdt(const bxAcnRemoteComponentSdt&) = delete;
    bxAcnRemoteComponentSdt& operator=(const bxAcnRemoteComponentSdt&) = delete;

    // Status 1 session up, 0 left or closed by the member, -1 lost; returns
    // the delay in ms after which the member is joined again (0: not again).
    virtual unsigned OnSessionStatus(int status);
    // Client-block data of protocols other than the session's own.
    virtual void HandleSessionData(std::uint32_t protocol, const std::uint8_t* data, std::size_t length,
                                   std::uint16_t association);
    // 1 the member accepted a CONNECT, -1 it refused, 0 disconnected.
    virtual void OnProtocolStatus(std::uint32_t protocol, int status);
    virtual ~bxAcnRemoteComponentSdt();
    virtual void OnTick(unsigned ms);

    void SetAddress(const bxAcnComponentInfo& info);
    bool Join(bxAcnSdtOutboundChannel* channel, std::uint16_t mid, unsigned delay);
    bool Connect(std::uint32_t protocol);
    bool SendSessionData(std::uint32_t protocol, std::uint16_t association, const std::uint8_t* data,
                         std::size_t length, bool reliable);
    unsigned Leave(int reason);
    void SetLost();
    bool IsIdle() const { return m_Status == IDLE; }
    // Whether a session with the member was ever up.
    bool HasEverConnected() const { return m_EverConnected; }
    // Joins in a row that ended without a session (the member never
    // answered, or never joined us back); 0 once a session is up.
    unsigned GetFailedJoins() const { return m_FailedJoins; }
    // Whether its JOIN has gone out in the join now running.
    bool HasSentJoin() const { return m_Status != JOIN_SEND || m_Tries < JOIN_TRIES; }

    // Received base-layer messages, already matched to this member by its
    // CID and sender address; data starts after the vector.
    void SdtHandleJoin(const std::uint8_t* data, std::size_t length);
    void SdtHandleJoinAccept(const std::uint8_t* data, std::size_t length);
    void SdtHandleWrapper(const std::uint8_t* data, std::size_t length, bool reliable);
    SequenceResult CheckSequence(std::uint32_t total, std::uint32_t reliableSeq, std::uint32_t oldest,
                                 bool reliable);

    // Whether a datagram from this IPv4 address (host order) may speak for
    // the member: only addresses it is known by.
    bool IsKnownAddress(std::uint32_t address) const { return m_Info.HasAddress(address); }

    Status GetStatus() const { return m_Status; }
    std::uint16_t GetMid() const { return m_Mid; }
    std::uint16_t GetInboundChannelNumber() const { return m_Inbound.ChannelNumber; }
    std::uint16_t GetOwnMid() const { return m_OwnMid; }
    std::uint32_t GetLastTotalSeq() const { return m_LastTotalSeq; }
    std::uint32_t GetLastReliableSeq() const { return m_LastReliableSeq; }
    std::uint32_t GetConnectedProtocol() const { return m_ConnectedProtocol; }
    std::uint32_t GetAddress() const { return m_Address; }
    std::uint16_t GetPort() const { return m_Port; }
    // The expiry the member announced, in seconds (0: none).
    std::uint8_t GetExpiry() const { return m_Expiry; }
    const bxAcnComponentInfo& GetInfo() const { return m_Info; }
    bxAcnSdtOutboundChannel* GetChannel() const { return m_Outbound.Channel; }
    std::weak_ptr<const void> GetLiveness() const { return m_Alive; }

private:
    friend class bxAcnSdtOutboundChannel;
    friend class bxAcnLocalComponent;

    void OnStateTimeout();
    void HandleClientBlocks(const std::uint8_t* data, std::size_t length);
    void HandleSdtMessages(const std::uint8_t* data, std::size_t length, std::uint16_t association);
    void StartCountdown(unsigned ms);
    void ReloadExpiry();

    Status m_Status;
    unsigned m_Countdown;
    bool m_CountdownRunning;
    int m_Tries;
    // In JOIN_ACCEPT_RECEIVED with the tries spent: the join has been passed
    // on and the member's own JOIN is still awaited, for a bounded time.
    bool m_AwaitingLateJoin;
    bool m_EverConnected;
    // The session of the join now running came up (a member lost before
    // that was never in it, and is sent no LEAVE).
    bool m_SessionUp = false;
    // In the join now running: the member accepted our JOIN (it is in our
    // channel from then on, and is told to leave it), and we took its own
    // JOIN (we are in its channel, and say we are leaving it).
    bool m_JoinAccepted = false;
    bool m_ReciprocalJoined = false;
    unsigned m_FailedJoins;
    // While waiting for its turn to join: how long it must still wait (a
    // rejoin delay), counted down by the channel.
    unsigned m_JoinHold;
    std::uint32_t m_ConnectedProtocol;
    struct
    {
        bxAcnSdtOutboundChannel* Channel;
    } m_Outbound;
    std::uint16_t m_Mid;
    struct
    {
        std::uint16_t ChannelNumber;
    } m_Inbound;
    std::uint16_t m_OwnMid;
    std::uint32_t m_LastTotalSeq;
    std::uint32_t m_LastReliableSeq;
    std::uint8_t m_Expiry;
    std::uint8_t m_NakFlags;
    std::uint16_t m_NakHoldoff;
    std::uint16_t m_NakModulus;
    std::uint16_t m_NakMaxWait;
    // The member is lost only when its silence exceeds its expiry. Ticks
    // come every so many ms, but a word from the member arrives anywhere in
    // between: the countdown starts at the tick before the word, lengthened
    // by how far into the tick interval the word came (from the clock), and
    // runs out only when a tick finds more gone than it holds.
    unsigned m_ExpiryCountdown;
    bool m_ExpiryRunning;
    std::int64_t m_LastTickAt; // clock ms of the last tick; -1 before the first
    unsigned m_LastTickMs;
    std::uint32_t m_Address;
    std::uint16_t m_Port;
    bxAcnComponentInfo m_Info;
    std::shared_ptr<const void> m_Alive;
};

using bxAcnRemoteComponentSdtList = std::vector<bxAcnRemoteComponentSdt*>;

#endif
