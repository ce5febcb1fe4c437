// Feeds the configuration image decoder damaged images. Each input is tried
// as it is (most fail the checksum) and with its checksum made right, so the
// structure behind the checksum is reached too. An image that decodes is
// encoded again; that image must decode and encode to the same bytes.

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/imagefixture.h"

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

void SetUpPools()
{
    static wxInitializer toolkit;
    g_UserPool = new bxPool(oxMAX_USERS);
    g_GroupPool = new bxPool(oxMAX_GROUPS);
    g_DevicePool = new bxPool(oxMAX_DEVICES);
    g_AudioSettingPool = new bxPool(oxMAX_AUDIO_SETTINGS);
    g_SecuritySettingPool = new bxPool(oxMAX_SECURITY_SETTINGS);
    g_ColorSettingPool = new bxPool(oxMAX_COLOR_SETTINGS);
    g_UISettingPool = new bxPool(oxMAX_UI_SETTINGS);
}

void ResetConfiguration()
{
    for (bxPool* pool :
         {g_GroupPool, g_UserPool, g_AudioSettingPool, g_SecuritySettingPool, g_ColorSettingPool, g_UISettingPool})
        pool->Clear(false, true);
    delete g_GenericSetting;
    g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
}

// Encodes the pools under the decoded name and time stamp; false when the
// configuration has grown past what a device takes (names that were empty
// travel as their longer defaults), which is the one refusal allowed here.
bool EncodeAgain(const oxOrvaneBinary& decoded, Bytes& out)
{
    oxOrvaneBinary encoder(decoded.GetConfigName(), decoded.GetTimeStamp());
    const std::uint8_t* image = encoder.Encode();
    if (!image)
    {
        if (encoder.GetError().Find("bytes") == wxNOT_FOUND)
        {
            std::fprintf(stderr, "encoder refused a decoded configuration: %s\n",
                         static_cast<const char*>(encoder.GetError().utf8_str()));
            std::abort();
        }
        return false;
    }
    out.assign(image, image + encoder.GetLength());
    return true;
}

void CheckRoundTrip(const std::uint8_t* data, std::size_t size)
{
    ResetConfiguration();
    oxOrvaneBinary first;
    if (!first.Decode(data, size, nullptr, nullptr))
        return;
    Bytes again;
    if (!EncodeAgain(first, again))
        return;
    ResetConfiguration();
    oxOrvaneBinary second;
    if (!second.Decode(again.data(), again.size(), nullptr, nullptr))
    {
        std::fprintf(stderr, "re-encoded image refused: %s\n", static_cast<const char*>(second.GetError().utf8_str()));
        std::abort();
    }
    Bytes third;
    if (!EncodeAgain(second, third) || third != again)
    {
        std::fprintf(stderr, "the configuration changed on its way through the image\n");
        std::abort();
    }
}

// A small configuration with every kind of record.
Bytes SeedImage(int users, bool presets)
{
    ResetConfiguration();
    oxtest::AddGroup(1, "Stage");
    oxtest::AddGroup(250, "Lights");
    for (int id = 1; id <= users; ++id)
    {
        oxOrvaneUser* u = oxtest::AddUser(static_cast<unsigned int>(id * 97 % 3000 + 1), "U", {1, 250, -1, 1});
        u->FindChannel(1)->Alternative_ID = 256 + 5;
        u->FindChannel(3)->Talk_Enable = 3;
        u->m_Pincode.SetValue(id * 31);
        u->m_Volume.SetValue(-12);
    }
    if (presets)
    {
        g_AudioSettingPool->Add(new oxOrvaneAudioSetting());
        g_SecuritySettingPool->Add(new oxOrvaneSecuritySetting("Lock", nullptr));
        oxOrvaneColorSetting::CreateStandardSettings(*g_ColorSettingPool->GetList());
        auto* ui = new oxOrvaneUISetting("Panel", nullptr);
        ui->Button(1, 2)->SetValue(33);
        ui->Button(1, 2)->SetFlags(0);
        ui->UpdateCategoryVisibility();
        g_UISettingPool->Add(ui);
    }
    oxOrvaneBinary encoder("/shows/Seed.ovx", 0x4D2A5B00);
    const std::uint8_t* image = encoder.Encode();
    return image ? Bytes(image, image + encoder.GetLength()) : Bytes();
}
} // namespace

extern "C" void BxFuzzSeeds(std::vector<Bytes>& seeds)
{
    if (!g_UserPool)
        SetUpPools();
    seeds.push_back(SeedImage(0, false));
    seeds.push_back(SeedImage(2, true));
    seeds.push_back(SeedImage(5, true));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!g_UserPool)
        SetUpPools();
    CheckRoundTrip(data, size);
    // The same bytes with a length field and checksum that fit them.
    if (size >= oxOrvaneBinary::HEADER_SIZE && size <= oxOrvaneBinary::BUFFER_SIZE)
    {
        Bytes sealed(data, data + size);
        const auto length = static_cast<std::uint32_t>(size);
        for (int i = 0; i < 4; ++i)
            sealed[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
        oxtest::SealChecksum(sealed);
        CheckRoundTrip(sealed.data(), sealed.size());
    }
    return 0;
}
