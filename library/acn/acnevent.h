#ifndef BX_LIBRARY_ACN_ACNEVENT_H
#define BX_LIBRARY_ACN_ACNEVENT_H

#include "library/acn/acncomponentinfo.h"

#include <wx/event.h>

#include <cstdint>
#include <memory>

class bxAcnLocalComponent;
class bxAcnRemoteComponentSdt;

// An ACN result for the GUI. Posted events are queued; an event that names a
// remote component is dropped unheard when that component is deleted before
// the event is delivered, so a handler never sees a deleted component.
class bxAcnEvent : public wxEvent
{
public:
    enum Code
    {
        COMPONENT_LOCATED = 1,
        SESSION_CONNECTED = 2,
        SESSION_DISCONNECTED = 3,
        SESSION_LOST = 4,
        DMP_MESSAGE = 5,
        // A located component was forgotten to make room for a new one; the
        // info names it. Whatever was made for it should go too.
        COMPONENT_FORGOTTEN = 6,
    };

    explicit bxAcnEvent(const bxAcnLocalComponent* sender = nullptr);
    bxAcnEvent(const bxAcnEvent& other);

    wxEvent* Clone() const override { return new bxAcnEvent(*this); }

    // Queues a copy on the sink, when there is one.
    void Post();

    int GetCode() const { return m_Code; }
    void SetCode(int code) { m_Code = code; }
    // The component the event concerns; null when none, or when it has been
    // deleted since the event was made.
    bxAcnRemoteComponentSdt* GetComponent() const;
    void SetComponent(bxAcnRemoteComponentSdt* component);

    wxEvtHandler* m_Sink;
    int m_Code;
    bxAcnComponentInfo m_Info;
    std::uint8_t m_DmpVector;
    std::uint32_t m_DmpAddress;

private:
    bxAcnRemoteComponentSdt* m_Component;
    std::weak_ptr<const void> m_ComponentAlive;
};

wxDECLARE_EVENT(bxEVT_ACN, bxAcnEvent);

typedef void (wxEvtHandler::*bxAcnEventFunction)(bxAcnEvent&);
#define bxAcnEventHandler(func) wxEVENT_HANDLER_CAST(bxAcnEventFunction, func)
#define EVT_ACN(id, func) wx__DECLARE_EVT1(bxEVT_ACN, id, bxAcnEventHandler(func))

#endif
