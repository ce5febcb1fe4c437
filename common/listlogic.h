#ifndef OX_COMMON_LISTLOGIC_H
#define OX_COMMON_LISTLOGIC_H

// The parts of the group and user lists that need no window: making the
// copies of a wizard's object, reading and writing a pool as XML, and
// routing the live commands to the devices.

#include "library/object/objectwithreference.h"

#include <wx/string.h>

#include <functional>
#include <utility>
#include <vector>

class bxPool;
class bxSelectionContainer;
class oxOrvaneGroup;
class oxOrvaneUser;
class wxXmlNode;

// What the lists ask of the live devices. The device model installs the
// real one; without it the commands reach no device.
class oxListDeviceLink
{
public:
    virtual ~oxListDeviceLink() = default;

    // The 1-based number of the device's channel that targets the group; -1
    // when none does (or the object is no device).
    virtual int FindChannelNumberForGroup(bxObjectWithProperties* device, const oxOrvaneGroup* group) = 0;
    // Channel index -1: every channel of the slot.
    virtual void SetMicOff(bxObjectWithProperties* device, int slot, int channelIndex) = 0;
    virtual void SendText(bxObjectWithProperties* device, int slot, const wxString& text) = 0;
    // The {device, user slot} entries of the devices that run the user.
    virtual std::vector<std::pair<bxObjectWithProperties*, int>> GetUserDevices(oxOrvaneUser* user) = 0;
    // The user's status recomputed from its devices.
    virtual void UpdateStatus(oxOrvaneUser* user) = 0;
    // Recomputes the user's mic-active flag; true when it changed.
    virtual bool UpdateMicActive(oxOrvaneUser* user) = 0;
};

// Installs a link (null: none) and returns the one it replaces.
oxListDeviceLink* oxSetListDeviceLink(oxListDeviceLink* link);
oxListDeviceLink* oxGetListDeviceLink();

// True when the user pool (or the group pool) takes another object.
// Otherwise the operator is told that it is full before a wizard asks for
// anything, since every answer would be dropped, and false is returned.
bool oxPoolTakesMore(const bxPool* pool, bool users);

// Adds a wizard's object to the pool, or 'count' copies of it. With a count
// of 1 the object itself goes in (deleted when the pool refuses it);
// otherwise makeCopy(i) builds copy i (1 to count), each added with
// notification until the pool refuses one, which is deleted; the wizard's
// object is deleted afterwards. Returns the objects added, in order.
std::vector<bxObjectWithProperties*> oxAddWizardObjects(
    bxPool* pool, bxObjectWithProperties* wizardObject, int count,
    const std::function<bxObjectWithProperties*(int number)>& makeCopy);

// Copy number 'number' of a wizard's group: its properties (the ID made
// unique upward by the ID property) and its Name followed by " <number>".
oxOrvaneGroup* oxMakeGroupCopy(oxOrvaneGroup& source, int number, bxSelectionContainer* grid);

// Every child element named exactly "Orvane_Group" becomes a new group with
// the grid, reads itself and is added to the pool with notification; other
// children are skipped. A taken ID moves upward to the next free one. Groups
// beyond the pool's room are not kept. Returns the number added.
int oxLoadGroupListXml(wxXmlNode* element, bxPool* pool, bxSelectionContainer* grid);

// Writes the pool's objects into the element so that they stand there in
// pool order (each writer puts its element in front). 'between' runs after
// each object (the window gives the event loop a turn there); an object
// deleted meanwhile is skipped, never touched.
void oxSaveListXml(bxPool* pool, wxXmlNode* element, const std::function<void()>& between = {});

// The live commands. Mute: microphones off; otherwise the text goes out.
// Groups reach every device of 'devices' with a channel on the group, at
// that channel's index; users reach the devices of their device list.
void oxSendGroupCommand(const bxObjectWithPropertiesPool& groups, bxPool* devices, bool mute,
                        const wxString& text);
void oxSendUserCommand(const bxObjectWithPropertiesPool& users, bool mute, const wxString& text);

#endif
