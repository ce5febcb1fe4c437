// The adapter list and its filtering, the configuration store, and the
// frame's timer countdown.
#include "common/configstore.h"
#include "common/frameschedule.h"
#include "common/networkadapters.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

TEST(Adapters, OnlyUsableAddressesAreListedWithTheirBroadcastAddress)
{
    const std::vector<oxNetworkAdapter> system = {
        {"lo", Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)},
        {"eth0", Ip(192, 168, 1, 20), Ip(255, 255, 255, 0)},
        {"mc", Ip(224, 0, 0, 1), Ip(255, 255, 255, 0)},
        {"odd", Ip(255, 1, 2, 3), Ip(255, 255, 0, 0)},
        {"lo2", Ip(127, 1, 2, 3), Ip(255, 255, 255, 0)},
        {"wan", Ip(10, 1, 2, 3), Ip(255, 0, 0, 0)},
        {"edge", Ip(223, 255, 255, 254), Ip(255, 255, 255, 252)},
        {"host", Ip(172, 16, 0, 9), Ip(255, 255, 255, 255)},
    };
    struct Expected
    {
        const char* description;
        const char* label;
        const char* broadcast;
    };
    const Expected expected[] = {
        {"eth0", "eth0 (IP: 192.168.1.20, Broadcast Addr.: 192.168.1.255)", "192.168.1.255"},
        {"wan", "wan (IP: 10.1.2.3, Broadcast Addr.: 10.255.255.255)", "10.255.255.255"},
        {"edge", "edge (IP: 223.255.255.254, Broadcast Addr.: 223.255.255.255)", "223.255.255.255"},
        {"host", "host (IP: 172.16.0.9, Broadcast Addr.: 172.16.0.9)", "172.16.0.9"},
    };
    const auto listed = oxListUsableAdapters(system);
    ASSERT_EQ(std::size(expected), listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
    {
        SCOPED_TRACE(expected[i].description);
        EXPECT_EQ(expected[i].description, listed[i].description);
        EXPECT_EQ(expected[i].label, listed[i].label);
        EXPECT_EQ(expected[i].broadcast, listed[i].broadcast);
    }
    EXPECT_EQ(Ip(10, 1, 2, 3), listed[1].address);
    EXPECT_EQ(Ip(255, 0, 0, 0), listed[1].mask);
}

TEST(Adapters, TheSystemListIsBoundedAndNamesEachInterfaceOnce)
{
    oxSystemAdapterSource source;
    EXPECT_TRUE(source.GetAdapters(0).empty());
    const auto one = source.GetAdapters(1);
    EXPECT_LE(one.size(), 1u);
    const auto all = source.GetAdapters(10);
    EXPECT_LE(all.size(), 10u);
    std::set<wxString> names;
    for (const auto& adapter : all)
        EXPECT_TRUE(names.insert(adapter.description).second) << adapter.description;
    if (!one.empty())
    {
        EXPECT_EQ(one[0].description, all[0].description);
    }
}

TEST(Adapters, AnInstalledSourceIsUsedUntilRemoved)
{
    struct Fixed : oxAdapterSource
    {
        std::vector<oxNetworkAdapter> GetAdapters(int) override { return {{"fake", Ip(10, 0, 0, 1), 0}}; }
    } fixed;
    EXPECT_EQ(nullptr, oxSetAdapterSource(&fixed));
    EXPECT_EQ("fake", oxGetAdapterSource().GetAdapters(10).at(0).description);
    EXPECT_EQ(&fixed, oxSetAdapterSource(nullptr));
    EXPECT_NE(&fixed, &oxGetAdapterSource());
}

TEST(ConfigStore, ValuesSurviveReopeningAndAreTakenLiterally)
{
    const wxString folder = wxFileName::CreateTempFileName("oxcfg");
    wxRemoveFile(folder);
    const wxString path = folder + "/sub/store.conf";
    {
        std::unique_ptr<wxFileConfig> config(oxOpenConfig(path));
        config->Write("LastShow", "$HOME/shows/${USER}.ovx");
        config->Write("ShowInterfaceSelectAtStartup", true);
        config->Write("NetworkInterface", "eth0");
    }
    ASSERT_TRUE(wxFileName::FileExists(path));
    {
        std::unique_ptr<wxFileConfig> config(oxOpenConfig(path));
        EXPECT_EQ("$HOME/shows/${USER}.ovx", config->Read("LastShow", ""));
        EXPECT_TRUE(config->ReadBool("ShowInterfaceSelectAtStartup", false));
        EXPECT_EQ("eth0", config->Read("NetworkInterface", "All"));
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST(ConfigStore, TheDefaultStoreIsInTheVendorFolderOfTheXdgConfigFolder)
{
    const wxString path = oxDefaultConfigPath();
    EXPECT_TRUE(path.EndsWith("/Orvane/Orvane Contol.conf")) << path;
}

TEST(FrameSchedule, RaisesOnceAfter200msAndRefreshesAfter2sThenEvery3s)
{
    oxFrameSchedule schedule;
    schedule.Restart();
    std::vector<int> raises, refreshes;
    for (int elapsed = 100; elapsed <= 9000; elapsed += 100)
    {
        const auto due = schedule.Tick(100);
        if (due.raise)
            raises.push_back(elapsed);
        if (due.refresh)
            refreshes.push_back(elapsed);
    }
    EXPECT_EQ(std::vector<int>{200}, raises);
    EXPECT_EQ((std::vector<int>{2000, 5000, 8000}), refreshes);
    EXPECT_EQ(0, schedule.GetRaiseDelay());
}

TEST(FrameSchedule, ALongIntervalStillRunsEachJobOnce)
{
    oxFrameSchedule schedule;
    schedule.Restart();
    const auto due = schedule.Tick(10000);
    EXPECT_TRUE(due.raise);
    EXPECT_TRUE(due.refresh);
    EXPECT_EQ(oxFrameSchedule::REFRESH_PERIOD_MS, schedule.GetRefreshDelay());
    EXPECT_FALSE(schedule.Tick(100).raise);
}
} // namespace
