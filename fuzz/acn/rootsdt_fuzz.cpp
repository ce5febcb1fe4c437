// Receive path of the root layer and the session layer: datagrams arrive as
// if from a device that is a member in session, so the wrapper, client-block
// and SDT-message walkers are reached as well as the JOIN handling.
#include "library/acn/acnlocalcomponent.h"
#include "library/network/datagramsink.h"
#include "library/network/sleeper.h"

#include <wx/init.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t DEVICE_ADDRESS = 0xC0A80114;
const char* const DEVICE_CID = "11111111-2222-3333-4444-555555555555";

// Reports every datagram as fully sent without sending anything.
class NullSink : public bxDatagramSink
{
public:
    std::size_t SendDatagram(std::uint32_t, std::uint16_t, const std::uint8_t*, std::size_t length) override
    {
        return length;
    }
};

class NoSleep : public bxSleeper
{
public:
    // Pauses return at once so an input never waits.
    void SleepMs(unsigned) override {}
};

void Put16(Bytes& b, std::uint32_t v)
{
    // Big-endian: high byte first.
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}
void Fix(Bytes& pdu)
{
    // Flag nibble 0x7 plus a 12-bit length covering the whole PDU; a 25-byte PDU gets 0x70, 0x19,
    // so the PDU must stay under 4096 bytes.
    pdu[0] = std::uint8_t(0x70 | (pdu.size() >> 8));
    pdu[1] = std::uint8_t(pdu.size());
}
const std::uint8_t* OwnCid()
{
    // One static buffer, parsed again on each call, so every caller gets the same pointer.
    static std::uint8_t cid[16];
    ParseUuid(bxAcnLocalComponent::DEFAULT_CID, cid);
    return cid;
}
Bytes Packet(const Bytes& pdu)
{
    std::uint8_t cid[16];
    ParseUuid(DEVICE_CID, cid);
    Bytes p = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    // The root PDU length adds 22 bytes to the SDT PDU: 2 for flags and length, 4 for the Put32
    // below and 16 for the CID.
    Put16(p, 0x7000 | (22 + pdu.size()));
    Put32(p, 1);
    p.insert(p.end(), cid, cid + 16);
    p.insert(p.end(), pdu.begin(), pdu.end());
    return p;
}
Bytes JoinAccept()
{
    // The 7 at the end matches the 7 that Join and Wrapper put after their first field.
    Bytes pdu = {0, 0, 6};
    pdu.insert(pdu.end(), OwnCid(), OwnCid() + 16);
    Put16(pdu, 1);
    Put16(pdu, 1);
    Put32(pdu, 101);
    Put16(pdu, 7);
    Fix(pdu);
    return Packet(pdu);
}
Bytes Join()
{
    Bytes pdu = {0, 0, 4};
    pdu.insert(pdu.end(), OwnCid(), OwnCid() + 16);
    Put16(pdu, 3);
    Put16(pdu, 7);
    Put16(pdu, 1);
    // The wrapper seeds count on from this 5000 and 700.
    Put32(pdu, 5000);
    Put32(pdu, 700);
    pdu.insert(pdu.end(), {0, 30, 0});
    Put16(pdu, 2);
    Put16(pdu, 50);
    Put16(pdu, 20);
    pdu.push_back(255);
    Fix(pdu);
    return Packet(pdu);
}
Bytes Wrapper(std::uint32_t total, std::uint32_t reliable, bool isReliable, const Bytes& blocks)
{
    Bytes pdu = {0, 0, std::uint8_t(isReliable ? 1 : 2)};
    Put16(pdu, 7);
    Put32(pdu, total);
    Put32(pdu, reliable);
    Put32(pdu, 690);
    Put16(pdu, 1);
    Put16(pdu, 0xFFF0);
    Put16(pdu, 0);
    pdu.insert(pdu.end(), blocks.begin(), blocks.end());
    Fix(pdu);
    return Packet(pdu);
}
Bytes Block(std::uint32_t protocol, const Bytes& data)
{
    Bytes b = {0, 0};
    Put16(b, 3);
    Put32(b, protocol);
    Put16(b, 1);
    b.insert(b.end(), data.begin(), data.end());
    Fix(b);
    return b;
}
Bytes Message(std::uint8_t vector, std::uint32_t value)
{
    // Seven bytes in all: the length 7 covers the three header bytes and the 4-byte value.
    Bytes m = {0x70, 0x07, vector};
    Put32(m, value);
    return m;
}
Bytes Nak()
{
    Bytes pdu = {0, 0, 15};
    pdu.insert(pdu.end(), OwnCid(), OwnCid() + 16);
    Put16(pdu, 1);
    Put16(pdu, 1);
    Put32(pdu, 101);
    Put32(pdu, 102);
    Put32(pdu, 103);
    Fix(pdu);
    return Packet(pdu);
}

class Member : public bxAcnRemoteComponentSdt
{
public:
    using bxAcnRemoteComponentSdt::bxAcnRemoteComponentSdt;
    void HandleSessionData(std::uint32_t, const std::uint8_t* data, std::size_t length, std::uint16_t) override
    {
        // Every byte handed over must be readable.
        volatile std::uint8_t sum = 0;
        // The volatile sum keeps each read from being dropped by the compiler, so an unreadable
        // byte is still touched.
        for (std::size_t i = 0; i < length; ++i)
            sum = std::uint8_t(sum + data[i]);
    }
};

} // namespace

// A trailing byte (ignored by the root layer, which reads only what its PDU
// announces) picks how far the session has come before the datagram arrives.
Bytes Staged(Bytes packet, std::uint8_t stage)
{
    packet.push_back(stage);
    return packet;
}

extern "C" void BxFuzzSeeds(std::vector<Bytes>& seeds)
{
    seeds.push_back(Staged(JoinAccept(), 0));
    seeds.push_back(Staged(Join(), 1));
    seeds.push_back(Staged(Nak(), 2));
    seeds.push_back(Staged(Wrapper(5001, 700, false, Block(1, Message(14, 101))), 2));
    seeds.push_back(Staged(Wrapper(5002, 701, true, Block(1, Message(10, 2))), 2));
    Bytes two = Block(2, {0x70, 0x05, 0x03, 0x00, 0x04});
    const Bytes more = Block(1, Message(12, 2));
    two.insert(two.end(), more.begin(), more.end());
    seeds.push_back(Staged(Wrapper(5003, 701, false, two), 2));
    seeds.push_back(Staged(Wrapper(5009, 705, true, {}), 2));
    seeds.push_back(Staged(Wrapper(5001, 700, false, Block(1, {0x70, 0x03, 7})), 2));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NoSleep noSleep;
    static NullSink sink;
    // Runs once per process: the toolkit stays initialised in a static and the sleeper is
    // installed before the first component exists.
    static const bool ready = [] {
        static wxInitializer toolkit;
        bxSetSleeper(&noSleep);
        return true;
    }();
    (void)ready;
    // A fresh component and member for every input, so that what one input
    // leaves behind (MIDs handed out, sequence numbers) never decides what
    // the next one reaches.
    auto owned = std::make_unique<bxAcnLocalComponent>(nullptr, 6035, nullptr, nullptr, "", "", 500, &sink);
    bxAcnLocalComponent* local = owned.get();
    bxAcnComponentInfo info;
    info.SetCid(DEVICE_CID);
    info.m_Addresses[0] = DEVICE_ADDRESS;
    info.m_AddressCount = 1;
    info.m_Port = 5568;
    // The member points at info on the stack, which outlives it within this call.
    Member member(&info);
    local->AddComponent(&member);
    local->Tick(100);
    // Empty input gives stage 0. Example: a last byte of 5 gives stage 2, so the accept, the Join
    // and a first wrapper all arrive before the input does.
    const std::uint8_t stage = size ? data[size - 1] % 3 : 0;
    auto deliver = [&](const Bytes& p) { local->ReceiveDatagram(p.data(), p.size(), DEVICE_ADDRESS, 5568); };
    if (stage >= 1)
    {
        // The MID lies 38 bytes of root layer in, then 21 bytes into the PDU: 3 of header, 16 of
        // CID and the 2-byte field before it.
        Bytes accept = JoinAccept();
        // The MID is whatever this member was given.
        accept[38 + 21] = std::uint8_t(member.GetMid() >> 8);
        accept[38 + 22] = std::uint8_t(member.GetMid());
        deliver(accept);
    }
    if (stage >= 2)
    {
        deliver(Join());
        // Gives the member a first wrapper to count from, so later wrappers in the input meet an
        // existing sequence.
        deliver(Wrapper(5001, 700, false, Block(1, Message(14, 101))));
    }
    // The whole input, trailing stage byte included, goes to the root layer.
    local->ReceiveDatagram(data, size, DEVICE_ADDRESS, 5568);
    local->Tick(100);
    // Locals die in reverse order, so the member would be destroyed before the component; removing
    // it first keeps the component from holding a dead pointer.
    local->RemoveComponent(&member);
    return 0;
}
