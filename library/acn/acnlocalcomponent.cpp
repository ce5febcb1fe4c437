#include "library/acn/acnlocalcomponent.h"

#include "library/acn/acnpdu.h"
#include "library/acn/acnremotecomponentdmp.h"
#include "library/network/byteorder.h"
#include "library/network/datagramsocket.h"
#include "library/object/prompt.h"

#include <wx/socket.h>

#include <cstdio>
#include <cstring>

namespace
{
const std::uint8_t PACKET_IDENTIFIER[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};
constexpr std::uint16_t PREAMBLE_SIZE = 16;
constexpr std::uint16_t POSTAMBLE_SIZE = 0;
constexpr unsigned TICK_MS = 100;
constexpr unsigned ADD_JOIN_DELAY_MS = 100;
// Flags and length through the vector and the CID.
constexpr std::size_t ROOT_PDU_MIN_LENGTH = 22;
constexpr std::uint32_t SDT_GROUP_ADDRESS = 0xEFFFFFFD; // 239.255.255.253
// Datagrams come in bursts: every located component answers each search at
// once, and every member answers a request to acknowledge within the same
// few milliseconds. The socket holds such a burst of as many components as
// the program keeps (a locator reply and an ACK from each) while the
// thread is busy elsewhere; a small datagram costs the system about
// 1.3 KB of buffer.
constexpr std::size_t BURST_COMPONENTS = 3000;
constexpr std::size_t BURST_DATAGRAMS_PER_COMPONENT = 2;
constexpr std::size_t BUFFER_BYTES_PER_DATAGRAM = 1300;
constexpr std::size_t RECEIVE_BUFFER_BYTES =
    BURST_COMPONENTS * BURST_DATAGRAMS_PER_COMPONENT * BUFFER_BYTES_PER_DATAGRAM;
// What one socket event reads at most: more than a burst, yet bounded so a
// sender that never stops cannot keep the thread from everything else.
constexpr unsigned MAX_READS_PER_EVENT = 8192;
}

const char* const bxAcnLocalComponent::DEFAULT_CID = "8D60532E-3B9B-4D97-B8DE-7D968230C5BB";
const char* const bxAcnLocalComponent::SDT_GROUP = "239.255.255.253";

wxBEGIN_EVENT_TABLE(bxAcnLocalComponent, wxEvtHandler)
    EVT_TIMER(bxAcnLocalComponent::ID_ACN_TIMER, bxAcnLocalComponent::OnTimer)
    EVT_SOCKET(bxAcnLocalComponent::ID_ACN_SOCKET, bxAcnLocalComponent::OnSocketEvent)
wxEND_EVENT_TABLE()

bool bxAcnWriteRootLayer(std::uint8_t* buffer, std::size_t capacity, std::uint32_t vector, const std::uint8_t* cid)
{
    if (!cid)
        return false;
    bxByteWriter writer(buffer, capacity);
    writer.WriteU16BE(PREAMBLE_SIZE);
    writer.WriteU16BE(POSTAMBLE_SIZE);
    writer.WriteBytes(PACKET_IDENTIFIER, sizeof PACKET_IDENTIFIER);
    writer.WriteU16BE(bxACN_PDU_VHD); // length filled in when sent
    writer.WriteU32BE(vector);
    writer.WriteBytes(cid, bxACN_UUID_SIZE);
    return writer.Ok();
}

bool bxAcnParseRootLayer(const std::uint8_t* data, std::size_t length, bxAcnRootLayer& out)
{
    if (!data || length < bxACN_ROOT_HEADER_SIZE)
        return false;
    bxByteReader reader(data, length);
    std::uint16_t preamble = 0, postamble = 0, flagsAndLength = 0;
    reader.ReadU16BE(preamble);
    reader.ReadU16BE(postamble);
    const std::uint8_t* identifier = reader.Peek(sizeof PACKET_IDENTIFIER);
    reader.Skip(sizeof PACKET_IDENTIFIER);
    reader.ReadU16BE(flagsAndLength);
    std::uint32_t vector = 0;
    reader.ReadU32BE(vector);
    const std::uint8_t* cid = reader.Peek(bxACN_UUID_SIZE);
    if (!reader.Skip(bxACN_UUID_SIZE) || !identifier || !cid)
        return false;
    if (preamble != PREAMBLE_SIZE || postamble != POSTAMBLE_SIZE ||
        std::memcmp(identifier, PACKET_IDENTIFIER, sizeof PACKET_IDENTIFIER) != 0)
        return false;
    // V, H and D set; L clear.
    if ((flagsAndLength & 0xF000) != bxACN_PDU_VHD)
        return false;
    const std::size_t pduLength = flagsAndLength & bxACN_PDU_LENGTH_MASK;
    if (pduLength < ROOT_PDU_MIN_LENGTH || PREAMBLE_SIZE + pduLength > length)
        return false;
    out.vector = vector;
    out.cid = cid;
    out.data = reader.Current();
    out.dataLength = pduLength - ROOT_PDU_MIN_LENGTH;
    return true;
}

bxAcnLocalComponent::bxAcnLocalComponent(wxEvtHandler* sink, int eventId, const char* cid, const char* dcid,
                                         const wxString&, const wxString&, unsigned bufferCount,
                                         bxDatagramSink* datagramSink)
    : m_Sink(sink), m_EventId(eventId), m_Timer(this, ID_ACN_TIMER), m_Enabled(true), m_DatagramSink(datagramSink)
{
    m_OwnInfo.SetCid(cid ? cid : DEFAULT_CID);
    if (dcid)
        m_OwnInfo.SetDcid(dcid);

    if (!m_DatagramSink)
    {
        wxIPV4address local;
        local.AnyAddress();
        local.Service(0);
        m_Socket.reset(new bxDatagramSocket(local, wxSOCKET_NOWAIT));
        if (!m_Socket->IsOk())
            bxMessageBox("ACN LocalComponent adhoc socket error", "Message");
        m_OwnInfo.LoadInterfaces(m_Socket->GetLocalPort());
        const std::size_t granted = m_Socket->SetReceiveBufferSize(RECEIVE_BUFFER_BYTES);
        if (granted < RECEIVE_BUFFER_BYTES)
            std::printf("ACN receive buffer: %zu bytes of %zu asked\n", granted, RECEIVE_BUFFER_BYTES);
        if (!m_Socket->SetMulticastLoop(true))
            bxMessageBox("ACN multicast failed", "Message");
        m_Socket->SetEventHandler(*this, ID_ACN_SOCKET);
        m_Socket->SetNotify(wxSOCKET_INPUT_FLAG);
        m_Socket->Notify(true);
        m_DatagramSink = m_Socket.get();
    }
    else
        m_OwnInfo.LoadInterfaces(0);

    m_Outbound.reset(new bxAcnSdtOutboundChannel(this, 1, bufferCount, SDT_GROUP_ADDRESS, SDT_PORT));
    if (m_Socket)
        m_Timer.Start(TICK_MS, wxTIMER_CONTINUOUS);
}

bxAcnLocalComponent::~bxAcnLocalComponent()
{
    m_Enabled = false;
    m_Timer.Stop();
    if (m_Broadcast)
    {
        // The broadcast member never joined anyone; it has nothing to leave.
        m_Broadcast->m_Status = bxAcnRemoteComponentSdt::IDLE;
        m_Broadcast->m_Outbound.Channel = nullptr;
        m_Broadcast.reset();
    }
    m_Outbound.reset();
    if (m_Socket)
    {
        m_Socket->Notify(false);
        m_Socket.reset();
    }
    m_DatagramSink = nullptr;
}

void bxAcnLocalComponent::OnTick(unsigned)
{
}

void bxAcnLocalComponent::HandleRlp(std::uint32_t vector, const std::uint8_t* data, std::size_t length,
                                    const std::uint8_t* senderCid, std::uint32_t senderAddress)
{
    if (vector == bxACN_VECTOR_ROOT_SDT && m_Outbound)
        m_Outbound->HandleSdtPdus(data, length, senderCid, senderAddress);
}

std::uint16_t bxAcnLocalComponent::AddComponent(bxAcnRemoteComponentSdt* member)
{
    return m_Outbound->AddToChannel(member, ADD_JOIN_DELAY_MS);
}

void bxAcnLocalComponent::RemoveComponent(bxAcnRemoteComponentSdt* member)
{
    // Our own channel, not the member's: a member still waiting for its turn
    // to join has none yet.
    m_Outbound->RemoveFromChannel(member, 0);
}

bxAcnRemoteComponentSdt* bxAcnLocalComponent::FindComponent(const std::uint8_t* cid) const
{
    return m_Outbound->FindMember(cid);
}

bool bxAcnLocalComponent::HasComponent(const std::uint8_t* cid) const
{
    return FindComponent(cid) != nullptr;
}

void bxAcnLocalComponent::SetBroadcastComponent(bxAcnRemoteComponentSdt* member)
{
    // Handing over the member already held keeps it: deleting it would leave
    // the pointer dangling.
    if (m_Broadcast && m_Broadcast.get() != member)
    {
        m_Broadcast->m_Status = bxAcnRemoteComponentSdt::IDLE;
        m_Broadcast->m_Outbound.Channel = nullptr;
        m_Broadcast.reset();
    }
    if (m_Broadcast.get() != member)
        m_Broadcast.reset(member);
    if (!member)
        return;
    member->m_Mid = bxSDT_ALL_MEMBERS;
    member->m_Outbound.Channel = m_Outbound.get();
    member->m_Status = bxAcnRemoteComponentSdt::CONNECTED;
    // DMP is open to all members at once for as long as it stands for them.
    if (auto* dmp = dynamic_cast<bxAcnRemoteComponentDmp*>(member))
        dmp->SetDmpOpen(true);
}

bool bxAcnLocalComponent::SetInterface(std::uint32_t address)
{
    if (!m_Socket)
        return false;
    if (!m_Socket->SetMulticastInterface(address))
    {
        bxMessageBox("Set ACN Interface Failed!", "Message");
        return false;
    }
    return true;
}

std::uint8_t* bxAcnLocalComponent::BuildRootLayer(std::uint32_t vector, std::uint8_t* buffer,
                                                  std::size_t capacity) const
{
    if (!bxAcnWriteRootLayer(buffer, capacity, vector, m_OwnInfo.m_Cid))
        return nullptr;
    return buffer + bxACN_ROOT_HEADER_SIZE;
}

bool bxAcnLocalComponent::SendRlp(std::uint8_t* buffer, std::size_t length, std::uint32_t address,
                                  std::uint16_t port)
{
    if (!buffer || length < bxACN_ROOT_HEADER_SIZE || !m_DatagramSink || address == 0 || port == 0)
        return false;
    std::uint16_t flags = 0;
    if (!bxAcnFlagsAndLength(bxACN_PDU_VHD, length - PREAMBLE_SIZE, flags))
        return false;
    bxByteWriter writer(buffer + PREAMBLE_SIZE, 2);
    writer.WriteU16BE(flags);
    return m_DatagramSink->SendDatagram(address, port, buffer, length) == length;
}

void bxAcnLocalComponent::ReceiveDatagram(const std::uint8_t* data, std::size_t length,
                                          std::uint32_t senderAddress, std::uint16_t)
{
    if (!m_Enabled)
        return;
    bxAcnRootLayer root;
    if (!bxAcnParseRootLayer(data, length, root))
        return;
    HandleRlp(root.vector, root.data, root.dataLength, root.cid, senderAddress);
}

void bxAcnLocalComponent::Tick(unsigned ms)
{
    if (!m_Enabled)
        return;
    if (m_Broadcast)
        m_Broadcast->OnTick(ms);
    m_Outbound->OnTick(ms);
    OnTick(ms);
}

void bxAcnLocalComponent::OnTimer(wxTimerEvent&)
{
    // The socket's event for answers that have come may still be queued
    // behind this tick: they are read first, so that the tick does not
    // count a join try as unanswered while its answer waits unread.
    if (m_Enabled)
        ReadWaiting();
    Tick(TICK_MS);
}

void bxAcnLocalComponent::OnSocketEvent(wxSocketEvent& event)
{
    if (event.GetSocketEvent() != wxSOCKET_INPUT || !m_Socket)
        return;
    ReadWaiting();
}

void bxAcnLocalComponent::ReadWaiting()
{
    // Everything waiting is read now: one datagram per event leaves the
    // rest to wait for further turns of the event loop, and a burst then
    // overflows the socket's buffer.
    std::uint8_t buffer[MAX_DATAGRAM];
    for (unsigned reads = 0; reads < MAX_READS_PER_EVENT && m_Socket; ++reads)
    {
        std::uint32_t senderAddress = 0;
        std::uint16_t senderPort = 0;
        const std::size_t count = m_Socket->Receive(buffer, sizeof buffer, senderAddress, senderPort);
        if (count == 0)
            return;
        ReceiveDatagram(buffer, count, senderAddress, senderPort);
    }
}
