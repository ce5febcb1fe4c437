#include "common/orvaneobjects/orvaneintercom.h"

#include "common/orvaneobjects/orvanedevice.h"
#include "library/acn/acnevent.h"
#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnsdtoutboundchannel.h"
#include "library/network/byteorder.h"
#include "library/object/clock.h"

#include <wx/intl.h>

#include <algorithm>
#include <string>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace
{
const uint8_t IMAGE_MAGIC[4] = {'O', 'r', 'V', 0};

// Reads a big-endian number of the given width (1, 2 or 4 bytes) from the
// front of a reply; false when the reply is shorter than the width.
bool ReadValue(const uint8_t* data, uint16_t length, int width, uint32_t& value)
{
    bxByteReader reader(data, length);
    value = 0;
    switch (width)
    {
    case 1:
    {
        uint8_t v = 0;
        if (!reader.ReadU8(v))
            return false;
        value = v;
        return true;
    }
    case 2:
    {
        uint16_t v = 0;
        if (!reader.ReadU16BE(v))
            return false;
        value = v;
        return true;
    }
    case 4:
        return reader.ReadU32BE(value);
    default:
        return false;
    }
}

// A channel target on the wire: 1 to 255 a group, 256 + identifier a user.
// 0, 256 itself and anything that reads as negative name no target.
void DecodeTarget(uint32_t wire, oxOrvaneChannel& channel)
{
    const auto v = static_cast<int16_t>(static_cast<uint16_t>(wire));
    if (v <= 0 || v == 256)
    {
        channel.m_ID = -1;
        channel.Is_User = 0;
    }
    else if (v < 256)
    {
        channel.m_ID = v;
        channel.Is_User = 0;
    }
    else
    {
        channel.m_ID = v - 256;
        channel.Is_User = 1;
    }
}
}

// ---------------------------------------------------------------------------
// oxIntercomComponent

oxIntercomComponent::oxIntercomComponent(const bxAcnComponentInfo* info, oxAcnOrvaneDevice* device)
    : bxAcnRemoteComponentDmp(info, DMP_BUFFER_SIZE), m_Device(device)
{
}

oxIntercomComponent::~oxIntercomComponent() = default;

oxOrvaneDevice* oxIntercomComponent::Device() const
{
    auto* device = dynamic_cast<oxOrvaneDevice*>(m_Device);
    return device && device->HasProperties() ? device : nullptr;
}

void oxIntercomComponent::Detach()
{
    m_Device = nullptr;
    ResetTransfer();
    bxAcnSdtOutboundChannel* channel = GetChannel();
    if (channel && channel->HasMember(this))
        channel->RemoveFromChannel(this, 0);
}

// ---------------------------------------------------------------------------
// Queueing

namespace
{
bool IsTransferAddress(uint32_t address)
{
    return address == DMP_ADDR_TRANSFER_CONTROL || address == DMP_ADDR_TRANSFER_DATA;
}

bool IsDataRead(const oxDmpRequest& request)
{
    return request.vector == DMP_GET_PROPERTY && request.address == DMP_ADDR_TRANSFER_DATA;
}
}

std::vector<oxDmpRequest>& oxIntercomComponent::QueuedNow()
{
    if (GetFlushCount() != m_QueuedFlushCount || !HasUnsentMessages())
    {
        m_Queued.clear();
        m_QueuedFlushCount = GetFlushCount();
    }
    return m_Queued;
}

bool oxIntercomComponent::Pack(const oxDmpRequest& request)
{
    const uint16_t length = static_cast<uint16_t>(request.data.size());
    return request.vector == DMP_GET_PROPERTY
               ? GetProperty(request.address)
               : SetPropertyData(request.address, length ? request.data.data() : nullptr, length,
                                 request.lengthPrefix, true);
}

void oxIntercomComponent::Queue(const oxDmpRequest& request)
{
    if (m_Tap)
        m_Tap(request);
    QueuedNow();
    const bool queued = Pack(request);
    // A full buffer is sent before the message is packed.
    std::vector<oxDmpRequest>& waiting = QueuedNow();
    if (!queued)
        return;
    waiting.push_back(request);
    if (IsDataRead(request))
        ++m_DataReadsOutstanding;
}

void oxIntercomComponent::Read(uint32_t address)
{
    Queue({DMP_GET_PROPERTY, address, {}, false});
}

void oxIntercomComponent::WriteData(uint32_t address, const uint8_t* data, uint16_t length, bool lengthPrefix)
{
    Queue({DMP_SET_PROPERTY, address, std::vector<uint8_t>(data, data + length), lengthPrefix});
}

void oxIntercomComponent::DropQueuedTransferMessages(bool reads)
{
    std::vector<oxDmpRequest> waiting;
    waiting.swap(QueuedNow());
    const auto dropped = [reads](const oxDmpRequest& r) {
        return IsTransferAddress(r.address) || (reads && r.vector == DMP_GET_PROPERTY);
    };
    const bool any = std::any_of(waiting.begin(), waiting.end(), dropped);
    if (any)
    {
        DiscardBuffer();
        for (const oxDmpRequest& r : waiting)
        {
            if (dropped(r))
                continue;
            if (Pack(r))
                QueuedNow().push_back(r);
        }
    }
    else
        QueuedNow().swap(waiting);
    m_DataReadsOutstanding = 0;
    m_StaleDataReads = 0;
}

void oxIntercomComponent::RecountDataReadsOnConnect()
{
    // Reads that left before the session ended reach no one and are never
    // answered; only those still waiting will be. Those are the newest, so
    // the lost ones were the oldest: the ones that were stale.
    const std::vector<oxDmpRequest>& waiting = QueuedNow();
    const auto queued = static_cast<uint32_t>(std::count_if(waiting.begin(), waiting.end(), IsDataRead));
    const uint32_t lost = m_DataReadsOutstanding > queued ? m_DataReadsOutstanding - queued : 0;
    m_StaleDataReads = m_StaleDataReads > lost ? m_StaleDataReads - lost : 0;
    m_DataReadsOutstanding = queued;
}

bool oxIntercomComponent::IsStaleDataReply()
{
    if (m_DataReadsOutstanding == 0)
        return false;
    --m_DataReadsOutstanding;
    if (m_StaleDataReads == 0)
        return false;
    --m_StaleDataReads;
    return true;
}

void oxIntercomComponent::WriteU8(uint32_t address, uint8_t value)
{
    WriteData(address, &value, 1, false);
}

void oxIntercomComponent::WriteU16(uint32_t address, uint16_t value)
{
    uint8_t bytes[2];
    bxByteWriter writer(bytes, sizeof bytes);
    writer.WriteU16BE(value);
    WriteData(address, bytes, sizeof bytes, false);
}

void oxIntercomComponent::WriteU32(uint32_t address, uint32_t value)
{
    uint8_t bytes[4];
    bxByteWriter writer(bytes, sizeof bytes);
    writer.WriteU32BE(value);
    WriteData(address, bytes, sizeof bytes, false);
}

void oxIntercomComponent::WriteString(uint32_t address, const wxString& text, std::size_t maxBytes)
{
    const std::string bytes = DmpUtf8Cut(text, std::min(maxBytes, MAX_STRING_BYTES));
    WriteData(address, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()), true);
}

const char* oxTransferFailureWord(oxTransferFailure why)
{
    switch (why)
    {
    case oxTransferFailure::DMP_CLOSED:
        return "DMP closed";
    case oxTransferFailure::NOT_CONNECTED:
        return "not connected";
    case oxTransferFailure::NO_IMAGE_HEADER:
        return "no image header";
    case oxTransferFailure::IMAGE_LENGTH_OUT_OF_RANGE:
        return "image length out of range";
    case oxTransferFailure::EMPTY_CHUNK:
        return "empty chunk";
    case oxTransferFailure::IMAGE_DATA_REFUSED:
        return "image data refused";
    case oxTransferFailure::SESSION_ENDED:
        return "session ended";
    case oxTransferFailure::NO_MEMORY:
        return "no memory";
    case oxTransferFailure::JOINED_DURING_SEND:
        return "joined during the send";
    case oxTransferFailure::SEND_TO_ALL_RUNNING:
        return "send to all running";
    case oxTransferFailure::REPLACED_BY_SEND_TO_ALL:
        return "replaced by a send to all";
    case oxTransferFailure::END_NOT_ACKNOWLEDGED:
        return "end not acknowledged";
    }
    // Only a value cast from outside the enumeration comes here.
    return "unknown";
}

wxString oxTransferFailureText(oxTransferFailure why)
{
    switch (why)
    {
    case oxTransferFailure::DMP_CLOSED:
        return _("The device closed the connection for its properties.");
    case oxTransferFailure::NOT_CONNECTED:
        return _("The device is not connected.");
    case oxTransferFailure::NO_IMAGE_HEADER:
        return _("The device did not send a configuration image.");
    case oxTransferFailure::IMAGE_LENGTH_OUT_OF_RANGE:
        return _("The image announces a length no configuration can have.");
    case oxTransferFailure::EMPTY_CHUNK:
        return _("The device stopped sending before the image was complete.");
    case oxTransferFailure::IMAGE_DATA_REFUSED:
        return _("The device refused to send its configuration.");
    case oxTransferFailure::SESSION_ENDED:
        return _("The connection to the device was lost.");
    case oxTransferFailure::NO_MEMORY:
        return _("There is not enough memory for the image.");
    case oxTransferFailure::JOINED_DURING_SEND:
        return _("The device joined after the send began.");
    case oxTransferFailure::SEND_TO_ALL_RUNNING:
        return _("The configuration is being sent to every device.");
    case oxTransferFailure::REPLACED_BY_SEND_TO_ALL:
        return _("A send to every device began before it was done.");
    case oxTransferFailure::END_NOT_ACKNOWLEDGED:
        return _("The device did not confirm that it took the whole configuration.");
    }
    return wxString::FromUTF8(oxTransferFailureWord(why));
}

namespace
{
// The device's part of an upload failed without an upload of its own to
// end: the console and the device's observers learn why. An observer may
// delete the device.
void TellUploadFailed(oxOrvaneDevice& device, oxTransferFailure why)
{
    std::printf("Transfer failed: %s\n", oxTransferFailureWord(why));
    device.Notify(bxNotification(oxEVT_UPLOAD_FAILED, nullptr, -1, oxTransferFailureText(why)));
}
}

// ---------------------------------------------------------------------------
// Session

bool oxIntercomComponent::EndTransfersOnClose(oxTransferFailure why, bool sessionEnded)
{
    oxOrvaneDevice* device = Device();
    const bxLiveness alive = device ? device->GetLiveness() : bxLiveness();
    // A transfer cannot go on without the session: it ends as failed
    // instead of waiting for replies that never come, and nothing of it
    // may reach the device once it is back.
    if (m_Mode != TRANSFER_IDLE)
    {
        FailTransfer(why);
        if (device && alive.expired())
            return false;
    }
    // So does this device's part of a send to every device: the end of
    // that upload is no longer written to it.
    const uint32_t joined = m_InBroadcastUpload;
    m_InBroadcastUpload = 0;
    m_BroadcastEnd = EndWait();
    const oxIntercomComponent* broadcast = BroadcastMember();
    if (joined && broadcast && broadcast->m_Mode == TRANSFER_UPLOAD && broadcast->m_UploadSerial == joined && device)
    {
        TellUploadFailed(*device, why);
        if (alive.expired())
            return false;
    }
    DropQueuedTransferMessages(sessionEnded);
    return true;
}

void oxIntercomComponent::OnDmpClosedInSession()
{
    EndTransfersOnClose(oxTransferFailure::DMP_CLOSED, false);
}

unsigned oxIntercomComponent::OnSessionStatus(int status)
{
    const unsigned result = bxAcnRemoteComponentDmp::OnSessionStatus(status);
    if (status != 1 && !EndTransfersOnClose(oxTransferFailure::SESSION_ENDED, true))
        return result;
    if (status == 1)
    {
        if (bxAcnSdtOutboundChannel* channel = GetChannel())
            if (auto* connection = dynamic_cast<oxIntercomConnection*>(channel->GetLocalComponent()))
                connection->SessionCameUp(GetInfo().m_Cid);
        RecountDataReadsOnConnect();
        for (uint32_t address : {DMP_ADDR_DEVICE_WORD, DMP_ADDR_DEVICE_TYPE, DMP_ADDR_DEVICE_NAME,
                                 DMP_ADDR_USER_SLOT_COUNT, DMP_ADDR_CONFIG_TIMESTAMP, DMP_ADDR_CONFIG_NAME})
            Read(address);
    }
    if (m_Device)
        m_Device->RequestProperties(status);
    return result;
}

// ---------------------------------------------------------------------------
// Transfers

void oxIntercomComponent::ResetTransfer()
{
    m_Mode = TRANSFER_IDLE;
    m_Image.clear();
    m_Image.shrink_to_fit();
    m_Total = 0;
    m_Offset = 0;
    m_Reload = 0;
    m_Complete = false;
    m_OwnEnd = EndWait();
}

void oxIntercomComponent::FailTransfer(oxTransferFailure why)
{
    std::printf("Transfer failed: %s\n", oxTransferFailureWord(why));
    const bool download = m_Mode == TRANSFER_DOWNLOAD;
    ResetTransfer();
    m_Result = RESULT_FAILED;
    // The operator who asked for the transfer learns that it did not
    // happen. The notification comes last: an observer may delete the
    // device, and this member with it.
    if (oxOrvaneDevice* device = Device())
        device->Notify(bxNotification(download ? oxEVT_CONFIG_FAILED : oxEVT_UPLOAD_FAILED, nullptr, -1,
                                      oxTransferFailureText(why)));
}

oxIntercomComponent* oxIntercomComponent::BroadcastMember() const
{
    const bxAcnSdtOutboundChannel* channel = GetChannel();
    const bxAcnLocalComponent* local = channel ? channel->GetLocalComponent() : nullptr;
    return local ? dynamic_cast<oxIntercomComponent*>(local->GetBroadcastComponent()) : nullptr;
}

bool oxIntercomComponent::IsBroadcastMember() const
{
    return BroadcastMember() == this;
}

bool oxIntercomComponent::SendToAllWritesChunks() const
{
    if (IsBroadcastMember())
        return false;
    const oxIntercomComponent* broadcast = BroadcastMember();
    return broadcast && broadcast->m_Mode == TRANSFER_UPLOAD && broadcast->m_Offset < broadcast->m_Total;
}

void oxIntercomComponent::EndBroadcastUpload(uint32_t serial, uint8_t reload)
{
    // The last chunk leaves with this tick, before anything the members
    // queue now.
    const bxAcnSdtOutboundChannel* channel = GetChannel();
    if (!channel)
        return;
    for (bxAcnRemoteComponentSdt* member : channel->GetMembers())
    {
        auto* link = dynamic_cast<oxIntercomComponent*>(member);
        // A device whose DMP has just closed is not written to: the close
        // is reported at its next tick, and fails its part of the send.
        if (!link || link->m_InBroadcastUpload != serial || !link->IsDmpOpen())
            continue;
        link->QueueUploadEnd(reload, link->m_BroadcastEnd);
    }
}

void oxIntercomComponent::FinishBroadcastUploadWhenAllEnded()
{
    if (m_Mode != TRANSFER_UPLOAD || m_Offset < m_Total)
        return;
    if (const bxAcnSdtOutboundChannel* channel = GetChannel())
        for (bxAcnRemoteComponentSdt* member : channel->GetMembers())
        {
            const auto* link = dynamic_cast<const oxIntercomComponent*>(member);
            if (link && link->m_InBroadcastUpload == m_UploadSerial)
                return;
        }
    ResetTransfer();
    m_Result = RESULT_DONE;
}

void oxIntercomComponent::QueueUploadEnd(uint8_t reload, EndWait& wait)
{
    WriteU32(DMP_ADDR_TRANSFER_CONTROL, reload ? 1 : 0);
    Read(DMP_ADDR_CONFIG_TIMESTAMP);
    Read(DMP_ADDR_CONFIG_NAME);
    // Whatever flush comes next sends all of it.
    wait.awaited = true;
    wait.sent = false;
    wait.flushCount = GetFlushCount();
    wait.reliableSeq = 0;
}

bool oxIntercomComponent::IsEndAcknowledged(EndWait& wait) const
{
    if (!wait.awaited)
        return false;
    if (!wait.sent && GetFlushCount() != wait.flushCount)
    {
        // Left in this wrapper or an earlier one: acknowledging this one
        // acknowledges the end too.
        wait.sent = true;
        wait.reliableSeq = GetLastReliableSent();
    }
    return wait.sent && HasAcknowledged(wait.reliableSeq);
}

bool oxIntercomComponent::HasEndWaitRunOut(EndWait& wait, unsigned ms) const
{
    if (!wait.sent)
        return false;
    wait.waitedMs += ms;
    // As long as the session itself allows for silence, and never less
    // than our own channel's expiry: the device is asked to acknowledge
    // several times within it, so an end lost on the way, or an
    // acknowledgement, is repaired or asked for again in time.
    const bxAcnSdtOutboundChannel* channel = GetChannel();
    const unsigned limit = std::max({static_cast<unsigned>(GetExpiry()) * 1000u,
                                     channel ? channel->GetExpiry() : 0u, END_ACK_MIN_WAIT_MS});
    return wait.waitedMs >= limit;
}

void oxIntercomComponent::TellMissedBroadcastUpload()
{
    const oxIntercomComponent* broadcast = BroadcastMember();
    if (!broadcast || broadcast == this || broadcast->m_Mode != TRANSFER_UPLOAD || !IsDmpOpen() ||
        m_BroadcastAccounted == broadcast->m_UploadSerial)
        return;
    // Came up while a send to every device runs, after its start: the
    // image never reaches it, and the operator learns that.
    m_BroadcastAccounted = broadcast->m_UploadSerial;
    if (oxOrvaneDevice* device = Device())
        TellUploadFailed(*device, oxTransferFailure::JOINED_DURING_SEND);
}

bool oxIntercomComponent::StartUpload(const uint8_t* data, uint32_t size, bool reload)
{
    // A size that cannot be rounded up to whole chunks is no image.
    if (!data || size == 0 || size > UINT32_MAX - CHUNK_SIZE)
        return false;
    ResetTransfer();
    const uint32_t padded = (size + CHUNK_SIZE - 1) / CHUNK_SIZE * CHUNK_SIZE;
    try
    {
        m_Image.assign(padded, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    std::memcpy(m_Image.data(), data, size);
    m_Total = padded;
    static uint32_t lastSerial = 0;
    if (++lastSerial == 0)
        ++lastSerial;
    m_UploadSerial = lastSerial;
    // Through the broadcast member, the devices that can take DMP messages
    // now take the start; only they are told the end. Every other device
    // of the session learns at once that the send is not reaching it.
    std::vector<std::pair<oxIntercomComponent*, std::weak_ptr<const void>>> absent, replaced;
    if (IsBroadcastMember())
        if (const bxAcnSdtOutboundChannel* channel = GetChannel())
            for (bxAcnRemoteComponentSdt* member : channel->GetMembers())
                if (auto* link = dynamic_cast<oxIntercomComponent*>(member))
                {
                    link->m_BroadcastAccounted = m_UploadSerial;
                    link->m_BroadcastEnd = EndWait();
                    link->m_InBroadcastUpload = link->IsDmpOpen() ? m_UploadSerial : 0;
                    if (!link->IsDmpOpen())
                        absent.emplace_back(link, link->GetLiveness());
                    // A device takes one image at a time: the chunks for
                    // every device would be mixed into its own upload, and
                    // its download would be cut off by the start, so either
                    // ends here.
                    else if ((link->m_Mode == TRANSFER_UPLOAD && link->m_Offset < link->m_Total) ||
                             link->m_Mode == TRANSFER_DOWNLOAD)
                        replaced.emplace_back(link, link->GetLiveness());
                }
    m_Reload = reload ? 1 : 0;
    m_Offset = 0;
    m_Mode = TRANSFER_UPLOAD;
    m_Result = RESULT_NONE;
    // An observer may delete a device, and its member, while told: each is
    // told only while its member lives.
    for (const auto& [link, token] : absent)
        if (!token.expired())
            if (oxOrvaneDevice* device = link->Device())
                TellUploadFailed(*device, oxTransferFailure::NOT_CONNECTED);
    for (const auto& [link, token] : replaced)
        if (!token.expired() && link->m_Mode != TRANSFER_IDLE)
            link->FailTransfer(oxTransferFailure::REPLACED_BY_SEND_TO_ALL);
    // A device that cannot take DMP messages now cannot take the start: the
    // upload fails at once rather than wait, unseen, for a session that may
    // never come.
    if (!IsDmpOpen())
    {
        FailTransfer(oxTransferFailure::NOT_CONNECTED);
        return true;
    }
    // While a send to every device still writes its chunks they reach this
    // device too, and the two images would be mixed: nothing is written.
    if (SendToAllWritesChunks())
    {
        FailTransfer(oxTransferFailure::SEND_TO_ALL_RUNNING);
        return true;
    }
    // Answers still due for reads of an earlier transfer are not this one's.
    m_StaleDataReads = m_DataReadsOutstanding;
    WriteU32(DMP_ADDR_TRANSFER_CONTROL, 2);
    return true;
}

void oxIntercomComponent::StartDownload()
{
    ResetTransfer();
    m_Mode = TRANSFER_DOWNLOAD;
    m_Result = RESULT_NONE;
    // As for an upload: a device that cannot take DMP messages now fails
    // the download at once rather than leave it waiting for a session.
    if (!IsDmpOpen())
    {
        FailTransfer(oxTransferFailure::NOT_CONNECTED);
        return;
    }
    // Nor while a send to every device still writes its chunks: the start
    // of the download would end the device's part of that send unseen.
    if (SendToAllWritesChunks())
    {
        FailTransfer(oxTransferFailure::SEND_TO_ALL_RUNNING);
        return;
    }
    // The device answers reads in order: the answers still due for reads of
    // an earlier transfer (such as the read after its last chunk) come
    // first and are not this one's.
    m_StaleDataReads = m_DataReadsOutstanding;
    WriteU32(DMP_ADDR_TRANSFER_CONTROL, 3);
    Read(DMP_ADDR_TRANSFER_DATA);
}

void oxIntercomComponent::OnTick(unsigned ms)
{
    // The session's timers run first: a session that ends in this tick ends
    // the upload before another piece of it is queued, where it would wait
    // for the device to come back.
    const std::weak_ptr<const void> alive = GetLiveness();
    bxAcnRemoteComponentSdt::OnTick(ms);
    if (alive.expired())
        return;
    // Nothing of an upload goes out while DMP is not open; a session or DMP
    // connection that ends on the way fails the upload.
    if (m_Mode == TRANSFER_UPLOAD && m_Offset < m_Total && IsDmpOpen())
    {
        WriteData(DMP_ADDR_TRANSFER_DATA, m_Image.data() + m_Offset, CHUNK_SIZE, false);
        m_Offset += CHUNK_SIZE;
        if (m_Offset >= m_Total)
        {
            // Every chunk is queued; the upload ends only when the device
            // has taken its end, which is acknowledged like any reliable
            // wrapper.
            m_Image.clear();
            m_Image.shrink_to_fit();
            if (IsBroadcastMember())
            {
                // The last chunk leaves before any device's end: each end
                // goes from its device's own buffer, which sends it at once
                // when the reads behind it do not fit, and a device that took
                // the end first would close the image without that chunk.
                Flush();
                EndBroadcastUpload(m_UploadSerial, m_Reload);
            }
            else
                QueueUploadEnd(m_Reload, m_OwnEnd);
        }
    }
    TellMissedBroadcastUpload();
    if (alive.expired())
        return;
    DmpTick(ms);
    if (alive.expired())
        return;
    if (m_Mode == TRANSFER_UPLOAD && IsEndAcknowledged(m_OwnEnd))
    {
        ResetTransfer();
        m_Result = RESULT_DONE;
    }
    else if (m_Mode == TRANSFER_UPLOAD && HasEndWaitRunOut(m_OwnEnd, ms))
    {
        FailTransfer(oxTransferFailure::END_NOT_ACKNOWLEDGED);
        if (alive.expired())
            return;
    }
    if (m_InBroadcastUpload && IsEndAcknowledged(m_BroadcastEnd))
    {
        m_InBroadcastUpload = 0;
        m_BroadcastEnd = EndWait();
    }
    else if (m_InBroadcastUpload && HasEndWaitRunOut(m_BroadcastEnd, ms))
    {
        // This device's part of the send ends here, told once; the send
        // itself ends once no other device is still taking it.
        m_InBroadcastUpload = 0;
        m_BroadcastEnd = EndWait();
        if (oxOrvaneDevice* device = Device())
        {
            TellUploadFailed(*device, oxTransferFailure::END_NOT_ACKNOWLEDGED);
            if (alive.expired())
                return;
        }
    }
    if (IsBroadcastMember())
        FinishBroadcastUploadWhenAllEnded();
}

void oxIntercomComponent::OnDownloadChunk(const uint8_t* data, uint16_t length)
{
    if (m_Mode != TRANSFER_DOWNLOAD || m_Complete)
        return;
    if (length == 0)
    {
        FailTransfer(oxTransferFailure::EMPTY_CHUNK);
        return;
    }
    if (m_Offset == 0)
    {
        // The first chunk carries the image header: magic and length.
        bxByteReader reader(data, length);
        uint8_t magic[4] = {};
        uint32_t total = 0;
        if (!reader.ReadBytes(magic, sizeof magic) || !reader.ReadU32LE(total) ||
            std::memcmp(magic, IMAGE_MAGIC, sizeof magic) != 0)
        {
            FailTransfer(oxTransferFailure::NO_IMAGE_HEADER);
            return;
        }
        if (total < IMAGE_HEADER_SIZE || total > MAX_IMAGE_SIZE)
        {
            FailTransfer(oxTransferFailure::IMAGE_LENGTH_OUT_OF_RANGE);
            return;
        }
        try
        {
            m_Image.assign(total, 0);
        }
        catch (const std::bad_alloc&)
        {
            FailTransfer(oxTransferFailure::NO_MEMORY);
            return;
        }
        m_Total = total;
    }
    const uint32_t take = std::min<uint32_t>(length, m_Total - m_Offset);
    std::memcpy(m_Image.data() + m_Offset, data, take);
    m_Offset += take;
    if (m_Offset >= m_Total)
        m_Complete = true;
    // The next chunk is asked for after the last one too; its reply finds
    // the transfer over and is ignored.
    Read(DMP_ADDR_TRANSFER_DATA);
}

bool oxIntercomComponent::TakeDownload(std::vector<uint8_t>& image)
{
    if (m_Mode != TRANSFER_DOWNLOAD || !m_Complete)
        return false;
    image.swap(m_Image);
    ResetTransfer();
    m_Result = RESULT_DONE;
    return true;
}

// ---------------------------------------------------------------------------
// Reads

void oxIntercomComponent::RequestUserSlot(int slot, bool skipUser)
{
    if (slot < 0 || static_cast<uint32_t>(slot) >= m_UserSlotCount)
        return;
    const uint32_t base = DMP_ADDR_USER_SLOT_BASE * static_cast<uint32_t>(slot + 1);
    if (!skipUser)
        Read(base + DMP_SLOT_USER);
    for (uint32_t sub : {0x001u, 0x02Fu, 0x02Eu, 0x02Du, 0x1ECu, 0x1EFu, 0x1F0u, 0x1F1u, 0x1F2u, 0x1FFu})
        Read(base + sub);
    for (uint32_t address : {DMP_ADDR_GPIO_SOURCE, DMP_ADDR_GPIO_INPUT_COUNT, DMP_ADDR_GPIO_OUTPUT_COUNT})
        Read(address);
}

void oxIntercomComponent::RequestChannels(int)
{
    const uint32_t count = std::min<uint32_t>(m_FirstSlot.channelCount, oxMAX_DEVICE_CHANNELS);
    for (uint32_t j = 0; j < count; ++j)
        for (uint32_t f = 0; f < DMP_CHANNEL_FIELD_COUNT; ++f)
            Read(DMP_ADDR_CHANNEL_BASE + DMP_CHANNEL_STRIDE * j + f);
}

void oxIntercomComponent::RequestGpioInputs()
{
    oxOrvaneDevice* device = Device();
    if (!device)
        return;
    const int count = std::min(device->m_GpioInputs.GetValue(), oxMAX_GPIO);
    for (int k = 0; k < count; ++k)
        Read(DMP_ADDR_GPIO_BASE + 4 * static_cast<uint32_t>(k));
}

void oxIntercomComponent::RequestGpioOutputs()
{
    oxOrvaneDevice* device = Device();
    if (!device)
        return;
    const int count = std::min(device->m_GpioOutputs.GetValue(), oxMAX_GPIO);
    for (int k = 0; k < count; ++k)
        Read(DMP_ADDR_GPIO_BASE + 2 + 4 * static_cast<uint32_t>(k));
}

// ---------------------------------------------------------------------------
// User slots

void oxIntercomComponent::SetUserSlotValue(uint16_t code, int slot)
{
    if (slot < 0 || static_cast<uint32_t>(slot) >= m_UserSlotCount)
        return;
    WriteU16(DMP_ADDR_USER_SLOT_BASE * static_cast<uint32_t>(slot + 1) + DMP_SLOT_USER, code);
    RequestUserSlot(slot, false);
}

uint32_t oxIntercomComponent::GetUserSlotValue(int slot) const
{
    // Only the first slot has addresses of its own on the device.
    if (slot != 0 || m_UserSlotCount == 0)
        return 0;
    return m_FirstSlot.user;
}

// ---------------------------------------------------------------------------
// Writes

void oxIntercomComponent::SendProperty(uint32_t address)
{
    if (address == 0 || address == 0xFFFFFFFFu)
        return;
    oxOrvaneDevice* device = Device();
    if (!device)
    {
        std::fputs("I have no Parent!\n", stdout);
        return;
    }
    std::printf("Set Property: %X\n", static_cast<unsigned>(address));
    if (address >= DMP_ADDR_GPIO_BASE)
    {
        const uint32_t k = (address - DMP_ADDR_GPIO_BASE) / 4;
        const uint32_t r = (address - DMP_ADDR_GPIO_BASE) % 4;
        if (k >= oxMAX_GPIO || (r != 0 && r != 2))
            return;
        oxGPIOProperty* gpio = device->GetGpio(r == 0, static_cast<int>(k));
        if (gpio)
            WriteU16(address, gpio->GetPackedValue());
        return;
    }
    if (address >= DMP_ADDR_CHANNEL_BASE)
    {
        const uint32_t n = (address - DMP_ADDR_CHANNEL_BASE) / DMP_CHANNEL_STRIDE + 1;
        const uint32_t f = (address - DMP_ADDR_CHANNEL_BASE) % DMP_CHANNEL_STRIDE;
        oxOrvaneChannel* channel =
            n <= oxMAX_DEVICE_CHANNELS ? oxGetChannel(device->GetChannels(), static_cast<int>(n - 1)) : nullptr;
        if (!channel || f >= DMP_CHANNEL_FIELD_COUNT)
            return;
        switch (f)
        {
        case DMP_CHANNEL_TARGET:
        {
            // No target (and a mixed row's marker) goes out as 0.
            uint16_t code = 0;
            if (channel->m_ID > 0 && channel->m_ID <= 0x3FFF)
                code = static_cast<uint16_t>(channel->m_ID + (channel->Is_User ? 256 : 0));
            WriteU16(address, code);
            break;
        }
        case DMP_CHANNEL_ALTERNATIVE_ID:
            WriteU16(address, channel->Alternative_ID > 0 && channel->Alternative_ID <= 0xFFFF
                                  ? static_cast<uint16_t>(channel->Alternative_ID)
                                  : 0);
            break;
        case DMP_CHANNEL_VOLUME:
            WriteU8(address, static_cast<uint8_t>(channel->m_Volume));
            break;
        case DMP_CHANNEL_ENABLED:
            WriteU8(address, channel->Channel_Enabled);
            break;
        case DMP_CHANNEL_TALK_ENABLE:
            WriteU8(address, static_cast<uint8_t>(channel->Talk_Enable));
            break;
        case DMP_CHANNEL_MIC_STATE:
            // The unknown state is not a state to set on a device.
            if (channel->IsMicStateKnown())
                WriteU8(address, channel->m_MicState);
            break;
        case DMP_CHANNEL_CALL_RECEIVE:
            WriteU8(address, channel->Call_Receive);
            break;
        case DMP_CHANNEL_CALL_SEND:
            WriteU8(address, channel->Call_Send);
            break;
        case DMP_CHANNEL_ENHANCED:
            WriteU8(address, channel->Channel_Enhanced);
            break;
        default:
            break;
        }
        return;
    }
    // The firmware is the device's own: it is shown, never written back.
    if (address == DMP_ADDR_FIRMWARE)
        return;
    bxProperty* property = device->FindPropertyById(static_cast<int>(address));
    if (!property)
        return;
    switch (property->GetTag())
    {
    case 0:
        // A device property is read back in at most 58 bytes: write no
        // more than will come back, or the next edit writes a cut text.
        WriteString(address, property->GetValueAsString(), MAX_READABLE_STRING_BYTES);
        break;
    case 1:
        WriteU8(address, static_cast<uint8_t>(property->GetValueAsInt()));
        break;
    case 2:
        WriteU16(address, static_cast<uint16_t>(property->GetValueAsInt()));
        break;
    case 4:
        WriteU32(address, static_cast<uint32_t>(property->GetValueAsInt()));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Decoding

void oxIntercomComponent::OnDmpMessage(uint8_t vector, uint8_t rangeBits, uint32_t address, uint32_t, uint32_t,
                                       const uint8_t* data, uint16_t length)
{
    oxOrvaneDevice* device = Device();
    if (!device)
    {
        std::fputs("I have no Parent!\n", stdout);
        return;
    }
    const bxLiveness alive = device->GetLiveness();
    // An answer to a read made for an earlier transfer neither feeds nor
    // ends the transfer running now.
    if (address == DMP_ADDR_TRANSFER_DATA &&
        (vector == DMP_GET_PROPERTY_FAIL || (vector == DMP_GET_PROPERTY_REPLY && rangeBits == 0)) &&
        IsStaleDataReply())
        return;
    bool changed = true;
    if (vector == DMP_GET_PROPERTY_FAIL)
    {
        // Properties without an address carry the identifier -1; an address
        // beyond the identifiers' range names none of them.
        if (bxProperty* property = address <= static_cast<uint32_t>(INT32_MAX)
                                       ? device->FindPropertyById(static_cast<int>(address))
                                       : nullptr)
            property->SetFlag(bxPROPERTY_HIDDEN);
        // A device that refuses the image data will never send it: the
        // download ends as failed instead of waiting for the session to go.
        if (address == DMP_ADDR_TRANSFER_DATA && m_Mode == TRANSFER_DOWNLOAD)
            FailTransfer(oxTransferFailure::IMAGE_DATA_REFUSED);
    }
    else if ((vector == DMP_GET_PROPERTY_REPLY || vector == DMP_EVENT) && rangeBits == 0)
    {
        if (address >= DMP_ADDR_CHANNEL_BASE && address < DMP_ADDR_GPIO_SOURCE)
            changed = DecodeChannel(address, data, length);
        else
            DecodeReply(address, data, length);
    }
    // A handler may have deleted the device, and this member with it.
    if (changed && !alive.expired())
        device->SetChanged(this, true);
}

void oxIntercomComponent::DecodeReply(uint32_t address, const uint8_t* data, uint16_t length)
{
    oxOrvaneDevice* device = Device();
    uint32_t value = 0;
    switch (address)
    {
    case DMP_ADDR_DEVICE_WORD:
        if (ReadValue(data, length, 4, value))
            m_DeviceWord = value;
        return;
    case DMP_ADDR_DEVICE_TYPE:
        device->m_Type.SetValue(DmpDecodeString(data, length));
        return;
    case DMP_ADDR_USER_SLOT_COUNT:
    {
        if (!ReadValue(data, length, 1, value))
            return;
        m_UserSlotCount = value;
        for (uint32_t i = 0; i < value; ++i)
            RequestUserSlot(static_cast<int>(i), false);
        device->SetUserCount(static_cast<int>(value));
        return;
    }
    case DMP_ADDR_DEVICE_NAME:
        device->m_DeviceName.SetValue(DmpDecodeString(data, length));
        device->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
        return;
    case DMP_ADDR_FIRMWARE:
        device->m_Firmware.SetValue(DmpDecodeString(data, length));
        return;
    case DMP_ADDR_CONFIG_TIMESTAMP:
        if (!ReadValue(data, length, 4, value))
            return;
        if (value != device->GetReportedTimeStamp())
        {
            device->SetReportedTimeStamp(value);
            device->OnConfigTimeStampChanged();
        }
        device->UpdateConfigText();
        return;
    case DMP_ADDR_CONFIG_NAME:
    {
        // Only a name to compare and show; it never names a file here.
        const wxString name = DmpDecodeString(data, length);
        if (name != "-")
            device->SetReportedConfigName(name);
        device->UpdateConfigText();
        return;
    }
    case DMP_ADDR_TRANSFER_DATA:
    {
        // A failure's observers may delete the device, and this member.
        const bxLiveness alive = device->GetLiveness();
        OnDownloadChunk(data, length);
        if (alive.expired())
            return;
        std::vector<uint8_t> image;
        if (TakeDownload(image))
        {
            oxReceivedConfig received{image.data(), static_cast<uint32_t>(image.size())};
            device->Notify(bxNotification(oxEVT_CONFIG_RECEIVED, &received, -1, wxString()));
        }
        return;
    }
    case DMP_ADDR_GPIO_SOURCE:
        if (ReadValue(data, length, 1, value))
            device->m_GpioSource.SetValue(static_cast<int>(value));
        return;
    case DMP_ADDR_GPIO_INPUT_COUNT:
        if (!ReadValue(data, length, 1, value))
            return;
        device->SetGpioInputCount(static_cast<int>(value));
        RequestGpioInputs();
        return;
    case DMP_ADDR_GPIO_OUTPUT_COUNT:
        if (!ReadValue(data, length, 1, value))
            return;
        device->SetGpioOutputCount(static_cast<int>(value));
        RequestGpioOutputs();
        return;
    default:
        break;
    }
    if (address >= DMP_ADDR_USER_SLOT_BASE && address < DMP_ADDR_CHANNEL_BASE)
    {
        if (m_UserSlotCount > 0)
            DecodeSlot(address - DMP_ADDR_USER_SLOT_BASE, data, length);
        return;
    }
    if (address >= DMP_ADDR_GPIO_BASE)
    {
        const uint32_t k = (address - DMP_ADDR_GPIO_BASE) / 4;
        const uint32_t r = (address - DMP_ADDR_GPIO_BASE) % 4;
        if (k >= oxMAX_GPIO || !ReadValue(data, length, 2, value))
            return;
        if (oxGPIOProperty* gpio = device->GetGpio(r < 2, static_cast<int>(k)))
            gpio->SetPackedValue(static_cast<uint16_t>(value));
    }
}

void oxIntercomComponent::DecodeSlot(uint32_t sub, const uint8_t* data, uint16_t length)
{
    oxOrvaneDevice* device = Device();
    uint32_t value = 0;
    switch (sub)
    {
    case DMP_SLOT_USER:
        if (!ReadValue(data, length, 2, value))
            return;
    {
        // The users' observers run inside LinkUsers and the device's inside
        // Notify; either may delete the device, and this member with it.
        const bxLiveness alive = device->GetLiveness();
        m_FirstSlot.user = value;
        device->m_User.SetUser(GetUserSlotValue(0), 0);
        device->LinkUsers(0);
        if (alive.expired())
            return;
        device->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString()));
        if (!alive.expired())
            RequestUserSlot(0, true);
        return;
    }
    case DMP_SLOT_NAME:
        m_FirstSlot.name = DmpDecodeString(data, length);
        return;
    case DMP_SLOT_SELECT:
        device->SetSelected(true, true);
        return;
    case DMP_SLOT_MAIN_VOLUME:
        if (!ReadValue(data, length, 1, value))
            return;
        device->m_MainVolume.SetRawValue(static_cast<int>(value));
        device->Notify(bxNotification(oxEVT_CHANNEL_CHANGED, nullptr, 0, wxString()));
        return;
    case DMP_SLOT_FLAG:
        if (!ReadValue(data, length, 1, value) || value == m_FirstSlot.flag)
            return;
        m_FirstSlot.flag = static_cast<uint8_t>(value);
        device->SetFlagByte(value != 0);
        device->Notify(bxNotification(oxEVT_BLOCK_FLAG_CHANGED, nullptr, 0, wxString()));
        return;
    case DMP_SLOT_GAIN:
        if (!ReadValue(data, length, 1, value))
            return;
        device->m_Gain.SetRawValue(static_cast<int>(value));
        Read(DMP_ADDR_USER_SLOT_BASE + DMP_SLOT_GAIN_RANGE);
        return;
    case DMP_SLOT_GAIN_RANGE:
    {
        bxByteReader reader(data, length);
        uint32_t headroom = 0, floor = 0, maximum = 0;
        if (reader.ReadU32BE(headroom) && reader.ReadU32BE(floor) && reader.ReadU32BE(maximum) &&
            headroom <= 255 && floor <= 255 && maximum <= 255)
            device->m_Gain.SetRange(static_cast<int>(headroom), static_cast<int>(floor), static_cast<int>(maximum));
        return;
    }
    case DMP_SLOT_LINE_IN_DESTINATION:
        if (!ReadValue(data, length, 2, value))
            return;
        device->ShowLineIn(true);
        device->m_LineInDestination.SetValue(static_cast<int>(value));
        return;
    case DMP_SLOT_LINE_OUT_SOURCE:
        if (!ReadValue(data, length, 2, value))
            return;
        device->ShowLineOut(true);
        device->m_LineOutSource.SetValue(static_cast<int>(value));
        return;
    case DMP_SLOT_CHANNEL_COUNT:
        if (!ReadValue(data, length, 2, value))
            return;
        // The device has 32 channels at most, whatever it reports.
        m_FirstSlot.channelCount = std::min<uint32_t>(value, oxMAX_DEVICE_CHANNELS);
        RequestChannels(0);
        return;
    default:
        SetPropertyFromReply(DMP_ADDR_USER_SLOT_BASE + sub, data, length);
        return;
    }
}

void oxIntercomComponent::SetPropertyFromReply(uint32_t address, const uint8_t* data, uint16_t length)
{
    oxOrvaneDevice* device = Device();
    bxProperty* property = device->FindPropertyById(static_cast<int>(address));
    if (!property)
        return;
    const int width = property->GetTag();
    uint32_t value = 0;
    if (width == 0)
    {
        property->SetValue(wxVariant(DmpDecodeString(data, length)), 0);
        return;
    }
    if (!ReadValue(data, length, width, value))
        return;
    if (auto* level = dynamic_cast<oxDBProperty*>(property))
        level->SetRawValue(static_cast<int>(value));
    else if (auto* choice = dynamic_cast<bxEnumProperty*>(property))
        choice->SetValue(static_cast<int>(value));
    else if (auto* flag = dynamic_cast<bxBoolProperty*>(property))
        flag->SetValue(value != 0);
    else if (auto* number = dynamic_cast<bxIntProperty*>(property))
        number->SetValue(static_cast<int>(value));
}

bool oxIntercomComponent::DecodeChannel(uint32_t address, const uint8_t* data, uint16_t length)
{
    oxOrvaneDevice* device = Device();
    const uint32_t n = (address - DMP_ADDR_CHANNEL_BASE) / DMP_CHANNEL_STRIDE + 1;
    const uint32_t f = (address - DMP_ADDR_CHANNEL_BASE) % DMP_CHANNEL_STRIDE;
    oxOrvaneChannel* channel =
        n <= oxMAX_DEVICE_CHANNELS ? oxGetChannel(device->GetChannels(), static_cast<int>(n - 1)) : nullptr;
    if (!channel)
        return false;
    uint32_t value = 0;
    const int number = static_cast<int>(n);
    switch (f)
    {
    case DMP_CHANNEL_TARGET:
        if (ReadValue(data, length, 2, value))
            DecodeTarget(value, *channel);
        break;
    case DMP_CHANNEL_ALTERNATIVE_ID:
        if (ReadValue(data, length, 2, value))
        {
            const auto v = static_cast<int16_t>(static_cast<uint16_t>(value));
            channel->Alternative_ID = v > 0 ? v : -1;
        }
        break;
    case DMP_CHANNEL_MIC_STATE:
        if (!ReadValue(data, length, 1, value))
            break;
        if (value != channel->m_MicState)
        {
            channel->m_MicState = static_cast<uint8_t>(value);
            device->Notify(bxNotification(oxEVT_CHANNEL_MIC_STATE_CHANGED, channel, number, wxString()));
            return true;
        }
        break;
    case DMP_CHANNEL_VOLUME:
        if (ReadValue(data, length, 1, value))
            channel->m_Volume = static_cast<int>(value);
        break;
    case DMP_CHANNEL_ENABLED:
        if (ReadValue(data, length, 1, value))
            channel->Channel_Enabled = static_cast<uint8_t>(value);
        break;
    case DMP_CHANNEL_TALK_ENABLE:
        if (ReadValue(data, length, 1, value))
            channel->Talk_Enable = static_cast<int8_t>(value);
        break;
    case DMP_CHANNEL_CALL_RECEIVE:
        if (ReadValue(data, length, 1, value))
            channel->Call_Receive = static_cast<uint8_t>(value);
        break;
    case DMP_CHANNEL_CALL_SEND:
        if (ReadValue(data, length, 1, value))
            channel->Call_Send = static_cast<uint8_t>(value);
        break;
    case DMP_CHANNEL_ENHANCED:
        if (ReadValue(data, length, 1, value))
            channel->Channel_Enhanced = static_cast<uint8_t>(value);
        break;
    default:
        break;
    }
    device->Notify(bxNotification(oxEVT_CHANNEL_CHANGED, channel, number, wxString()));
    return true;
}

// ---------------------------------------------------------------------------
// oxIntercomConnection

const char* const oxIntercomConnection::OWN_DCID = "F6E4984E-16D0-4207-8F2B-83E0E8C8DB4A";
const char* const oxIntercomConnection::DEVICE_DCID = "A12BB1A1-AF48-4021-B4D0-C9AA3433223D";

oxIntercomConnection::oxIntercomConnection(wxEvtHandler* sink, int eventId, const char* cid,
                                           bxDatagramSink* datagramSink)
    : bxAcnLocalComponentWithLocator(sink, eventId, cid, OWN_DCID, "Intercom Connection", "Intercom Connection",
                                     static_cast<unsigned>(oxIntercomComponent::DMP_BUFFER_SIZE), datagramSink),
      m_Places(WAITING_PLACES_PER_SEARCH, SEARCH_INTERVAL_MS, EVICTED_HOLD_MS, 4 * DEFAULT_LOCATED_LIMIT,
               UNCLAIMED_GRACE_MS)
{
    SetBroadcastComponent(new oxIntercomComponent(nullptr, nullptr));
    AddLocatorUuid(DEVICE_DCID);
    // Every located component joins, also those that answer the search but
    // never a JOIN (each costs 400 ms): with joins side by side the real
    // devices among thousands of such components still connect within
    // seconds. Many side by side while the program starts, when the devices
    // of a running show answer among the crowd, and fewer after, so that
    // the crowd costs little for as long as it answers.
    m_Places.SetStart(START_MS, JOINS_AT_START, JOINS_AT_A_TIME);
    if (bxAcnSdtOutboundChannel* channel = GetChannel())
        channel->SetMaxJoining(m_Places.JoinsAtATime(bxGetClock().MonotonicMs()));
}

oxIntercomConnection::~oxIntercomConnection()
{
    DeleteAllComponents();
}

oxIntercomComponent* oxIntercomConnection::GetBroadcast() const
{
    return dynamic_cast<oxIntercomComponent*>(GetBroadcastComponent());
}

void oxIntercomConnection::OnTick(unsigned ms)
{
    m_Places.NewTick();
    const bool searching = ms >= GetSearchCountdown();
    bxAcnLocalComponentWithLocator::OnTick(ms);
    // Those that waited get their places a search at a time.
    const std::int64_t now = bxGetClock().MonotonicMs();
    if (searching)
        m_Places.StartInterval(now);
    bxAcnSdtOutboundChannel* channel = GetChannel();
    const unsigned joins = m_Places.JoinsAtATime(now);
    if (channel && channel->GetMaxJoining() != joins)
        channel->SetMaxJoining(joins);
}

bool oxIntercomConnection::OnLocatorReply(bxAcnEvent& event)
{
    if (event.GetCode() != bxAcnEvent::COMPONENT_LOCATED)
        return true;
    Cid key;
    std::memcpy(key.data(), event.m_Info.m_Cid, key.size());
    const auto known = m_LocatedByCid.find(key);
    if (known != m_LocatedByCid.end())
    {
        known->second->SetAddress(event.m_Info);
        event.SetComponent(nullptr);
        return true;
    }
    auto* component = new oxIntercomComponent(&event.m_Info, nullptr);
    m_Located.push_back(component);
    m_LocatedByCid[key] = component;
    m_Places.Located(key, bxGetClock().MonotonicMs());
    event.SetComponent(component);
    return true;
}

bool oxIntercomConnection::MakeRoomForLocated(const std::uint8_t* cid)
{
    const std::int64_t now = bxGetClock().MonotonicMs();
    Cid claimant{};
    if (cid)
    {
        std::memcpy(claimant.data(), cid, claimant.size());
        if (!m_Places.MayClaim(claimant, now))
        {
            m_Places.Refused(claimant, now);
            return false;
        }
    }
    const bxAcnSdtOutboundChannel* channel = GetChannel();
    const auto memberOf = [channel](const Cid& key) -> const bxAcnRemoteComponentSdt* {
        return channel ? channel->FindMember(key.data()) : nullptr;
    };
    Cid next;
    while (m_Places.NextToMakeWay(next, memberOf, now))
    {
        const auto indexed = m_LocatedByCid.find(next);
        if (indexed == m_LocatedByCid.end())
            continue;
        const auto at = std::find(m_Located.begin(), m_Located.end(), indexed->second);
        if (at == m_Located.end())
            continue;
        oxIntercomComponent* record = *at;
        bxAcnEvent forgotten(this);
        forgotten.SetCode(bxAcnEvent::COMPONENT_FORGOTTEN);
        forgotten.m_Info = record->GetInfo();
        m_Located.erase(at);
        m_LocatedByCid.erase(indexed);
        ForgetLocated(next.data());
        m_Places.MadeWay(next, cid ? &claimant : nullptr, now);
        delete record;
        forgotten.Post();
        return true;
    }
    if (cid)
        m_Places.Refused(claimant, now);
    return false;
}

void oxIntercomConnection::SessionCameUp(const std::uint8_t* cid)
{
    if (!cid)
        return;
    Cid key;
    std::memcpy(key.data(), cid, key.size());
    m_Places.SessionCameUp(key);
}

void oxIntercomConnection::DeleteAllComponents()
{
    oxIntercomComponentList located;
    located.swap(m_Located);
    m_LocatedByCid.clear();
    m_Places.ClearLocated();
    for (oxIntercomComponent* component : located)
    {
        ForgetLocated(component->GetInfo().m_Cid);
        delete component;
    }
}
