#include "library/acn/acnevent.h"

#include "library/acn/acnlocalcomponent.h"
#include "library/acn/acnremotecomponentsdt.h"

wxDEFINE_EVENT(bxEVT_ACN, bxAcnEvent);

bxAcnEvent::bxAcnEvent(const bxAcnLocalComponent* sender)
    : wxEvent(sender ? sender->GetEventId() : wxID_ANY, bxEVT_ACN),
      m_Sink(sender ? sender->GetSink() : nullptr), m_Code(0), m_DmpVector(0), m_DmpAddress(0),
      m_Component(nullptr)
{
}

// The sink stays with the original: a queued copy is already where it goes.
bxAcnEvent::bxAcnEvent(const bxAcnEvent& other)
    : wxEvent(other), m_Sink(nullptr), m_Code(other.m_Code), m_Info(other.m_Info),
      m_DmpVector(other.m_DmpVector), m_DmpAddress(other.m_DmpAddress), m_Component(other.m_Component),
      m_ComponentAlive(other.m_ComponentAlive)
{
}

bxAcnRemoteComponentSdt* bxAcnEvent::GetComponent() const
{
    if (!m_Component || m_ComponentAlive.expired())
        return nullptr;
    return m_Component;
}

void bxAcnEvent::SetComponent(bxAcnRemoteComponentSdt* component)
{
    m_Component = component;
    m_ComponentAlive = component ? component->GetLiveness() : std::weak_ptr<const void>();
}

void bxAcnEvent::Post()
{
    if (!m_Sink)
        return;
    std::shared_ptr<bxAcnEvent> copy(static_cast<bxAcnEvent*>(Clone()));
    wxEvtHandler* sink = m_Sink;
    const bool namesComponent = m_Component != nullptr;
    // Through the sink's pending-event queue, like AddPendingEvent; the
    // toolkit drops the call if the sink itself goes first.
    sink->CallAfter([sink, copy, namesComponent]() {
        if (namesComponent && !copy->GetComponent())
            return;
        sink->ProcessEvent(*copy);
    });
}
