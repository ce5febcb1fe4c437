/*
 * Sends locator searches for each UUID added and turns each well-formed reply into a
 * COMPONENT_LOCATED event for the owner. The first search goes out after FIRST_SEARCH_MS and later
 * ones every SEARCH_INTERVAL_MS, paced by the base class's tick. Replies arrive through HandleRlp,
 * which passes every other root vector to the base class. The set of located CIDs is bounded by
 * m_LocatedLimit: a new CID in a full set must first have room made by MakeRoomForLocated, and
 * OnLocatorReply may still turn the reply away. Both are virtual hooks; here one refuses and the
 * other accepts.
 */
#include "library/acn/acnlocalcomponentwithlocator.h"

#include "library/acn/acnpdu.h"
#include "library/acn/acnremotecomponentsdt.h"
#include "library/acn/acnsdtdefs.h"
#include "library/acn/acnsdtoutboundchannel.h"
#include "library/acn/acntext.h"
#include "library/network/byteorder.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::uint32_t LOCATOR_GROUP_ADDRESS = 0xEFFFFFFD; // 239.255.255.253
constexpr std::uint16_t LOCATOR_PORT = 5568;
// Bounds the data a search may carry; SendLocate sizes its stack buffer from it.
constexpr std::size_t MAX_LOCATE_DATA = 1024;

enum : std::uint8_t
{
    REPLY_DCID = 1,
    REPLY_ADDRESS = 2,
    REPLY_SECOND_TEXT = 3,
    REPLY_FIRST_TEXT = 4,
};
constexpr std::uint8_t ADDRESS_TYPE_IPV4 = 1;

// A text of a reply: u16 length counting itself, then the bytes. False when
// the length runs past the data.
bool ReadReplyText(const std::uint8_t* data, std::size_t length, wxString& out)
{
    bxByteReader reader(data, length);
    std::uint16_t n = 0;
    // The n < 2 test keeps n - 2u from wrapping. With n = 5 and three bytes left, three bytes are
    // decoded; n = 6 is refused.
    if (!reader.ReadU16BE(n) || n < 2 || n - 2u > reader.Remaining())
        return false;
    out = bxAcnDecodeLocalText(reader.Current(), n - 2u);
    return true;
}
} // namespace

const char* const bxAcnLocalComponentWithLocator::LOCATOR_GROUP = "239.255.255.253";

bxAcnLocalComponentWithLocator::bxAcnLocalComponentWithLocator(wxEvtHandler* sink, int eventId, const char* cid,
                                                               const char* dcid, const wxString& name,
                                                               const wxString& description, unsigned bufferCount,
                                                               bxDatagramSink* datagramSink)
    : bxAcnLocalComponent(sink, eventId, cid, dcid, name, description, bufferCount, datagramSink),
      m_SearchCountdown(FIRST_SEARCH_MS), m_Uuids{}, m_UuidCount(0), m_LocatedLimit(DEFAULT_LOCATED_LIMIT)
{
}

// A UUID past MAX_UUIDS or one that does not parse is dropped without a word; the count grows only
// on success, so the first m_UuidCount entries are always parsed UUIDs.
void bxAcnLocalComponentWithLocator::AddLocatorUuid(const wxString& uuid)
{
    if (m_UuidCount >= MAX_UUIDS)
        return;
    if (!ParseUuid(uuid, m_Uuids[m_UuidCount]))
        return;
    ++m_UuidCount;
}

void bxAcnLocalComponentWithLocator::OnTick(unsigned ms)
{
    // The remainder is not carried over. With 100 ms ticks and 250 left, the ticks leave 150, then
    // 50, then the third tick searches and the countdown restarts at SEARCH_INTERVAL_MS.
    if (ms < m_SearchCountdown)
    {
        m_SearchCountdown -= ms;
        return;
    }
    for (int i = 0; i < m_UuidCount; ++i)
        SendLocate(LOCATE_SEARCH, 1, m_Uuids[i], bxACN_UUID_SIZE);
    m_SearchCountdown = SEARCH_INTERVAL_MS;
}

bool bxAcnLocalComponentWithLocator::SendLocate(std::uint8_t vector, std::uint8_t header, const std::uint8_t* data,
                                                std::size_t length)
{
    if ((length && !data) || length > MAX_LOCATE_DATA)
        return false;
    std::uint8_t packet[bxACN_ROOT_HEADER_SIZE + 4 + MAX_LOCATE_DATA];
    std::uint8_t* pdu = BuildRootLayer(bxACN_VECTOR_ROOT_LOCATOR, packet, sizeof packet);
    if (!pdu)
        return false;
    std::uint16_t word = 0;
    // The 4 covers the flags-and-length word, the vector byte and the header byte: a 16-byte UUID
    // gives a PDU length of 20.
    if (!bxAcnFlagsAndLength(bxACN_PDU_VHD, 4 + length, word))
        return false;
    bxByteWriter writer(pdu, sizeof packet - bxACN_ROOT_HEADER_SIZE);
    writer.WriteU16BE(word);
    writer.WriteU8(vector);
    writer.WriteU8(header);
    if (length)
        writer.WriteBytes(data, length);
    if (!writer.Ok())
        return false;
    // SendRlp fills in the root flags and length from this total.
    return SendRlp(packet, bxACN_ROOT_HEADER_SIZE + writer.Position(), LOCATOR_GROUP_ADDRESS, LOCATOR_PORT);
}

void bxAcnLocalComponentWithLocator::HandleRlp(std::uint32_t vector, const std::uint8_t* data, std::size_t length,
                                               const std::uint8_t* senderCid, std::uint32_t senderAddress)
{
    if (vector == bxACN_VECTOR_ROOT_LOCATOR)
        HandleLocatorPdu(senderCid, data, length, senderAddress);
    else
        bxAcnLocalComponent::HandleRlp(vector, data, length, senderCid, senderAddress);
}

bool bxAcnLocalComponentWithLocator::OnLocatorReply(bxAcnEvent&)
{
    return true;
}

// Refusing means that, without an override, a full located set drops every reply from a component
// not yet in it.
bool bxAcnLocalComponentWithLocator::MakeRoomForLocated(const std::uint8_t*)
{
    return false;
}

bool bxAcnLocalComponentWithLocator::IsLocated(const std::uint8_t* cid) const
{
    Cid key;
    // The caller must pass 16 readable bytes.
    std::memcpy(key.data(), cid, key.size());
    return m_Located.count(key) != 0;
}

void bxAcnLocalComponentWithLocator::ForgetLocated(const std::uint8_t* cid)
{
    if (!cid)
        return;
    Cid key;
    std::memcpy(key.data(), cid, key.size());
    m_Located.erase(key);
}

void bxAcnLocalComponentWithLocator::HandleLocatorPdu(const std::uint8_t* senderCid, const std::uint8_t* data,
                                                      std::size_t length, std::uint32_t senderAddress)
{
    if (!senderCid)
        return;
    bxAcnEvent event(this);
    event.SetCode(bxAcnEvent::COMPONENT_LOCATED);
    std::memcpy(event.m_Info.m_Cid, senderCid, bxACN_UUID_SIZE);
    bxAcnComponentInfo& info = event.m_Info;

    // Each reply PDU has a one-byte vector and a one-byte header, and the header says which field
    // its data holds.
    bxAcnPduWalker walker(data, length, 1, 1);
    bxAcnPdu pdu;
    while (walker.Next(pdu))
    {
        if (pdu.vector != LOCATE_REPLY)
            continue;
        bxByteReader reader(pdu.data, pdu.dataLength);
        switch (pdu.header[0])
        {
        case REPLY_DCID:
            // A truncated field drops the whole reply, and no event is posted.
            if (!reader.ReadBytes(info.m_Dcid, bxACN_UUID_SIZE))
                return;
            break;
        case REPLY_ADDRESS:
        {
            std::uint8_t type = 0;
            if (!reader.ReadU8(type))
                return;
            // Only an address type other than IPv4 is skipped, and the rest of the reply still
            // counts. Each IPv4 entry overwrites the port; zero addresses and those past
            // bxACN_MAX_ADDRESSES are not kept.
            if (type != ADDRESS_TYPE_IPV4)
                break;
            std::uint16_t port = 0;
            std::uint32_t address = 0;
            if (!reader.ReadU16BE(port) || !reader.ReadU32BE(address))
                return;
            info.m_Port = port;
            if (address != 0 && info.m_AddressCount < bxACN_MAX_ADDRESSES)
                info.m_Addresses[info.m_AddressCount++] = address;
            break;
        }
        case REPLY_SECOND_TEXT:
            if (!ReadReplyText(pdu.data, pdu.dataLength, info.m_SecondText))
                return;
            break;
        case REPLY_FIRST_TEXT:
            if (!ReadReplyText(pdu.data, pdu.dataLength, info.m_FirstText))
                return;
            break;
        default:
            break;
        }
    }
    // A reply is taken whole or not at all.
    if (walker.Malformed() || !walker.AtEnd() || info.m_AddressCount == 0)
        return;
    // A member that has had a session and waits out a rejoin delay is back
    // when it answers from its own address: it is joined at once, not a
    // minute later. (A component that never joined is not forgiven.)
    if (bxAcnSdtOutboundChannel* channel = GetChannel())
    {
        bxAcnRemoteComponentSdt* member = channel->FindMember(senderCid);
        if (member && member->IsKnownAddress(senderAddress))
            channel->MemberLocated(member);
    }
    const bool known = IsLocated(senderCid);
    // Each pass must shrink the set, or the reply is dropped, so a hook that removes nothing
    // cannot spin the loop. At a limit of 3000, one eviction leaves 2999 and the loop ends.
    while (!known && m_Located.size() >= m_LocatedLimit)
    {
        const std::size_t before = m_Located.size();
        if (!MakeRoomForLocated(senderCid) || m_Located.size() >= before)
            return;
    }
    // The veto comes after room was made, so a vetoed reply may already have cost another
    // component its place.
    if (!OnLocatorReply(event))
        return;
    // A known component is not inserted again, but its event is still posted, so every repeat
    // reply reaches the owner.
    if (!known)
    {
        Cid cid;
        std::memcpy(cid.data(), senderCid, cid.size());
        m_Located.insert(cid);
    }
    event.Post();
}
