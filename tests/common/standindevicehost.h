/*
 * StandInDeviceHandling owns an oxIntercomConnection and receives that connection's ACN events as
 * its wxEvtHandler. For each event it finds the component and the device, then passes them to
 * oxHandleAcnEvent along with a StandInDeviceHost. The host answers the handling's callbacks
 * through the same connection: membership is asked of the connection, a join adds the device's
 * component to it, and a status is set on the device. Every window, file and transfer callback
 * either does nothing or reports failure. Close tears down in a fixed order and may run before the
 * destructor.
 */
#ifndef OX_TESTS_COMMON_STANDINDEVICEHOST_H
#define OX_TESTS_COMMON_STANDINDEVICEHOST_H

// The program's connection with the main frame's device handling, without
// windows: located components become devices and session members, session
// events set their status, through the same oxHandleAcnEvent the frame
// calls. For loopback tests and measurements in a private namespace.

#include "common/devicehandling.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acnevent.h"
#include "library/object/pool.h"

#include "tests/support/runloopuntil.h"
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

namespace bxtest
{

// Keeps only a reference to the connection, so the connection must outlive the host.
// StandInDeviceHandling builds the host from *connection and deletes that connection in Close,
// after which the host must not be called.
class StandInDeviceHost : public oxDeviceHandlingHost
{
public:
    explicit StandInDeviceHost(oxIntercomConnection& connection) : m_Connection(connection) {}
    bool IsInSession(const std::uint8_t* cid) override { return m_Connection.HasComponent(cid); }
    // Each call builds a new parentless oxOrvaneDevice from the located component's info.
    bxObjectWithProperties* CreateDevice(const bxAcnComponentInfo& info) override
    {
        return new oxOrvaneDevice(nullptr, &info);
    }
    void ObserveDevice(bxObjectWithProperties*) override {}
    // A device of any other type is ignored, so only oxOrvaneDevice objects add their component to
    // the session.
    void JoinSession(bxObjectWithProperties* device) override
    {
        if (auto* intercom = dynamic_cast<oxOrvaneDevice*>(device))
            m_Connection.AddComponent(intercom->GetComponent());
    }
    void SetDeviceStatus(bxObjectWithProperties* device, int status) override
    {
        if (auto* intercom = dynamic_cast<oxOrvaneDevice*>(device))
            intercom->SetStatus(status);
    }
    void UpdateDeviceCount() override {}
    const wxString& GetCurrentPath() override { return m_Path; }
    // Saving, image encoding and decoding all return false, and AskSendTarget returns -1, without
    // touching their arguments.
    bool Save() override { return false; }
    bool EncodeImage(std::vector<std::uint8_t>&, wxString&) override { return false; }
    bxAcnRemoteComponentSdt* GetSelectedDeviceComponent() override { return nullptr; }
    int AskSendTarget(const std::vector<oxSendButton>&) override { return -1; }
    void StartUpload(bxAcnRemoteComponentSdt*, const std::vector<std::uint8_t>&, bool) override {}
    void StartDownload(bxAcnRemoteComponentSdt*) override {}
    bool DecodeImage(const std::uint8_t*, std::size_t, std::uint32_t&, wxString&, wxString&) override
    {
        return false;
    }
    void RefreshAfterDownload() override {}
    void SetCurrentFile(const wxString&, const wxString&) override {}

private:
    oxIntercomConnection& m_Connection;
    wxString m_Path;
};

// The connection, its events handed to the device handling as the frame
// hands them, and a count of sessions lost after they were up. The global
// device pool must exist.
class StandInDeviceHandling : public wxEvtHandler
{
public:
    // The connection gets this object as its event handler. The host is built second because
    // members are initialised in declaration order, and host needs *connection.
    StandInDeviceHandling()
        : connection(new oxIntercomConnection(this, 6035, nullptr)), host(*connection)
    {
        Bind(bxEVT_ACN, &StandInDeviceHandling::OnAcn, this);
    }
    ~StandInDeviceHandling() override { Close(); }
    void Close()
    {
        // A second call returns at once, so Close may run before the destructor does.
        if (!connection)
            return;
        // The connection is disabled first, then the global device pool is cleared, and only then
        // is the connection deleted.
        connection->SetEnabled(false);
        g_DevicePool->Clear(false, true);
        delete connection;
        connection = nullptr;
    }

    oxIntercomConnection* connection;
    StandInDeviceHost host;
    // lostAfterUp counts every SESSION_LOST event whose component had connected at least once.
    // membersLost holds each such component only once, so a member lost twice adds 2 to the count
    // but 1 to the set.
    int lostAfterUp = 0;
    std::set<const void*> membersLost;

private:
    void OnAcn(bxAcnEvent& event)
    {
        bxAcnRemoteComponentSdt* component = event.GetComponent();
        auto* intercom = dynamic_cast<oxIntercomComponent*>(component);
        // device stays null unless the component is an oxIntercomComponent whose device is an
        // oxOrvaneDevice.
        bxObjectWithProperties* device = intercom ? dynamic_cast<oxOrvaneDevice*>(intercom->GetDevice()) : nullptr;
        if (event.GetCode() == bxAcnEvent::SESSION_LOST && component && component->HasEverConnected())
        {
            ++lostAfterUp;
            membersLost.insert(component);
        }
        // A COMPONENT_LOCATED event with a component uses the component's own info. Any other
        // code, or a missing component, uses the info carried in the event.
        const bxAcnComponentInfo& info =
            component && event.GetCode() == bxAcnEvent::COMPONENT_LOCATED ? component->GetInfo() : event.m_Info;
        oxHandleAcnEvent(host, event.GetCode(), info, device);
    }
};

} // namespace bxtest

#endif
