/*
 * Runs test devices that answer the component the way real devices would: each TestDevice adds
 * locator-search replies and DMP get/set handling on top of the session peer it derives from.
 * Replies to a search go out straight away or after a set delay counted down by Tick. DMP messages
 * arrive as client data of protocol 2, and their replies are queued back through the peer's own
 * wrappers. TestDeviceRunner puts each device on real UDP sockets. One thread polls those sockets
 * and ticks every device, and it holds a mutex that With also takes, so a test can touch a device
 * between events.
 */
#include "tests/library/acn/testdevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace bxtest
{

namespace
{
// Multi-byte values go out big-endian; Put32 writes the high half, then the low half.
void Put8(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
}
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
// Reads n bytes big-endian. n must be at most 4, or high bytes are shifted out.
std::uint32_t GetN(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}
// Fills the two-byte flags-and-length field at `at`. The length counts from `at` to the end,
// including the field itself, and takes the low 12 bits under the flags nibble. A 20-byte PDU with
// flags 0x7000 gives 0x70 0x14, which is the form OnRootPdu expects of a search.
void SetLength(Bytes& pdu, std::size_t at, std::uint16_t flags)
{
    const std::size_t length = pdu.size() - at;
    pdu[at] = static_cast<std::uint8_t>((flags >> 8) | ((length >> 8) & 0x0F));
    pdu[at + 1] = static_cast<std::uint8_t>(length & 0xFF);
}
constexpr std::uint32_t LOCATOR_VECTOR = 0xFF001234;
constexpr std::uint32_t SESSION_GROUP = 0xEFFFFFFD;
constexpr std::uint16_t SESSION_PORT = 5568;
// Address field sizes by the header's low two bits.
constexpr std::size_t ADDRESS_SIZES[4] = {1, 2, 4, 0};
constexpr std::uint32_t MAX_RANGE = 64;
} // namespace

// Takes exactly 36 characters; the four hyphen positions are skipped unchecked, and every other
// character must be a hex digit, so 32 digits make the 16 bytes. On false, out is left as it was.
bool TestParseUuid(const std::string& text, std::uint8_t out[16])
{
    if (text.size() != 36)
        return false;
    std::string hex;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
        hex += text[i];
    }
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return true;
}

TestDevice::TestDevice(const DeviceConfig& config, SendFunction send)
    : SdtTestPeer(config.sdt, std::move(send)), m_Device(config)
{
}

// A text value is a two-byte length that counts itself, then the text: "AB" is stored as 00 04 'A'
// 'B'.
void TestDevice::SetText(std::uint32_t address, const std::string& text)
{
    Bytes value;
    Put16(value, text.size() + 2);
    value.insert(value.end(), text.begin(), text.end());
    properties[address] = value;
}

void TestDevice::OnRootPdu(std::uint32_t vector, const std::uint8_t*, const std::uint8_t* d, std::size_t n,
                           std::uint32_t fromAddress, std::uint16_t fromPort)
{
    // Only locator PDUs are read here; every other root vector is passed over.
    if (vector != LOCATOR_VECTOR)
        return;
    // A search: one PDU with everything, vector 1, header 1, the class UUID.
    if (n != 20 || d[0] != 0x70 || d[1] != 20 || d[2] != 1 || d[3] != 1)
    {
        ++malformed;
        return;
    }
    // A search for another class is counted but not answered.
    if (std::memcmp(d + 4, m_Device.dcid, 16) != 0)
    {
        ++searchesIgnored;
        return;
    }
    ++searchesAnswered;
    // At most 16 answers wait at a time; a search arriving beyond that is answered at once.
    if (m_Device.searchReplyDelayMs > 0 && m_Answers.size() < 16)
        m_Answers.push_back({fromAddress, fromPort, m_Device.searchReplyDelayMs});
    else
        AnswerSearch(fromAddress, fromPort);
}

void TestDevice::Tick(unsigned ms)
{
    // The session peer ticks first. Then each waiting answer's delay drops by ms and is sent once
    // it would reach zero. A 25 ms delay under 10 ms ticks waits 15, then 5, and goes out on the
    // third tick. After an erase, i is not advanced, because the next entry has moved into place.
    SdtTestPeer::Tick(ms);
    for (std::size_t i = 0; i < m_Answers.size();)
    {
        if (m_Answers[i].waitMs > ms)
        {
            m_Answers[i].waitMs -= ms;
            ++i;
            continue;
        }
        AnswerSearch(m_Answers[i].address, m_Answers[i].port);
        m_Answers.erase(m_Answers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TestDevice::AnswerSearch(std::uint32_t toAddress, std::uint16_t toPort)
{
    // Vector 2 (reply) given once and inherited by the later PDUs.
    Bytes block;
    // Only the first PDU carries the vector (flags 0x7000). The later ones use 0x3000, so their
    // first byte is their own header and vector 2 is inherited.
    std::size_t at = block.size();
    Put16(block, 0);
    Put8(block, 2);
    Put8(block, 1);
    block.insert(block.end(), m_Device.dcid, m_Device.dcid + 16);
    SetLength(block, at, 0x7000);

    at = block.size();
    Put16(block, 0);
    Put8(block, 2);
    Put8(block, 1); // IPv4
    Put16(block, GetConfig().port);
    Put32(block, GetConfig().address);
    SetLength(block, at, 0x3000);

    // The second text goes out as item 3, ahead of the first text as item 4, each length-prefixed
    // as in SetText.
    const std::pair<std::uint8_t, const std::string*> texts[] = {{3, &m_Device.secondText},
                                                                 {4, &m_Device.firstText}};
    for (const auto& text : texts)
    {
        at = block.size();
        Put16(block, 0);
        Put8(block, text.first);
        Put16(block, text.second->size() + 2);
        block.insert(block.end(), text.second->begin(), text.second->end());
        SetLength(block, at, 0x3000);
    }
    // The reply goes to whoever sent the search, through Send, so the peer's send drops and being
    // out apply to it.
    Send(toAddress, toPort, RootPacket(block, LOCATOR_VECTOR));
}

void TestDevice::AppendMessage(Bytes& out, std::uint8_t vector, std::uint32_t address, const Bytes& value) const
{
    // Every field given: the stack's reading of inheritance is tested by the
    // hand-made packets of the unit tests.
    const std::uint8_t sizeCode = address > 0xFFFF ? 2 : address > 0xFF ? 1 : 0;
    const std::size_t at = out.size();
    Put16(out, 0);
    Put8(out, vector);
    Put8(out, sizeCode);
    if (sizeCode == 2)
        Put32(out, address);
    else if (sizeCode == 1)
        Put16(out, address);
    else
        Put8(out, address);
    out.insert(out.end(), value.begin(), value.end());
    SetLength(out, at, 0x7000);
}

bool TestDevice::OnGet(std::uint32_t address, Bytes& value)
{
    auto it = properties.find(address);
    if (it == properties.end())
        return false;
    value = it->second;
    return true;
}

void TestDevice::OnSet(std::uint32_t address, const Bytes& value)
{
    properties[address] = value;
}

void TestDevice::SendEvent(std::uint32_t address)
{
    Bytes value;
    // An unknown address sends nothing.
    if (!OnGet(address, value))
        return;
    Bytes out;
    AppendMessage(out, 4, address, value);
    QueueClientData(2, out, true);
}

void TestDevice::OnClientData(std::uint32_t protocol, std::uint16_t, const std::uint8_t* d, std::size_t n)
{
    if (protocol != 2)
        return;
    // DMP that arrives before our CONNECT was accepted is counted and dropped.
    if (!connectAccepted)
    {
        ++dmpBeforeConnect;
        return;
    }
    Bytes replies;
    // Vector, header, address and data carry over from the previous PDU whenever its flags omit
    // them. A message that has to inherit a field nothing has set yet counts as malformed and ends
    // the parse.
    std::uint8_t vector = 0, header = 0;
    bool haveVector = false, haveHeader = false, haveData = false;
    std::uint32_t address = 0, increment = 1, count = 1;
    Bytes value;
    std::size_t at = 0;
    while (at < n)
    {
        if (n - at < 2)
        {
            ++dmpMalformed;
            break;
        }
        const std::uint16_t flags = static_cast<std::uint16_t>(GetN(d + at, 2));
        const std::size_t length = flags & 0x0FFF;
        // The extended-length flag is refused. A length shorter than the flags field, or past the
        // end, ends the parse; replies built so far are still queued.
        if ((flags & 0x8000) || length < 2 || length > n - at)
        {
            ++dmpMalformed;
            break;
        }
        const std::uint8_t* p = d + at + 2;
        std::size_t left = length - 2;
        // The next PDU's start is fixed before this one's fields are read.
        at += length;
        if (flags & 0x4000)
        {
            if (left < 1)
            {
                ++dmpMalformed;
                break;
            }
            vector = *p++;
            --left;
            haveVector = true;
        }
        if (flags & 0x2000)
        {
            if (left < 1)
            {
                ++dmpMalformed;
                break;
            }
            header = *p++;
            --left;
            haveHeader = true;
        }
        if (!haveVector || !haveHeader)
        {
            ++dmpMalformed;
            break;
        }
        if (flags & 0x1000)
        {
            const std::size_t size = ADDRESS_SIZES[header & 3];
            const bool range = (header & 0x30) != 0;
            const std::size_t fields = size * (range ? 3 : 1);
            if (left < fields)
            {
                ++dmpMalformed;
                break;
            }
            // Size code 3 reads no bytes, giving field 0. With the relative bit (0x40), the field
            // is added to the previous address.
            const std::uint32_t field = GetN(p, size);
            address = (header & 0x40) ? address + field : field;
            // A range (bits 0x30) has three fields: address, increment and count. Address 10,
            // increment 2, count 3 gets 10, 12 and 14.
            increment = range ? GetN(p + size, size) : 1;
            count = range ? GetN(p + 2 * size, size) : 1;
            value.assign(p + fields, p + left);
            haveData = true;
        }
        else if (!haveData)
        {
            ++dmpMalformed;
            break;
        }
        if (vector == 1)
        {
            // At most MAX_RANGE addresses are answered per message. Each gets vector 3 with its
            // value, or vector 9 with the byte 1 when unknown.
            for (std::uint32_t i = 0; i < count && i < MAX_RANGE; ++i)
            {
                const std::uint32_t a = address + i * increment;
                gets.push_back({vector, a, {}});
                Bytes reply;
                if (OnGet(a, reply))
                    AppendMessage(replies, 3, a, reply);
                else
                    AppendMessage(replies, 9, a, {1});
            }
        }
        else if (vector == 2)
        {
            // A set uses only the first address, with every byte after the address fields as its
            // value.
            sets.push_back({vector, address, value});
            OnSet(address, value);
        }
        // Replies are flushed once past 1000 bytes, so no queued block grows without bound.
        if (replies.size() > 1000)
        {
            QueueClientData(2, replies, true);
            replies.clear();
        }
    }
    if (!replies.empty())
        QueueClientData(2, replies, true);
}

TestDeviceRunner::~TestDeviceRunner()
{
    // The thread is stopped before the sockets close, so it never polls a closed descriptor.
    Stop();
    for (auto& entry : m_Devices)
    {
        if (entry->unicast >= 0)
            close(entry->unicast);
        if (entry->group >= 0)
            close(entry->group);
    }
}

TestDevice& TestDeviceRunner::Add(const TestDevice::DeviceConfig& config)
{
    return Add(config, [](const TestDevice::DeviceConfig& c, TestDevice::SendFunction send) {
        return std::make_unique<TestDevice>(c, std::move(send));
    });
}

TestDevice& TestDeviceRunner::Add(const TestDevice::DeviceConfig& config, const Factory& make)
{
    auto entry = std::make_unique<Entry>();
    // The entry lives behind a unique_ptr, so raw stays valid as m_Devices grows. The send lambda
    // reads raw->unicast when it sends, so it uses the socket Open makes later.
    Entry* raw = entry.get();
    raw->address = config.sdt.address;
    raw->port = config.sdt.port;
    raw->device = make(
        config, [raw](std::uint32_t address, std::uint16_t port, const Bytes& bytes) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(address);
            to.sin_port = htons(port);
            sendto(raw->unicast, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        });
    m_Devices.push_back(std::move(entry));
    return *raw->device;
}

// Open must come before Start. It stops at the first failure, leaving the sockets opened so far
// for the destructor to close.
bool TestDeviceRunner::Open()
{
    for (auto& entry : m_Devices)
    {
        entry->unicast = socket(AF_INET, SOCK_DGRAM, 0);
        entry->group = socket(AF_INET, SOCK_DGRAM, 0);
        if (entry->unicast < 0 || entry->group < 0)
            return false;
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_addr.s_addr = htonl(entry->address);
        own.sin_port = htons(entry->port);
        if (bind(entry->unicast, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0)
            return false;
        int one = 1;
        // SO_REUSEADDR lets every device bind the same group port. Membership is taken on the
        // loopback interface.
        setsockopt(entry->group, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in group{};
        group.sin_family = AF_INET;
        group.sin_addr.s_addr = htonl(SESSION_GROUP);
        group.sin_port = htons(SESSION_PORT);
        if (bind(entry->group, reinterpret_cast<sockaddr*>(&group), sizeof group) != 0)
            return false;
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = htonl(SESSION_GROUP);
        membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        if (setsockopt(entry->group, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
            return false;
    }
    return true;
}

void TestDeviceRunner::Start(unsigned maxSeconds)
{
    m_Stop = false;
    m_Thread = std::thread([this, maxSeconds] { Run(maxSeconds); });
}

void TestDeviceRunner::Stop()
{
    m_Stop = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

void TestDeviceRunner::With(std::size_t index, const std::function<void(TestDevice&)>& fn)
{
    // The run thread holds the same mutex while it delivers and ticks, so fn never overlaps a
    // device's own work.
    std::lock_guard<std::mutex> lock(m_Mutex);
    fn(*m_Devices.at(index)->device);
}

void TestDeviceRunner::Run(unsigned maxSeconds)
{
    using Clock = std::chrono::steady_clock;
    // The run ends at maxSeconds even if Stop is never called.
    const auto deadline = Clock::now() + std::chrono::seconds(maxSeconds);
    auto lastTick = Clock::now();
    std::uint8_t buffer[2048];
    std::vector<pollfd> fds;
    while (!m_Stop && Clock::now() < deadline)
    {
        fds.clear();
        for (auto& entry : m_Devices)
        {
            // Two descriptors per device, unicast then group, so descriptor i belongs to device i
            // / 2.
            fds.push_back({entry->unicast, POLLIN, 0});
            fds.push_back({entry->group, POLLIN, 0});
        }
        // Polling waits at most 10 ms, so the stop flag, the deadline and a due tick are checked
        // at least that often.
        if (poll(fds.data(), fds.size(), static_cast<int>(std::min(m_TickMs, 10u))) > 0)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (std::size_t i = 0; i < fds.size(); ++i)
            {
                if (!(fds[i].revents & POLLIN))
                    continue;
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t n =
                    recvfrom(fds[i].fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (n > 0)
                    m_Devices[i / 2]->device->Receive(buffer, static_cast<std::size_t>(n),
                                                      ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
            }
        }
        const auto now = Clock::now();
        const std::chrono::milliseconds tick(m_TickMs);
        if (now - lastTick >= tick)
        {
            // Stepping lastTick by one tick, rather than setting it to now, keeps ticks on a fixed
            // schedule. After a stall they catch up one per pass.
            lastTick += tick;
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (auto& entry : m_Devices)
                entry->device->Tick(m_TickMs);
        }
    }
}

} // namespace bxtest
