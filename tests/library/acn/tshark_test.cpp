// Every kind of packet the stack sends, read back by an independent decoder
// (tshark's ACN dissector).
#include "library/acn/acnlocalcomponent.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/library/acn/pcapwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace bxtest;

namespace
{

std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// command -v exits with 0 only when tshark is found on the PATH.
bool HaveTshark()
{
    return std::system("command -v tshark >/dev/null 2>&1") == 0;
}

// Drives one whole session by hand and returns every datagram the stack sent.
std::vector<SentDatagram> SessionTraffic()
{
    RecordingSink sink;
    CountingSleeper sleeper;
    auto local = MakeComponent(sink);
    const std::uint8_t* ownCid = local->GetOwnInfo().m_Cid;
    RecordingMember member(DeviceInfo());
    auto deliver = [&](const Bytes& pdu) {
        const Bytes packet = DevicePacket(pdu);
        local->ReceiveDatagram(packet.data(), packet.size(), DEVICE_ADDRESS, DEVICE_PORT);
    };
    std::vector<SentDatagram> all;
    // Moves everything the sink holds into all. This is called before the NAK and again at the
    // end, so nothing is lost between the two.
    auto take = [&] {
        for (auto& d : sink.Take())
            all.push_back(std::move(d));
    };

    local->AddComponent(&member);
    local->Tick(100); // JOIN, heartbeat
    // The device accepts the stack's JOIN and then joins back, so that both directions of the
    // session exist.
    deliver(JoinAcceptPdu(ownCid, 1, member.GetMid(), 101, 7));
    deliver(JoinPdu(ownCid, 3, 7, 1, 5000, 700, 30)); // JOIN_ACCEPT
    WrapperFields w;
    w.total = 5001;
    w.reliableSeq = 700;
    w.oldest = 701;
    // The device's first wrapper, whose reliable sequence is 700 with oldest 701. The stack
    // answers it with an ACK on the next Tick.
    deliver(WrapperPdu(w, ClientBlock(3, 1, 1, SdtMessage(14, true, 101))));
    local->Tick(100); // the first ACK
    member.Connect(2); // CONNECT
    const Bytes getProperty = {0x70, 0x05, 0x01, 0x00, 0x04};
    member.SendSessionData(2, 0, getProperty.data(), getProperty.size(), true);
    local->Tick(100);
    take();
    // The NAK covers the last two reliable sequence numbers the stack used, so the stack resends
    // those wrappers.
    const std::uint32_t reliable = local->GetChannel()->GetReliableSeq();
    deliver(NakPdu(ownCid, 1, member.GetMid(), reliable - 1, reliable));
    local->Tick(100); // resent wrappers
    // Jumping from 700 to 702 leaves 701 missing. The wrapper at 701 then arrives, carrying
    // CONNECT_ACCEPT.
    w.total = 5004;
    w.reliableSeq = 702;
    w.reliable = true;
    deliver(WrapperPdu(w)); // a gap: NAK
    w.total = 5002;
    w.reliableSeq = 701;
    deliver(WrapperPdu(w, ClientBlock(3, 1, 1, SdtMessage(10, true, 2)))); // CONNECT_ACCEPT
    local->RemoveComponent(&member); // DISCONNECT, LEAVE, LEAVING
    take();
    return all;
}

} // namespace

TEST(AcnDecoder, TsharkDecodesEveryPacketTheStackSends)
{
    if (!HaveTshark())
        GTEST_SKIP() << "tshark is not installed (scripts/deps.sh installs it)";
    const std::vector<SentDatagram> sent = SessionTraffic();

    std::vector<CapturedDatagram> capture;
    std::set<std::uint8_t> kinds;
    for (const SentDatagram& d : sent)
    {
        capture.push_back({0x0A000001, 40000, d.address, d.port, d.bytes});
        // Collects the base-layer SDT vector of each datagram and, for wrappers, the SDT message
        // vectors of blocks on protocol 1. This shows that the session produced every kind listed
        // below.
        kinds.insert(d.SdtVector());
        if (IsWrapper(d))
            for (const SentBlock& b : Blocks(d))
                if (b.protocol == 1)
                    kinds.insert(b.MessageVector());
    }
    // JOIN, JOIN_ACCEPT, LEAVING, NAK, both wrappers, and inside them
    // LEAVE, CONNECT, DISCONNECT and ACK.
    EXPECT_EQ(kinds, (std::set<std::uint8_t>{1, 2, 4, 6, 7, 8, 9, 12, 14, 15}));

    char path[] = "/tmp/acn_stack_XXXXXX.pcap";
    const int fd = mkstemps(path, 5);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(WritePcap(path, capture));

    const std::string base = std::string("tshark -n -r ") + path + " --enable-heuristic acn ";
    // One line per frame: number, ACN packet identifier, SDT vectors (comma-joined when a frame
    // has several), protocol ids and the malformed marker.
    const std::string fields =
        RunCommand(base + "-T fields -E separator=';' -e frame.number -e acn.packet_identifier -e acn.sdt_vector "
                   "-e acn.protocol_id -e _ws.malformed 2>&1");
    const std::string malformed = RunCommand(base + "-Y '_ws.malformed || _ws.expert.severity >= warning' 2>&1");
    unlink(path);

    std::istringstream lines(fields);
    std::string line;
    std::size_t frames = 0;
    while (std::getline(lines, line))
    {
        if (line.rfind("Running as", 0) == 0 || line.empty())
            continue;
        std::vector<std::string> cols;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ';'))
            cols.push_back(cell);
        // Split by getline drops trailing empty fields, so the line is padded to five columns
        // before indexing.
        cols.resize(5);
        // tshark numbers frames from 1 in file order, which is the order of sent. The bounds are
        // asserted before sent[frame - 1] is read.
        const std::size_t frame = std::strtoul(cols[0].c_str(), nullptr, 10);
        ASSERT_GE(frame, 1u) << line;
        ASSERT_LE(frame, sent.size()) << line;
        const SentDatagram& d = sent[frame - 1];
        ++frames;
        EXPECT_EQ(cols[1], "ASC-E1.17") << "frame " << frame << " not decoded as ACN: " << line;
        // The decoder's SDT vectors: the base-layer one first, then those of
        // the SDT messages in the wrapper's blocks.
        std::vector<int> decoded;
        std::stringstream vectors(cols[2]);
        while (std::getline(vectors, cell, ','))
            decoded.push_back(std::atoi(cell.c_str()));
        // The expected vectors are built the same way as in kinds: the base vector first, then
        // each protocol 1 block's message vector, in block order.
        std::vector<int> expected = {d.SdtVector()};
        if (IsWrapper(d))
            for (const SentBlock& b : Blocks(d))
                if (b.protocol == 1)
                    expected.push_back(b.MessageVector());
        EXPECT_EQ(decoded, expected) << "frame " << frame << ": " << line;
        EXPECT_TRUE(cols[4].empty()) << "frame " << frame << " malformed: " << line;
    }
    // Every datagram must have produced one line, so a frame tshark skipped shows up here.
    EXPECT_EQ(frames, sent.size()) << fields;
    std::string problems;
    std::istringstream flagged(malformed);
    while (std::getline(flagged, line))
        if (!line.empty() && line.rfind("Running as", 0) != 0)
            problems += line + "\n";
    EXPECT_TRUE(problems.empty()) << problems;
}
