/*
 * Holds helpers shared by the group and user lists. A single file-scope link pointer routes
 * mic-off and text commands to devices. The helpers also check pool capacity and turn a wizard's
 * object into pool members, taking ownership of every object they are given. XML loading moves
 * each group's ID to one not yet taken. Saving writes a snapshot that tolerates objects vanishing
 * mid-write.
 */
#include "common/listlogic.h"

#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/object/prompt.h"

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <unordered_set>

namespace
{
oxListDeviceLink* s_DeviceLink = nullptr;
}

// Returns the link it replaces, so a caller can put it back later. While the link is null, both
// command senders return at once.
oxListDeviceLink* oxSetListDeviceLink(oxListDeviceLink* link)
{
    oxListDeviceLink* previous = s_DeviceLink;
    s_DeviceLink = link;
    return previous;
}

oxListDeviceLink* oxGetListDeviceLink()
{
    return s_DeviceLink;
}

bool oxPoolTakesMore(const bxPool* pool, bool users)
{
    // A null pool never blocks adding. Otherwise, with a maximum of 64, a count of 63 passes and a
    // count of 64 warns and returns false.
    if (!pool || pool->GetCount() < static_cast<size_t>(pool->GetMaxCount()))
        return true;
    const wxString full = users ? _("No more users can be added: %d is the most there can be.")
                                : _("No more groups can be added: %d is the most there can be.");
    bxMessageBox(wxString::Format(full, pool->GetMaxCount()), users ? _("New Orvane User") : _("New Orvane Group"),
                 wxOK | wxICON_WARNING | wxCENTRE);
    return false;
}

std::vector<bxObjectWithProperties*> oxAddWizardObjects(
    bxPool* pool, bxObjectWithProperties* wizardObject, int count,
    const std::function<bxObjectWithProperties*(int number)>& makeCopy)
{
    std::vector<bxObjectWithProperties*> added;
    // Every exit path consumes wizardObject: it is either added to the pool or deleted.
    if (!pool || !wizardObject)
    {
        delete bxAsPropertySource(wizardObject);
        return added;
    }
    // A count of 1 or less adds the wizard's object itself instead of a copy.
    if (count <= 1)
    {
        if (pool->Add(wizardObject, true, false))
            added.push_back(wizardObject);
        else
            delete bxAsPropertySource(wizardObject);
        return added;
    }
    // Copies are numbered from 1. The first copy that cannot be made or added ends the loop, and
    // the result holds only the copies that went in.
    for (int i = 1; i <= count; ++i)
    {
        bxObjectWithProperties* copy = makeCopy ? makeCopy(i) : nullptr;
        if (!copy)
            break;
        if (!pool->Add(copy, true, false))
        {
            delete bxAsPropertySource(copy);
            break;
        }
        added.push_back(copy);
    }
    delete bxAsPropertySource(wizardObject);
    return added;
}

oxOrvaneGroup* oxMakeGroupCopy(oxOrvaneGroup& source, int number, bxSelectionContainer* grid)
{
    auto* copy = new oxOrvaneGroup(wxString(), grid);
    copy->CopyFrom(&source);
    // The number is appended to the source's name, so "Stage" with 2 becomes "Stage 2".
    copy->SetGroupName(source.GetGroupName() + wxString::Format(" %d", number));
    return copy;
}

int oxLoadGroupListXml(wxXmlNode* element, bxPool* pool, bxSelectionContainer* grid)
{
    if (!element || !pool)
        return 0;
    // IDs already held by groups in the pool; each loaded group's ID is added as it goes in.
    std::unordered_set<unsigned int> taken;
    for (bxObjectWithProperties* o : *pool->GetList())
        if (auto* group = dynamic_cast<oxOrvaneGroup*>(o))
            taken.insert(group->GetID());

    int added = 0;
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Orvane_Group")
            continue;
        // Loading stops once the pool is at its maximum.
        if (static_cast<int64_t>(pool->GetCount()) >= pool->GetMaxCount())
            break;
        auto* group = new oxOrvaneGroup(wxString(), grid);
        // The file's ID is read as it stands and then moved to a free one
        // here, once, rather than by the property against a pool that the
        // group is not in yet.
        group->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        group->LoadFromXml(child);
        unsigned int id = group->GetID();
        // Steps the ID up until it is free, wrapping from oxMAX_GROUP_ID to 1. With 3 and 4 taken,
        // a file ID of 3 becomes 5. The walk stops after oxMAX_GROUP_ID - 1 steps, and the last ID
        // reached is used.
        for (unsigned int tries = 1; tries < oxMAX_GROUP_ID && taken.count(id); ++tries)
            id = id >= oxMAX_GROUP_ID ? 1 : id + 1;
        group->m_ID.SetValue(id);
        group->m_ID.SetFlag(bxPROPERTY_UNIQUE, true);
        // A group the pool refuses is deleted and ends the load.
        if (!pool->Add(group, true))
        {
            delete group;
            break;
        }
        taken.insert(id);
        ++added;
    }
    return added;
}

void oxSaveListXml(bxPool* pool, wxXmlNode* element, const std::function<void()>& between)
{
    if (!pool || !element)
        return;
    // A snapshot with each object's liveness: 'between' may run events that
    // remove and delete objects while the file is being written.
    std::vector<std::pair<bxObjectWithProperties*, bxLiveness>> objects;
    for (bxObjectWithProperties* o : *pool->GetList())
        objects.emplace_back(o, bxAsPropertySource(o)->GetLiveness());
    // Each writer inserts its element in front, so the last goes first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        // Objects deleted by an earlier 'between' call are skipped.
        if (it->second.expired())
            continue;
        // For a pool A, B, C the writes go C, B, A; each lands in front, so the file reads A, B,
        // C.
        it->first->SaveToXml(element);
        if (between)
            between();
    }
}

void oxSendGroupCommand(const bxObjectWithPropertiesPool& groups, bxPool* devices, bool mute,
                        const wxString& text)
{
    oxListDeviceLink* link = oxGetListDeviceLink();
    if (!link || !devices)
        return;
    for (bxObjectWithProperties* o : groups)
    {
        auto* group = dynamic_cast<oxOrvaneGroup*>(o);
        if (!group)
            continue;
        // A copy: a command may make a device report and change the pool.
        const bxObjectWithPropertiesPool list = *devices->GetList();
        for (bxObjectWithProperties* device : list)
        {
            // Channel numbers are 1-based; a result below 1 means the device does not carry the
            // group. The mic-off call takes the 0-based index with slot 0.
            const int number = link->FindChannelNumberForGroup(device, group);
            if (number < 1)
                continue;
            if (mute)
                link->SetMicOff(device, 0, number - 1);
            else
                link->SendText(device, 0, text);
        }
    }
}

void oxSendUserCommand(const bxObjectWithPropertiesPool& users, bool mute, const wxString& text)
{
    oxListDeviceLink* link = oxGetListDeviceLink();
    if (!link)
        return;
    for (bxObjectWithProperties* o : users)
    {
        auto* user = dynamic_cast<oxOrvaneUser*>(o);
        if (!user)
            continue;
        // Each entry pairs a device with the user's slot on it. Null devices are skipped, and
        // mic-off is sent with channel index -1.
        for (const auto& entry : link->GetUserDevices(user))
        {
            if (!entry.first)
                continue;
            if (mute)
                link->SetMicOff(entry.first, entry.second, -1);
            else
                link->SendText(entry.first, entry.second, text);
        }
    }
}
