// The session layer as a whole: each input is a small program run against a
// fresh local component with up to two devices. Its steps deliver datagrams
// built from the packet tables (with chosen fields wrong) or raw, let time
// pass, remove, delete and re-add members, send data, hand over the broadcast
// member and wrap the ring, so that joins, losses and rejoins, the wait for
// the first ACK, NAKs and resends are all reachable. Every datagram the stack
// sends must parse back as one valid root-layer packet holding one whole SDT
// PDU. The members speak DMP, so DMP sent and received inside the wrappers
// is exercised too.
#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnpdu.h"
#include "library/acn/acnremotecomponentdmp.h"
#include "library/network/datagramsink.h"
#include "library/network/sleeper.h"
#include "library/object/clock.h"
#include "tests/library/acn/devicepackets.h"

#include <wx/init.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using bxtest::Bytes;

class Program
{
public:
    Program(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
    bool Done() const { return m_At >= m_Size; }
    std::uint8_t U8() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    std::uint16_t U16() { return static_cast<std::uint16_t>((U8() << 8) | U8()); }
    std::uint32_t U32() { return (std::uint32_t(U16()) << 16) | U16(); }
    Bytes Raw(std::size_t length)
    {
        const std::size_t n = std::min(length, m_Size - std::min(m_At, m_Size));
        Bytes out(m_Data + m_At, m_Data + m_At + n);
        m_At += n;
        return out;
    }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_At = 0;
};

// Every datagram must be one well-formed root-layer packet with one whole
// SDT PDU in it; anything else stops the run.
class CheckingSink : public bxDatagramSink
{
public:
    std::size_t SendDatagram(std::uint32_t address, std::uint16_t port, const std::uint8_t* data,
                             std::size_t length) override
    {
        bxAcnRootLayer root;
        if (address == 0 || port == 0 || !bxAcnParseRootLayer(data, length, root) ||
            root.vector != bxACN_VECTOR_ROOT_SDT || root.data + root.dataLength != data + length)
            std::abort();
        bxAcnPduWalker walker(root.data, root.dataLength, 1, 0);
        bxAcnPdu pdu;
        if (!walker.Next(pdu) || !walker.AtEnd())
            std::abort();
        ++sent;
        return length;
    }
    unsigned sent = 0;
};

// Pauses move the clock on instead of sleeping.
class ClockSleeper : public bxSleeper
{
public:
    explicit ClockSleeper(bxManualClock& clock) : m_Clock(clock) {}
    void SleepMs(unsigned ms) override { m_Clock.Advance(ms); }

private:
    bxManualClock& m_Clock;
};

// A DMP member, as the devices are: it opens DMP when the session comes up
// and reads the DMP the devices send inside their wrappers.
class Member : public bxAcnRemoteComponentDmp
{
public:
    Member(const bxAcnComponentInfo* info, unsigned rejoinDelay, bool connectOnUp)
        : bxAcnRemoteComponentDmp(info, 1024), m_RejoinDelay(rejoinDelay), m_ConnectOnUp(connectOnUp)
    {
    }
    unsigned OnSessionStatus(int status) override
    {
        const unsigned delay = bxAcnRemoteComponentDmp::OnSessionStatus(status);
        // Some members ask for a property as soon as they are up.
        if (status == 1 && m_ConnectOnUp)
            GetProperty(0);
        return status == -1 ? m_RejoinDelay : delay;
    }
    void OnDmpMessage(std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t, std::uint32_t,
                      const std::uint8_t* data, std::uint16_t length) override
    {
        // Every byte handed over must be readable.
        volatile std::uint8_t sum = 0;
        for (std::size_t i = 0; i < length; ++i)
            sum = static_cast<std::uint8_t>(sum + data[i]);
        DmpDecodeString(data, length);
    }

private:
    unsigned m_RejoinDelay;
    bool m_ConnectOnUp;
};

struct Device
{
    const char* cid = nullptr;
    std::uint32_t address = 0;
    std::uint16_t channel = 0; // the device's own channel
    std::uint16_t ourMid = 0;  // the MID it gives us there
    std::unique_ptr<Member> member;
    std::uint32_t total = 5000;
    std::uint32_t reliable = 700;
};

enum Op : std::uint8_t
{
    OP_TICK,
    OP_JOIN_ACCEPT,
    OP_JOIN,
    OP_WRAPPER,
    OP_NAK,
    OP_RAW_DATAGRAM,
    OP_RAW_SDT,
    OP_REMOVE_OR_ADD,
    OP_DELETE,
    OP_SEND,
    OP_CONNECT,
    OP_BROADCAST,
    OP_RING_WRAP,
    OP_NEW_ADDRESS,
    OP_ENABLE,
    OP_PURGE,
    OP_TRUNCATED,
    OP_COUNT
};

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

const char* const OTHER_CID = "0F0F0F0F-1111-2222-3333-444444444444";

class Session
{
public:
    Session(bxManualClock& clock) : m_Clock(clock)
    {
        m_Local = std::make_unique<bxAcnLocalComponent>(nullptr, 6035, nullptr,
                                                        "A12BB1A1-AF48-4021-B4D0-C9AA3433223D", "", "", 500, &m_Sink);
        Setup(m_Devices[0], bxtest::DEVICE_CID, bxtest::DEVICE_ADDRESS, 7, 3);
        Setup(m_Devices[1], bxtest::DEVICE_CID_2, bxtest::DEVICE_ADDRESS + 1, 8, 4);
        m_Own = m_Local->GetOwnInfo().m_Cid;
    }
    ~Session()
    {
        if (m_LocalFirst)
            m_Local.reset();
        for (Device& d : m_Devices)
        {
            if (m_Local && Listed(d))
                m_Local->RemoveComponent(d.member.get());
            d.member.reset();
        }
        m_Local.reset();
    }

    void Run(Program& p)
    {
        // Bounded: every step reads at least one byte.
        while (!p.Done())
            Step(p);
    }

private:
    static void Setup(Device& d, const char* cid, std::uint32_t address, std::uint16_t channel, std::uint16_t ourMid)
    {
        d.cid = cid;
        d.address = address;
        d.channel = channel;
        d.ourMid = ourMid;
    }

    // The channel drops lost members it is not told to join again.
    bool Listed(const Device& d) const { return d.member && m_Local->GetChannel()->HasMember(d.member.get()); }

    Device& Pick(Program& p) { return m_Devices[p.U8() & 1]; }

    void Deliver(const Device& d, const Bytes& pdu, bool otherCid = false)
    {
        const Bytes packet = bxtest::DevicePacket(pdu, otherCid ? OTHER_CID : d.cid);
        m_Local->ReceiveDatagram(packet.data(), packet.size(), d.address, bxtest::DEVICE_PORT);
    }

    void Add(Device& d, Program& p)
    {
        if (!d.member)
        {
            const std::uint8_t how = p.U8();
            static const unsigned delays[] = {0, 100, 5000, 300};
            bxAcnComponentInfo info = bxtest::DeviceInfo(d.cid, d.address);
            d.member = std::make_unique<Member>(&info, delays[how & 3], (how & 4) != 0);
        }
        if (!Listed(d))
            m_Local->AddComponent(d.member.get());
    }

    // DMP PDUs as a device sends them, with chosen flags, header, address
    // and data; the length may be made wrong.
    static Bytes Dmp(Program& p)
    {
        Bytes out;
        for (int count = 1 + p.U8() % 4; count > 0; --count)
        {
            const std::uint8_t how = p.U8();
            Bytes pdu = {static_cast<std::uint8_t>(how & 0x70), 0};
            if (how & 0x40)
                pdu.push_back(p.U8() % 10); // vector
            std::uint8_t header = 0;
            if (how & 0x20)
            {
                header = p.U8();
                pdu.push_back(header);
            }
            if (how & 0x10)
            {
                static const std::size_t sizes[4] = {1, 2, 4, 0};
                const std::size_t size = sizes[header & 3] * ((header & 0x30) ? 3 : 1);
                Append(pdu, p.Raw(size + p.U8() % 8));
            }
            bxtest::FixLength(pdu);
            pdu[0] = static_cast<std::uint8_t>((pdu[0] & 0x0F) | (how & 0x70));
            if (how & 0x80)
                pdu[1] = static_cast<std::uint8_t>(pdu[1] + (how & 7) - 3); // a wrong length
            Append(out, pdu);
        }
        return out;
    }

    Bytes Blocks(Device& d, Program& p)
    {
        Bytes blocks;
        const int count = p.U8() % 4;
        for (int i = 0; i < count; ++i)
        {
            const std::uint8_t kind = p.U8();
            const std::uint16_t mid = (kind & 0x30) == 0x00 ? d.ourMid : (kind & 0x30) == 0x10 ? 0xFFFF : p.U16();
            const std::uint16_t association = (kind & 0x40) ? p.U16() : 1;
            switch (kind % 7)
            {
            case 0:
                Append(blocks, bxtest::ClientBlock(mid, 1, association, bxtest::SdtMessage(14, true, d.reliable)));
                break;
            case 1:
                Append(blocks, bxtest::ClientBlock(mid, 1, association, bxtest::SdtMessage(10, true, 2)));
                break;
            case 2:
                Append(blocks, bxtest::ClientBlock(mid, 1, association, bxtest::SdtMessage(11, true, 2)));
                break;
            case 3:
                Append(blocks, bxtest::ClientBlock(mid, 1, association, bxtest::SdtMessage(12, true, 2)));
                break;
            case 4:
                Append(blocks, bxtest::ClientBlock(mid, 1, association, bxtest::SdtMessage(7)));
                break;
            case 5:
                Append(blocks, bxtest::ClientBlock(mid, 2, association, (kind & 0x80) ? Dmp(p) : p.Raw(p.U8() % 64)));
                break;
            default:
                Append(blocks, p.Raw(p.U8() % 32));
                break;
            }
        }
        return blocks;
    }

    void Step(Program& p)
    {
        switch (p.U8() % OP_COUNT)
        {
        case OP_TICK:
            for (int n = 1 + p.U8() % 64; n > 0; --n)
            {
                // The tick, then the resend timer at its pace until the next.
                m_Clock.Advance(10);
                m_Local->Tick(100);
                for (int pause = 0; pause < 9; ++pause)
                {
                    m_Clock.Advance(10);
                    m_Local->ServeResends();
                }
            }
            break;
        case OP_JOIN_ACCEPT:
        {
            Device& d = Pick(p);
            const std::uint8_t wrong = p.U8();
            const std::uint16_t mid = d.member ? d.member->GetMid() : 1;
            Deliver(d,
                    bxtest::JoinAcceptPdu(m_Own, (wrong & 1) ? 2 : 1, (wrong & 2) ? mid + 1 : mid, p.U32(),
                                          (wrong & 8) ? p.U16() : d.channel),
                    (wrong & 4) != 0);
            break;
        }
        case OP_JOIN:
        {
            Device& d = Pick(p);
            const std::uint8_t wrong = p.U8();
            d.total = p.U32();
            d.reliable = p.U32();
            const std::uint8_t expiry = p.U8();
            Deliver(d,
                    bxtest::JoinPdu(m_Own, d.ourMid, (wrong & 1) ? d.channel + 1 : d.channel, (wrong & 2) ? 2 : 1,
                                    d.total, d.reliable, expiry, static_cast<std::uint8_t>((wrong >> 2) % 3)),
                    (wrong & 16) != 0);
            break;
        }
        case OP_WRAPPER:
        {
            Device& d = Pick(p);
            const std::uint8_t how = p.U8();
            bxtest::WrapperFields w;
            w.reliable = (how & 1) != 0;
            w.channel = d.channel;
            d.total += how >> 1 & 3;          // 0: a duplicate, 1: the next, more: a gap
            d.reliable += (how >> 3 & 3) % 3; // reliable wrappers missed or this one
            w.total = d.total;
            w.reliableSeq = d.reliable;
            w.oldest = d.reliable - (how >> 5 & 3);
            const std::uint8_t mak = p.U8() % 3;
            w.firstMak = mak == 0 ? 1 : mak == 1 ? d.ourMid : 0xFFFF;
            w.lastMak = mak == 0 ? 0xFFF0 : mak == 1 ? d.ourMid : 0xFFFF;
            Deliver(d, bxtest::WrapperPdu(w, Blocks(d, p)));
            break;
        }
        case OP_NAK:
        {
            Device& d = Pick(p);
            const std::uint8_t wrong = p.U8();
            const std::uint32_t first = m_Local->GetChannel()->GetReliableSeq() - p.U16();
            const std::uint32_t last = first + p.U16();
            const std::uint16_t mid = d.member ? d.member->GetMid() : 1;
            Deliver(d, bxtest::NakPdu(m_Own, (wrong & 1) ? 2 : 1, (wrong & 2) ? mid + 1 : mid, first, last),
                    (wrong & 4) != 0);
            break;
        }
        case OP_RAW_DATAGRAM:
        {
            const Device& d = Pick(p);
            const Bytes raw = p.Raw(p.U16() % 1600);
            m_Local->ReceiveDatagram(raw.data(), raw.size(), d.address, bxtest::DEVICE_PORT);
            break;
        }
        case OP_RAW_SDT:
        {
            const Device& d = Pick(p);
            Deliver(d, p.Raw(p.U16() % 1400));
            break;
        }
        case OP_REMOVE_OR_ADD:
        {
            Device& d = Pick(p);
            if (Listed(d))
                m_Local->RemoveComponent(d.member.get());
            else
                Add(d, p);
            break;
        }
        case OP_DELETE:
        {
            // The member goes away with its device, in whatever state.
            Device& d = Pick(p);
            d.member.reset();
            break;
        }
        case OP_SEND:
        {
            const std::uint8_t how = p.U8();
            Device& d = m_Devices[how & 1];
            bxAcnRemoteComponentSdt* from = (how & 2) ? m_Local->GetBroadcastComponent() : d.member.get();
            // Long data costs no input: a wrapper's room runs out after a
            // few sends.
            Bytes data(p.U16() % 1400);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<std::uint8_t>(i);
            auto* dmp = dynamic_cast<bxAcnRemoteComponentDmp*>(from);
            if (dmp && (how & 8))
            {
                // Queued DMP: reads, values, texts and raw data of any size.
                const std::uint32_t address = (how & 16) ? p.U32() : p.U16();
                switch (p.U8() % 4)
                {
                case 0:
                    dmp->GetProperty(address);
                    break;
                case 1:
                    dmp->SetPropertyU32(address, address, (how & 4) != 0);
                    break;
                case 2:
                    dmp->SetPropertyString(address, wxString::FromUTF8(reinterpret_cast<const char*>(data.data()),
                                                                        std::min<std::size_t>(data.size(), 127)),
                                           (how & 4) != 0);
                    break;
                default:
                    dmp->SetPropertyData(address, data.data(), static_cast<std::uint16_t>(data.size()),
                                         (how & 32) != 0, (how & 4) != 0);
                    break;
                }
            }
            else if (from)
                from->SendSessionData(2, 0, data.data(), data.size(), (how & 4) != 0);
            break;
        }
        case OP_CONNECT:
        {
            Device& d = Pick(p);
            const std::uint8_t protocol = p.U8();
            if (d.member)
                d.member->Connect(protocol);
            break;
        }
        case OP_BROADCAST:
        {
            const std::uint8_t how = p.U8() % 3;
            if (how == 0)
                m_Local->SetBroadcastComponent(new Member(nullptr, 0, false));
            else if (how == 1)
                m_Local->SetBroadcastComponent(m_Local->GetBroadcastComponent());
            else
                m_Local->SetBroadcastComponent(nullptr);
            break;
        }
        case OP_RING_WRAP:
        {
            // Many reliable wrappers at once, up to a ring and a bit; a few
            // rings per input at most, to keep inputs fast.
            bxAcnSdtOutboundChannel* channel = m_Local->GetChannel();
            const unsigned count = std::min(p.U16() % (channel->GetBufferCount() + 64), 2000 - m_Wrapped);
            m_Wrapped += count;
            const std::uint8_t byte = 1;
            for (unsigned i = 0; i < count; ++i)
            {
                channel->SendWrappedData(2, 0xFFFF, 0, &byte, 1, true);
                channel->PurgeCurrentBuffer();
            }
            break;
        }
        case OP_NEW_ADDRESS:
        {
            Device& d = Pick(p);
            const std::uint8_t how = p.U8();
            if (!d.member)
                break;
            bxAcnComponentInfo info = bxtest::DeviceInfo(d.cid, (how & 1) ? d.address + 16 : d.address);
            if (how & 2)
                info.m_AddressCount = 0;
            d.member->SetAddress(info);
            break;
        }
        case OP_ENABLE:
        {
            const std::uint8_t how = p.U8();
            m_Local->SetEnabled(how & 1);
            m_LocalFirst = (how & 2) != 0;
            // Finding a member by CID must agree with who is listed.
            for (const Device& d : m_Devices)
                if (m_Local->HasComponent(bxtest::DeviceInfo(d.cid).m_Cid) != Listed(d))
                    std::abort();
            break;
        }
        case OP_TRUNCATED:
        {
            // A PDU from the tables, addressed to us but cut short: the
            // parsers behind the walk must refuse it on their own.
            Device& d = Pick(p);
            const std::uint8_t kind = p.U8() % 4;
            const std::size_t keep = 3 + p.U8() % 48;
            const std::uint16_t mid = d.member ? d.member->GetMid() : 1;
            bxtest::WrapperFields w;
            w.channel = d.channel;
            w.total = d.total + 1;
            w.reliableSeq = d.reliable;
            w.oldest = d.reliable;
            Bytes pdu = kind == 0   ? bxtest::JoinPdu(m_Own, d.ourMid, d.channel, 1, d.total, d.reliable, 30)
                        : kind == 1 ? bxtest::JoinAcceptPdu(m_Own, 1, mid, 101, d.channel)
                        : kind == 2 ? bxtest::NakPdu(m_Own, 1, mid, 101, 102)
                                    : bxtest::WrapperPdu(w);
            if (keep < pdu.size())
            {
                pdu.resize(keep);
                bxtest::FixLength(pdu);
            }
            Deliver(d, pdu);
            break;
        }
        case OP_PURGE:
            p.U8();
            m_Local->GetChannel()->PurgeCurrentBuffer();
            break;
        default:
            break;
        }
    }

    bxManualClock& m_Clock;
    CheckingSink m_Sink;
    std::unique_ptr<bxAcnLocalComponent> m_Local;
    Device m_Devices[2];
    const std::uint8_t* m_Own = nullptr;
    unsigned m_Wrapped = 0; // reliable wrappers sent by OP_RING_WRAP
    bool m_LocalFirst = false; // the component goes before its members
};

} // namespace

extern "C" void BxFuzzSeeds(std::vector<Bytes>& seeds)
{
    // Join one device, take data, NAK a range, lose and rejoin.
    const Bytes join = {OP_REMOVE_OR_ADD, 0, 4,       // add device 0 (connects DMP when up)
                        OP_TICK, 0,                   // its first JOIN
                        OP_JOIN_ACCEPT, 0, 0, 0, 0, 0, 101,
                        OP_JOIN, 0, 0, 0, 0, 0x13, 0x88, 0, 0, 2, 0xBC, 30,
                        OP_WRAPPER, 0, 2, 0, 1, 0x00}; // the device's first wrapper, ACK for us
    Bytes seed = join;
    seeds.push_back(seed);
    // DMP opened by the device, a reply with inherited fields, then reads,
    // a text and raw data queued on the member and on the broadcast member.
    seed = join;
    seed.insert(seed.end(), {OP_WRAPPER, 0, 2, 0, 1, 0x01,                              // CONNECT_ACCEPT
                             OP_WRAPPER, 0, 2, 0, 1, 0x83, 1, 0x70, 3, 0x01, 1, 0x22, 0x00, 0x05, 0x10, 0, 0x04,
                             OP_SEND, 0x0C, 0, 10, 0x22, 0x00, 0,                         // GET
                             OP_SEND, 0x0C, 0, 10, 0x22, 0x00, 2,                         // a text
                             OP_BROADCAST, 0, OP_SEND, 0x0E, 0, 4, 0x00, 0x20, 3,         // to all
                             OP_TICK, 1});
    seeds.push_back(seed);
    seed.insert(seed.end(), {OP_SEND, 4, 0, 60, OP_SEND, 4, 3, 0, OP_SEND, 4, 3, 0, OP_TICK, 2, OP_NAK, 0, 0, 0, 3,
                             0, 3, OP_TICK, 1});
    seeds.push_back(seed);
    // A whole ring, then a NAK for all of it, served over many ticks.
    seed = join;
    seed.insert(seed.end(), {OP_RING_WRAP, 0x01, 0xF9, OP_NAK, 0, 0, 0x01, 0xF2, 0x01, 0xF2, OP_TICK, 2,
                             OP_RING_WRAP, 0, 100, OP_TICK, 63});
    seeds.push_back(seed);
    // A gap in the device's wrappers: a NAK, then one it cannot serve: lost.
    seed = join;
    seed.insert(seed.end(), {OP_WRAPPER, 0, 0x0D, 2, 0, OP_WRAPPER, 0, 0x6D, 2, 0, OP_TICK, 3});
    seeds.push_back(seed);
    // Two devices; the first never answers, the second joins late.
    seeds.push_back({OP_REMOVE_OR_ADD, 0, 1, OP_REMOVE_OR_ADD, 1, 1, OP_TICK, 5, OP_JOIN_ACCEPT, 1, 0, 0, 0, 0, 101,
                     OP_TICK, 20, OP_JOIN, 1, 0, 0, 0, 0x10, 0, 0, 0, 0x20, 5, OP_TICK, 30, OP_WRAPPER, 1, 2, 0, 1,
                     0x00, OP_TICK, 63, OP_TICK, 63});
    // Broadcast member handed over, data for all, removal and deletion.
    seed = join;
    seed.insert(seed.end(), {OP_BROADCAST, 0, OP_BROADCAST, 1, OP_SEND, 6, 0, 30, OP_TICK, 1,
                             OP_WRAPPER, 0, 0x03, 1, 2, 0x15, 1, 0, 0x05, 4, 0x70, 0x05, 1, 0, OP_REMOVE_OR_ADD, 0,
                             OP_REMOVE_OR_ADD, 0, 0, OP_TICK, 3, OP_DELETE, 0, OP_TICK, 1, OP_BROADCAST, 2,
                             OP_ENABLE, 3});
    seeds.push_back(seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer toolkit;
    static bxManualClock clock;
    static ClockSleeper sleeper(clock);
    static const bool installed = [] {
        bxSetClock(&clock);
        bxSetSleeper(&sleeper);
        return true;
    }();
    (void)installed;
    Program program(data, size);
    Session session(clock);
    session.Run(program);
    return 0;
}
