#ifndef BX_LIBRARY_ACN_ACNLOCALCOMPONENT_H
#define BX_LIBRARY_ACN_ACNLOCALCOMPONENT_H

#include "library/acn/acncomponentinfo.h"
#include "library/acn/acnevent.h"
#include "library/acn/acnremotecomponentsdt.h"
#include "library/acn/acnsdtoutboundchannel.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class bxDatagramSink;
class bxDatagramSocket;
class wxSocketEvent;

// The fields of a root-layer packet's first PDU, as received.
struct bxAcnRootLayer
{
    std::uint32_t vector = 0;
    const std::uint8_t* cid = nullptr;  // 16 bytes
    const std::uint8_t* data = nullptr; // the PDU block after the CID
    std::size_t dataLength = 0;
};

// Mirror pair: writes the 38-byte root header (flags and length left as
// 0x7000), and checks a received packet and finds its first PDU.
bool bxAcnWriteRootLayer(std::uint8_t* buffer, std::size_t capacity, std::uint32_t vector,
                         const std::uint8_t* cid);
bool bxAcnParseRootLayer(const std::uint8_t* data, std::size_t length, bxAcnRootLayer& out);

// Our own ACN component: the one socket everything goes through, the 100 ms
// tick that drives all protocol timing, the channel we lead, and the events
// for the GUI. Datagrams leave through a replaceable sink; ReceiveDatagram
// and Tick are the entry points the socket and the timer use, and tests call
// them directly.
class bxAcnLocalComponent : public wxEvtHandler
{
public:
    enum
    {
        ID_ACN_SOCKET = 6000,
        ID_ACN_TIMER = 6001,
    };
    static constexpr std::size_t MAX_DATAGRAM = 1536;
    static constexpr std::uint16_t SDT_PORT = 5568;
    static const char* const DEFAULT_CID;
    static const char* const SDT_GROUP;

    // With a datagram sink given, no socket is opened and the timer is not
    // started: the owner sends through the sink and calls Tick itself.
    bxAcnLocalComponent(wxEvtHandler* sink, int eventId, const char* cid, const char* dcid, const wxString& name,
                        const wxString& description, unsigned bufferCount, bxDatagramSink* datagramSink = nullptr);
    ~bxAcnLocalComponent() override;

    virtual void OnTick(unsigned ms);
    virtual void HandleRlp(std::uint32_t vector, const std::uint8_t* data, std::size_t length,
                           const std::uint8_t* senderCid, std::uint32_t senderAddress);

    std::uint16_t AddComponent(bxAcnRemoteComponentSdt* member);
    void RemoveComponent(bxAcnRemoteComponentSdt* member);
    bxAcnRemoteComponentSdt* FindComponent(const std::uint8_t* cid) const;
    bool HasComponent(const std::uint8_t* cid) const;
    void SetBroadcastComponent(bxAcnRemoteComponentSdt* member);
    bool SetInterface(std::uint32_t address);

    // Writes the root header; returns the position after it, or null when the
    // buffer is too small.
    std::uint8_t* BuildRootLayer(std::uint32_t vector, std::uint8_t* buffer, std::size_t capacity) const;
    // Fills in flags and length and sends the whole packet.
    bool SendRlp(std::uint8_t* buffer, std::size_t length, std::uint32_t address, std::uint16_t port);

    // One received datagram (sender in host byte order).
    void ReceiveDatagram(const std::uint8_t* data, std::size_t length, std::uint32_t senderAddress,
                         std::uint16_t senderPort);
    // One timer tick of ms milliseconds.
    void Tick(unsigned ms);

    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return m_Enabled; }
    wxEvtHandler* GetSink() const { return m_Sink; }
    int GetEventId() const { return m_EventId; }
    const bxAcnComponentInfo& GetOwnInfo() const { return m_OwnInfo; }
    bxAcnSdtOutboundChannel* GetChannel() const { return m_Outbound.get(); }
    bxAcnRemoteComponentSdt* GetBroadcastComponent() const { return m_Broadcast.get(); }
    bxDatagramSocket* GetSocket() const { return m_Socket.get(); }

protected:
    void OnTimer(wxTimerEvent& event);
    void OnSocketEvent(wxSocketEvent& event);

    // Reads every datagram waiting on the socket (bounded).
    void ReadWaiting();

private:
    wxEvtHandler* m_Sink;
    int m_EventId;
    wxTimer m_Timer;
    std::unique_ptr<bxDatagramSocket> m_Socket;
    std::unique_ptr<bxAcnSdtOutboundChannel> m_Outbound;
    bool m_Enabled;
    std::unique_ptr<bxAcnRemoteComponentSdt> m_Broadcast;
    bxAcnComponentInfo m_OwnInfo;
    bxDatagramSink* m_DatagramSink;

    wxDECLARE_EVENT_TABLE();
};

#endif
