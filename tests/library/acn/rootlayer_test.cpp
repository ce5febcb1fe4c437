/*
 * Checks the root layer's handling of received datagrams and its building of outgoing headers,
 * along with the text helpers and the PDU walker that the layers above depend on. A
 * RecordingComponent stands in for the component. Datagrams given to ReceiveDatagram reach its
 * HandleRlp override only when the root layer accepts them, and its RecordingSink catches whatever
 * the component would send, so no socket is needed. Each table test runs all its cases against one
 * object and clears the record between cases.
 */
#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnpdu.h"
#include "tests/library/acn/acntestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using bxtest::RecordingSink;

namespace
{

// What HandleRlp was given for one accepted packet. The 16 CID bytes are copied, so they stay
// valid after the datagram buffer is gone.
struct Rlp
{
    std::uint32_t vector;
    std::size_t length;
    std::vector<std::uint8_t> cid;
    std::uint32_t sender;
};

class RecordingComponent : public bxAcnLocalComponent
{
public:
    // Passes the sink through, so anything the component sends is recorded instead of going onto a
    // network.
    explicit RecordingComponent(bxDatagramSink* sink)
        : bxAcnLocalComponent(nullptr, 6035, nullptr, "A12BB1A1-AF48-4021-B4D0-C9AA3433223D", "", "", 1024, sink)
    {
    }
    void HandleRlp(std::uint32_t vector, const std::uint8_t* data, std::size_t length, const std::uint8_t* cid,
                   std::uint32_t sender) override
    {
        // Touch every byte handed over, so a length past the datagram shows.
        volatile std::uint8_t sum = 0;
        for (std::size_t i = 0; i < length; ++i)
            sum = static_cast<std::uint8_t>(sum + data[i]);
        // Only the 16 bytes at cid are taken, the size of the CID in the root layer header.
        received.push_back({vector, length, std::vector<std::uint8_t>(cid, cid + 16), sender});
    }
    // Records each tick's milliseconds. The disabled test checks that this stays empty until the
    // component is enabled.
    void OnTick(unsigned ms) override { ticks.push_back(ms); }
    std::vector<Rlp> received;
    std::vector<unsigned> ticks;
};

// A root-layer packet with a PDU block of the given size.
std::vector<std::uint8_t> Packet(std::size_t blockSize, std::uint32_t vector = 1)
{
    // The sixteen-byte preamble: preamble size 16, postamble size 0, then the twelve-byte
    // identifier with its three zero pad bytes. The acceptance cases change single bytes of it by
    // index.
    std::vector<std::uint8_t> p = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
    // Flags-and-length (2), vector (4) and CID (16) make 22 bytes before the block. With the
    // preamble, a packet is 38 + blockSize bytes; for example, Packet(10) is 48 bytes and
    // announces a length of 32.
    const std::size_t pduLength = 22 + blockSize;
    // The length's high nibble shares its byte with the flags 0x7 (vector, header and data
    // present).
    p.push_back(static_cast<std::uint8_t>(0x70 | (pduLength >> 8)));
    p.push_back(static_cast<std::uint8_t>(pduLength));
    for (int shift = 24; shift >= 0; shift -= 8)
        p.push_back(static_cast<std::uint8_t>(vector >> shift));
    // The CID bytes run from 0xA0 to 0xAF, so the first CID byte HandleRlp sees is 0xA0.
    for (int i = 0; i < 16; ++i)
        p.push_back(static_cast<std::uint8_t>(0xA0 + i));
    for (std::size_t i = 0; i < blockSize; ++i)
        p.push_back(static_cast<std::uint8_t>(i));
    return p;
}

} // namespace

TEST(RootLayer, AcceptanceTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> packet;
        bool accepted;
        std::size_t blockLength;
    };
    // Each helper takes the packet by value, so every case changes its own copy of good. at()
    // throws instead of writing past the end.
    auto with = [](std::vector<std::uint8_t> p, std::size_t at, std::uint8_t value) {
        p.at(at) = value;
        return p;
    };
    auto cut = [](std::vector<std::uint8_t> p, std::size_t n) {
        p.resize(p.size() - n);
        return p;
    };
    auto grow = [](std::vector<std::uint8_t> p, std::size_t n) {
        p.insert(p.end(), n, 0xEE);
        return p;
    };
    const std::vector<std::uint8_t> good = Packet(10);
    // Byte offsets used by the cases: 1 is the preamble size, 3 the postamble size, 12 the
    // identifier's '7', 15 the last pad byte, and 16 and 17 the flags and length. 37 bytes is one
    // short of the 38-byte header. A length below 22 cannot hold the PDU's own header. Cutting one
    // byte from good leaves 31 bytes after the preamble against an announced 32.
    const Case cases[] = {
        {"well formed", good, true, 10},
        {"empty PDU block", Packet(0), true, 0},
        {"trailing bytes after the PDU are ignored", grow(good, 5), true, 10},
        {"nothing received", {}, false, 0},
        {"37 bytes", cut(Packet(0), 1), false, 0},
        {"preamble size 15", with(good, 1, 15), false, 0},
        {"postamble size 1", with(good, 3, 1), false, 0},
        {"identifier differs", with(good, 12, '8'), false, 0},
        {"identifier padding not zero", with(good, 15, 1), false, 0},
        {"flags nibble 0xF", with(good, 16, 0xF0), false, 0},
        {"flags nibble 0x6 (no data)", with(good, 16, 0x60), false, 0},
        {"PDU length 21", with(with(Packet(0), 16, 0x70), 17, 21), false, 0},
        {"PDU length 0", with(with(Packet(0), 16, 0x70), 17, 0), false, 0},
        {"datagram one byte shorter than announced", cut(good, 1), false, 0},
        {"PDU length announces 4095", with(with(good, 16, 0x7F), 17, 0xFF), false, 0},
    };
    RecordingSink sink;
    RecordingComponent component(&sink);
    for (const Case& c : cases)
    {
        component.received.clear();
        // The sender address and port are arbitrary. Only the address is checked, to confirm it
        // comes through unchanged.
        component.ReceiveDatagram(c.packet.data(), c.packet.size(), 0x0A000001, 5568);
        ASSERT_EQ(component.received.size(), c.accepted ? 1u : 0u) << c.what;
        if (c.accepted)
        {
            EXPECT_EQ(component.received[0].vector, 1u) << c.what;
            EXPECT_EQ(component.received[0].length, c.blockLength) << c.what;
            EXPECT_EQ(component.received[0].cid[0], 0xA0) << c.what;
            EXPECT_EQ(component.received[0].sender, 0x0A000001u) << c.what;
        }
    }
    // Neither accepting nor rejecting a packet makes the component send anything.
    EXPECT_TRUE(sink.sent.empty());
}

TEST(RootLayer, BuildAndSendWriteTheHeaderAndTheLength)
{
    RecordingSink sink;
    RecordingComponent component(&sink);
    std::uint8_t buffer[64] = {};
    // BuildRootLayer needs room for the whole 38-byte header and returns null otherwise. On
    // success it returns where the PDU block starts.
    EXPECT_EQ(component.BuildRootLayer(1, buffer, 37), nullptr) << "37 bytes cannot hold the header";
    std::uint8_t* pdu = component.BuildRootLayer(0xFF001234, buffer, sizeof buffer);
    ASSERT_EQ(pdu, buffer + 38);
    // The length is still 0 at this point. Only the preamble, flags, vector and the first four
    // bytes of the component's CID are compared.
    const std::uint8_t header[] = {0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0,
                                   0x70, 0x00, 0xFF, 0x00, 0x12, 0x34, 0x8D, 0x60, 0x53, 0x2E};
    EXPECT_EQ(std::memcmp(buffer, header, sizeof header), 0);
    // SendRlp fills in the length from the total size: 58 - 16 = 42 bytes after the preamble, so
    // the flags-and-length word becomes 0x7000 + 42.
    ASSERT_TRUE(component.SendRlp(buffer, 58, 0xEFFFFFFD, 5568));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].bytes.size(), 58u);
    EXPECT_EQ(sink.sent[0].address, 0xEFFFFFFDu);
    EXPECT_EQ(sink.sent[0].port, 5568);
    EXPECT_EQ(sink.sent[0].U16At(16), 0x7000 + 42);
    // A packet sent is one we accept.
    component.ReceiveDatagram(sink.sent[0].bytes.data(), 58, 0x0A000001, 5568);
    ASSERT_EQ(component.received.size(), 1u);
    EXPECT_EQ(component.received[0].vector, 0xFF001234u);
    EXPECT_EQ(component.received[0].length, 20u);
}

TEST(RootLayer, DisabledComponentIgnoresPacketsAndTicks)
{
    RecordingSink sink;
    RecordingComponent component(&sink);
    bxtest::RecordingMember member(bxtest::DeviceInfo());
    component.AddComponent(&member);
    // The component is disabled before its first tick, so the member has not yet been sent
    // anything.
    component.SetEnabled(false);
    const auto packet = Packet(4);
    for (int i = 0; i < 10; ++i)
    {
        component.ReceiveDatagram(packet.data(), packet.size(), 0x0A000001, 5568);
        component.Tick(100);
    }
    EXPECT_TRUE(component.received.empty());
    EXPECT_TRUE(component.ticks.empty());
    EXPECT_TRUE(sink.sent.empty()) << "no JOIN while disabled";
    EXPECT_EQ(member.GetStatus(), bxAcnRemoteComponentSdt::JOIN_SEND);

    // A single tick after enabling reaches OnTick with its milliseconds and makes the component
    // send.
    component.SetEnabled(true);
    component.Tick(100);
    EXPECT_EQ(component.ticks, std::vector<unsigned>{100});
    EXPECT_FALSE(sink.sent.empty());
    component.RemoveComponent(&member);
}

TEST(AcnText, ParseUuidInTextOrderEitherCase)
{
    std::uint8_t upper[16], lower[16];
    ASSERT_TRUE(ParseUuid("A12BB1A1-AF48-4021-B4D0-C9AA3433223D", upper));
    ASSERT_TRUE(ParseUuid("a12bb1a1-af48-4021-b4d0-c9aa3433223d", lower));
    const std::uint8_t expected[16] = {0xA1, 0x2B, 0xB1, 0xA1, 0xAF, 0x48, 0x40, 0x21,
                                       0xB4, 0xD0, 0xC9, 0xAA, 0x34, 0x33, 0x22, 0x3D};
    EXPECT_EQ(std::memcmp(upper, expected, 16), 0);
    EXPECT_EQ(std::memcmp(lower, expected, 16), 0);

    struct Case
    {
        const char* text;
        bool ok;
        std::uint8_t first;
        std::uint8_t last;
    };
    // Only the length is checked, and it must be exactly 36. Characters at the four separator
    // positions are skipped whatever they are. Every other character is read as a hex digit, with
    // a non-digit giving 0, so "G1" gives 0x01 and "3Z" gives 0x30. On a wrong length, the first
    // and last output bytes read 0 rather than the 0x55 fill.
    const Case cases[] = {
        {"A12BB1A1_AF48xB021.B4D0 C9AA3433223D", true, 0xA1, 0x3D}, // any separators
        {"G12BB1A1-AF48-4021-B4D0-C9AA3433223Z", true, 0x01, 0x30}, // non-digits count as 0
        {"A12BB1A1-AF48-4021-B4D0-C9AA3433223", false, 0, 0},       // 35 characters
        {"", false, 0, 0},
        {"A12BB1A1-AF48-4021-B4D0-C9AA3433223D0", false, 0, 0}, // 37 characters
    };
    for (const Case& c : cases)
    {
        std::uint8_t out[16];
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(ParseUuid(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out[0], c.first) << c.text;
        EXPECT_EQ(out[15], c.last) << c.text;
    }
}

TEST(AcnText, FormatIPv4FromTheMostSignificantByte)
{
    EXPECT_EQ(FormatIPv4(0xEFFFFFFD), "239.255.255.253");
    EXPECT_EQ(FormatIPv4(0xC0A80114), "192.168.1.20");
    EXPECT_EQ(FormatIPv4(0), "0.0.0.0");
    EXPECT_EQ(FormatIPv4(0x7F000001), "127.0.0.1");
}

TEST(PduWalker, MalformedPdusEndTheWalk)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> block;
        std::size_t pdus;
        bool malformed;
    };
    // Flags 0x70 announce vector, header and data. A first PDU has nothing to inherit from. The
    // smallest length is 2, plus 1 when the vector is present. "above the limit" fits in its
    // six-byte block but exceeds 5. "half a flags word" yields its first PDU, then the lone 0x70
    // byte marks the block malformed.
    const Case cases[] = {
        {"two full PDUs", {0x70, 0x04, 7, 0xAA, 0x70, 0x03, 9}, 2, false},
        {"second inherits vector and data", {0x70, 0x04, 7, 0xAA, 0x00, 0x02}, 2, false},
        {"first PDU cannot inherit the vector", {0x30, 0x03, 0xAA}, 0, true},
        {"first PDU cannot inherit the data", {0x40, 0x03, 7}, 0, true},
        {"length 0", {0x70, 0x00, 7}, 0, true},
        {"length 1", {0x70, 0x01, 7}, 0, true},
        {"length 2 with a vector announced", {0x70, 0x02, 7}, 0, true},
        {"longer than the block", {0x70, 0x05, 7, 0xAA}, 0, true},
        {"L bit", {0xF0, 0x04, 7, 0xAA}, 0, true},
        {"half a flags word", {0x70, 0x03, 7, 0x70}, 1, true},
        {"above the limit", {0x70, 0x06, 7, 1, 2, 3}, 0, true},
    };
    for (const Case& c : cases)
    {
        // The arguments after the block are vector size 1, header size 0 and a PDU length limit of
        // 5.
        bxAcnPduWalker walker(c.block.data(), c.block.size(), 1, 0, 5);
        bxAcnPdu pdu;
        std::size_t count = 0;
        while (walker.Next(pdu))
        {
            ++count;
            // Every PDU returned, including any before a malformed one, keeps its data inside the
            // block.
            EXPECT_LE(pdu.data + pdu.dataLength, c.block.data() + c.block.size()) << c.what;
        }
        EXPECT_EQ(count, c.pdus) << c.what;
        EXPECT_EQ(walker.Malformed(), c.malformed) << c.what;
    }
}

TEST(PduWalker, HeaderAndDataAreInheritedFromThePreviousPdu)
{
    // Client-block shape: 2-byte vector, 6-byte header.
    const std::vector<std::uint8_t> block = {
        0x70, 0x0B, 0x00, 0x05, 0, 0, 0, 2, 0, 1, 0x42, // MID 5, protocol 2, association 1, data 42
        0x40, 0x04, 0x00, 0x06,                         // MID 6, header and data inherited
    };
    // Two-byte vector, six-byte header, no limit given. The first PDU is 2 + 2 + 6 + 1 = 11 bytes.
    // The second has flags 0x40, which carry only its vector, so its length is 2 + 2 = 4 and it
    // reuses the first's header and its single data byte.
    bxAcnPduWalker walker(block.data(), block.size(), 2, 6);
    bxAcnPdu first, second;
    ASSERT_TRUE(walker.Next(first));
    ASSERT_TRUE(walker.Next(second));
    // Reaching the end of the block stops the walk without marking it malformed.
    EXPECT_FALSE(walker.Next(second));
    EXPECT_FALSE(walker.Malformed());
    EXPECT_EQ(first.vector, 5u);
    EXPECT_EQ(second.vector, 6u);
    EXPECT_EQ(second.header, first.header);
    ASSERT_EQ(second.dataLength, 1u);
    EXPECT_EQ(second.data[0], 0x42);
}
