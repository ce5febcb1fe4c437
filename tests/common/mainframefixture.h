/*
 * A gtest fixture that runs the main frame against a throwaway configuration folder. The
 * constructor makes a fresh temporary folder, points XDG_CONFIG_HOME at it, installs the fake
 * adapter list and a file chooser that answers from m_Choices. The destructor undoes both and
 * removes the folder. A test calls Start for a frame and CloseAnswering to end it; MakeShow does
 * both around a save, for tests that need a show file on disk.
 */
#ifndef OX_TESTS_COMMON_MAINFRAMEFIXTURE_H
#define OX_TESTS_COMMON_MAINFRAMEFIXTURE_H

// A main frame started in a private configuration folder, with a scripted
// prompt, scripted file choices and a fixed adapter list.
#include "common/configstore.h"
#include "common/mainframe.h"
#include "common/networkadapters.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace bxtest
{
// Packs four octets into a host-order IPv4 address, first octet highest: Ip(192, 168, 1, 20) is
// 0xC0A80114.
constexpr std::uint32_t Ip(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

struct FakeAdapters : oxAdapterSource
{
    std::vector<oxNetworkAdapter> adapters = {{"lo", Ip(127, 0, 0, 1), Ip(255, 0, 0, 0)},
                                              {"eth0", Ip(192, 168, 1, 20), Ip(255, 255, 255, 0)},
                                              {"eth1", Ip(10, 0, 0, 5), Ip(255, 0, 0, 0)}};
    // Returns a copy of the list cut to at most max entries: with max 2, only lo and eth0.
    std::vector<oxNetworkAdapter> GetAdapters(int max) override
    {
        std::vector<oxNetworkAdapter> result = adapters;
        if (result.size() > static_cast<size_t>(max))
            result.resize(max);
        return result;
    }
};

class MainFrameTest : public testing::Test
{
protected:
    MainFrameTest()
    {
        // Takes a unique temporary file name, deletes that file and makes a folder of the same
        // name, so each test gets its own home.
        m_Home = wxFileName::CreateTempFileName("oxframe");
        wxRemoveFile(m_Home);
        wxFileName::Mkdir(m_Home);
        wxFileName::Mkdir(m_Home + "/shows");
        // The last argument 1 replaces any value already set.
        setenv("XDG_CONFIG_HOME", m_Home.utf8_str(), 1);
        oxSetAdapterSource(&m_Adapters);
        // The chooser records every message it is shown and hands out the queued choices in order;
        // once the queue is empty it returns an empty string. The previous chooser is kept so the
        // destructor can put it back.
        m_PreviousChooser = oxSetFileChooser([this](wxWindow*, const wxString& message, const wxString&, bool) {
            m_ChooserMessages.push_back(message);
            if (m_Choices.empty())
                return wxString();
            const wxString choice = m_Choices.front();
            m_Choices.pop_front();
            return choice;
        });
    }
    ~MainFrameTest() override
    {
        // Deletes the frame only while it is still the global main frame; CloseAnswering clears
        // m_Frame once the frame has gone.
        if (m_Frame && g_MainFrame == m_Frame)
            delete m_Frame;
        oxSetFileChooser(m_PreviousChooser);
        oxSetAdapterSource(nullptr);
        wxFileName::Rmdir(m_Home, wxPATH_RMDIR_RECURSIVE);
    }

    oxOrvaneControlFrame* Start()
    {
        m_Frame = new oxOrvaneControlFrame(nullptr, wxID_ANY, "Orvane Control");
        return m_Frame;
    }
    // Closes with the given answer to "Save Changes?"; true when the frame
    // went away.
    bool CloseAnswering(int answer)
    {
        m_Prompt.Answer(answer);
        // Close(false) lets the frame veto the close; ProcessIdle runs the deferred destruction,
        // so g_MainFrame then shows whether the frame went away.
        m_Frame->Close(false);
        wxTheApp->ProcessIdle();
        if (g_MainFrame == m_Frame)
            return false;
        m_Frame = nullptr;
        return true;
    }
    wxString ConfigValue(const wxString& key)
    {
        std::unique_ptr<wxFileConfig> config(oxOpenConfig(oxDefaultConfigPath()));
        return config->Read(key, "<none>");
    }
    void SetConfigValue(const wxString& key, const wxString& value)
    {
        std::unique_ptr<wxFileConfig> config(oxOpenConfig(oxDefaultConfigPath()));
        config->Write(key, value);
    }
    static void AddUser(unsigned int id, const wxString& name)
    {
        auto* user = new oxOrvaneUser();
        user->SetID(id);
        user->SetUserName(name);
        g_UserPool->Add(user);
    }
    // A show file with two users, saved by a frame that is then closed.
    wxString MakeShow(const wxString& name)
    {
        Start();
        AddUser(1, "Director");
        AddUser(2, "Camera");
        const wxString path = m_Home + "/shows/" + name + ".ovx";
        EXPECT_TRUE(m_Frame->SaveFile(path));
        EXPECT_TRUE(CloseAnswering(wxNO));
        // Drops the prompts shown while making the show, so the test sees only its own.
        m_Prompt.shown.clear();
        return path;
    }
    void Command(int id)
    {
        // Sends the id through the frame's handler chain, as a menu click would.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_Frame);
        m_Frame->ProcessWindowEvent(event);
    }
    std::vector<wxString> Captions() const
    {
        std::vector<wxString> captions;
        for (const auto& shown : m_Prompt.shown)
            captions.push_back(shown.caption);
        return captions;
    }

    bxtest::ScriptedPrompt m_Prompt;
    FakeAdapters m_Adapters;
    oxFileChooser m_PreviousChooser;
    std::deque<wxString> m_Choices;
    std::vector<wxString> m_ChooserMessages;
    wxString m_Home;
    oxOrvaneControlFrame* m_Frame = nullptr;
};


// Runs the event loop for about ms milliseconds.
inline void RunLoopFor(long ms)
{
    wxStopWatch watch;
    // Each pass yields and then sleeps 5 ms, so the wait can run over ms by about one pass.
    while (watch.Time() < ms)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

} // namespace bxtest

#endif
