#ifndef OX_COMMON_DEVICEHANDLING_H
#define OX_COMMON_DEVICEHANDLING_H

// What the main frame decides about the live devices and the transfer of
// the configuration, without windows: which located components become
// devices, the connected-device count, what an edited property means, and
// the send, load and receive sequences. The frame supplies the parts that
// touch windows, the network and the image codec through
// oxDeviceHandlingHost; tests supply doubles.

#include "library/acn/acnjoinscheduler.h"

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class bxAcnRemoteComponentSdt;
class bxObjectWithProperties;
class bxPool;
struct bxAcnComponentInfo;

// The device-class identifier of the intercom devices; located components
// of any other class are not ours.
extern const char* const oxDEVICE_CLASS_UUID;
bool oxIsIntercomDeviceClass(const std::uint8_t* dcid);

// Connection states a device is given from the session events.
enum
{
    oxDEVICE_DISCONNECTED = 0,
    oxDEVICE_CONNECTED = 1,
    oxDEVICE_LOST = 2
};

// The integer of the user's own status notice: not an edit of the
// configuration.
constexpr int oxUSER_STATUS_NOTICE = 6000;

// "0 Devices Connected", "1 Device Connected", "2 Devices Connected".
wxString oxDeviceCountText(int connected);
// The devices of the pool whose status ('statusOf') is connected.
int oxCountConnected(const bxPool* pool, const std::function<int(bxObjectWithProperties*)>& statusOf);

// Freezing of the count while the device view synchronises many devices:
// mode 1 freezes, 2 unfreezes (and recounts), 0 only asks.
class oxDeviceCountGate
{
public:
    // True when the count should be taken now.
    bool Request(int mode);
    bool IsFrozen() const { return m_Frozen; }

private:
    bool m_Frozen = false;
};

enum class oxPropertyChangeAction
{
    SEND_TO_DEVICE,   // a device's own property: the device is told
    RENEW_TIME_STAMP, // an edit of the configuration
    NONE              // the user's status notice
};
// 'senderClass' is the run-time class name of the object that changed.
oxPropertyChangeAction oxClassifyPropertyChange(const wxString& senderClass, int code);

// The three ways to send and whether each makes the devices reload.
enum class oxSendEntry
{
    MENU_SEND,        // never reloads
    MENU_SEND_RELOAD, // always reloads
    TOOL_SEND         // reloads while Alt is held
};
bool oxReloadFor(oxSendEntry entry, bool altDown);

// The send question's buttons, in order, and what the answer means.
struct oxSendButton
{
    wxString label;
    int index;
    bool isDefault;
};
enum oxSendAnswer
{
    oxSEND_CANCEL = 0,
    oxSEND_TO_ALL = 1,
    oxSEND_TO_SELECTED = 2
};
std::vector<oxSendButton> oxSendButtons(bool deviceSelected);
enum class oxSendTarget
{
    NOTHING,
    ALL_DEVICES,
    SELECTED_DEVICE
};
// Anything but the two send buttons (Cancel, the close box's -1, or the
// selected-device answer with no device) sends nothing.
oxSendTarget oxSendTargetFor(int answer, bool deviceSelected);

// The configuration name a device reports, reduced to a plain file name:
// no folder (either separator), no extension, no characters a file name
// cannot hold. It names the configuration; it never chooses where a file
// is written.
wxString oxPlainFileName(const wxString& configName);

// The components whose devices were dropped because they never answered a
// join, and for how long they are not made devices again: the join
// scheduler's rule.
using oxUnansweredComponents = bxAcnUnansweredComponents;

// The frame's side of the sequences below.
class oxDeviceHandlingHost
{
public:
    // Kept by the host for the located events it hands on.
    oxUnansweredComponents unanswered;

    virtual ~oxDeviceHandlingHost() = default;

    // Located components.
    virtual bool IsInSession(const std::uint8_t* cid) = 0;
    // A new device object for the located component; not yet in any pool
    // or session.
    virtual bxObjectWithProperties* CreateDevice(const bxAcnComponentInfo& info) = 0;
    // The frame and the device view start observing the device.
    virtual void ObserveDevice(bxObjectWithProperties* device) = 0;
    // The device's component joins the session.
    virtual void JoinSession(bxObjectWithProperties* device) = 0;
    virtual void SetDeviceStatus(bxObjectWithProperties* device, int status) = 0;
    virtual void UpdateDeviceCount() = 0;
    // The devices made for the component with this CID leave the pool and
    // are deleted. The base does it at once; a host may gather them and
    // remove them together (oxRemoveDevicesOf), so that a burst of them
    // makes the views read the pool once, not once per device.
    virtual void RemoveDevicesOf(const std::uint8_t* cid);

    // Sending.
    virtual const wxString& GetCurrentPath() = 0;
    // Save, asking for a file when there is none; false when it did not
    // save.
    virtual bool Save() = 0;
    // The image of the current configuration; false with the reason when
    // it cannot be built.
    virtual bool EncodeImage(std::vector<std::uint8_t>& image, wxString& error) = 0;
    // The component of the first selected device, or null.
    virtual bxAcnRemoteComponentSdt* GetSelectedDeviceComponent() = 0;
    // Shows the send question and returns the pressed button's index, or
    // -1 when it was closed otherwise.
    virtual int AskSendTarget(const std::vector<oxSendButton>& buttons) = 0;
    // Null sends through the member that addresses every device.
    virtual void StartUpload(bxAcnRemoteComponentSdt* target, const std::vector<std::uint8_t>& image,
                             bool reload) = 0;

    // Loading.
    virtual void StartDownload(bxAcnRemoteComponentSdt* component) = 0;
    // Checks the whole image and only then replaces the pools; false with
    // the reason (and nothing changed) otherwise.
    virtual bool DecodeImage(const std::uint8_t* image, std::size_t length, std::uint32_t& timeStamp,
                             wxString& configName, wxString& error) = 0;
    // Views refreshed after a new configuration came in.
    virtual void RefreshAfterDownload() = 0;
    // Tells the operator that a download failed. The message comes from the
    // network receive path: a frame shows it once that path has returned.
    virtual void ReportDownloadFailure(const wxString& message);
    // Tells the operator that an upload failed; from the network path too.
    virtual void ReportUploadFailure(const wxString& message);
    // The current file and configuration name, and the title with them.
    virtual void SetCurrentFile(const wxString& path, const wxString& name) = 0;
};

// Removes and deletes the devices made for the components with these CIDs,
// in one bulk change of the device pool.
void oxRemoveDevicesOf(const std::vector<std::array<std::uint8_t, 16>>& cids);

// A bxAcnEvent's code with the located component's information and the
// device its component belongs to (null when none). A forgotten component's
// device leaves the pool and is deleted; so does the device of a component
// that never had a session once its joins kept failing (see
// oxUnansweredComponents).
void oxHandleAcnEvent(oxDeviceHandlingHost& host, int code, const bxAcnComponentInfo& info,
                      bxObjectWithProperties* device);

// Whether the first selected device is still the one whose component was
// taken before a question: a device can be dropped, and freed, while a
// question is open.
bool oxStillSelected(oxDeviceHandlingHost& host, const bxAcnRemoteComponentSdt* held);
// What the operator is told when the selected device went while a send or a
// load was asked about.
wxString oxDeviceGoneText(bool load);

// The whole send command; returns what was sent to. "Only Selected Device"
// sends nothing, with a word to the operator, when that device went while
// the question was open.
oxSendTarget oxSendConfigToDevices(oxDeviceHandlingHost& host, bool reload);

// The load command; true when a download was started. A device that went
// while its questions were open is told of, and nothing is loaded.
bool oxLoadFromDevice(oxDeviceHandlingHost& host);

// A completed download. A refused image is reported and changes nothing;
// a good one replaces the configuration, takes its time stamp, leaves no
// current file (Save asks where) and names the configuration after the
// device's, and only then refreshes the views, so that the devices are
// compared with the new name. Returns whether the image was taken.
bool oxApplyReceivedImage(oxDeviceHandlingHost& host, const std::uint8_t* image, std::size_t length);

// A download from the named device that ended without an image, with the
// link's reason.
void oxReportFailedDownload(oxDeviceHandlingHost& host, const wxString& deviceName, const wxString& reason);

// An upload that did not reach the named device, with the link's reason.
void oxReportFailedUpload(oxDeviceHandlingHost& host, const wxString& deviceName, const wxString& reason);

// A device a send did not reach, and the link's reason.
struct oxUploadFailure
{
    wxString deviceName;
    wxString reason;
};
// One message for the devices a send did not reach: one device as
// oxReportFailedUpload tells it; more as a list of the first
// UPLOAD_FAILURES_LISTED by name, then how many more there are.
constexpr std::size_t UPLOAD_FAILURES_LISTED = 20;
wxString oxUploadFailuresText(std::vector<oxUploadFailure> failures);

#endif
