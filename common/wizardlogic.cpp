/*
 * Works out the user and group wizard decisions from the pools alone. ObjectId reads an object's
 * "ID" property, taken as unsigned or signed int, and IdsInUse gathers these per pool; oxIdInUse
 * and both free-ID searches look values up in that set. The page order comes from
 * oxUserWizardNextPageAfter, which oxUserWizardPageKeys follows from the ID page to settings. List
 * entries and channel targets both go by pool position up to oxWIZARD_LIST_ENTRIES, so bit i of a
 * mask and entry i of a list refer to the same object.
 */
#include "common/wizardlogic.h"

#include "common/orvaneobjects/orvanechannel.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <set>

namespace
{

// The value of the object's "ID" property, or -1 when it has none.
long ObjectId(bxObjectWithProperties* object)
{
    if (!object)
        return -1;
    // A missing property and a property of neither int type both fall through the casts to -1.
    bxProperty* property = object->FindPropertyByLabel("ID");
    if (auto* uid = dynamic_cast<bxUIntProperty*>(property))
        return static_cast<long>(uid->GetValue());
    if (auto* id = dynamic_cast<bxIntProperty*>(property))
        return id->GetValue();
    return -1;
}

// Objects without an ID add -1 to the set, which the searches from 1 upward never test.
std::set<long> IdsInUse(bxPool* pool)
{
    std::set<long> ids;
    if (!pool)
        return ids;
    for (bxObjectWithProperties* object : *pool->GetList())
        ids.insert(ObjectId(object));
    return ids;
}

bool HasObjects(bxPool* pool)
{
    return pool && pool->GetCount() > 0;
}

} // namespace

bool oxIdInUse(bxPool* pool, int id)
{
    return IdsInUse(pool).count(id) > 0;
}

int oxFirstFreeGroupId(bxPool* groups)
{
    const std::set<long> used = IdsInUse(groups);
    // Example: IDs {1, 2, 4} in use give 1 and 2 taken, so 3 is returned.
    int id = 1;
    while (used.count(id))
        ++id;
    return id;
}

int oxFirstFreeUserId(bxPool* users, int count)
{
    const std::set<long> used = IdsInUse(users);
    // Example: count 3 with IDs {1, 11, 12} tests 1 and 11, both taken, and returns 21; 12 is
    // never tested.
    const int step = count < 2 ? 1 : 10;
    // Every candidate is new, and only finitely many IDs are in use.
    int id = 1;
    while (used.count(id))
        id += step;
    return id;
}

int oxUserWizardNextPageAfter(int key, bxPool* groups, bxPool* users)
{
    // The ID page leads to groups if any exist, else to users if any, else to settings; after
    // groups come users or settings; every other key, the users page included, leads to settings.
    if (key == oxWIZARD_PAGE_USER_ID)
    {
        if (HasObjects(groups))
            return oxWIZARD_PAGE_GROUPS;
        return HasObjects(users) ? oxWIZARD_PAGE_USERS : oxWIZARD_PAGE_SETTINGS;
    }
    if (key == oxWIZARD_PAGE_GROUPS)
        return HasObjects(users) ? oxWIZARD_PAGE_USERS : oxWIZARD_PAGE_SETTINGS;
    return oxWIZARD_PAGE_SETTINGS;
}

std::vector<int> oxUserWizardPageKeys(bxPool* groups, bxPool* users)
{
    // Name and ID always come first and settings and PIN code always last; the loop ends because
    // every step moves toward settings.
    std::vector<int> keys = {oxWIZARD_PAGE_NAME, oxWIZARD_PAGE_USER_ID};
    int key = oxUserWizardNextPageAfter(oxWIZARD_PAGE_USER_ID, groups, users);
    while (key != oxWIZARD_PAGE_SETTINGS)
    {
        keys.push_back(key);
        key = oxUserWizardNextPageAfter(key, groups, users);
    }
    keys.push_back(oxWIZARD_PAGE_SETTINGS);
    keys.push_back(oxWIZARD_PAGE_PINCODE);
    return keys;
}

wxArrayString oxWizardListEntries(bxPool* pool)
{
    wxArrayString names;
    if (!pool)
        return names;
    for (bxObjectWithProperties* object : *pool->GetList())
    {
        // The cap keeps the list as long as the masks can address.
        if (static_cast<int>(names.size()) == oxWIZARD_LIST_ENTRIES)
            break;
        bxProperty* name = object->FindPropertyByLabel("Name");
        // A nameless object still gets an empty entry so later positions keep lining up with the
        // mask bits.
        names.Add(name ? name->GetValueAsString() : wxString());
    }
    return names;
}

std::vector<oxWizardChannelTarget> oxWizardChannelTargets(unsigned groupMask, unsigned userMask, bxPool* groups,
                                                          bxPool* users)
{
    std::vector<oxWizardChannelTarget> targets;
    // Groups are walked before users, so ticked groups take the lowest channels.
    const struct
    {
        unsigned mask;
        bxPool* pool;
        bool isUser;
    } lists[] = {{groupMask, groups, false}, {userMask, users, true}};
    for (const auto& list : lists)
    {
        if (!list.pool)
            continue;
        for (int i = 0; i < oxWIZARD_LIST_ENTRIES; ++i)
        {
            if (!(list.mask & (1u << i)))
                continue;
            // Once every channel has a target, all remaining ticks are dropped.
            if (static_cast<int>(targets.size()) >= oxCHANNEL_COUNT)
                return targets;
            // ObjectId gives -1 for a null object or one without an ID, so such positions are
            // skipped.
            const long id = ObjectId(list.pool->GetObjectByIndex(i));
            if (id < 0)
                continue; // no entry at that position
            targets.push_back({static_cast<int>(id), list.isUser});
        }
    }
    return targets;
}
