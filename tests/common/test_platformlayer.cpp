// The adapter list and its filtering, the configuration store, and the
// frame's timer countdown.
#include "common/configstore.h"
#include "common/frameschedule.h"
#include "common/networkadapters.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

std::string FileBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes;
    if (!file.IsOpened())
        return "<none>";
    bytes.resize(static_cast<size_t>(file.Length()));
    if (!bytes.empty() && file.Read(&bytes[0], bytes.size()) != bytes.size())
        return "<unreadable>";
    return bytes;
}

// A new empty folder of its own for a store; the test removes it.
wxString NewStoreFolder()
{
    const wxString folder = wxFileName::CreateTempFileName("oxcfg");
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    return folder;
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

// A store damaged by hand or by a broken disk opens without the toolkit's
// assertion or log windows: what can be read is kept, the rest starts from
// its defaults, and the operator is told once.
TEST(ConfigStore, ADamagedStoreOpensWithWhatCanBeReadAndSaysSoOnce)
{
    const wxString folder = NewStoreFolder();
    const wxString path = folder + "/store.conf";
    const std::string readable = "LastShow=/shows/tour.ovx\n[TunnelAddresses]\nAddress1=10.0.0.9\n";
    std::string noise;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 4096; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(seed >> 24);
    }
    struct Case
    {
        const char* what;
        std::string content;
        bool damaged;
        // Values read at every opening, UTF-8.
        std::vector<std::pair<const char*, const char*>> reads;
    };
    const Case cases[] = {
        {"sound", readable + "; a comment\n\n[Empty]\n", false, {}},
        {"a line without a name", "=x\n" + readable, true, {}},
        {"a name of blanks", readable + "   = x\n", true, {}},
        {"a name that is only an escape", "\\=x\n" + readable, true, {}},
        {"a line without '='", readable + "just words\n", true, {}},
        {"a group never closed", "[Tunnel\n" + readable, true, {}},
        {"words after a group", readable + "[Look] words\nKey=v\n", true, {}},
        {"a null byte", readable + std::string("Key=a\0b\n", 8), true, {}},
        // A file that is not UTF-8 is read as Latin-1, whole.
        {"bytes that are not UTF-8", readable + "Key=\xff\xfe\n", false,
         {{"TunnelAddresses/Key", "\xc3\xbf\xc3\xbe"}}},
        {"a Latin-1 name among recent files",
         "[Recent]\nfile1=/home/jos\xE9/show.ovx\nLastShow=/a.ovx", false,
         {{"Recent/file1", "/home/jos\xc3\xa9/show.ovx"}, {"Recent/LastShow", "/a.ovx"}}},
        {"a Latin-1 file with a damaged line", "file1=/home/jos\xE9/show.ovx\n=x\n" + readable, true,
         {{"file1", "/home/jos\xc3\xa9/show.ovx"}}},
        // One that says it is UTF-8 is held to it, line by line.
        {"bytes that are not UTF-8 after a byte order mark", "\xEF\xBB\xBF" + readable + "Key=\xff\xfe\n", true,
         {}},
        {"random bytes", noise, true, {}},
        {"random bytes after the entries", readable + noise, true, {}},
        // Its entries stay in the group, read as if it were named once.
        {"a group named twice", readable + "[Look]\nA=1\n[TunnelAddresses]\nAddress2=10.0.0.8\n", true, {}},
        // Groups are the same whatever the case of their names.
        {"a group named twice in another case", readable + "[Look]\nA=1\n[tunnelADDRESSES]\nAddress2=10.0.0.8\n",
         true, {}},
        {"a nested group named twice in another case", readable + "[A/B]\nx=1\n[a/b]\ny=2\n", true,
         {{"A/B/x", "1"}, {"A/B/y", "2"}}},
        // A name given twice is the reader's to settle: the later one counts.
        {"a name given twice in another case", readable + "[Look]\nKey=1\nKEY=2\n", false, {{"Look/Key", "2"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A copy left by an earlier damage stays; the newer one is kept
        // beside it.
        for (const char* kept : {".damaged", ".damaged.1"})
            if (wxFileName::FileExists(path + kept))
                wxRemoveFile(path + kept);
        if (c.damaged)
            wxFFile(path + ".damaged", "wb").Write(wxString("older"));
        {
            wxFFile file(path, "wb");
            file.Write(c.content.data(), c.content.size());
        }
        // A store only its owner may read stays so when written back.
        ASSERT_EQ(0, ::chmod(path.utf8_str(), 0600));
        bxtest::ScriptedPrompt prompt;
        for (int open = 0; open < 2; ++open)
        {
            std::unique_ptr<wxFileConfig> config(oxOpenConfig(path));
            ASSERT_TRUE(config);
            if (c.content.find(readable) != std::string::npos)
            {
                EXPECT_EQ("/shows/tour.ovx", config->Read("LastShow", ""));
                EXPECT_EQ("10.0.0.9", config->Read("TunnelAddresses/Address1", ""));
            }
            if (c.content.find("Address2") != std::string::npos)
            {
                EXPECT_EQ("10.0.0.8", config->Read("TunnelAddresses/Address2", ""));
                EXPECT_EQ("1", config->Read("Look/A", ""));
            }
            for (const auto& read : c.reads)
                EXPECT_EQ(wxString::FromUTF8(read.second), config->Read(read.first, "<none>")) << read.first;
            config->Write("NetworkInterface", "eth0");
        }
        struct stat status = {};
        ASSERT_EQ(0, ::stat(path.utf8_str(), &status));
        EXPECT_EQ(0600u, status.st_mode & 07777u);
        // Told at the first opening, not again: the store was written back
        // with what could be read, and the file as it was kept beside it.
        ASSERT_EQ(c.damaged ? 1u : 0u, prompt.shown.size());
        if (c.damaged)
        {
            EXPECT_TRUE(prompt.shown[0].message.Contains(path)) << prompt.shown[0].message;
            EXPECT_TRUE(prompt.shown[0].message.Contains(path + ".damaged.1")) << prompt.shown[0].message;
            EXPECT_TRUE(FileBytes(path + ".damaged.1") == c.content);
            EXPECT_EQ("older", FileBytes(path + ".damaged"));
            ASSERT_EQ(0, ::stat((path + ".damaged.1").utf8_str(), &status));
            EXPECT_EQ(0600u, status.st_mode & 07777u);
        }
        else
            EXPECT_FALSE(wxFileName::FileExists(path + ".damaged.1"));
        std::unique_ptr<wxFileConfig> config(oxOpenConfig(path));
        EXPECT_EQ("eth0", config->Read("NetworkInterface", "All"));
    }

    // Lines made of the characters the reader treats specially: whatever
    // they hold, no assertion, and the store is sound once written back.
    const char alphabet[] = "[]=\\ #;\"/.ab\t\r\n\v\xc3\xa9";
    for (int round = 0; round < 500; ++round)
    {
        std::string content;
        for (int i = 0; i < 80; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            content += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        {
            wxFFile file(path, "wb");
            file.Write(content.data(), content.size());
        }
        // Each round's copy is cleared away, as copies are kept, never
        // replaced.
        for (const char* kept : {".damaged", ".damaged.1"})
            if (wxFileName::FileExists(path + kept))
                wxRemoveFile(path + kept);
        bxtest::ScriptedPrompt prompt;
        delete oxOpenConfig(path);
        const std::size_t told = prompt.shown.size();
        EXPECT_LE(told, 1u) << content;
        delete oxOpenConfig(path);
        EXPECT_EQ(told, prompt.shown.size()) << content;
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// A store that is no file the program wrote (a folder, a file of
// gigabytes, a pipe, a device, a link leading round in a loop) is not read:
// it is moved aside, the settings start from their defaults, and the
// operator is told once what it is.
TEST(ConfigStore, AStoreThatIsNotAFileOrFarTooLargeIsMovedAsideAndTheDefaultsUsed)
{
    const wxString folder = NewStoreFolder();
    const wxString path = folder + "/store.conf";
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::function<void()> check;
        // What the operator is told the store is.
        const char* told;
    };
    // What now stands at the kept name, as lstat sees it.
    const auto keptIs = [&](mode_t type) {
        struct stat status = {};
        ASSERT_EQ(0, ::lstat((path + ".damaged").utf8_str(), &status));
        EXPECT_EQ(type, status.st_mode & S_IFMT);
    };
    const Case cases[] = {
        {"a folder", [&] { ASSERT_TRUE(wxFileName::Mkdir(path)); wxFFile(path + "/inside", "wb").Write(wxString("x")); },
         [&] { EXPECT_EQ("x", FileBytes(path + ".damaged/inside")); }, "it is a folder"},
        {"a pipe", [&] { ASSERT_EQ(0, ::mkfifo(path.utf8_str(), 0600)); }, [&] { keptIs(S_IFIFO); },
         "it is not a regular file"},
        {"a link to a device", [&] { ASSERT_EQ(0, ::symlink("/dev/zero", path.utf8_str())); },
         [&] { keptIs(S_IFLNK); }, "it is not a regular file"},
        // Left where it is, the toolkit would write a file in its place.
        {"a link to itself", [&] { ASSERT_EQ(0, ::symlink("store.conf", path.utf8_str())); },
         [&] { keptIs(S_IFLNK); }, "it is a symbolic link that leads round in a loop"},
        {"a sparse file of 16 GB",
         [&] {
             wxFFile file(path, "wb");
             const std::string start = "LastShow=/shows/tour.ovx\n";
             file.Write(start.data(), start.size());
             ASSERT_EQ(0, ::ftruncate(fileno(file.fp()), static_cast<off_t>(16) << 30));
         },
         [&] {
             struct stat status = {};
             ASSERT_EQ(0, ::stat((path + ".damaged").utf8_str(), &status));
             EXPECT_EQ(static_cast<off_t>(16) << 30, status.st_size);
         },
         "it is far too large"},
        {"a file just over 4 MiB",
         [&] {
             const std::string content = "LastShow=/shows/tour.ovx\n" + std::string(4u << 20, '\n');
             wxFFile(path, "wb").Write(content.data(), content.size());
         },
         [&] { EXPECT_EQ((4u << 20) + 25, FileBytes(path + ".damaged").size()); }, "it is far too large"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.make();
        bxtest::ScriptedPrompt prompt;
        for (int open = 0; open < 2; ++open)
        {
            std::unique_ptr<wxFileConfig> config(oxOpenConfig(path));
            ASSERT_TRUE(config);
            EXPECT_EQ("<default>", config->Read("LastShow", "<default>"));
            if (open == 0)
                config->Write("NetworkInterface", "eth0");
            else
                EXPECT_EQ("eth0", config->Read("NetworkInterface", "All"));
        }
        ASSERT_EQ(1u, prompt.shown.size());
        EXPECT_TRUE(prompt.shown[0].message.Contains(path + ".damaged")) << prompt.shown[0].message;
        EXPECT_TRUE(prompt.shown[0].message.Contains(c.told)) << prompt.shown[0].message;
        c.check();
        struct stat status = {};
        if (::lstat((path + ".damaged").utf8_str(), &status) == 0 && S_ISDIR(status.st_mode))
            wxFileName::Rmdir(path + ".damaged", wxPATH_RMDIR_RECURSIVE);
        else
            wxRemoveFile(path + ".damaged");
        std::remove(path.utf8_str());
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

namespace
{
// Stands in for the system refusing to open the store (its path) or to make
// a file in its folder, for as long as it lives.
class RefusingSystem
{
public:
    RefusingSystem(const wxString& path, bool write, int error)
    {
        oxSetConfigOpenProbe([=](const wxString& asked, bool writing) {
            return asked == path && writing == write ? error : 0;
        });
    }
    ~RefusingSystem() { oxSetConfigOpenProbe(nullptr); }
};
}

// A store the system will not let the program read, or one in a folder
// that takes no file, is left as it is. The operator is told once, with the
// system's reason, that settings changed in the run are not kept, and a
// flush that would change the file does not report it written.
TEST(ConfigStore, AStoreThatCannotBeReadOrWrittenIsLeftAsItIsAndChangesAreNotReportedKept)
{
    const wxString folder = NewStoreFolder();
    const wxString path = folder + "/store.conf";
    const std::string content = "LastShow=/shows/tour.ovx\n[Recent]\nfile1=/shows/tour.ovx\nfile2=/shows/b.ovx\n";
    struct Case
    {
        const char* what;
        bool store;
        // The system refuses: reading the store (false) or writing in its
        // folder (true).
        bool write;
        int error;
        // What is read of the store.
        const char* lastShow;
    };
    const Case cases[] = {
        {"a store that cannot be read", true, false, EACCES, "<default>"},
        {"a store in a read-only folder", true, true, EROFS, "/shows/tour.ovx"},
        {"no store, in a folder without permission to write", false, true, EACCES, "<default>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.store)
            wxFFile(path, "wb").Write(content.data(), content.size());
        {
            RefusingSystem refusing(c.write ? folder : path, c.write, c.error);
            bxtest::ScriptedPrompt prompt;
            std::unique_ptr<wxFileConfig> config(oxOpenConfig(path));
            ASSERT_TRUE(config);
            ASSERT_EQ(1u, prompt.shown.size());
            const wxString& told = prompt.shown[0].message;
            EXPECT_TRUE(told.Contains(path)) << told;
            EXPECT_TRUE(told.Contains(wxSysErrorMsgStr(c.error))) << told;
            EXPECT_TRUE(told.Contains("not kept")) << told;
            EXPECT_EQ(c.lastShow, config->Read("LastShow", "<default>"));
            EXPECT_TRUE(config->Flush()) << "nothing changed, nothing to write";
            config->Write("NetworkInterface", "eth0");
            EXPECT_FALSE(config->Flush()) << "a change that is not written is not reported written";
        }
        // The store as it was, nothing beside it.
        if (c.store)
            EXPECT_TRUE(FileBytes(path) == content) << FileBytes(path);
        else
            EXPECT_FALSE(wxFileName::Exists(path));
        EXPECT_FALSE(wxFileName::Exists(path + ".damaged"));
        std::remove(path.utf8_str());
    }
    // Once the system lets it, the store reads as it was, its recent files
    // among it.
    if (::geteuid() != 0)
    {
        wxFFile(path, "wb").Write(content.data(), content.size());
        ASSERT_EQ(0, ::chmod(path.utf8_str(), 0));
        bxtest::ScriptedPrompt prompt;
        delete oxOpenConfig(path);
        EXPECT_EQ(1u, prompt.shown.size());
        ASSERT_EQ(0, ::chmod(path.utf8_str(), 0600));
        EXPECT_TRUE(FileBytes(path) == content);
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// The machine-wide store is only read. One that cannot be used (a folder,
// far too large, damaged, refused by the system) is left out and left as it
// is, and the operator is told once which it is.
TEST(ConfigStore, AnUnusableStoreForAllUsersIsLeftOutAndSaidSo)
{
    const wxString folder = NewStoreFolder();
    const wxString path = folder + "/store.conf";
    const wxString shared = folder + "/shared.conf";
    struct Case
    {
        const char* what;
        std::function<void()> make;
        // Empty when the store is read.
        const char* told;
        int refused = 0;
    };
    const std::string sound = "NetworkInterface=eth7\n";
    const Case cases[] = {
        {"sound", [&] { wxFFile(shared, "wb").Write(sound.data(), sound.size()); }, ""},
        {"a folder", [&] { ASSERT_TRUE(wxFileName::Mkdir(shared)); }, "it is a folder"},
        {"just over 4 MiB",
         [&] {
             const std::string content = sound + std::string((4u << 20) - sound.size() + 1, '\n');
             wxFFile(shared, "wb").Write(content.data(), content.size());
         },
         "it is far too large"},
        {"damaged", [&] { wxFFile(shared, "wb").Write(sound + "[Tunnel\n"); }, "is damaged"},
        {"refused by the system", [&] { wxFFile(shared, "wb").Write(sound.data(), sound.size()); }, "cannot be read",
         EACCES},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.make();
        struct stat before = {};
        ASSERT_EQ(0, ::stat(shared.utf8_str(), &before));
        std::unique_ptr<RefusingSystem> refusing;
        if (c.refused)
            refusing = std::make_unique<RefusingSystem>(shared, false, c.refused);
        bxtest::ScriptedPrompt prompt;
        {
            std::unique_ptr<wxFileConfig> config(oxOpenConfigWithShared(path, shared));
            ASSERT_TRUE(config);
            EXPECT_EQ(*c.told ? "All" : "eth7", config->Read("NetworkInterface", "All"));
        }
        if (*c.told)
        {
            ASSERT_EQ(1u, prompt.shown.size());
            EXPECT_TRUE(prompt.shown[0].message.Contains(shared)) << prompt.shown[0].message;
            EXPECT_TRUE(prompt.shown[0].message.Contains(c.told)) << prompt.shown[0].message;
        }
        else
            EXPECT_TRUE(prompt.shown.empty());
        struct stat after = {};
        ASSERT_EQ(0, ::stat(shared.utf8_str(), &after));
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_size, after.st_size);
        EXPECT_FALSE(wxFileName::Exists(shared + ".damaged"));
        if (wxFileName::DirExists(shared))
            wxFileName::Rmdir(shared, wxPATH_RMDIR_RECURSIVE);
        else
            wxRemoveFile(shared);
        std::remove(path.utf8_str());
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// A repair is written back only once it reads as meant: a line that began
// with a byte order mark would, moved to the top, make the toolkit take
// what follows as a group and hide the recent files under it.
TEST(ConfigStore, ARepairedStoreReadsAsMeantAndTheKeptOriginalSurvivesLaterStarts)
{
    const wxString folder = NewStoreFolder();
    const wxString path = folder + "/store.conf";
    const std::string original =
        "[Recent]\nnoequals\n[]\n\xEF\xBB\xBF[g] x=1\nfile1=/home/op/Main.ovx\nfile2=/home/op/B.ovx\n";
    wxFFile(path, "wb").Write(original.data(), original.size());
    bxtest::ScriptedPrompt prompt;
    for (int start = 0; start < 3; ++start)
    {
        std::unique_ptr<wxFileConfig> config(oxOpenConfig(path));
        ASSERT_TRUE(config);
        config->SetPath("/");
        wxFileHistory history;
        history.Load(*config);
        ASSERT_EQ(2u, history.GetCount()) << "start " << start;
        EXPECT_EQ("/home/op/Main.ovx", history.GetHistoryFile(0));
        EXPECT_EQ("/home/op/B.ovx", history.GetHistoryFile(1));
    }
    EXPECT_NE(0, FileBytes(path).compare(0, 3, "\xEF\xBB\xBF")) << FileBytes(path);
    // Told once; the original kept as it was, and no second copy.
    EXPECT_EQ(1u, prompt.shown.size());
    EXPECT_TRUE(FileBytes(path + ".damaged") == original);
    EXPECT_FALSE(wxFileName::Exists(path + ".damaged.1"));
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
