#ifndef OX_COMMON_DEVICEVIEWLOGIC_H
#define OX_COMMON_DEVICEVIEWLOGIC_H

// The parts of the device view that need no window: handing a device's
// live reports on to the users and groups they concern, removing the lost
// devices, and syncing users from devices.

#include "common/orvaneobjects/orvanechannel.h"
#include "library/object/objectwithreference.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <vector>

class bxPool;
class oxOrvaneGroup;
class oxOrvaneUser;

// The first user of the pool whose ID + 256 is the slot code; null when
// none (codes below 257 name no user).
oxOrvaneUser* oxFindUserBySlotCode(bxPool* users, int code);
// The last group of the pool with that ID, or null.
oxOrvaneGroup* oxFindLastGroupById(bxPool* groups, int id);

// A device reported the mic state of its channel number n (1-based). The
// user of the device's first slot takes the state on its channel n - 1; the
// group the channel targets takes it as its mic-active flag; the user then
// announces micEvent with that group (or null) and n - 1. Only a reported
// open microphone counts as on: the unknown state never does. Returns the
// user found, or null.
oxOrvaneUser* oxRelayChannelState(int firstSlotCode, int channelNumber, const oxOrvaneChannel& channel,
                                  bxPool* users, bxPool* groups, wxEventType micEvent);

// A device's block flag changed. The slots are looked at in order; one
// whose code is -1 or names no user of the pool is skipped. At the first
// slot with code 0 the groups that the device's own channels target take
// those channels' block flags; at the first slot naming a user, the user
// announces blockEvent (no group, the flag), then each group its channels
// target takes the channel's block flag and the user announces blockEvent
// with that group. Either ends the handling.
void oxRelayBlockFlag(const std::vector<int>& slotCodes, const oxChannelPool& deviceChannels, bool flagByte,
                      bxPool* users, bxPool* groups, wxEventType blockEvent);

// Every device of the pool that isLost picks: leaveSession for it, then it
// is deselected with notification, removed from the pool and deleted; all
// in one bulk change of the pool. Returns the number removed.
int oxRemoveLostDevices(bxPool* devices, const std::function<bool(bxObjectWithProperties*)>& isLost,
                        const std::function<void(bxObjectWithProperties*)>& leaveSession);

// The devices a Sync works on: the selected ones; with none selected, after
// asking "Sync All?" (answer Yes), every device of the view; else none.
bxObjectWithPropertiesPool oxChooseSyncDevices(const bxObjectWithPropertiesPool& selected,
                                               const bxObjectWithPropertiesPool& all);

// The sync progress shown in the status bar's device field.
wxString oxSyncStatusText(int done, int total);

// What the operator is told when 'gone' of the 'held' devices a command was
// given for went while it asked its question: they were sent nothing.
wxString oxGoneDevicesText(std::size_t gone, std::size_t held);

// Syncs each connected device in turn. The status shows
// "Syncing Device %d of %d" with 1 and the total first, then after each
// device the number done and the total. Returns the number synced.
int oxSyncDevices(const bxObjectWithPropertiesPool& devices,
                  const std::function<bool(bxObjectWithProperties*)>& isConnected,
                  const std::function<void(bxObjectWithProperties*)>& sync,
                  const std::function<void(const wxString&)>& status);

#endif
