#ifndef OX_COMMON_WIZARDLOGIC_H
#define OX_COMMON_WIZARDLOGIC_H

// What the group and user wizards decide, written over the pools so it can
// be checked without a window: free IDs, the order of the pages, the list
// entries offered and the channels that ticked entries fill.

#include <wx/arrstr.h>

#include <vector>

class bxPool;

// Page keys. A page's key is the id the wizard builds it under; the id a
// page is built with is the key of the page after it.
enum oxWizardPageKey
{
    oxWIZARD_PAGE_NAME = 6000,     // both wizards: name (and count)
    oxWIZARD_PAGE_GROUP_ID = 6001, // group wizard: first ID; its last page
    oxWIZARD_PAGE_GROUP_END = 6002,
    oxWIZARD_PAGE_USER_ID = 6002, // user wizard: first ID
    oxWIZARD_PAGE_GROUPS = 6003,  // ticked groups
    oxWIZARD_PAGE_USERS = 6004,   // ticked users
    oxWIZARD_PAGE_SETTINGS = 6005,
    oxWIZARD_PAGE_PINCODE = 6006, // the user wizard's last page
    oxWIZARD_PAGE_USER_END = 6008,
};

// The channels a user wizard fills come from the first this many entries of
// the groups list and of the users list; later entries could never take
// effect, so the lists offer no more than these.
constexpr int oxWIZARD_LIST_ENTRIES = 16;

// Bits of the user wizard's settings mask.
constexpr unsigned oxWIZARD_REMOTE_ENABLE = 1u << 0;
constexpr unsigned oxWIZARD_REMOTE_DISABLE = 1u << 1;

// Some object of the pool has that value in its "ID" property.
bool oxIdInUse(bxPool* pool, int id);
// The lowest ID from 1 upward that no group of the pool has.
int oxFirstFreeGroupId(bxPool* groups);
// From 1 upward, in steps of 1 when adding fewer than 2 users and of 10
// otherwise (1, 11, 21, ...), the first ID no user of the pool has.
int oxFirstFreeUserId(bxPool* users, int count);

// The key of the user wizard's page after the page with that key: the
// groups page and the users page only when their pool holds objects.
int oxUserWizardNextPageAfter(int key, bxPool* groups, bxPool* users);
// The keys of the user wizard's pages from the first to the last.
std::vector<int> oxUserWizardPageKeys(bxPool* groups, bxPool* users);

// The Names of the first oxWIZARD_LIST_ENTRIES objects of the pool, in
// pool order: the items of a groups or users check list.
wxArrayString oxWizardListEntries(bxPool* pool);

struct oxWizardChannelTarget
{
    int id;
    bool isUser;
    bool operator==(const oxWizardChannelTarget& other) const
    {
        return id == other.id && isUser == other.isUser;
    }
};

// The targets of the new user's channels, first channel first: the ticked
// groups (bit i: the group at pool position i), then the ticked users, each
// from the first oxWIZARD_LIST_ENTRIES entries of its pool; at most one per
// channel. Bits of entries the pool does not hold are ignored.
std::vector<oxWizardChannelTarget> oxWizardChannelTargets(unsigned groupMask, unsigned userMask, bxPool* groups,
                                                          bxPool* users);

#endif
