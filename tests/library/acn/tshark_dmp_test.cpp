// The DMP messages the stack sends, read back by an independent decoder
// (tshark's ACN dissector).
#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnremotecomponentdmp.h"
#include "tests/library/acn/acntestsupport.h"
#include "tests/library/acn/devicepackets.h"
#include "tests/library/acn/pcapwriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace bxtest;

namespace
{

// Collects everything the command writes to stdout. The commands below add 2>&1, so tshark's
// messages land here too. If popen fails the result is empty.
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

// getline drops a trailing empty cell, so "5;;" gives only {"5",""} and "" gives nothing. Callers
// resize the result before indexing.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::stringstream cells(text);
    std::string cell;
    while (std::getline(cells, cell, separator))
        out.push_back(cell);
    return out;
}

// One DMP message as the test queued it (1 for a GET, 2 for a SET) and as it is read back from
// tshark's fields.
struct Queued
{
    int vector;
    std::uint32_t address;
};

// A session with DMP open; every kind of message the stack sends, over
// several ticks so that inheritance, new buffers and both reliabilities show.
std::vector<SentDatagram> DmpTraffic(std::vector<Queued>& queued)
{
    // The device's CID, address and port come from the support helpers. The device itself is
    // driven by hand through deliver.
    RecordingSink sink;
    CountingSleeper sleeper;
    auto local = MakeComponent(sink);
    const std::uint8_t* ownCid = local->GetOwnInfo().m_Cid;
    bxAcnComponentInfo info = DeviceInfo();
    bxAcnRemoteComponentDmp device(&info, 1024);
    auto deliver = [&](const Bytes& pdu) {
        const Bytes packet = DevicePacket(pdu);
        local->ReceiveDatagram(packet.data(), packet.size(), DEVICE_ADDRESS, DEVICE_PORT);
    };
    local->AddComponent(&device);
    local->Tick(100);
    for (const Bytes& pdu : DeviceJoinsBack(ownCid, device.GetMid(), 30))
        deliver(pdu);
    // The device's next wrapper, opening DMP.
    WrapperFields w;
    w.total = 5002;
    w.reliableSeq = 700;
    w.oldest = 701;
    deliver(WrapperPdu(w, ClientBlock(3, 1, 1, SdtMessage(10, true, 2))));
    local->Tick(100);
    // Drops the datagrams of the session setup, so the result holds only what the stack sent after
    // DMP was open.
    sink.Take();

    // Each call records its message in queued, in the order the stack is asked to send. The test
    // compares the decoded messages against this list one by one.
    auto get = [&](std::uint32_t a) {
        device.GetProperty(a);
        queued.push_back({1, a});
    };
    get(0x0004);
    get(0x00F0);
    get(0x2200);
    get(0xFFFF);
    get(0x10000);
    get(0x00FF);
    local->Tick(100);
    device.SetPropertyU8(0x0100, 1, true);
    queued.push_back({2, 0x0100});
    device.SetPropertyU16(0x0101, 0x1234, true);
    queued.push_back({2, 0x0101});
    device.SetPropertyU32(0x12345, 0xCAFE, true);
    queued.push_back({2, 0x12345});
    device.SetPropertyString(0x0004, "Stage left", true);
    queued.push_back({2, 0x0004});
    local->Tick(100);
    device.SetPropertyU8(0x0020, 0, false); // unreliable
    queued.push_back({2, 0x0020});
    get(0x0021); // reliable again: a new buffer
    local->Tick(100);
    std::vector<SentDatagram> all = sink.Take();
    local->RemoveComponent(&device);
    return all;
}

} // namespace

TEST(AcnDecoder, TsharkDecodesEveryDmpMessageTheStackSends)
{
    // command -v exits non-zero when tshark is not on the PATH, and the test is then skipped
    // rather than failed.
    if (std::system("command -v tshark >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tshark is not installed (scripts/deps.sh installs it)";
    std::vector<Queued> queued;
    const std::vector<SentDatagram> sent = DmpTraffic(queued);
    std::vector<CapturedDatagram> capture;
    for (const SentDatagram& d : sent)
        capture.push_back({0x0A000001, 40000, d.address, d.port, d.bytes});

    // mkstemps replaces the six X's and keeps the last five characters (".pcap"). The descriptor
    // is closed because WritePcap writes by path.
    char path[] = "/tmp/acn_dmp_XXXXXX.pcap";
    const int fd = mkstemps(path, 5);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(WritePcap(path, capture));
    // --enable-heuristic acn makes tshark try its ACN dissector on these UDP packets. The file is
    // read twice: once for fields and once for flagged frames.
    const std::string base = std::string("tshark -n -r ") + path + " --enable-heuristic acn ";
    // One line per frame with ';' between fields. A field that occurs several times in a frame has
    // its values joined by commas, so one wrapper can yield several DMP vectors.
    const std::string fields = RunCommand(base + "-T fields -E separator=';' -e frame.number -e acn.dmp_vector "
                                                 "-e acn.dmp_actual_address -e _ws.malformed 2>&1");
    const std::string flagged = RunCommand(base + "-Y '_ws.malformed || _ws.expert.severity >= warning' 2>&1");
    unlink(path);

    std::vector<Queued> decoded;
    std::istringstream lines(fields);
    std::string line;
    while (std::getline(lines, line))
    {
        // tshark prints a "Running as ..." warning when run as root. That warning is not a frame.
        if (line.empty() || line.rfind("Running as", 0) == 0)
            continue;
        auto cols = Split(line, ';');
        // Restores the columns that Split dropped when trailing fields were empty, so cols[3]
        // always exists.
        cols.resize(4);
        EXPECT_TRUE(cols[3].empty()) << "malformed: " << line;
        const auto vectors = Split(cols[1], ',');
        const auto addresses = Split(cols[2], ',');
        EXPECT_EQ(vectors.size(), addresses.size()) << line;
        for (std::size_t i = 0; i < vectors.size() && i < addresses.size(); ++i)
            decoded.push_back({std::atoi(vectors[i].c_str()),
                               static_cast<std::uint32_t>(std::strtoul(addresses[i].c_str(), nullptr, 0))});
    }
    // A count mismatch stops the test before the index-by-index comparison, and prints all of
    // tshark's output.
    ASSERT_EQ(decoded.size(), queued.size()) << fields;
    for (std::size_t i = 0; i < queued.size(); ++i)
    {
        EXPECT_EQ(decoded[i].vector, queued[i].vector) << "message " << i;
        EXPECT_EQ(decoded[i].address, queued[i].address) << "message " << i;
    }
    std::string problems;
    std::istringstream flaggedLines(flagged);
    // The display filter leaves only frames that tshark marks malformed or warns about, so any
    // remaining line is a problem.
    while (std::getline(flaggedLines, line))
        if (!line.empty() && line.rfind("Running as", 0) != 0)
            problems += line + "\n";
    EXPECT_TRUE(problems.empty()) << problems;
}
