#ifndef OX_TESTS_COMMON_ORVANEOBJECTS_INTERCOMTESTDEVICE_H
#define OX_TESTS_COMMON_ORVANEOBJECTS_INTERCOMTESTDEVICE_H

// A simulated intercom device: the session peer with the device's property
// map (identity, one user slot, 32 channels, contact closures) and the
// configuration transfer. It checks an uploaded image by its own reading
// (magic, length, checksum) and shares no code with the program's link or
// image codec. Written from the address map and the transfer sequence.

#include "tests/library/acn/testdevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bxtest
{

class IntercomTestDevice : public TestDevice
{
public:
    // What is wrong with the download this device serves.
    enum DownloadFault
    {
        DOWNLOAD_OK,
        DOWNLOAD_BAD_MAGIC,
        DOWNLOAD_SHORT_FIRST_CHUNK,
        DOWNLOAD_HUGE_LENGTH,
        DOWNLOAD_ZERO_LENGTH,
    };
    static constexpr std::uint32_t CHUNK = 512;

    IntercomTestDevice(const DeviceConfig& config, SendFunction send);

    // The device's own reading of an image: magic, a length within what
    // arrived, and the checksum over all bytes but its own field.
    static bool CheckImage(const Bytes& image, std::uint32_t& length, std::uint32_t& stamp, std::string& name);
    // Builds a valid image around a payload (tests' stand-in configurations).
    static Bytes MakeImage(std::uint32_t stamp, const std::string& name, const Bytes& payload);

    // The image the device runs (as checked, cut to its length), and what
    // happened to uploads.
    Bytes storedImage;
    int uploadsAccepted = 0;
    int uploadsRejected = 0;
    int reloads = 0;
    int identifies = 0;
    int textMessages = 0;
    std::string lastText;
    DownloadFault downloadFault = DOWNLOAD_OK;
    // Stops serving download chunks after this many (-1: never).
    int stallAfterChunks = -1;

protected:
    bool OnGet(std::uint32_t address, Bytes& value) override;
    void OnSet(std::uint32_t address, const Bytes& value) override;

private:
    void EndUpload(bool reload);
    Bytes Served() const;

    int m_Mode = 0; // 0 idle, 1 receiving an upload, 2 serving a download
    Bytes m_Upload;
    std::size_t m_DownloadAt = 0;
    int m_ChunksServed = 0;
};

} // namespace bxtest

#endif
