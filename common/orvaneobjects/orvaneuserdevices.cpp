// The user's side of the links between users and the devices that run
// them: the device list, the status derived from it and the mic flag.

#include "common/orvaneobjects/orvanedevice.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"

namespace
{
// Any element that is not an oxOrvaneDeviceWithIndex gives null here, and every caller skips such
// elements.
oxOrvaneDeviceWithIndex* Entry(bxObjectWithProperties* object)
{
    return dynamic_cast<oxOrvaneDeviceWithIndex*>(object);
}
}

bool oxOrvaneUser::AddDevice(oxOrvaneDeviceWithIndex* entry)
{
    if (!entry)
        return false;
    // The scan does not stop early; it only records whether the same device and slot pair is
    // already listed. For example, with (D, 2) listed, adding (D, 2) returns false and the caller
    // keeps the entry, while (D, 3) is taken.
    bool known = false;
    for (bxObjectWithProperties* object : *m_DeviceList->GetList())
    {
        const oxOrvaneDeviceWithIndex* e = Entry(object);
        if (e && e->m_Device == entry->m_Device && e->m_Index == entry->m_Index)
            known = true;
    }
    if (!known)
        m_DeviceList->Add(entry);
    // The status is recomputed even when nothing was added.
    UpdateStatus();
    return !known;
}

bool oxOrvaneUser::RemoveDevice(oxOrvaneDeviceWithIndex* entry)
{
    m_DeviceList->Remove(entry, true, true, true);
    UpdateStatus();
    return true;
}

void oxOrvaneUser::UpdateStatus()
{
    const bxObjectWithPropertiesPool& entries = *m_DeviceList->GetList();
    // An empty list gives DISCONNECTED, and a single entry copies its device's own status value.
    // More entries give MULTIPLE, or MULTIPLE_ONLINE when any device's status value is 1.
    int status = DISCONNECTED;
    if (entries.size() == 1)
    {
        const oxOrvaneDeviceWithIndex* e = Entry(entries.front());
        status = e && e->m_Device ? e->m_Device->m_Status.GetValue() : DISCONNECTED;
    }
    else if (entries.size() > 1)
    {
        status = MULTIPLE;
        for (bxObjectWithProperties* object : entries)
        {
            const oxOrvaneDeviceWithIndex* e = Entry(object);
            if (e && e->m_Device && e->m_Device->m_Status.GetValue() == 1)
                status = MULTIPLE_ONLINE;
        }
    }
    // Only a real change is stored and announced, so repeated calls without effect stay silent.
    if (status == m_Status.GetValue())
        return;
    m_Status.SetValue(status);
    Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, 6000, wxString()));
}

bool oxOrvaneUser::UpdateMicActive()
{
    // The flag is set when any listed device answers IsMicOn(-1) with true, and it is cleared
    // otherwise.
    bool on = false;
    for (bxObjectWithProperties* object : *m_DeviceList->GetList())
    {
        const oxOrvaneDeviceWithIndex* e = Entry(object);
        if (e && e->m_Device && e->m_Device->IsMicOn(-1))
            on = true;
    }
    m_MicActive = on;
    return on;
}

// A negative slot removes every entry for the device; otherwise only the entry with that slot
// index is removed.
void oxRemoveUserDeviceEntries(oxOrvaneUser* user, const oxOrvaneDevice* device, int slot)
{
    if (!user)
        return;
    // A copy: each removal changes the list, and the user's observers may
    // delete the user itself.
    const bxLiveness alive = user->GetLiveness();
    const bxObjectWithPropertiesPool entries = *user->GetDeviceList()->GetList();
    for (bxObjectWithProperties* object : entries)
    {
        // The check runs before each removal, because the previous RemoveDevice notified
        // observers.
        if (alive.expired())
            return;
        oxOrvaneDeviceWithIndex* e = Entry(object);
        if (e && e->m_Device == device && (slot < 0 || e->m_Index == slot))
            user->RemoveDevice(e);
    }
}

// The match rule is the same as in oxRemoveUserDeviceEntries, but nothing is changed.
bool oxHasUserDeviceEntry(const oxOrvaneUser* user, const oxOrvaneDevice* device, int slot)
{
    if (!user)
        return false;
    for (bxObjectWithProperties* object : *user->GetDeviceList()->GetList())
    {
        const oxOrvaneDeviceWithIndex* e = Entry(object);
        if (e && e->m_Device == device && (slot < 0 || e->m_Index == slot))
            return true;
    }
    return false;
}
