#ifndef BX_TESTS_LIBRARY_ACN_TESTDEVICE_H
#define BX_TESTS_LIBRARY_ACN_TESTDEVICE_H

// A simulated intercom device for loopback tests: the session peer plus the
// device's locator answer and a small DMP property store. Like the peer it
// is written from the packet tables alone and shares no code with the
// stack. Later work extends it through SetProperty (the device's property
// map) and by overriding OnGet / OnSet.

#include "tests/library/acn/sdtpeer.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bxtest
{

// "A12BB1A1-..." style text to its 16 bytes in text order; false when the
// text is not of that form.
bool TestParseUuid(const std::string& text, std::uint8_t out[16]);

class TestDevice : public SdtTestPeer
{
public:
    static constexpr const char* INTERCOM_CLASS = "A12BB1A1-AF48-4021-B4D0-C9AA3433223D";

    struct DeviceConfig
    {
        Config sdt;
        std::uint8_t dcid[16] = {};
        std::string firstText = "Test device";
        std::string secondText = "1.0";
        // How long after a search it answers, in its ticks of 100 ms (0: at
        // once): the answer comes after those of a crowd answering at once.
        unsigned searchReplyDelayMs = 0;
    };
    // One DMP message the device received.
    struct Access
    {
        std::uint8_t vector;
        std::uint32_t address;
        Bytes value;
    };

    TestDevice(const DeviceConfig& config, SendFunction send);

    // A property of the store. Variable-size values (texts) are kept as the
    // wire has them: u16 length counting itself, then the bytes.
    void SetProperty(std::uint32_t address, const Bytes& value) { properties[address] = value; }
    void SetText(std::uint32_t address, const std::string& text);
    // Sends a DMP event for the address with the property's value.
    void SendEvent(std::uint32_t address);

    std::map<std::uint32_t, Bytes> properties;
    std::vector<Access> gets;
    std::vector<Access> sets;
    int searchesAnswered = 0;
    int searchesIgnored = 0; // searches for another device class
    int dmpMalformed = 0;
    int dmpBeforeConnect = 0;

    // The session's timers, and the searches whose answer waits.
    void Tick(unsigned ms);

protected:
    void OnRootPdu(std::uint32_t vector, const std::uint8_t* senderCid, const std::uint8_t* data,
                   std::size_t length, std::uint32_t fromAddress, std::uint16_t fromPort) override;
    void OnClientData(std::uint32_t protocol, std::uint16_t association, const std::uint8_t* data,
                      std::size_t length) override;
    // Reply data for a GET (empty optional: fail), and what a SET does.
    virtual bool OnGet(std::uint32_t address, Bytes& value);
    virtual void OnSet(std::uint32_t address, const Bytes& value);

private:
    void AnswerSearch(std::uint32_t toAddress, std::uint16_t toPort);
    void AppendMessage(Bytes& out, std::uint8_t vector, std::uint32_t address, const Bytes& value) const;

    DeviceConfig m_Device;
    struct PendingAnswer
    {
        std::uint32_t address;
        std::uint16_t port;
        unsigned waitMs;
    };
    std::vector<PendingAnswer> m_Answers;
};

// Runs devices on their own sockets (each on its own 127.0.0.x address and
// on the session group) in a thread of their own, for a bounded time.
class TestDeviceRunner
{
public:
    TestDeviceRunner() = default;
    ~TestDeviceRunner();

    using Factory =
        std::function<std::unique_ptr<TestDevice>(const TestDevice::DeviceConfig&, TestDevice::SendFunction)>;

    // The device's address and port are those of its config. A factory
    // makes a device of a derived kind.
    TestDevice& Add(const TestDevice::DeviceConfig& config);
    TestDevice& Add(const TestDevice::DeviceConfig& config, const Factory& make);
    bool Open();
    void Start(unsigned maxSeconds);
    // How often the devices' timers run (100 ms unless set before Start).
    void SetTickMs(unsigned ms) { m_TickMs = ms > 0 ? ms : 1; }
    void Stop();
    // Runs fn on a device while the thread is held off it.
    void With(std::size_t index, const std::function<void(TestDevice&)>& fn);
    std::size_t Count() const { return m_Devices.size(); }
    TestDevice& Device(std::size_t index) { return *m_Devices.at(index)->device; }

private:
    struct Entry
    {
        std::unique_ptr<TestDevice> device;
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        int unicast = -1;
        int group = -1;
    };
    void Run(unsigned maxSeconds);

    std::vector<std::unique_ptr<Entry>> m_Devices;
    std::mutex m_Mutex;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    unsigned m_TickMs = 100;
};

} // namespace bxtest

#endif
