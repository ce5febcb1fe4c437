// The frame's device handling without windows: which ACN results make or
// change devices, the connected count, what an edited property means, and
// the send, load and receive sequences, against a recording host.
#include "common/configstamp.h"
#include "common/devicehandling.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/acn/acnevent.h"
#include "library/acn/acncomponentinfo.h"
#include "library/object/clock.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/common/silentcrowdsimulation.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using bxtest::GlobalPoolsTest;

// Two component identifiers and a device class other than the intercom class, in UUID text form;
// the tests only compare them for equality with each other and with oxDEVICE_CLASS_UUID.
const char* const CID_A = "11111111-2222-3333-4444-555555555555";
const char* const CID_B = "66666666-7777-8888-9999-AAAAAAAAAAAA";
const char* const OTHER_CLASS = "A12BB1A1-AF48-4021-B4D0-C9AA3433223E";

// Builds the component info a locate result carries, with the intercom class unless another is
// given; a text that does not parse fails the test through EXPECT_TRUE, yet the info is returned
// all the same.
bxAcnComponentInfo Located(const char* cid, const char* dcid = oxDEVICE_CLASS_UUID)
{
    bxAcnComponentInfo info;
    EXPECT_TRUE(info.SetCid(cid));
    EXPECT_TRUE(info.SetDcid(dcid));
    return info;
}

// Stands in for the frame: records every call and answers from fields.
class RecordingHost : public oxDeviceHandlingHost
{
public:
    // Answers from the CIDs JoinSession stored, comparing each stored CID byte for byte with the
    // one asked about; this is what stops a component located a second time from being made into a
    // second device.
    bool IsInSession(const std::uint8_t* cid) override
    {
        for (const auto& c : session)
            if (std::equal(c.begin(), c.end(), cid))
                return true;
        return false;
    }
    // The device is a bare bxObjectWithProperties and is not put in any pool here; its CID is kept
    // under the device pointer so that JoinSession can later enter that CID into the session.
    bxObjectWithProperties* CreateDevice(const bxAcnComponentInfo& info) override
    {
        auto* device = new bxObjectWithProperties(nullptr);
        created.push_back(device);
        cids[device] = std::vector<std::uint8_t>(info.m_Cid, info.m_Cid + bxACN_UUID_SIZE);
        calls.push_back("create");
        return device;
    }
    void ObserveDevice(bxObjectWithProperties*) override { calls.push_back("observe"); }
    void JoinSession(bxObjectWithProperties* device) override
    {
        session.push_back(cids[device]);
        calls.push_back("join");
    }
    void SetDeviceStatus(bxObjectWithProperties* device, int status) override
    {
        statuses[device] = status;
        calls.push_back("status " + std::to_string(status));
    }
    void UpdateDeviceCount() override { calls.push_back("count"); }

    const wxString& GetCurrentPath() override { return path; }
    // Runs whileBusy as the event loop of a save dialog would; an empty saveChoosesPath stands for
    // a cancelled save and returns false, otherwise the chosen path becomes the current one, so
    // GetCurrentPath is no longer empty afterwards.
    bool Save() override
    {
        calls.push_back("save");
        if (whileBusy)
            whileBusy();
        if (saveChoosesPath.empty())
            return false;
        path = saveChoosesPath;
        return true;
    }
    // Copies g_ConfigTimeStamp at the moment of encoding, so a test can check the stamp was
    // settled before the image was built; a non-empty encodeError makes the encode fail with that
    // text.
    bool EncodeImage(std::vector<std::uint8_t>& image, wxString& error) override
    {
        calls.push_back("encode");
        encodedStamp = g_ConfigTimeStamp;
        if (!encodeError.empty())
        {
            error = encodeError;
            return false;
        }
        image = {1, 2, 3};
        return true;
    }
    bxAcnRemoteComponentSdt* GetSelectedDeviceComponent() override { return selected; }
    // Keeps the buttons offered so tests can count them, lets whileBusy change the selection as
    // the question's event loop could, then returns the scripted answer.
    int AskSendTarget(const std::vector<oxSendButton>& shown) override
    {
        buttons = shown;
        calls.push_back("ask");
        if (whileBusy)
            whileBusy();
        return answer;
    }
    // The recorded text reads "all" for a null target and adds " reload" when asked to reload,
    // e.g. "upload selected" or "upload all reload".
    void StartUpload(bxAcnRemoteComponentSdt* target, const std::vector<std::uint8_t>& image, bool reload) override
    {
        calls.push_back(std::string("upload ") + (target ? "selected" : "all") + (reload ? " reload" : ""));
        uploaded = image;
    }
    // Tells only whether the component passed on is the one GetSelectedDeviceComponent returned at
    // the time of the download.
    void StartDownload(bxAcnRemoteComponentSdt* component) override
    {
        calls.push_back(component == selected ? "download selected" : "download other");
    }
    // Records the length it was given; a non-empty decodeError fails with that text and leaves
    // stamp and name untouched, otherwise the scripted stamp and name are handed back.
    bool DecodeImage(const std::uint8_t*, std::size_t length, std::uint32_t& stamp, wxString& name,
                     wxString& error) override
    {
        calls.push_back("decode " + std::to_string(length));
        if (!decodeError.empty())
        {
            error = decodeError;
            return false;
        }
        stamp = decodedStamp;
        name = decodedName;
        return true;
    }
    void RefreshAfterDownload() override { calls.push_back("refresh"); }
    void SetCurrentFile(const wxString& newPath, const wxString& newName) override
    {
        path = newPath;
        name = newName;
        calls.push_back("file");
    }

    // Every host call in order; tests compare the whole list, so an extra or missing call fails
    // them.
    std::vector<std::string> calls;
    std::vector<std::vector<std::uint8_t>> session;
    std::vector<bxObjectWithProperties*> created;
    std::map<bxObjectWithProperties*, std::vector<std::uint8_t>> cids;
    std::map<bxObjectWithProperties*, int> statuses;
    // A non-empty path, so a send goes ahead without a save first; the tests that need a save
    // clear it.
    wxString path = "/shows/main.ovx";
    wxString name = "main";
    // Empty means the save is cancelled; a value is the path the save dialog would choose.
    wxString saveChoosesPath;
    wxString encodeError;
    wxString decodeError;
    std::uint32_t decodedStamp = 0x5C6E1234;
    // A Windows-style path with folder and extension, which the applied image must reduce to "Tour
    // 2026".
    wxString decodedName = "C:\\Shows\\Tour 2026.ovx";
    bxAcnRemoteComponentSdt* selected = nullptr;
    // The answer AskSendTarget returns; by default every send reaches all devices.
    int answer = oxSEND_TO_ALL;
    std::vector<oxSendButton> buttons;
    std::vector<std::uint8_t> uploaded;
    std::uint32_t encodedStamp = 0;
    // What happens in the event loop the send question or the save runs.
    std::function<void()> whileBusy;
};

// Any non-null pointer stands for a selected device's component; the
// sequences only pass it on.
bxAcnRemoteComponentSdt* const SOME_COMPONENT = reinterpret_cast<bxAcnRemoteComponentSdt*>(0x1000);

// Each test gets a fresh recording host and a scripted prompt; the tests read the questions and
// messages from m_Prompt.shown and set its answers with Answer before the call that asks.
class DeviceHandlingTest : public GlobalPoolsTest
{
protected:
    RecordingHost m_Host;
    bxtest::ScriptedPrompt m_Prompt;
};

// The steps run in order against one host, so each step sees the devices the earlier ones made;
// the pool and the session must grow together, one device per distinct intercom CID.
TEST_F(DeviceHandlingTest, LocatedComponentsBecomeDevicesOnce)
{
    const struct
    {
        const char* what;
        const char* cid;
        const char* dcid;
        size_t devices;
    } steps[] = {
        {"a new intercom device", CID_A, oxDEVICE_CLASS_UUID, 1},
        {"the same component located again", CID_A, oxDEVICE_CLASS_UUID, 1},
        {"another device class", CID_B, OTHER_CLASS, 1},
        {"a second intercom device", CID_B, oxDEVICE_CLASS_UUID, 2},
    };
    for (const auto& step : steps)
    {
        // Event code 1 is the one these tests pass with a located component.
        oxHandleAcnEvent(m_Host, 1, Located(step.cid, step.dcid), nullptr);
        EXPECT_EQ(g_DevicePool->GetCount(), step.devices) << step.what;
        EXPECT_EQ(m_Host.session.size(), step.devices) << step.what;
    }
    // Only two creates: the repeated CID is found in the session and the other class is turned
    // away before CreateDevice is ever called.
    EXPECT_EQ(m_Host.calls,
              (std::vector<std::string>{"create", "observe", "join", "create", "observe", "join"}));
    // The device class compares all 16 bytes: the last differs above.
    EXPECT_FALSE(oxIsIntercomDeviceClass(Located(CID_A, OTHER_CLASS).m_Dcid));
    EXPECT_TRUE(oxIsIntercomDeviceClass(Located(CID_A).m_Dcid));
    // A null class is not the intercom class, rather than being read.
    EXPECT_FALSE(oxIsIntercomDeviceClass(nullptr));
}

TEST_F(DeviceHandlingTest, ADeviceThePoolRefusesNeverJoinsTheSession)
{
    // Swapped for a pool that, as the counts below show, holds a single device.
    delete g_DevicePool;
    g_DevicePool = new bxPool(1);
    oxHandleAcnEvent(m_Host, 1, Located(CID_A), nullptr);
    ASSERT_EQ(g_DevicePool->GetCount(), 1u);
    // The second device is created but refused by the full pool, so the calls end at "create" with
    // no observe or join.
    oxHandleAcnEvent(m_Host, 1, Located(CID_B), nullptr);
    EXPECT_EQ(g_DevicePool->GetCount(), 1u);
    EXPECT_EQ(m_Host.session.size(), 1u);
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"create", "observe", "join", "create"}));
    // Located again once there is room, it comes in.
    g_DevicePool->Clear(false, true);
    // Because the refused device never joined the session, CID_B is not known and a new locate
    // makes it again.
    oxHandleAcnEvent(m_Host, 1, Located(CID_B), nullptr);
    EXPECT_EQ(m_Host.session.size(), 2u);
}

TEST_F(DeviceHandlingTest, AForgottenComponentTakesItsDeviceAlong)
{
    const bxAcnComponentInfo a = Located(CID_A);
    const bxAcnComponentInfo b = Located(CID_B);
    // Made directly rather than through the host, so no "create" is recorded; deviceA is also
    // selected and still goes when its component is forgotten.
    auto* deviceA = new oxOrvaneDevice(nullptr, &a);
    auto* deviceB = new oxOrvaneDevice(nullptr, &b);
    ASSERT_TRUE(g_DevicePool->Add(deviceA, false));
    ASSERT_TRUE(g_DevicePool->Add(deviceB, false));
    deviceA->SetSelected(true, false);
    const struct
    {
        const char* what;
        const char* cid;
        std::vector<bxObjectWithProperties*> left;
    } steps[] = {
        {"a component no device was made for", "99999999-2222-3333-4444-555555555555", {deviceA, deviceB}},
        {"the first device's component", CID_A, {deviceB}},
        {"the same again", CID_A, {deviceB}},
    };
    for (const auto& step : steps)
    {
        // An unknown CID and a CID whose device is already gone both leave the pool as it is, yet
        // every forgotten event recounts, giving three "count" calls.
        oxHandleAcnEvent(m_Host, bxAcnEvent::COMPONENT_FORGOTTEN, Located(step.cid), nullptr);
        EXPECT_EQ(*g_DevicePool->GetList(), step.left) << step.what;
    }
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"count", "count", "count"}));
    EXPECT_TRUE(m_Host.created.empty()) << "nothing is made for it";
}

TEST_F(DeviceHandlingTest, SessionEventsSetTheStatusAndRecount)
{
    // A device that is never in the pool, so the test also shows that session events do not add
    // devices: the pool is still empty at the end.
    bxObjectWithProperties device(nullptr);
    const struct
    {
        int code;
        std::vector<std::string> calls;
    } cases[] = {
        {2, {"status 1", "count"}}, {3, {"status 0", "count"}}, {4, {"status 2", "count"}}, {5, {}}, {99, {}},
    };
    for (const auto& c : cases)
    {
        m_Host.calls.clear();
        oxHandleAcnEvent(m_Host, c.code, bxAcnComponentInfo(), &device);
        EXPECT_EQ(m_Host.calls, c.calls) << c.code;
        // Without a device nothing happens at all.
        m_Host.calls.clear();
        oxHandleAcnEvent(m_Host, c.code, bxAcnComponentInfo(), nullptr);
        EXPECT_TRUE(m_Host.calls.empty()) << c.code;
    }
    EXPECT_TRUE(g_DevicePool->GetList()->empty());
}

TEST(DeviceCount, TextAndFreezing)
{
    EXPECT_EQ(oxDeviceCountText(0), "0 Devices Connected");
    EXPECT_EQ(oxDeviceCountText(1), "1 Device Connected");
    EXPECT_EQ(oxDeviceCountText(2), "2 Devices Connected");

    // Traced: Request(0) passes; Request(1) is refused and leaves the gate frozen, so the next
    // Request(0) is dropped; Request(2) unfreezes and passes, after which Request(0) passes again.
    oxDeviceCountGate gate;
    EXPECT_TRUE(gate.Request(0));
    EXPECT_FALSE(gate.Request(1));
    EXPECT_FALSE(gate.Request(0)) << "dropped while frozen";
    EXPECT_TRUE(gate.Request(2)) << "unfreezing recounts";
    EXPECT_TRUE(gate.Request(0));
}

TEST_F(GlobalPoolsTest, OnlyConnectedDevicesCount)
{
    std::map<bxObjectWithProperties*, int> status;
    // Two of the four devices are connected; the status of each comes from the map through the
    // lambda, not from the device.
    for (int s : {oxDEVICE_CONNECTED, oxDEVICE_LOST, oxDEVICE_DISCONNECTED, oxDEVICE_CONNECTED})
    {
        auto* device = new bxObjectWithProperties(nullptr);
        status[device] = s;
        g_DevicePool->Add(device);
    }
    EXPECT_EQ(oxCountConnected(g_DevicePool, [&](bxObjectWithProperties* d) { return status[d]; }), 2);
    // A null pool counts as no devices instead of being walked.
    EXPECT_EQ(oxCountConnected(nullptr, [&](bxObjectWithProperties* d) { return status[d]; }), 0);
}

TEST(PropertyChange, DeviceEditsGoToTheDeviceOthersRenewTheStamp)
{
    const struct
    {
        const char* sender;
        int code;
        // The sender is matched by its exact class name: "oxOrvaneDeviceX" is treated as any other
        // object and renews the stamp.
        oxPropertyChangeAction action;
    } cases[] = {
        {"oxOrvaneDevice", 241, oxPropertyChangeAction::SEND_TO_DEVICE},
        {"oxOrvaneDevice", oxUSER_STATUS_NOTICE, oxPropertyChangeAction::SEND_TO_DEVICE},
        {"oxOrvaneUser", -1, oxPropertyChangeAction::RENEW_TIME_STAMP},
        {"oxOrvaneUser", 3, oxPropertyChangeAction::RENEW_TIME_STAMP},
        {"oxOrvaneUser", oxUSER_STATUS_NOTICE, oxPropertyChangeAction::NONE},
        {"oxOrvaneGroup", 7, oxPropertyChangeAction::RENEW_TIME_STAMP},
        {"oxOrvaneDeviceX", 7, oxPropertyChangeAction::RENEW_TIME_STAMP},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oxClassifyPropertyChange(c.sender, c.code), c.action) << c.sender << " " << c.code;
}

TEST(SendDecision, ButtonsAnswersAndReloadFlags)
{
    // Cancel always comes first and "To All Devices" last, as the default; the selected-device
    // button appears in the middle only when a device is selected, and is not the default.
    const auto without = oxSendButtons(false);
    ASSERT_EQ(without.size(), 2u);
    EXPECT_EQ(without[0].label, "Cancel");
    EXPECT_EQ(without[0].index, oxSEND_CANCEL);
    EXPECT_EQ(without[1].label, "To All Devices");
    EXPECT_EQ(without[1].index, oxSEND_TO_ALL);
    EXPECT_TRUE(without[1].isDefault);
    const auto with = oxSendButtons(true);
    ASSERT_EQ(with.size(), 3u);
    EXPECT_EQ(with[1].label, "Only Selected Device");
    EXPECT_EQ(with[1].index, oxSEND_TO_SELECTED);
    EXPECT_FALSE(with[1].isDefault);
    EXPECT_EQ(with[2].index, oxSEND_TO_ALL);

    const struct
    {
        int answer;
        bool selected;
        oxSendTarget target;
    } answers[] = {
        {oxSEND_CANCEL, true, oxSendTarget::NOTHING},       {-1, true, oxSendTarget::NOTHING},
        {oxSEND_TO_ALL, false, oxSendTarget::ALL_DEVICES},  {oxSEND_TO_ALL, true, oxSendTarget::ALL_DEVICES},
        {oxSEND_TO_SELECTED, true, oxSendTarget::SELECTED_DEVICE},
        {oxSEND_TO_SELECTED, false, oxSendTarget::NOTHING}, {7, true, oxSendTarget::NOTHING},
    };
    for (const auto& a : answers)
        EXPECT_EQ(oxSendTargetFor(a.answer, a.selected), a.target) << a.answer << " " << a.selected;

    // The menu entries fix the reload flag whatever the second argument; only the tool button
    // takes it from the second argument.
    EXPECT_FALSE(oxReloadFor(oxSendEntry::MENU_SEND, false));
    EXPECT_FALSE(oxReloadFor(oxSendEntry::MENU_SEND, true));
    EXPECT_TRUE(oxReloadFor(oxSendEntry::MENU_SEND_RELOAD, false));
    EXPECT_TRUE(oxReloadFor(oxSendEntry::MENU_SEND_RELOAD, true));
    EXPECT_FALSE(oxReloadFor(oxSendEntry::TOOL_SEND, false));
    EXPECT_TRUE(oxReloadFor(oxSendEntry::TOOL_SEND, true));
}

TEST_F(DeviceHandlingTest, SendGoesWhereTheAnswerSays)
{
    const struct
    {
        bxAcnRemoteComponentSdt* selected;
        int answer;
        bool reload;
        std::string upload;
    } cases[] = {
        {nullptr, oxSEND_TO_ALL, false, "upload all"},
        {SOME_COMPONENT, oxSEND_TO_ALL, true, "upload all reload"},
        {SOME_COMPONENT, oxSEND_TO_SELECTED, false, "upload selected"},
        {SOME_COMPONENT, oxSEND_CANCEL, true, ""},
        {nullptr, -1, false, ""},
    };
    // Every send encodes before it asks, and uploads only when the answer names a target; three
    // buttons are offered exactly when a device is selected.
    for (const auto& c : cases)
    {
        m_Host.calls.clear();
        m_Host.selected = c.selected;
        m_Host.answer = c.answer;
        oxSendConfigToDevices(m_Host, c.reload);
        std::vector<std::string> expected{"encode", "ask"};
        if (!c.upload.empty())
            expected.push_back(c.upload);
        EXPECT_EQ(m_Host.calls, expected) << c.answer;
        EXPECT_EQ(m_Host.buttons.size(), c.selected ? 3u : 2u);
    }
    // An ordinary send shows no message.
    EXPECT_TRUE(m_Prompt.shown.empty());
}

// The send question and the save before a load run the event loop, in which
// the selected device can go (and another be selected): nothing is sent to
// or loaded from any device then, and the operator is told.
TEST_F(DeviceHandlingTest, ASelectedDeviceGoneWhileAskedIsSentNothing)
{
    // A second non-null pointer that is never dereferenced, standing for a different selected
    // device.
    bxAcnRemoteComponentSdt* const another = reinterpret_cast<bxAcnRemoteComponentSdt*>(0x2000);
    auto* device = new bxObjectWithProperties(nullptr);
    // Reselected in each case, because a load that starts deselects the devices.
    g_DevicePool->Add(device);
    const struct
    {
        const char* what;
        bool load;
        bxAcnRemoteComponentSdt* selectedAfter;
        std::vector<std::string> calls;
    } cases[] = {
        {"send, the device went", false, nullptr, {"encode", "ask"}},
        {"send, another device selected", false, another, {"encode", "ask"}},
        {"send, still there", false, SOME_COMPONENT, {"encode", "ask", "upload selected"}},
        {"load, the device went", true, nullptr, {"save"}},
        {"load, still there", true, SOME_COMPONENT, {"save", "download selected"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Host.calls.clear();
        m_Prompt.shown.clear();
        m_Host.selected = SOME_COMPONENT;
        // The selection changes inside the question or the save, after the sequence has first read
        // it.
        m_Host.whileBusy = [&] { m_Host.selected = c.selectedAfter; };
        m_Host.answer = oxSEND_TO_SELECTED;
        m_Host.saveChoosesPath = "/shows/main.ovx";
        device->SetSelected(true, false);
        // Both a missing selection and a different one count as the device having gone.
        const bool gone = c.selectedAfter != SOME_COMPONENT;
        if (c.load)
        {
            m_Prompt.Answer(wxYES);
            EXPECT_EQ(oxLoadFromDevice(m_Host), !gone);
        }
        else
        {
            EXPECT_EQ(oxSendConfigToDevices(m_Host, false),
                      gone ? oxSendTarget::NOTHING : oxSendTarget::SELECTED_DEVICE);
        }
        EXPECT_EQ(m_Host.calls, c.calls);
        // A load always asks "Save changes first?" once; the device-gone notice adds one more
        // message.
        const std::size_t questions = c.load ? 1 : 0;
        ASSERT_EQ(m_Prompt.shown.size(), questions + (gone ? 1 : 0));
        if (gone)
        {
            EXPECT_EQ(m_Prompt.shown.back().message, oxDeviceGoneText(c.load));
            EXPECT_TRUE(m_Prompt.shown.back().message.Contains("no longer listed"));
        }
    }
}

// The devices a send did not reach are listed by name as the lists sort
// names, whatever order they dropped out in; the first twenty by name are
// named.
TEST(UploadFailures, AreListedByName)
{
    const struct
    {
        const char* what;
        std::vector<wxString> arrived;
        wxString listed;
    } cases[] = {
        {"numbers by value", {"Pack 10", "Pack 2", "Pack 1"}, "\"Pack 1\"|\"Pack 2\"|\"Pack 10\""},
        {"texts by character", {"Stage", "Booth", "FOH"}, "\"Booth\"|\"FOH\"|\"Stage\""},
    };
    for (const auto& c : cases)
    {
        std::vector<oxUploadFailure> failures;
        for (const wxString& name : c.arrived)
            failures.push_back({name, "lost"});
        wxString listed;
        // Only the lines that begin with a quote name a device; the part before the colon is taken
        // and joined with '|' to compare the order.
        for (const wxString& line : wxSplit(oxUploadFailuresText(failures), '\n'))
            if (line.StartsWith("\""))
                listed += (listed.empty() ? "" : "|") + line.BeforeFirst(':');
        EXPECT_EQ(listed, c.listed) << c.what;
    }
    // Of 30, the twenty that come first by name are named, the rest counted.
    std::vector<oxUploadFailure> many;
    // Added from 30 down to 1, so the listing has to sort them itself: numbers sort by value, 1
    // through 20 are named and the remaining 10 are counted.
    for (int i = 30; i >= 1; --i)
        many.push_back({wxString::Format("Pack %d", i), "lost"});
    const wxString text = oxUploadFailuresText(many);
    EXPECT_NE(text.Find("\"Pack 1\": lost\n\"Pack 2\": lost"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("\"Pack 20\""), wxNOT_FOUND) << text;
    EXPECT_EQ(text.Find("\"Pack 21\""), wxNOT_FOUND) << text;
    EXPECT_TRUE(text.EndsWith("\nand 10 more")) << text;
}

TEST_F(DeviceHandlingTest, AConfigurationNeverEditedGetsAStampWhenFirstSent)
{
    // Stamp 0 is what no device can be current with.
    const struct
    {
        std::uint32_t before;
        bool renewed;
    } cases[] = {{0, true}, {0x5C6E1234, false}};
    // With a stamp of 0 the send makes a new non-zero stamp before encoding; a stamp already set
    // is kept; in both cases the encoded image carries the stamp then current.
    for (const auto& c : cases)
    {
        g_ConfigTimeStamp = c.before;
        oxSendConfigToDevices(m_Host, false);
        EXPECT_EQ(g_ConfigTimeStamp != c.before, c.renewed) << c.before;
        EXPECT_NE(g_ConfigTimeStamp, 0u);
        EXPECT_EQ(m_Host.encodedStamp, g_ConfigTimeStamp) << "the image carries the stamp";
    }
    // Sent again, it keeps the stamp it was given.
    g_ConfigTimeStamp = 0;
    oxSendConfigToDevices(m_Host, false);
    const std::uint32_t given = g_ConfigTimeStamp;
    oxSendConfigToDevices(m_Host, false);
    EXPECT_EQ(g_ConfigTimeStamp, given);
}

TEST_F(DeviceHandlingTest, SendWithoutAFileSavesFirstOrStops)
{
    // Without a current path the send saves first; this save is cancelled, so the send stops after
    // "save" and says why.
    m_Host.path.clear();
    EXPECT_EQ(oxSendConfigToDevices(m_Host, false), oxSendTarget::NOTHING);
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"save"}));
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(m_Prompt.shown[0].message, "Configration Needs to be saved before it can be send");
    EXPECT_EQ(m_Prompt.shown[0].caption, "Message");

    m_Host.calls.clear();
    m_Host.saveChoosesPath = "/shows/new.ovx";
    // Once the save chooses a path, the same call goes on to encode, ask and upload.
    EXPECT_EQ(oxSendConfigToDevices(m_Host, false), oxSendTarget::ALL_DEVICES);
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"save", "encode", "ask", "upload all"}));
}

TEST_F(DeviceHandlingTest, AnImageThatCannotBeBuiltIsExplainedAndNothingIsSent)
{
    // A failed encode ends the send before the question, and its text reaches the operator.
    m_Host.encodeError = "User 12: the name does not fit";
    m_Host.selected = SOME_COMPONENT;
    EXPECT_EQ(oxSendConfigToDevices(m_Host, true), oxSendTarget::NOTHING);
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"encode"}));
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_TRUE(m_Prompt.shown[0].message.Contains("User 12: the name does not fit"));
}

// Names the devices hold shorter are told before anything is sent: how
// many and which, with what is kept; the operator may stop the send there.
TEST_F(DeviceHandlingTest, NamesTheDevicesHoldShorterAreToldBeforeTheSendAndMayStopIt)
{
    auto* user = new oxOrvaneUser(nullptr);
    user->SetID(7);
    // A 255-character name; the message shows its first 40 characters followed by "..." and says
    // 235 are kept.
    user->SetUserName(wxString('x', 255));
    g_UserPool->Add(user);
    m_Host.answer = oxSEND_TO_ALL;

    // Answering no stops the send after encoding and before the target question.
    m_Prompt.Answer(wxNO);
    EXPECT_EQ(oxSendConfigToDevices(m_Host, false), oxSendTarget::NOTHING);
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"encode"}));
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ("The devices will hold one name shorter than it is:\nuser 7 \"" + wxString('x', 40) +
                  "...\": 235 of its 255 characters are kept\n\nSend the configuration all the same?",
              m_Prompt.shown[0].message);
    EXPECT_EQ("Sending configuration to devices", m_Prompt.shown[0].caption);
    EXPECT_TRUE(m_Prompt.shown[0].style & wxYES_NO);

    m_Host.calls.clear();
    m_Prompt.Answer(wxYES);
    EXPECT_EQ(oxSendConfigToDevices(m_Host, false), oxSendTarget::ALL_DEVICES);
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"encode", "ask", "upload all"}));
    // Two messages in all: the yes answer adds only the new warning, no other message.
    EXPECT_EQ(m_Prompt.shown.size(), 2u);

    // A name the devices hold whole is not told of.
    user->SetUserName(wxString('x', 235));
    m_Host.calls.clear();
    EXPECT_EQ(oxSendConfigToDevices(m_Host, false), oxSendTarget::ALL_DEVICES);
    EXPECT_EQ(m_Prompt.shown.size(), 2u);
    delete g_GenericSetting;
    g_GenericSetting = nullptr;
}

TEST_F(DeviceHandlingTest, LoadFromDeviceAsksAndDeselectsTheDevices)
{
    auto* device = new bxObjectWithProperties(nullptr);
    g_DevicePool->Add(device);

    // No device selected: told so, nothing asked.
    EXPECT_FALSE(oxLoadFromDevice(m_Host));
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(m_Prompt.shown[0].message, "No device selected");
    EXPECT_TRUE(m_Host.calls.empty());

    m_Host.selected = SOME_COMPONENT;
    const struct
    {
        int answer;
        bool saves;
        bool started;
        std::vector<std::string> calls;
    } cases[] = {
        {wxCANCEL, true, false, {}},
        {wxNO, true, true, {"download selected"}},
        {wxYES, true, true, {"save", "download selected"}},
        {wxYES, false, false, {"save"}}, // the save was cancelled
    };
    for (const auto& c : cases)
    {
        m_Host.calls.clear();
        m_Prompt.shown.clear();
        m_Host.saveChoosesPath = c.saves ? "/shows/main.ovx" : "";
        device->SetSelected(true, false);
        m_Prompt.Answer(c.answer);
        EXPECT_EQ(oxLoadFromDevice(m_Host), c.started) << c.answer;
        EXPECT_EQ(m_Host.calls, c.calls) << c.answer;
        ASSERT_EQ(m_Prompt.shown.size(), 1u);
        EXPECT_EQ(m_Prompt.shown[0].message, "Save changes first?");
        EXPECT_EQ(m_Prompt.shown[0].caption, "Loading configuration from device");
        EXPECT_EQ(device->IsSelected(), !c.started) << c.answer;
    }
}

TEST_F(DeviceHandlingTest, AGoodImageReplacesTheConfigurationAndLeavesNoFile)
{
    g_ConfigTimeStamp = 77;
    const std::uint8_t image[] = {9, 9, 9, 9};
    // A good image is decoded, the file name set, then the views refreshed, in that order.
    EXPECT_TRUE(oxApplyReceivedImage(m_Host, image, sizeof image));
    // The views compare the devices with the new name, not the old one.
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"decode 4", "file", "refresh"}));
    // The stamp is the one decoded from the image, the path is cleared, and the name is the
    // decoded path reduced to "Tour 2026".
    EXPECT_EQ(g_ConfigTimeStamp, 0x5C6E1234u);
    EXPECT_TRUE(m_Host.path.empty()) << "Save must ask where to save";
    EXPECT_EQ(m_Host.name, "Tour 2026");
    EXPECT_TRUE(m_Prompt.shown.empty());
}

TEST_F(DeviceHandlingTest, ARefusedImageChangesNothing)
{
    g_ConfigTimeStamp = 77;
    m_Host.decodeError = "wrong checksum";
    const std::uint8_t image[] = {1};
    // A refused image changes neither stamp, path nor name, and its error reaches the operator.
    EXPECT_FALSE(oxApplyReceivedImage(m_Host, image, sizeof image));
    EXPECT_EQ(m_Host.calls, (std::vector<std::string>{"decode 1"}));
    EXPECT_EQ(g_ConfigTimeStamp, 77u);
    EXPECT_EQ(m_Host.path, "/shows/main.ovx");
    EXPECT_EQ(m_Host.name, "main");
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_TRUE(m_Prompt.shown[0].message.Contains("wrong checksum"));

    m_Host.calls.clear();
    // Null data of length zero is turned away before DecodeImage is called.
    EXPECT_FALSE(oxApplyReceivedImage(m_Host, nullptr, 0));
    EXPECT_TRUE(m_Host.calls.empty());
}

TEST(PlainFileName, FolderExtensionAndUnsafeCharactersGo)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"Tour", "Tour"},
        {"/home/show/Tour.ovx", "Tour"},
        {"C:\\Shows\\Tour.ovx", "Tour"},
        {"../../etc/passwd", "passwd"},
        {"..", ""},
        {"", ""},
        {".hidden", ".hidden"},
        {"a.b.ovx", "a.b"},
        {"Act: 1?", "Act_ 1_"},
        {"line\nbreak", "line_break"},
        {"dir/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oxPlainFileName(c.in), wxString(c.out)) << c.in;
}

// Components dropped after their joins kept failing are held back from
// becoming devices again: a minute at first, twice as long each time they
// are dropped again, at most 15 minutes; the list stays bounded and keeps
// the components held back longest.
TEST(UnansweredComponents, HoldGrowsEndsAndStaysBounded)
{
    oxUnansweredComponents held;
    // Two CIDs that differ only in their first byte; the remaining bytes are zero.
    std::uint8_t a[bxACN_UUID_SIZE] = {0xA1};
    std::uint8_t b[bxACN_UUID_SIZE] = {0xB2};
    constexpr std::int64_t MINUTE = 60000;
    struct Step
    {
        std::int64_t droppedAt;
        std::int64_t heldUntil;
    };
    // Each hold is counted from the drop: 1, 2, 4 and 8 minutes, then capped at 15, so for example
    // a drop at 7 minutes holds until 15 and a drop at 15 until 30.
    const Step steps[] = {
        {0, MINUTE},
        {MINUTE, 3 * MINUTE},
        {3 * MINUTE, 7 * MINUTE},
        {7 * MINUTE, 15 * MINUTE},
        {15 * MINUTE, 30 * MINUTE},
        {30 * MINUTE, 45 * MINUTE},
        {45 * MINUTE, 60 * MINUTE},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.droppedAt);
        held.HoldBack(a, step.droppedAt);
        EXPECT_TRUE(held.IsHeldBack(a, step.droppedAt));
        // The hold ends at heldUntil itself: held one millisecond before it, free at it.
        EXPECT_TRUE(held.IsHeldBack(a, step.heldUntil - 1));
        EXPECT_FALSE(held.IsHeldBack(a, step.heldUntil));
        EXPECT_FALSE(held.IsHeldBack(b, step.droppedAt)) << "another component is not held back";
    }

    const std::int64_t now = 45 * MINUTE;
    for (std::size_t i = 0; i < oxUnansweredComponents::MAX_ENTRIES + 10; ++i)
    {
        // Distinct CIDs, with the counter in bytes 1 and 2, each on its first drop and so held
        // only until 46 minutes.
        std::uint8_t cid[bxACN_UUID_SIZE] = {0x0F, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        held.HoldBack(cid, now);
    }
    EXPECT_LE(held.GetCount(), oxUnansweredComponents::MAX_ENTRIES);
    // a is held until 60 minutes, longer than any of the new entries, so it is the one that
    // survives the trimming.
    EXPECT_TRUE(held.IsHeldBack(a, now + 1)) << "the one held back longest is kept";
}

} // namespace

// A crowd of components that answer every search but never a JOIN, more
// than the located table holds, from the program's start: once the start is
// over, what they are sent (each failed join is three JOINs and a LEAVING)
// stays at about 100 datagrams a second or below, every ten seconds of it.
TEST(SilentCrowd, CostsAtMostAboutAHundredDatagramsASecondAfterTheFirstMinute)
{
    // A plain TEST, so the global pools come from this scoped object instead of a fixture.
    bxtest::ScopedGlobalPools pools;
    constexpr int SECONDS = 110;
    constexpr int CROWD = 3000;
    const std::vector<long> perSecond = bxtest::RunSilentCrowd(CROWD, SECONDS);
    long first = 0;
    // The first minute must carry more datagrams than there are components, so every one of them
    // was tried at least once.
    for (int s = 0; s < 60; ++s)
        first += perSecond[static_cast<std::size_t>(s)];
    EXPECT_GT(first, CROWD) << "the crowd was tried in the first minute";
    // From 70 seconds on, each ten-second window (70 to 80 up to 100 to 110) is checked on its own
    // against 1000 datagrams.
    for (int from = 70; from + 10 <= SECONDS; from += 10)
    {
        long sum = 0;
        for (int s = from; s < from + 10; ++s)
            sum += perSecond[static_cast<std::size_t>(s)];
        EXPECT_LE(sum, 10 * 100) << from << "-" << from + 10 << " s";
    }
}
