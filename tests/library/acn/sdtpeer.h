#ifndef BX_TESTS_LIBRARY_ACN_SDTPEER_H
#define BX_TESTS_LIBRARY_ACN_SDTPEER_H

// A device's side of a session, for tests: it answers the leader's JOIN,
// joins the leader back, acknowledges, asks for lost wrappers, serves the
// leader's NAKs for its own wrappers, accepts CONNECT, and notes LEAVE and
// LEAVING. It is written from the packet tables alone and shares no code
// with the stack under test, so the two check each other.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace bxtest
{

using Bytes = std::vector<std::uint8_t>;

class SdtTestPeer
{
public:
    struct Config
    {
        std::uint8_t cid[16] = {};
        std::uint32_t address = 0; // host order
        std::uint16_t port = 0;
        std::uint16_t channel = 7;
        std::uint16_t leaderMid = 3; // the MID we give the leader in our channel
        std::uint8_t expirySeconds = 2;
        unsigned heartbeatMs = 200;
        unsigned joinRetryMs = 300;
        int reliableEvery = 0; // every n-th heartbeat is a reliable wrapper (0: none)
        std::uint32_t firstTotal = 5000;
        std::uint32_t firstReliable = 700;
        // How long after answering the leader's JOIN we join it back (a slow
        // device); 0: at once.
        unsigned ownJoinDelayMs = 0;
        // While wrappers keep showing a gap, another NAK goes out only when
        // the repair has stalled: nothing taken in order and no NAK sent
        // for this long (0: a NAK at every such wrapper).
        unsigned nakRetryMs = 0;
        // With a retry pause set: still behind this long after its last
        // NAK, it asks again even while the repair flows (0: never).
        unsigned nakTimeoutMs = 0;
        // A member that has sent this many NAKs without becoming whole
        // gives up when it would need one more: it leaves the session
        // without a word (0: it never gives up).
        int maxNaks = 0;
        // A plain embedded member (the retry settings above do not apply):
        // a gap is asked for after the holdoff the leader's JOIN gives
        // (holdoff x ((R + MID) mod modulus), at most the longest wait),
        // again every plainNakRepeatMs from the first missing wrapper, and
        // when the plainMaxNaks-th NAK of a gap has gone unanswered that
        // long it leaves the session with LEAVING ("lost sequence"). The
        // gap is open until it holds every wrapper up to the newest seen.
        bool plainMember = false;
        unsigned plainNakRepeatMs = 200;
        int plainMaxNaks = 5;
    };
    // address and port in host order
    using SendFunction = std::function<void(std::uint32_t, std::uint16_t, const Bytes&)>;

    SdtTestPeer(const Config& config, SendFunction send);
    virtual ~SdtTestPeer() = default;

    void Receive(const std::uint8_t* data, std::size_t length, std::uint32_t fromAddress, std::uint16_t fromPort);
    void Tick(unsigned ms);

    // Drop a share of datagrams in both directions, from a fixed seed.
    void SetDrops(double rate, unsigned seed);
    // The same with its own share for each direction.
    void SetDrops(double receiveRate, double sendRate, unsigned seed);
    void StopDrops() { m_DropRate = m_SendDropRate = 0; }
    // While out, nothing reaches the peer and nothing it sends arrives
    // (a cable pulled); its timers run on.
    void SetOut(bool out) { m_Out = out; }
    // Closes a connected protocol with a DISCONNECT, leaving the session up.
    void Disconnect(std::uint32_t protocol);

    // Answer CONNECTs with CONNECT_REFUSE, or not at all (counted).
    bool refuseConnect = false;
    bool ignoreConnect = false;
    int connectsIgnored = 0;
    // Takes the leader's wrappers but never acknowledges them (its own
    // wrappers keep the session up).
    bool withholdAcks = false;

    // What the peer saw.
    bool joinedByLeader = false;      // answered a JOIN
    bool ourJoinAccepted = false;     // the leader accepted our JOIN (or acknowledged us)
    bool connectAccepted = false;     // answered a CONNECT
    int joinsReceived = 0;
    int joinAcceptsReceived = 0;
    int leaderWrappers = 0;
    int acksSent = 0;
    int naksSent = 0;
    int gaveUp = 0;        // sessions left after too many NAKs
    int leavingSent = 0;   // of those, the ones told with LEAVING
    int sessionsStarted = 0; // JOINs of the leader that began a new session
    // New sessions begun while one that had come up (the leader accepted
    // our JOIN) was still ours: the leader ended that one.
    int sessionsEndedByLeader = 0;
    // Plain member: the longest time from the first NAK that left naming a
    // wrapper first missing to that wrapper's arrival, and how many such
    // waits reached the repeat time (another NAK was due).
    unsigned longestNakWaitMs = 0;
    int nakWaitsOverRepeat = 0;
    // Plain member, the last session it gave up: the wrapper it still
    // missed, the newest it had seen, how long the gap had been open and
    // how many of the leader's wrappers arrived meanwhile.
    // The most of the leader's wrappers that arrived between two ticks.
    int mostWrappersInATick = 0;
    std::uint32_t gaveUpMissing = 0;
    std::uint32_t gaveUpNewest = 0;
    unsigned gaveUpGapMs = 0;
    int gaveUpWrappersSeen = 0;
    int naksServed = 0;
    int leaveReceived = 0;
    int leavingReceived = 0;
    int disconnectReceived = 0;
    int malformed = 0;           // leader datagrams the peer could not read
    int leaderSilenceBreaches = 0; // leader silent longer than its expiry
    int dropped = 0;
    int duplicates = 0;      // leader wrappers taken as already seen
    int dataForAll = 0;      // client blocks for all members of a protocol other than SDT
    std::uint16_t midGiven = 0;    // our MID in the leader's channel
    std::uint16_t leaderChannel = 0;
    std::uint8_t leaderCid[16] = {};
    std::uint32_t leaderAddress = 0;
    std::uint16_t leaderPort = 0;
    std::uint8_t leaderExpiry = 0;

protected:
    // Root-layer PDUs of vectors other than the session's, with the sender.
    virtual void OnRootPdu(std::uint32_t, const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint32_t,
                           std::uint16_t)
    {
    }
    // Client-block data of protocols other than the session's own, addressed
    // to us in the leader's channel.
    virtual void OnClientData(std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t) {}
    // Queues a client block of another protocol for our next wrapper.
    void QueueClientData(std::uint32_t protocol, const Bytes& data, bool reliable);
    Bytes RootPacket(const Bytes& pdu, std::uint32_t vector = 1) const;
    // False when the datagram was dropped (or the peer is out).
    bool Send(std::uint32_t address, std::uint16_t port, const Bytes& packet);
    const Config& GetConfig() const { return m_Config; }

private:
    struct Pending
    {
        std::uint8_t vector;
        bool hasValue;
        std::uint32_t value;
        std::uint16_t association;
        bool reliable;
        std::uint32_t protocol = 1;
        Bytes data = {}; // the whole block data of other protocols
    };

    bool Drop(double rate);
    void SendJoinAccept();
    void SendOurJoin();
    bool SendNak(std::uint32_t first, std::uint32_t last);
    void SendLeavingLostSequence();
    void TickPlainGap(unsigned ms);
    void NoteTakenInOrder();
    void SendWrapper(bool reliable, const std::vector<Pending>& messages, bool askAck);
    void FlushPending();
    void HandleBasePdu(std::uint8_t vector, const std::uint8_t* data, std::size_t length);
    void HandleWrapper(const std::uint8_t* data, std::size_t length, bool reliable);
    void HandleBlocks(const std::uint8_t* data, std::size_t length);

    Config m_Config;
    SendFunction m_Send;
    double m_DropRate = 0;     // receiving
    double m_SendDropRate = 0;
    bool m_Out = false;
    std::mt19937 m_Rng{1};

    bool m_Joined = false; // we are a member of the leader's channel
    bool m_JoinPending = false;
    unsigned m_JoinRetry = 0;
    unsigned m_JoinDelayLeft = 0; // our own JOIN held back this much longer
    bool m_AckFirst = false;
    std::uint32_t m_LeaderTotal = 0;
    std::uint32_t m_LeaderReliable = 0;
    std::uint32_t m_LeaderNewest = 0; // the newest reliable number seen
    int m_NaksThisGap = 0;
    unsigned m_SinceNak = ~0u;
    unsigned m_SinceTaken = ~0u; // since a wrapper was last taken in order
    unsigned m_SinceLeader = 0;
    unsigned m_Heartbeat = 0;
    // Plain member: the leader's NAK parameters, the gap's timer and the
    // wrapper the gap's first NAK asked for first, and when.
    std::uint16_t m_NakHoldoff = 0;
    std::uint16_t m_NakModulus = 1;
    std::uint16_t m_NakMaxWait = 0;
    int m_WrappersAtTick = 0;
    bool m_GapOpen = false;
    std::uint64_t m_GapOpenedMs = 0;
    int m_GapOpenedWrappers = 0;
    unsigned m_NakDueMs = 0;
    std::uint64_t m_NowMs = 0;
    std::uint32_t m_WaitedSeq = 0;
    std::uint64_t m_WaitedSinceMs = 0;
    bool m_Waiting = false;
    std::mt19937 m_HoldoffRng{7};
    int m_HeartbeatCount = 0;

    std::uint32_t m_Total;
    std::uint32_t m_Reliable;
    std::map<std::uint32_t, Bytes> m_Held; // our reliable wrappers, by number
    std::vector<Pending> m_Pending;
};

} // namespace bxtest

#endif
