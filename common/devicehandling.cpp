#include "common/devicehandling.h"

#include "common/configstamp.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneintercom.h"
#include "library/acn/acnevent.h"
#include "library/acn/acncomponentinfo.h"
#include "library/object/clock.h"
#include "library/object/pool.h"
#include "library/object/sortedpool.h"
#include "library/object/propertysource.h"
#include "library/object/prompt.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <set>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

const char* const oxDEVICE_CLASS_UUID = "A12BB1A1-AF48-4021-B4D0-C9AA3433223D";

bool oxIsIntercomDeviceClass(const std::uint8_t* dcid)
{
    static std::uint8_t ours[bxACN_UUID_SIZE];
    static const bool parsed = ParseUuid(oxDEVICE_CLASS_UUID, ours);
    return parsed && dcid && std::memcmp(dcid, ours, bxACN_UUID_SIZE) == 0;
}

wxString oxDeviceCountText(int connected)
{
    return wxString::Format(_("%d Device"), connected) + (connected == 1 ? _(" Connected") : _("s Connected"));
}

int oxCountConnected(const bxPool* pool, const std::function<int(bxObjectWithProperties*)>& statusOf)
{
    if (!pool || !statusOf)
        return 0;
    int count = 0;
    for (bxObjectWithProperties* device : *pool->GetList())
        if (statusOf(device) == oxDEVICE_CONNECTED)
            ++count;
    return count;
}

bool oxDeviceCountGate::Request(int mode)
{
    if (mode == 1)
        m_Frozen = true;
    else if (mode == 2)
        m_Frozen = false;
    return !m_Frozen;
}

oxPropertyChangeAction oxClassifyPropertyChange(const wxString& senderClass, int code)
{
    if (senderClass == "oxOrvaneDevice")
        return oxPropertyChangeAction::SEND_TO_DEVICE;
    if (code == oxUSER_STATUS_NOTICE)
        return oxPropertyChangeAction::NONE;
    return oxPropertyChangeAction::RENEW_TIME_STAMP;
}

bool oxReloadFor(oxSendEntry entry, bool altDown)
{
    switch (entry)
    {
    case oxSendEntry::MENU_SEND:
        return false;
    case oxSendEntry::MENU_SEND_RELOAD:
        return true;
    case oxSendEntry::TOOL_SEND:
        return altDown;
    }
    return false;
}

std::vector<oxSendButton> oxSendButtons(bool deviceSelected)
{
    std::vector<oxSendButton> buttons;
    buttons.push_back({_("Cancel"), oxSEND_CANCEL, false});
    if (deviceSelected)
        buttons.push_back({_("Only Selected Device"), oxSEND_TO_SELECTED, false});
    buttons.push_back({_("To All Devices"), oxSEND_TO_ALL, true});
    return buttons;
}

oxSendTarget oxSendTargetFor(int answer, bool deviceSelected)
{
    if (answer == oxSEND_TO_ALL)
        return oxSendTarget::ALL_DEVICES;
    if (answer == oxSEND_TO_SELECTED && deviceSelected)
        return oxSendTarget::SELECTED_DEVICE;
    return oxSendTarget::NOTHING;
}

wxString oxPlainFileName(const wxString& configName)
{
    wxString name = configName;
    const size_t slash = name.find_last_of("/\\");
    if (slash != wxString::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != wxString::npos && dot > 0)
        name = name.substr(0, dot);
    wxString plain;
    for (wxUniChar c : name)
    {
        const bool reserved = c < 0x20 || c == 0x7F || wxString(":*?\"<>|").Find(c) != wxNOT_FOUND;
        plain += reserved ? wxUniChar('_') : c;
    }
    // Names made of dots alone would name a folder.
    if (plain.find_first_not_of('.') == wxString::npos)
        plain.clear();
    return plain.Strip(wxString::both);
}

namespace
{
// Removes and deletes the devices made for the components whose CIDs are
// in the set.
void RemoveDevicesOf(const std::set<std::array<std::uint8_t, 16>>& cids)
{
    if (!g_DevicePool || cids.empty())
        return;
    std::vector<std::pair<bxObjectWithProperties*, bxLiveness>> found;
    std::array<std::uint8_t, 16> key;
    for (bxObjectWithProperties* object : *g_DevicePool->GetList())
    {
        auto* device = dynamic_cast<oxOrvaneDevice*>(object);
        if (!device || !device->GetComponent())
            continue;
        // Its session may have come up since the removal was asked for (a
        // forgotten record, or joins that kept failing, only tell of a
        // component that never had one): a device in session stays.
        if (device->GetComponent()->HasEverConnected())
            continue;
        std::memcpy(key.data(), device->GetComponent()->GetInfo().m_Cid, key.size());
        if (cids.count(key))
            found.emplace_back(device, bxAsPropertySource(device)->GetLiveness());
    }
    // Deleting one device may take others (the records it adopted) with it.
    for (const auto& [device, alive] : found)
    {
        if (alive.expired())
            continue;
        bxAsPropertySource(device)->SetSelected(false, true);
        g_DevicePool->Remove(device, true, false, true);
    }
}
} // namespace

void oxDeviceHandlingHost::RemoveDevicesOf(const std::uint8_t* cid)
{
    if (!cid)
        return;
    std::array<std::uint8_t, 16> key;
    std::memcpy(key.data(), cid, key.size());
    ::RemoveDevicesOf(std::set<std::array<std::uint8_t, 16>>{key});
}

void oxRemoveDevicesOf(const std::vector<std::array<std::uint8_t, 16>>& cids)
{
    if (!g_DevicePool || cids.empty())
        return;
    // One bulk change: the views read the pool once at its end.
    g_DevicePool->BeginUpdate();
    RemoveDevicesOf(std::set<std::array<std::uint8_t, 16>>(cids.begin(), cids.end()));
    g_DevicePool->EndUpdate();
}

void oxHandleAcnEvent(oxDeviceHandlingHost& host, int code, const bxAcnComponentInfo& info,
                      bxObjectWithProperties* device)
{
    switch (code)
    {
    case 1: // component located
    {
        if (host.IsInSession(info.m_Cid) || !oxIsIntercomDeviceClass(info.m_Dcid) || !g_DevicePool ||
            host.unanswered.IsHeldBack(info.m_Cid, bxGetClock().MonotonicMs()))
            return;
        bxObjectWithProperties* created = host.CreateDevice(info);
        if (!created)
            return;
        // The pool decides first: a device it has no room for must not
        // join the session, where it would live on unseen and unowned.
        if (!g_DevicePool->Add(created, true, false))
        {
            delete created;
            return;
        }
        host.ObserveDevice(created);
        host.JoinSession(created);
        return;
    }
    case 2:
    case 3:
    case 4:
        if (!device)
            return;
        host.SetDeviceStatus(device, code == 2 ? oxDEVICE_CONNECTED
                                               : (code == 3 ? oxDEVICE_DISCONNECTED : oxDEVICE_LOST));
        if (code == 4)
        {
            // A component that answered the search but never joined: its
            // row goes once its joins have kept failing, and it is not made
            // a device again for a while.
            const auto* intercom = dynamic_cast<oxOrvaneDevice*>(device);
            const oxIntercomComponent* component = intercom ? intercom->GetComponent() : nullptr;
            if (component && oxUnansweredComponents::GivenUp(*component))
            {
                const bxAcnComponentInfo forgotten = component->GetInfo();
                host.unanswered.HoldBack(forgotten.m_Cid, bxGetClock().MonotonicMs());
                host.RemoveDevicesOf(forgotten.m_Cid);
            }
        }
        host.UpdateDeviceCount();
        return;
    case bxAcnEvent::COMPONENT_FORGOTTEN:
        host.RemoveDevicesOf(info.m_Cid);
        host.UpdateDeviceCount();
        return;
    default:
        return; // DMP messages are the device component's
    }
}

bool oxStillSelected(oxDeviceHandlingHost& host, const bxAcnRemoteComponentSdt* held)
{
    // Found again among the live devices, never used through the pointer
    // held: a device dropped meanwhile is deselected before it goes, and a
    // device made since (even at the freed address) is not selected.
    return held && host.GetSelectedDeviceComponent() == held;
}

wxString oxDeviceGoneText(bool load)
{
    return load ? _("The selected device is no longer listed: nothing was loaded.")
                : _("The selected device is no longer listed: nothing was sent.");
}

oxSendTarget oxSendConfigToDevices(oxDeviceHandlingHost& host, bool reload)
{
    std::printf("Reload: %d\n", reload ? 1 : 0);
    if (host.GetCurrentPath().empty())
    {
        host.Save();
        if (host.GetCurrentPath().empty())
        {
            bxMessageBox("Configration Needs to be saved before it can be send", "Message", wxOK | wxCENTRE);
            return oxSendTarget::NOTHING;
        }
    }
    // A configuration never edited has stamp 0, which no device can be
    // current with: it gets a stamp as an edit would give it.
    if (g_ConfigTimeStamp == 0)
        oxRenewConfigTimeStamp();
    std::vector<std::uint8_t> image;
    wxString error;
    if (!host.EncodeImage(image, error))
    {
        bxMessageBox(_("The configuration cannot be sent to the devices:") + "\n" + error, _("Warning"),
                     wxOK | wxICON_ERROR | wxCENTRE);
        return oxSendTarget::NOTHING;
    }
    // A device keeps shorter names than a configuration holds: the operator
    // hears which before anything is sent, and may stop.
    const wxString shortened = oxShortenedNamesText(oxNamesAnImageShortens());
    if (!shortened.empty() &&
        bxMessageBox(shortened + "\n\n" + _("Send the configuration all the same?"),
                     _("Sending configuration to devices"), wxYES_NO | wxICON_WARNING | wxCENTRE) != wxYES)
        return oxSendTarget::NOTHING;
    bxAcnRemoteComponentSdt* selected = host.GetSelectedDeviceComponent();
    const int answer = host.AskSendTarget(oxSendButtons(selected != nullptr));
    oxSendTarget target = oxSendTargetFor(answer, selected != nullptr);
    // The question runs the event loop: a device that never answered its
    // joins may have been dropped, and freed, while it was open.
    if (target == oxSendTarget::SELECTED_DEVICE && !oxStillSelected(host, selected))
    {
        bxMessageBox(oxDeviceGoneText(false), _("Sending configuration to devices"),
                     wxOK | wxICON_WARNING | wxCENTRE);
        target = oxSendTarget::NOTHING;
    }
    if (target == oxSendTarget::ALL_DEVICES)
        host.StartUpload(nullptr, image, reload);
    else if (target == oxSendTarget::SELECTED_DEVICE)
        host.StartUpload(selected, image, reload);
    std::printf("Broadcast config with TimeStamp: %d\n", static_cast<int>(g_ConfigTimeStamp));
    std::fflush(stdout);
    return target;
}

bool oxLoadFromDevice(oxDeviceHandlingHost& host)
{
    bxAcnRemoteComponentSdt* component = host.GetSelectedDeviceComponent();
    if (!component)
    {
        bxMessageBox(_("No device selected"), "Message", wxOK | wxCENTRE);
        return false;
    }
    const int answer = bxMessageBox(_("Save changes first?"), _("Loading configuration from device"),
                                    wxYES_NO | wxCANCEL | wxICON_QUESTION);
    if (answer == wxCANCEL)
        return false;
    // A save the operator cancelled or that failed stops the load, which
    // would otherwise replace the unsaved work.
    if (answer == wxYES && !host.Save())
        return false;
    // The question and the save run the event loop: the device may have
    // been dropped, and freed, meanwhile.
    if (!oxStillSelected(host, component))
    {
        bxMessageBox(oxDeviceGoneText(true), _("Loading configuration from device"),
                     wxOK | wxICON_WARNING | wxCENTRE);
        return false;
    }
    if (g_DevicePool)
        g_DevicePool->DeselectAll(true);
    host.StartDownload(component);
    return true;
}

bool oxApplyReceivedImage(oxDeviceHandlingHost& host, const std::uint8_t* image, std::size_t length)
{
    if (!image)
        return false;
    std::uint32_t stamp = 0;
    wxString configName;
    wxString error;
    if (!host.DecodeImage(image, length, stamp, configName, error))
    {
        host.ReportDownloadFailure(_("The configuration received from the device cannot be used:") + "\n" + error);
        return false;
    }
    g_ConfigTimeStamp = stamp;
    host.SetCurrentFile(wxString(), oxPlainFileName(configName));
    host.RefreshAfterDownload();
    return true;
}

void oxReportFailedDownload(oxDeviceHandlingHost& host, const wxString& deviceName, const wxString& reason)
{
    host.ReportDownloadFailure(
        wxString::Format(_("The configuration could not be loaded from the device \"%s\":"), deviceName) + "\n" +
        reason);
}

void oxDeviceHandlingHost::ReportDownloadFailure(const wxString& message)
{
    bxMessageBox(message, _("Loading configuration from device"), wxOK | wxICON_ERROR | wxCENTRE);
}

void oxReportFailedUpload(oxDeviceHandlingHost& host, const wxString& deviceName, const wxString& reason)
{
    host.ReportUploadFailure(oxUploadFailuresText({{deviceName, reason}}));
}

wxString oxUploadFailuresText(std::vector<oxUploadFailure> failures)
{
    // By name, as the lists sort names, not in the order the devices
    // happened to drop out: the operator looks a device up in the list.
    std::stable_sort(failures.begin(), failures.end(), [](const oxUploadFailure& a, const oxUploadFailure& b) {
        return bxSortedPool::CompareNatural(a.deviceName, b.deviceName) > 0;
    });
    if (failures.size() == 1)
        return wxString::Format(_("The configuration could not be sent to the device \"%s\":"),
                                failures[0].deviceName) +
               "\n" + failures[0].reason;
    wxString text = wxString::Format(_("The configuration could not be sent to %zu devices:"), failures.size());
    const std::size_t listed = std::min(failures.size(), UPLOAD_FAILURES_LISTED);
    for (std::size_t i = 0; i < listed; ++i)
        text += "\n\"" + failures[i].deviceName + "\": " + failures[i].reason;
    if (failures.size() > listed)
        text += "\n" + wxString::Format(_("and %zu more"), failures.size() - listed);
    return text;
}

void oxDeviceHandlingHost::ReportUploadFailure(const wxString& message)
{
    bxMessageBox(message, _("Sending configuration to devices"), wxOK | wxICON_ERROR | wxCENTRE);
}
