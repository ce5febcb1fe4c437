#ifndef BX_TESTS_SUPPORT_EVENTRECORDER_H
#define BX_TESTS_SUPPORT_EVENTRECORDER_H

#include "tests/support/wxprint.h"

#include <wx/event.h>

#include <functional>
#include <vector>

namespace bxtest
{

struct RecordedEvent
{
    wxEventType type;
    int id;
    int integer;
    void* clientData;
    wxString text;
    wxObject* sender;
};

// An observer that records every command event it receives, in order. A
// test can hook into the delivery (to unregister or delete things there).
class EventRecorder : public wxEvtHandler
{
public:
    bool ProcessEvent(wxEvent& event) override
    {
        if (auto* command = dynamic_cast<wxCommandEvent*>(&event))
        {
            RecordedEvent record{command->GetEventType(), command->GetId(), command->GetInt(),
                                 command->GetClientData(), command->GetString(),
                                 command->GetEventObject()};
            events.push_back(record);
            if (onEvent)
                onEvent(record);
            return true;
        }
        return wxEvtHandler::ProcessEvent(event);
    }

    size_t Count(wxEventType type) const
    {
        size_t n = 0;
        for (const auto& e : events)
            n += e.type == type;
        return n;
    }

    std::vector<RecordedEvent> OfType(wxEventType type) const
    {
        std::vector<RecordedEvent> out;
        for (const auto& e : events)
            if (e.type == type)
                out.push_back(e);
        return out;
    }

    void Clear() { events.clear(); }

    std::vector<RecordedEvent> events;
    std::function<void(const RecordedEvent&)> onEvent;
};

// Delivers what NotifyAsync and CallAfter queued.
void FlushPendingEvents();

} // namespace bxtest

#endif
