// The configuration image at the sizes of a show: 300 and 3000 users with
// eight targeted channels each and 250 groups. 3000 users must cost at most
// twelve times 300. Decoding with 300 audio, security and user-interface
// presets that the users refer to, and with 3000 of each at 3000 users,
// checks that the users' preset choices do not make it cost users x presets.

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "tests/common/orvaneobjects/imagefixture.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <sys/resource.h>

#include <vector>

namespace
{
struct Configuration
{
    // With 'presets' > 0, that many presets of each kind instead of the
    // standard ones; each user refers to one of each (positions travel as
    // one byte, so within the first 256). Users have 'channels' targeted
    // channels; without any, they are as small as a user gets (short name,
    // no PIN), so that 3000 users and 3000 presets of each kind fit. An
    // image carries at most MAX_UI_PRESETS user-interface presets.
    explicit Configuration(int users, int presets = 0, int channels = 8)
    {
        static wxInitializer toolkit;
        g_UserPool = new bxPool(oxMAX_USERS);
        g_GroupPool = new bxPool(oxMAX_GROUPS);
        g_AudioSettingPool = new bxPool(oxMAX_AUDIO_SETTINGS);
        g_SecuritySettingPool = new bxPool(oxMAX_SECURITY_SETTINGS);
        g_ColorSettingPool = new bxPool(oxMAX_COLOR_SETTINGS);
        g_UISettingPool = new bxPool(oxMAX_UI_SETTINGS);
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
        if (presets == 0)
        {
            oxOrvaneAudioSetting::CreateStandardSettings(*g_AudioSettingPool->GetList());
            oxOrvaneSecuritySetting::CreateStandardSettings(*g_SecuritySettingPool->GetList());
        }
        for (int i = 0; i < presets; ++i)
        {
            auto* audio = new oxOrvaneAudioSetting;
            audio->m_Name.SetValue(wxString::Format("A%d", i));
            g_AudioSettingPool->Add(audio, false, true);
            g_SecuritySettingPool->Add(new oxOrvaneSecuritySetting(wxString::Format("S%d", i), nullptr),
                                       false, true);
            if (static_cast<std::size_t>(i) < oxOrvaneBinary::MAX_UI_PRESETS)
                g_UISettingPool->Add(new oxOrvaneUISetting(wxString::Format("P%d", i), nullptr), false, true);
        }
        oxOrvaneColorSetting::CreateStandardSettings(*g_ColorSettingPool->GetList());
        for (unsigned int id = 1; id <= oxMAX_GROUP_ID; ++id)
            oxtest::AddGroup(id, wxString::Format("Group %u", id));
        for (int id = 1; id <= users; ++id)
        {
            oxOrvaneUser* user = oxtest::AddUser(static_cast<unsigned int>(id),
                                                 wxString::Format(channels > 0 ? "User %d" : "U%d", id));
            for (int n = 0; n < channels; ++n)
            {
                oxOrvaneChannel* channel = user->FindChannel(n);
                channel->m_ID = (id + n) % 250 + 1;
                channel->Priority = n % 4;
                channel->Alternative_ID = n % 4 == 0 ? 256 + id : -1;
            }
            if (channels > 0)
                user->m_Pincode.SetValue(1000 + id);
            user->m_AudioSettings.SetValue(0);
            if (presets > 0)
            {
                const int usable = presets < 256 ? presets : 256;
                user->m_AudioSettings.SetValue(id % usable);
                user->m_SecuritySetting.SetValue((id + 1) % usable);
                user->m_UISettings.SetValue((id + 2) % usable);
            }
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

void DecodeConfiguration(benchmark::State& state, int presets, int channels)
{
    Configuration configuration(static_cast<int>(state.range(0)), presets, channels);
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
    state.counters["bytes"] = static_cast<double>(image.size());
    if (presets == 0)
        return;
    // The last user still refers to its presets by name.
    const auto* last = static_cast<const oxOrvaneUser*>(g_UserPool->GetList()->back());
    const int usable = presets < 256 ? presets : 256;
    const int expected = static_cast<int>(state.range(0)) % usable;
    if (g_AudioSettingPool->GetCount() != static_cast<size_t>(presets) ||
        last->m_AudioSettings.GetValue() != expected ||
        last->m_AudioSettings.GetDisplayString() != wxString::Format("A%d", expected))
        state.SkipWithError("presets or preset references were lost");
}

void BM_Decode(benchmark::State& state)
{
    DecodeConfiguration(state, 0, 8);
}
BENCHMARK(BM_Decode)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_DecodeWithPresets(benchmark::State& state)
{
    DecodeConfiguration(state, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
}
BENCHMARK(BM_DecodeWithPresets)
    ->Args({300, 300, 8})
    ->Args({3000, 300, 8})
    ->Args({3000, 3000, 0})
    ->Unit(benchmark::kMillisecond);
// Images of nothing but the smallest records, filling the 256000 bytes a
// device sends: the shapes the image fuzzer found (refused), and the fullest
// image that is taken, every kind of preset at its bound with 3000 users
// choosing among them. Run one shape per process for a meaningful peak.
void BM_DecodeTinyRecords(benchmark::State& state)
{
    static wxInitializer toolkit;
    oxtest::TinyRecords n;
    switch (state.range(0))
    {
    case 0:
        n.colours = 127894;
        break;
    case 1:
        n.ui = 51157;
        break;
    case 2:
        n.users = 3000;
        n.audio = 3000;
        n.ui = 36859;
        break;
    default:
        n.users = 3000;
        n.audio = static_cast<int>(oxOrvaneBinary::MAX_AUDIO_PRESETS);
        n.security = static_cast<int>(oxOrvaneBinary::MAX_SECURITY_PRESETS);
        n.colours = static_cast<int>(oxOrvaneBinary::MAX_COLOR_SETTINGS);
        n.ui = static_cast<int>(oxOrvaneBinary::MAX_UI_PRESETS);
        break;
    }
    const oxtest::Bytes image = oxtest::TinyRecordsImage(n);
    Configuration configuration(0);
    bool taken = false;
    for (auto _ : state)
    {
        oxOrvaneBinary decoder;
        taken = decoder.Decode(image.data(), image.size(), nullptr, nullptr);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["bytes"] = static_cast<double>(image.size());
    state.counters["taken"] = taken ? 1 : 0;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_DecodeTinyRecords)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
