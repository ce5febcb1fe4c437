#ifndef BX_LIBRARY_ACN_ACNLOCALCOMPONENTWITHLOCATOR_H
#define BX_LIBRARY_ACN_ACNLOCALCOMPONENTWITHLOCATOR_H

#include "library/acn/acnlocalcomponent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

// The local component with discovery: it multicasts a search for each
// device class it is interested in, and turns every answer that names an
// address into a COMPONENT_LOCATED event.
//
// The number of distinct components it reports is bounded: once the limit
// is reached, an answer from a component it has not reported before is
// taken only when the derived class makes room for it (MakeRoomForLocated;
// the base makes none), and dropped otherwise; known ones still come
// through. A flood of answers with new identifiers thus cannot make the
// program create members without end. Owners that delete a located
// component call ForgetLocated to free its place.
class bxAcnLocalComponentWithLocator : public bxAcnLocalComponent
{
public:
    static constexpr int MAX_UUIDS = 4;
    static constexpr unsigned FIRST_SEARCH_MS = 1000;
    static constexpr unsigned SEARCH_INTERVAL_MS = 5000;
    // As many as the program keeps devices: every one of them can be found.
    static constexpr std::size_t DEFAULT_LOCATED_LIMIT = 3000;
    static constexpr std::uint8_t LOCATE_SEARCH = 1;
    static constexpr std::uint8_t LOCATE_REPLY = 2;
    static const char* const LOCATOR_GROUP;

    bxAcnLocalComponentWithLocator(wxEvtHandler* sink, int eventId, const char* cid, const char* dcid,
                                   const wxString& name, const wxString& description, unsigned bufferCount,
                                   bxDatagramSink* datagramSink = nullptr);

    void OnTick(unsigned ms) override;
    void HandleRlp(std::uint32_t vector, const std::uint8_t* data, std::size_t length,
                   const std::uint8_t* senderCid, std::uint32_t senderAddress) override;
    // A reply with at least one address; the event's info holds it. The
    // derived class may set the event's component; true posts the event.
    virtual bool OnLocatorReply(bxAcnEvent& event);
    // The located table is full and the component with this CID answered
    // for the first time: true when a place was freed for it
    // (ForgetLocated), false to drop the answer.
    virtual bool MakeRoomForLocated(const std::uint8_t* cid);

    // Ignored once four UUIDs are stored (and for text that is no UUID).
    void AddLocatorUuid(const wxString& uuid);
    bool SendLocate(std::uint8_t vector, std::uint8_t header, const std::uint8_t* data, std::size_t length);
    void HandleLocatorPdu(const std::uint8_t* senderCid, const std::uint8_t* data, std::size_t length,
                          std::uint32_t senderAddress);

    int GetUuidCount() const { return m_UuidCount; }
    unsigned GetSearchCountdown() const { return m_SearchCountdown; }

    void SetLocatedLimit(std::size_t limit) { m_LocatedLimit = limit; }
    std::size_t GetLocatedCount() const { return m_Located.size(); }
    void ForgetLocated(const std::uint8_t* cid);

private:
    using Cid = std::array<std::uint8_t, bxACN_UUID_SIZE>;
    bool IsLocated(const std::uint8_t* cid) const;

    unsigned m_SearchCountdown;
    std::uint8_t m_Uuids[MAX_UUIDS][bxACN_UUID_SIZE];
    int m_UuidCount;
    // Looked up at every reply: a search answered by thousands would cost
    // the square of their number in a list.
    std::set<Cid> m_Located;
    std::size_t m_LocatedLimit;
};

#endif
