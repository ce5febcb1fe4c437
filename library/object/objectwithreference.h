#ifndef BX_LIBRARY_OBJECT_OBJECTWITHREFERENCE_H
#define BX_LIBRARY_OBJECT_OBJECTWITHREFERENCE_H

#include "library/object/object.h"

#include <wx/event.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class bxObjectWithProperties;

// Process-wide event types of the object model, created once, in this order.
wxDECLARE_EVENT(bxEVT_OBJECT_DESTROYED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_POOL_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_PROPERTY_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_OBJECT_DESELECTED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_OBJECT_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_OBJECT_CHANGED, wxCommandEvent);
// A tree node rebuilt its children (sent by device objects); data views
// take it and do nothing with it.
wxDECLARE_EVENT(bxEVT_DV_CHILDREN_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_DV_IGNORED, wxCommandEvent);

// The integer of a notification when no specific code applies.
constexpr int bxNOTIFY_NO_CODE = -1;

// Observers in registration order, each at most once; not owned.
using bxEventHandlerList = std::vector<wxEvtHandler*>;
// Plain lists of object pointers; they own nothing.
using bxObjectList = std::vector<bxObject*>;
using bxObjectWithPropertiesPool = std::vector<bxObjectWithProperties*>;

// What a notification carries to every observer.
struct bxNotification
{
    bxNotification(wxEventType type = wxEVT_NULL, void* clientData = nullptr,
                   int code = bxNOTIFY_NO_CODE, const wxString& text = wxString())
        : m_Type(type), m_ClientData(clientData), m_Code(code), m_Text(text)
    {
    }

    wxEventType m_Type;
    void* m_ClientData;
    int m_Code;
    wxString m_Text;
};

// Weak handle on an observable object's lifetime: expired once the object's
// destructor has started. Queued work that names an object checks it first.
using bxLiveness = std::weak_ptr<const void>;

// Observable object. Observers receive toolkit command events built from a
// notification: type, window id -1, the object as event object, the code as
// integer, the client data and the text.
class bxObjectWithReference : public bxObject
{
public:
    bxObjectWithReference();
    ~bxObjectWithReference() override;

    void AddEventHandler(wxEvtHandler* handler);
    bool RemoveEventHandler(wxEvtHandler* handler);
    void RemoveAllEventHandlers();
    const bxEventHandlerList& GetEventHandlers() const { return m_EventHandlers; }
    bool HasEventHandler(const wxEvtHandler* handler) const;

    // Immediate delivery to every observer, in registration order.
    virtual void Notify(const bxNotification& notification);
    // Queued delivery: each observer gets its copy when the event loop is
    // idle. A copy whose sender has been destroyed in the meantime is dropped;
    // the observer has already had the sender's destroyed-notification.
    virtual void NotifyAsync(const bxNotification& notification);

    // Expired once the destructor has started.
    bxLiveness GetLiveness() const;
    // Made on first use: nothing in the library routes events through it.
    wxEvtHandler& GetEmbeddedHandler();

protected:
    // The base delivery; the destructor uses it so that overrides of Notify
    // never run on a half-destroyed object.
    void DeliverNow(const bxNotification& notification);
    wxCommandEvent MakeEvent(const bxNotification& notification);

private:
    // Every user holds 32 channels and each channel is one of these, so
    // what an object needs only now and then is made when first needed.
    std::unique_ptr<wxEvtHandler> m_EvtHandler;
    bxEventHandlerList m_EventHandlers;
    // The token that liveness handles watch; made when the first handle is
    // taken, and dropped when the destructor starts.
    mutable std::shared_ptr<const void> m_Alive;
    bool m_Destroying = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bxObjectWithReference);
};

#endif
