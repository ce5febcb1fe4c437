// Guards against a quadratic path in loading users: every loaded ID must be
// kept unique among the pool's users, and checking each against the whole
// pool costs 3000 x 3000 reads for a full configuration. The budget is that
// loading 3000 users costs less than 25 times loading 300: a linear loader
// measures about 10, a quadratic one 50 or more. Times are the thread's
// processor time, which other work on the machine hardly changes; each size
// still takes the best of a few runs, and a failing ratio is measured again
// before the test gives up, so that noise (sanitizers, caches shared with
// other tests) does not fail it.

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/common/orvaneobjects/imagefixture.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/orvaneobjects/presetxml.h"
#include "tests/support/cputime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// Users first to first + count - 1, each with two targeted channels.
std::unique_ptr<wxXmlDocument> UsersDocument(int first, int count)
{
    wxString text = "<Users>";
    for (int id = first; id < first + count; ++id)
        text += wxString::Format("<Orvane_User><Channels><Channel ChannelNr=\"1\" ID=\"%d\"/>"
                                 "<Channel ChannelNr=\"2\" ID=\"%d\" Is_User=\"1\"/></Channels>"
                                 "<Generic ID=\"%d\" Name=\"User %d\"/></Orvane_User>",
                                 id % 250 + 1, id, id, id);
    text += "</Users>";
    return oxtest::ParseXml(text);
}

// The best processor time per user of loading the documents one after the other,
// each into an empty pool.
double BestSecondsPerUser(const std::vector<std::unique_ptr<wxXmlDocument>>& docs, int users, int runs)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run)
    {
        double seconds = 0;
        for (const auto& doc : docs)
        {
            const bxtest::CpuStopWatch watch;
            const int added = oxOrvaneUser::LoadListXml(doc->GetRoot(), g_UserPool, nullptr);
            seconds += watch.Seconds();
            EXPECT_EQ(static_cast<size_t>(added), g_UserPool->GetCount());
            g_UserPool->Clear(false, true);
        }
        best = std::min(best, seconds / users);
    }
    return best;
}

using UserScaling = bxtest::GlobalPoolsTest;

TEST_F(UserScaling, TenTimesTheUsersDoNotCostAQuadraticPath)
{
    const double kLimit = 25.0;
    std::vector<std::unique_ptr<wxXmlDocument>> small;
    for (int first = 1; first <= 3000; first += 300)
        small.push_back(UsersDocument(first, 300));
    std::vector<std::unique_ptr<wxXmlDocument>> large;
    large.push_back(UsersDocument(1, 3000));
    ASSERT_TRUE(small.back() && large.back());

    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double perSmall = BestSecondsPerUser(small, 3000, 2);
        const double perLarge = BestSecondsPerUser(large, 3000, 2);
        ratio = 10 * perLarge / perSmall;
        std::printf("per user: 300: %.1f us, 3000: %.1f us; 3000 cost %.2f times 300\n", perSmall * 1e6,
                    perLarge * 1e6, ratio);
        if (ratio < kLimit)
            break;
    }
    EXPECT_LT(ratio, kLimit);
}

// Users referring to presets, as the settings file and the configuration
// image bring them: whatever the number of presets, each user's references
// must cost a look-up, not a pass over the presets. Loading or decoding the
// same users against 2000 presets of each kind may cost at most twice what
// it costs against 20 (plus, for the image, what the presets alone cost);
// a pass over the presets per reference makes it twenty times or more.

// 'count' audio and security presets, and 'uiCount' user-interface presets
// ('count' unless given).
void AddPresets(int count, int uiCount = -1)
{
    if (uiCount < 0)
        uiCount = count;
    // The user-interface pool takes no more than an image carries.
    uiCount = std::min(uiCount, g_UISettingPool->GetMaxCount());
    for (int i = 0; i < uiCount; ++i)
        g_UISettingPool->Add(new oxOrvaneUISetting(wxString::Format("Panel %d", i), nullptr), false, true);
    for (int i = 0; i < count; ++i)
    {
        auto* audio = new oxOrvaneAudioSetting;
        audio->m_Name.SetValue(wxString::Format("Audio %d", i));
        g_AudioSettingPool->Add(audio, false, true);
        g_SecuritySettingPool->Add(new oxOrvaneSecuritySetting(wxString::Format("Security %d", i), nullptr), false,
                                   true);
    }
}

void ClearPresets()
{
    for (bxPool* pool : {g_AudioSettingPool, g_SecuritySettingPool, g_UISettingPool})
        pool->Clear(false, true);
}

// Users 1 to count, each referring to a preset of each kind.
std::unique_ptr<wxXmlDocument> UsersWithPresetsDocument(int count)
{
    wxString text = "<Users>";
    for (int id = 1; id <= count; ++id)
        text += wxString::Format("<Orvane_User><Generic ID=\"%d\" Name=\"User %d\" User_Interface_Settings=\"%d\" "
                                 "Audio_Settings=\"%d\"/><Security Security_Setting=\"%d\"/></Orvane_User>",
                                 id, id, id % 20, (id + 1) % 20, (id + 2) % 20);
    text += "</Users>";
    return oxtest::ParseXml(text);
}

TEST_F(UserScaling, LoadingUsersDoesNotCostUsersTimesPresets)
{
    const double kLimit = 2.0;
    const int kUsers = 300;
    const auto doc = UsersWithPresetsDocument(kUsers);
    ASSERT_TRUE(doc);
    auto load = [&]() {
        ASSERT_EQ(kUsers, oxOrvaneUser::LoadListXml(doc->GetRoot(), g_UserPool, nullptr));
        g_UserPool->Clear(false, true);
    };

    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        AddPresets(20);
        const double few = bxtest::BestCpuSeconds(3, load);
        ClearPresets();
        AddPresets(2000);
        const double many = bxtest::BestCpuSeconds(3, load);
        // The references read back by name against the full pools.
        oxOrvaneUser::LoadListXml(doc->GetRoot(), g_UserPool, nullptr);
        auto* last = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->back());
        EXPECT_EQ("Audio 1", last->m_AudioSettings.GetDisplayString());
        EXPECT_EQ("Security 2", last->m_SecuritySetting.GetDisplayString());
        EXPECT_EQ("Panel 0", last->m_UISettings.GetDisplayString());
        g_UserPool->Clear(false, true);
        ClearPresets();
        ratio = many / few;
        std::printf("%d users against 20 presets: %.1f ms, against 2000: %.1f ms (%.2f times)\n", kUsers, few * 1e3,
                    many * 1e3, ratio);
        if (ratio < kLimit)
            break;
    }
    EXPECT_LT(ratio, kLimit);
}

// The image of 'users' users referring to presets among 'presets' audio and
// security presets and 20 user-interface presets (these are the heaviest to
// build, and the users' lists of every kind are made alike).
oxtest::Bytes ImageWithPresets(int users, int presets)
{
    oxtest::Bytes image;
    {
        bxtest::ScopedGlobalPools pools;
        oxtest::ScopedGenericSetting generic;
        AddPresets(presets, 20);
        for (int id = 1; id <= users; ++id)
        {
            oxOrvaneUser* user = oxtest::AddUser(static_cast<unsigned int>(id), wxString::Format("User %d", id));
            user->m_UISettings.SetValue(id % 20);
            user->m_AudioSettings.SetValue((id + 1) % 20);
            user->m_SecuritySetting.SetValue((id + 2) % 20);
        }
        oxOrvaneBinary encoder("/shows/Scaling.ovx", 0);
        const std::uint8_t* data = encoder.Encode();
        EXPECT_TRUE(data) << encoder.GetError();
        if (data)
            image.assign(data, data + encoder.GetLength());
    }
    return image;
}

TEST(UserScalingImage, DecodingUsersDoesNotCostUsersTimesPresets)
{
    const double kLimit = 2.0;
    const int kUsers = 300;
    const oxtest::Bytes usersFewPresets = ImageWithPresets(kUsers, 20);
    const oxtest::Bytes usersManyPresets = ImageWithPresets(kUsers, 2000);
    const oxtest::Bytes manyPresetsAlone = ImageWithPresets(0, 2000);
    ASSERT_FALSE(usersFewPresets.empty() || usersManyPresets.empty() || manyPresetsAlone.empty());

    bxtest::ScopedGlobalPools pools;
    oxtest::ScopedGenericSetting generic;
    auto decoding = [](const oxtest::Bytes& image) {
        return [&image]() {
            oxOrvaneBinary decoder;
            ASSERT_TRUE(decoder.Decode(image.data(), image.size(), nullptr, nullptr)) << decoder.GetError();
        };
    };
    double ratio = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double few = bxtest::BestCpuSeconds(3, decoding(usersFewPresets));
        const double alone = bxtest::BestCpuSeconds(3, decoding(manyPresetsAlone));
        const double many = bxtest::BestCpuSeconds(3, decoding(usersManyPresets));
        auto* last = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->back());
        EXPECT_EQ("Panel 0", last->m_UISettings.GetDisplayString());
        EXPECT_EQ("Audio 1", last->m_AudioSettings.GetDisplayString());
        EXPECT_EQ("Security 2", last->m_SecuritySetting.GetDisplayString());
        ratio = many / (few + alone);
        std::printf("%d users with 20 presets: %.1f ms, 2000 audio and security presets alone: %.1f ms, both: %.1f ms (%.2f times)\n",
                    kUsers, few * 1e3, alone * 1e3, many * 1e3, ratio);
        if (ratio < kLimit)
            break;
    }
    EXPECT_LT(ratio, kLimit);
}

} // namespace
