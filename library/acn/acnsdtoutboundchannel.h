#ifndef BX_LIBRARY_ACN_ACNSDTOUTBOUNDCHANNEL_H
#define BX_LIBRARY_ACN_ACNSDTOUTBOUNDCHANNEL_H

#include "library/acn/acnremotecomponentsdt.h"
#include "library/acn/acnsdtdefs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class bxAcnLocalComponent;

// The channel we lead: its members, the ring of wrappers sent (kept so that
// members can ask for lost ones again), and the joining of members, one at a
// time unless told to let more join at once.
class bxAcnSdtOutboundChannel
{
public:
    struct WrapperEntry
    {
        std::uint8_t Reliable;
        std::uint32_t ReliableSeq;
        std::uint32_t Length;
        std::uint8_t Data[bxSDT_WRAPPER_BUFFER_SIZE];
    };

    bxAcnSdtOutboundChannel(bxAcnLocalComponent* localComponent, std::uint16_t channelNumber, unsigned bufferCount,
                            std::uint32_t destinationAddress, std::uint16_t destinationPort);
    ~bxAcnSdtOutboundChannel();
    bxAcnSdtOutboundChannel(const bxAcnSdtOutboundChannel&) = delete;
    bxAcnSdtOutboundChannel& operator=(const bxAcnSdtOutboundChannel&) = delete;

    std::uint16_t AddToChannel(bxAcnRemoteComponentSdt* member, unsigned delay);
    // rejoinAtOnce: a member added again (the owner's answer) waits only
    // the first join's delay, not the wait after a lost session.
    void RemoveFromChannel(bxAcnRemoteComponentSdt* member, int reason, bool rejoinAtOnce = false);
    // The member answered a search again: one that has had a session is
    // back, so the rejoin delay it waits out after failed joins is over, and
    // they no longer count. One that never had a session is not forgiven.
    void MemberLocated(bxAcnRemoteComponentSdt* member);
    bxAcnRemoteComponentSdt* FindMember(const std::uint8_t* cid) const;
    bool HasMember(const bxAcnRemoteComponentSdt* member) const;
    // The member passes its join on: its place among the joining members
    // goes to the next member waiting.
    void JoinNext(bxAcnRemoteComponentSdt* member);
    // How many members may be joining at a time (at least 1).
    void SetMaxJoining(unsigned count);
    unsigned GetMaxJoining() const { return m_MaxJoining; }
    std::size_t GetJoiningCount() const { return m_Joining.size(); }

    // Appends a client block to the wrapper being filled; MID 0 appends
    // nothing and only makes sure a wrapper is started. False (nothing
    // appended) when the data is larger than a wrapper can carry.
    bool SendWrappedData(std::uint32_t protocol, std::uint16_t mid, std::uint16_t association,
                         const std::uint8_t* data, std::size_t length, bool reliable);
    void PurgeCurrentBuffer();
    // Remembers a NAKed range of wrappers still held in the ring; requester
    // is the MID of the member that asked (0: none known). A range runs on
    // to the newest reliable wrapper sent, also those sent while it waits.
    // Ranges of one member are merged where they overlap. The ranges
    // pending are served in one pass from the oldest wrapper still needed,
    // paced, members catching up ahead of a member far behind.
    void QueueResend(std::uint32_t first, std::uint32_t last, std::uint16_t requester = 0);
    bool IsResendPending() const { return !m_Resends.empty(); }
    // Sends the next wrappers of the ranges pending, as many as the pace
    // allows now; never waits.
    void ServeResends();
    // Milliseconds until ServeResends may send again: 0 now, -1 nothing
    // pending.
    int ResendDueInMs() const;
    void OnTick(unsigned ms);

    // The received block of base-layer PDUs of one root-layer PDU.
    void HandleSdtPdus(const std::uint8_t* data, std::size_t length, const std::uint8_t* senderCid,
                       std::uint32_t senderAddress);

    bool SendJoin(bxAcnRemoteComponentSdt* member);
    bool SendJoinAccept(bxAcnRemoteComponentSdt* member);
    bool SendLeaving(bxAcnRemoteComponentSdt* member, std::uint8_t reason);
    bool SendNack(bxAcnRemoteComponentSdt* member, std::uint32_t lastMissed);
    bool SendAck(bxAcnRemoteComponentSdt* member);
    bool SendConnect(bxAcnRemoteComponentSdt* member, std::uint32_t protocol);
    bool SendDisconnect(bxAcnRemoteComponentSdt* member, std::uint32_t protocol);
    bool SendLeave(bxAcnRemoteComponentSdt* member);

    std::uint16_t GetChannelNumber() const { return m_ChannelNumber; }
    std::uint32_t GetTotalSeq() const { return m_TotalSeq; }
    std::uint32_t GetReliableSeq() const { return m_ReliableSeq; }
    unsigned GetBufferCount() const { return m_Send.BufferCount; }
    const bxAcnRemoteComponentSdtList& GetMembers() const { return m_Members; }
    // The first of the members joining now, or null.
    bxAcnRemoteComponentSdt* GetJoiningMember() const { return m_Joining.empty() ? nullptr : m_Joining.front(); }
    bxAcnLocalComponent* GetLocalComponent() const { return m_LocalComponent; }
    unsigned GetExpiry() const { return m_Expiry; }

    bxAcnLocalComponent* m_LocalComponent;
    bxAcnRemoteComponentSdtList m_Members;

private:
    struct ResendRange
    {
        std::uint16_t Requester;
        std::uint32_t First; // the first wrapper asked for
        std::uint32_t Next;  // the next wrapper to send
        std::uint32_t Last;
        unsigned IdleTicks; // ticks since it last had a wrapper sent
        bool Done;
        unsigned PassesLeft; // passes over the range still to go once this one is done
        std::uint32_t SentSeq; // the wrapper it was last sent, and when
        std::int64_t SentMs;
    };

    using Cid = std::array<std::uint8_t, bxACN_UUID_SIZE>;
    struct CidHash
    {
        std::size_t operator()(const Cid& cid) const;
    };

    std::uint16_t AllocateMid();
    void IndexMember(bxAcnRemoteComponentSdt* member);
    void UnindexMember(bxAcnRemoteComponentSdt* member);
    bool StartJoin(bxAcnRemoteComponentSdt* member, unsigned delay);
    bool IsJoining(const bxAcnRemoteComponentSdt* member) const;
    void LeaveJoining(bxAcnRemoteComponentSdt* member);
    void FillJoinPlaces();
    void TickJoinWaits(unsigned ms);
    void StartWrapper(WrapperEntry& entry, bool reliable);
    std::uint32_t OldestAvailable(bool startingReliable) const;
    unsigned MakIntervalForMembers() const;
    std::size_t PickResend() const;
    void RefillResendCredit(std::int64_t now);
    static unsigned PassesFor(std::uint32_t first, std::uint32_t last);
    bool SendNextOfRange(ResendRange& range);
    bool FindHeld(std::uint32_t seq, unsigned& index) const;
    void HandleLeaving(bxAcnRemoteComponentSdt* member, const std::uint8_t* data, std::size_t length);
    bool NewestHeld(std::uint32_t& seq) const;
    bool SendBaseLayer(bxAcnRemoteComponentSdt* member, const std::uint8_t* pdu, std::size_t length);
    bool SendSdtMessage(bxAcnRemoteComponentSdt* member, std::uint8_t vector, const std::uint32_t* value,
                        std::uint16_t association, bool reliable);

    // The members by CID, each list in the order of m_Members (two members
    // of one CID are possible, if odd): every locator reply and every SDT
    // datagram looks its sender up, thousands a second in a crowd.
    std::unordered_map<Cid, std::vector<bxAcnRemoteComponentSdt*>, CidHash> m_ByCid;
    // The same members by address: asking about one never reads it, so a
    // member deleted meanwhile may be asked about.
    std::unordered_set<const bxAcnRemoteComponentSdt*> m_MemberSet;
    std::uint32_t m_DestinationAddress;
    std::uint16_t m_DestinationPort;
    std::uint16_t m_ChannelNumber;
    std::uint16_t m_NextMid;
    struct
    {
        std::vector<WrapperEntry> Entries;
        unsigned BufferCount;
        unsigned Current;
        unsigned Oldest;
    } m_Send;
    // NAKed ranges waiting to be served; a long one is served over several
    // ticks.
    std::vector<ResendRange> m_Resends;
    std::uint32_t m_TotalSeq;
    std::uint32_t m_ReliableSeq;
    unsigned m_MakTimer;
    // How often members are asked to acknowledge: every MAK interval, and
    // well within the shortest expiry a member in a session announced, so
    // that a member that speaks only when asked is never silent for longer.
    unsigned m_MakInterval;
    unsigned m_Expiry;
    // The members joining now, at most m_MaxJoining. A member added while
    // they are all taken waits idle for a place, in the order added.
    std::vector<bxAcnRemoteComponentSdt*> m_Joining;
    unsigned m_MaxJoining;
    // The resends the pace allows now (at most the burst), and the clock's
    // milliseconds from which the next one is earned.
    std::int64_t m_CreditMs;
    unsigned m_ResendCredit;
};

#endif
