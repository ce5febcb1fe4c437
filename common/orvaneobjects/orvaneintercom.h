#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEINTERCOM_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEINTERCOM_H

// The device link: the program's endpoint that finds the intercom devices,
// and each device's member of the program's session, which maps the device
// model onto the device's property addresses and moves configuration
// images to and from the device.

#include "library/acn/acnjoinscheduler.h"
#include "library/acn/acnlocalcomponentwithlocator.h"
#include "library/acn/acnremotecomponentdmp.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class bxAcnEvent;
class bxDatagramSink;
class oxAcnOrvaneDevice;
class oxOrvaneDevice;

// One queued DMP message as the link asked for it (a read or a write).
struct oxDmpRequest
{
    uint8_t vector;
    uint32_t address;
    std::vector<uint8_t> data;
    bool lengthPrefix;
};

// Why a configuration transfer to or from a device failed.
enum class oxTransferFailure
{
    DMP_CLOSED,    // the device closed DMP within the session
    NOT_CONNECTED, // the device could not take DMP messages
    NO_IMAGE_HEADER,
    IMAGE_LENGTH_OUT_OF_RANGE,
    EMPTY_CHUNK,
    IMAGE_DATA_REFUSED,
    SESSION_ENDED, // the session itself ended
    NO_MEMORY,
    JOINED_DURING_SEND,     // came up after a send to every device began
    SEND_TO_ALL_RUNNING,    // a send to one device while every device is sent to
    REPLACED_BY_SEND_TO_ALL, // a send to one device ended by a send to every device
    END_NOT_ACKNOWLEDGED     // the session lasts, but the end was never acknowledged
};
// The short words the console line "Transfer failed: ..." names it by.
const char* oxTransferFailureWord(oxTransferFailure why);
// What the operator is told of it.
wxString oxTransferFailureText(oxTransferFailure why);

class oxIntercomComponent : public bxAcnRemoteComponentDmp
{
public:
    enum TransferMode
    {
        TRANSFER_IDLE = 0,
        TRANSFER_UPLOAD = 1,
        TRANSFER_DOWNLOAD = 2,
    };
    // How the last transfer ended.
    enum TransferResult
    {
        RESULT_NONE = 0,
        RESULT_DONE = 1,
        RESULT_FAILED = 2,
    };
    static constexpr uint32_t CHUNK_SIZE = 512;
    // An image is never shorter than its header nor longer than this.
    static constexpr uint32_t IMAGE_HEADER_SIZE = 32;
    static constexpr uint32_t MAX_IMAGE_SIZE = 256000;
    static constexpr std::size_t DMP_BUFFER_SIZE = 1024;
    // The shortest wait for a device to acknowledge an upload's end: the
    // expiry our own channel announces.
    static constexpr unsigned END_ACK_MIN_WAIT_MS = 10000;

    // What the component keeps of the device's first user slot.
    struct UserSlot
    {
        uint32_t user = 0;
        wxString name;
        uint32_t channelCount = 0;
        uint8_t flag = 0;
    };

    // Without information for the broadcast member; without a device for a
    // located record.
    oxIntercomComponent(const bxAcnComponentInfo* info, oxAcnOrvaneDevice* device);
    ~oxIntercomComponent() override;

    unsigned OnSessionStatus(int status) override;
    void OnTick(unsigned ms) override;
    void OnDmpClosedInSession() override;
    void OnDmpMessage(uint8_t vector, uint8_t rangeBits, uint32_t address, uint32_t increment, uint32_t count,
                      const uint8_t* data, uint16_t length) override;

    // Copies the image; false (nothing started) for no data. It ends on
    // the device only in the session that took its start and every chunk,
    // once the device has acknowledged the wrapper that carried the end:
    // until then the upload runs (its offset at its length), and fails
    // when no acknowledgement has come within the session's expiry (never
    // less than our channel's). Asked for
    // while DMP is not open it fails at once, and a session (or DMP) that
    // ends first fails it; either way the device's observers are told with
    // oxEVT_UPLOAD_FAILED. Through the member that addresses every device,
    // each device in session at the start is told the end on its own, and
    // only while that session lasts; the send runs until each of them has
    // acknowledged its end or failed. Every other device of the session is
    // told once that it did not take the send: at the start when it is not
    // connected then, or as it comes up during the send.
    bool StartUpload(const uint8_t* data, uint32_t size, bool reload);
    void StartDownload();
    void OnDownloadChunk(const uint8_t* data, uint16_t length);
    // The complete image, exactly as long as it announced; false while the
    // download runs or when none completed.
    bool TakeDownload(std::vector<uint8_t>& image);

    void SendProperty(uint32_t address);
    void SetUserSlotValue(uint16_t code, int slot);
    uint32_t GetUserSlotValue(int slot) const;

    void RequestUserSlot(int slot, bool skipUser);
    void RequestChannels(int slot);
    void RequestGpioInputs();
    void RequestGpioOutputs();

    // The device is going away: the member leaves the session and forgets
    // the device, so nothing reaches it any more.
    void Detach();

    int GetTransferMode() const { return m_Mode; }
    int GetTransferResult() const { return m_Result; }
    uint32_t GetTransferLength() const { return m_Total; }
    uint32_t GetTransferOffset() const { return m_Offset; }
    uint32_t GetDeviceWord() const { return m_DeviceWord; }
    uint32_t GetUserSlotCount() const { return m_UserSlotCount; }
    const UserSlot& GetFirstUserSlot() const { return m_FirstSlot; }
    oxAcnOrvaneDevice* GetDevice() const { return m_Device; }

    // Sees every message the link queues, in order (tests and traces).
    void SetRequestTap(std::function<void(const oxDmpRequest&)> tap) { m_Tap = std::move(tap); }

    // Queue a read or a reliable write; each passes the tap first.
    void Read(uint32_t address);
    void WriteU8(uint32_t address, uint8_t value);
    void WriteU16(uint32_t address, uint16_t value);
    void WriteU32(uint32_t address, uint32_t value);
    void WriteData(uint32_t address, const uint8_t* data, uint16_t length, bool lengthPrefix);
    // UTF-8, cut at a character boundary to at most maxBytes (and never
    // beyond what a text may have).
    void WriteString(uint32_t address, const wxString& text, std::size_t maxBytes = MAX_STRING_BYTES);

private:
    // Every read and write is queued here: it passes the tap, is packed, and
    // is remembered until the buffer sends it.
    void Queue(const oxDmpRequest& request);
    // Packs one message into the buffer; false when it does not fit at all.
    bool Pack(const oxDmpRequest& request);
    // The messages packed into the buffer and not yet sent.
    std::vector<oxDmpRequest>& QueuedNow();
    // The session ended: transfer messages still waiting in the buffer
    // would reach the device only after it rejoins, where they belong to
    // nothing; they are dropped, everything else stays queued. No reply to
    // an earlier read will come. With reads, the reads waiting are dropped
    // too: a session that comes up again reads everything afresh, and
    // reads kept for a device that stays away would only pile up.
    void DropQueuedTransferMessages(bool reads);
    // The session is up: the reads of the image data that went out while
    // it was not are answered by no one and no longer counted.
    void RecountDataReadsOnConnect();
    // A reply (or refusal) of the image data: true when it answers a read
    // made for an earlier transfer.
    bool IsStaleDataReply();
    void ResetTransfer();
    void FailTransfer(oxTransferFailure why);
    // The session or DMP ended: the transfer fails, a send to every device
    // fails for this one, and nothing of either is left to go out.
    // False when an observer deleted the device (and this member).
    // sessionEnded: the session itself ended, not only DMP in it.
    bool EndTransfersOnClose(oxTransferFailure why, bool sessionEnded);
    // The member that addresses every device, when this is one of the
    // session's members; null otherwise.
    oxIntercomComponent* BroadcastMember() const;
    bool IsBroadcastMember() const;
    // On a device's member: a send to every device still writes its chunks,
    // which reach this device too.
    bool SendToAllWritesChunks() const;
    // The end of an upload through the broadcast member: written to each
    // device that took the whole upload in its session.
    void EndBroadcastUpload(uint32_t serial, uint8_t reload);
    // The broadcast member's send has had every chunk out: it ends once no
    // device is still taking it.
    void FinishBroadcastUploadWhenAllEnded();
    // The end write, and the reads behind it, are queued now: from here the
    // upload waits for the device to acknowledge them.
    struct EndWait
    {
        bool awaited = false;
        bool sent = false;
        uint64_t flushCount = 0;
        uint32_t reliableSeq = 0;
        unsigned waitedMs = 0;
    };
    void QueueUploadEnd(uint8_t reload, EndWait& wait);
    // True once the device has acknowledged the wrapper that carried the
    // end (learning first, when it has left, which wrapper that was).
    bool IsEndAcknowledged(EndWait& wait) const;
    // Counts a tick of the wait for an end that has left and is not yet
    // acknowledged; true once it has waited as long as a session may stay
    // silent. A device can keep its session up by its own wrappers and
    // still never acknowledge ours: without a bound the upload, and a send
    // to every device with it, would never end.
    bool HasEndWaitRunOut(EndWait& wait, unsigned ms) const;
    // A device of the session that is not taking the broadcast member's
    // send now running, and was not told of it yet, is told so.
    void TellMissedBroadcastUpload();
    void DecodeReply(uint32_t address, const uint8_t* data, uint16_t length);
    void DecodeSlot(uint32_t sub, const uint8_t* data, uint16_t length);
    // False when the channel does not exist (the device is then not marked
    // changed).
    bool DecodeChannel(uint32_t address, const uint8_t* data, uint16_t length);
    void SetPropertyFromReply(uint32_t address, const uint8_t* data, uint16_t length);
    oxOrvaneDevice* Device() const;

    int m_Mode = TRANSFER_IDLE;
    std::vector<uint8_t> m_Image;
    uint32_t m_Total = 0;
    uint32_t m_Offset = 0;
    uint8_t m_Reload = 0;
    int m_Result = RESULT_NONE;
    bool m_Complete = false;
    // Each upload's own number; on a device's member, the number of the
    // upload through the broadcast member whose start it took in its
    // current session (0: none).
    uint32_t m_UploadSerial = 0;
    uint32_t m_InBroadcastUpload = 0;
    // The last upload through the broadcast member this device took the
    // start of or was told it failed for: it is told at most once.
    uint32_t m_BroadcastAccounted = 0;
    // Own upload's end, and the end of this device's part of a send to
    // every device, waiting for the device's acknowledgement.
    EndWait m_OwnEnd;
    EndWait m_BroadcastEnd;
    // Reads of the image data whose answers have not come yet, and how many
    // of them were made before the transfer now running started. Answers
    // come in the order of the reads.
    uint32_t m_DataReadsOutstanding = 0;
    uint32_t m_StaleDataReads = 0;
    std::vector<oxDmpRequest> m_Queued;
    uint64_t m_QueuedFlushCount = 0;

    uint32_t m_DeviceWord = 0;
    uint32_t m_UserSlotCount = 0;
    UserSlot m_FirstSlot;
    oxAcnOrvaneDevice* m_Device;
    std::function<void(const oxDmpRequest&)> m_Tap;
};

using oxIntercomComponentList = std::vector<oxIntercomComponent*>;

// The program's endpoint: a local component with the locator that searches
// for the intercom device class and keeps a record of every component that
// answers.
class oxIntercomConnection : public bxAcnLocalComponentWithLocator
{
public:
    static const char* const OWN_DCID;
    static const char* const DEVICE_DCID;
    // How many located components may be joining the session at a time:
    // JOINS_AT_START for START_MS from the first search, while every
    // component on the network is tried (see bxAcnJoinScheduler), then
    // JOINS_AT_A_TIME. A join that fails costs three JOINs and a LEAVING in
    // 400 ms: components that never answer are then sent at most 90
    // datagrams a second.
    static constexpr unsigned JOINS_AT_START = 256;
    static constexpr unsigned JOINS_AT_A_TIME = 9;
    static constexpr std::int64_t START_MS = 60000;

    // A datagram sink replaces the socket and the timer (tests).
    oxIntercomConnection(wxEvtHandler* sink, int eventId, const char* cid, bxDatagramSink* datagramSink = nullptr);
    ~oxIntercomConnection() override;

    void OnTick(unsigned ms) override;
    bool OnLocatorReply(bxAcnEvent& event) override;
    // With the table full, a place goes only to a component that proved
    // silent: one whose device is gone (or was never made), or whose joins
    // failed and never led to a session, the one failed most often first. A
    // device in session, joining with answers, or not yet tried keeps its
    // place. The component forgotten is told to the sink
    // (COMPONENT_FORGOTTEN) so that the device made for it goes too, and
    // while the table stays full it gets no place again by taking another's
    // for EVICTED_HOLD_MS: each search round would otherwise hand the places
    // round again and re-create the devices. A component heard for the first
    // time may take a place at once; those that waited outside get
    // WAITING_PLACES_PER_SEARCH places a search interval between them once
    // started, and as many as there are before (see bxAcnJoinScheduler).
    bool MakeRoomForLocated(const std::uint8_t* cid) override;
    void DeleteAllComponents();
    // A session with the component of this CID came up: it is a device, not
    // one of a crowd that never joins. Should its record make way later (the
    // operator removed the lost device), it is not held back when it
    // answers again, but heard as new.
    void SessionCameUp(const std::uint8_t* cid);

    static constexpr std::int64_t EVICTED_HOLD_MS = 10 * 60000;
    // One turn of the join places: a device heard among a crowd that waits
    // for places joins behind at most these.
    static constexpr std::size_t WAITING_PLACES_PER_SEARCH = 32;
    // A record with no device is not yet proved silent while the event that
    // makes its device may still be on its way.
    static constexpr std::int64_t UNCLAIMED_GRACE_MS = 10000;

    const oxIntercomComponentList& GetLocatedComponents() const { return m_Located; }
    oxIntercomComponent* GetBroadcast() const;

private:
    using Cid = std::array<std::uint8_t, 16>;

    oxIntercomComponentList m_Located;
    // The records by identifier: every reply looks its sender up.
    std::map<Cid, oxIntercomComponent*> m_LocatedByCid;
    // Which records make way for newcomers, and who may take their places.
    bxAcnJoinScheduler m_Places;
};

#endif
