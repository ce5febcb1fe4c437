#include "library/object/objectwithreference.h"

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(bxObject, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(bxObjectWithReference, bxObject);

// Defined together in one translation unit so the values come from the
// toolkit's counter in a fixed order.
wxDEFINE_EVENT(bxEVT_OBJECT_DESTROYED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_POOL_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_PROPERTY_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_OBJECT_DESELECTED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_DV_CHILDREN_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_DV_IGNORED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_OBJECT_SELECTED, wxCommandEvent);
wxDEFINE_EVENT(bxEVT_OBJECT_CHANGED, wxCommandEvent);

bxObjectWithReference::bxObjectWithReference() = default;

bxObjectWithReference::~bxObjectWithReference()
{
    // Queued notifications still in flight must no longer reach anyone.
    m_Destroying = true;
    m_Alive.reset();
    DeliverNow(bxNotification(bxEVT_OBJECT_DESTROYED));
    m_EventHandlers.clear();
}

bxLiveness bxObjectWithReference::GetLiveness() const
{
    if (m_Destroying)
        return bxLiveness();
    if (!m_Alive)
        m_Alive = std::make_shared<int>(0);
    return m_Alive;
}

wxEvtHandler& bxObjectWithReference::GetEmbeddedHandler()
{
    if (!m_EvtHandler)
        m_EvtHandler = std::make_unique<wxEvtHandler>();
    return *m_EvtHandler;
}

void bxObjectWithReference::AddEventHandler(wxEvtHandler* handler)
{
    if (handler && !HasEventHandler(handler))
        m_EventHandlers.push_back(handler);
}

bool bxObjectWithReference::RemoveEventHandler(wxEvtHandler* handler)
{
    auto it = std::find(m_EventHandlers.begin(), m_EventHandlers.end(), handler);
    if (it == m_EventHandlers.end())
        return false;
    m_EventHandlers.erase(it);
    return true;
}

void bxObjectWithReference::RemoveAllEventHandlers()
{
    m_EventHandlers.clear();
}

bool bxObjectWithReference::HasEventHandler(const wxEvtHandler* handler) const
{
    return std::find(m_EventHandlers.begin(), m_EventHandlers.end(), handler) !=
           m_EventHandlers.end();
}

wxCommandEvent bxObjectWithReference::MakeEvent(const bxNotification& notification)
{
    wxCommandEvent event(notification.m_Type, -1);
    event.SetEventObject(this);
    event.SetInt(notification.m_Code);
    event.SetClientData(notification.m_ClientData);
    event.SetString(notification.m_Text);
    // Observers are registered one by one; a window that observes must not
    // pass the notice on to its parents, which may observe the same object
    // themselves and would handle it twice.
    event.StopPropagation();
    return event;
}

void bxObjectWithReference::Notify(const bxNotification& notification)
{
    DeliverNow(notification);
}

void bxObjectWithReference::DeliverNow(const bxNotification& notification)
{
    if (m_EventHandlers.empty())
        return;
    wxCommandEvent event = MakeEvent(notification);
    // Work on a snapshot: observers added during the delivery wait for the
    // next one. An observer removed during the delivery (it may be deleted
    // by now) is skipped. An observer may even delete this object; then the
    // delivery stops, since the list is gone with it.
    const bxEventHandlerList snapshot = m_EventHandlers;
    const bool destroying = m_Destroying;
    const bxLiveness alive = GetLiveness();
    for (wxEvtHandler* handler : snapshot)
    {
        if (!destroying && alive.expired())
            return;
        if (!HasEventHandler(handler))
            continue;
        handler->ProcessEvent(event);
    }
}

void bxObjectWithReference::NotifyAsync(const bxNotification& notification)
{
    if (m_EventHandlers.empty())
        return;
    wxCommandEvent event = MakeEvent(notification);
    const bxLiveness alive = GetLiveness();
    for (wxEvtHandler* handler : m_EventHandlers)
    {
        // The toolkit discards a handler's queued calls when the handler is
        // destroyed, so only the sender's lifetime needs checking here.
        handler->CallAfter([handler, alive, event]() mutable {
            if (!alive.expired())
                handler->ProcessEvent(event);
        });
    }
}
