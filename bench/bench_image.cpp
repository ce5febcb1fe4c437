// The configuration image at the sizes of a show: 300 and 3000 users with
// eight targeted channels each and 250 groups. 3000 users must cost at most
// twelve times 300.

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "tests/common/orvaneobjects/imagefixture.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <vector>

namespace
{
struct Configuration
{
    explicit Configuration(int users)
    {
        static wxInitializer toolkit;
        g_UserPool = new bxPool(oxMAX_USERS);
        g_GroupPool = new bxPool(oxMAX_GROUPS);
        g_AudioSettingPool = new bxPool(oxMAX_AUDIO_SETTINGS);
        g_SecuritySettingPool = new bxPool(oxMAX_SECURITY_SETTINGS);
        g_ColorSettingPool = new bxPool(oxMAX_COLOR_SETTINGS);
        g_UISettingPool = new bxPool(oxMAX_UI_SETTINGS);
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
        oxOrvaneAudioSetting::CreateStandardSettings(*g_AudioSettingPool->GetList());
        oxOrvaneSecuritySetting::CreateStandardSettings(*g_SecuritySettingPool->GetList());
        oxOrvaneColorSetting::CreateStandardSettings(*g_ColorSettingPool->GetList());
        for (unsigned int id = 1; id <= oxMAX_GROUP_ID; ++id)
            oxtest::AddGroup(id, wxString::Format("Group %u", id));
        for (int id = 1; id <= users; ++id)
        {
            oxOrvaneUser* user = oxtest::AddUser(static_cast<unsigned int>(id), wxString::Format("User %d", id));
            for (int n = 0; n < 8; ++n)
            {
                oxOrvaneChannel* channel = user->FindChannel(n);
                channel->m_ID = (id + n) % 250 + 1;
                channel->Priority = n % 4;
                channel->Alternative_ID = n % 4 == 0 ? 256 + id : -1;
            }
            user->m_Pincode.SetValue(1000 + id);
            user->m_AudioSettings.SetValue(0);
        }
    }
    ~Configuration()
    {
        for (bxPool** pool : {&g_UserPool, &g_GroupPool, &g_AudioSettingPool, &g_SecuritySettingPool,
                              &g_ColorSettingPool, &g_UISettingPool})
        {
            (*pool)->Clear(false, true);
            delete *pool;
            *pool = nullptr;
        }
        delete g_GenericSetting;
        g_GenericSetting = nullptr;
    }
};

void BM_Encode(benchmark::State& state)
{
    Configuration configuration(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        oxOrvaneBinary encoder("/shows/Bench.ovx", 0);
        if (!encoder.Encode())
            state.SkipWithError(static_cast<const char*>(encoder.GetError().utf8_str()));
        state.counters["bytes"] = encoder.GetLength();
    }
}
BENCHMARK(BM_Encode)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state)
{
    Configuration configuration(static_cast<int>(state.range(0)));
    oxOrvaneBinary encoder("/shows/Bench.ovx", 0);
    const std::uint8_t* data = encoder.Encode();
    if (!data)
    {
        state.SkipWithError(static_cast<const char*>(encoder.GetError().utf8_str()));
        return;
    }
    const std::vector<std::uint8_t> image(data, data + encoder.GetLength());
    for (auto _ : state)
    {
        oxOrvaneBinary decoder;
        if (!decoder.Decode(image.data(), image.size(), nullptr, nullptr))
            state.SkipWithError(static_cast<const char*>(decoder.GetError().utf8_str()));
    }
    state.counters["users"] = static_cast<double>(g_UserPool->GetCount());
}
BENCHMARK(BM_Decode)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
