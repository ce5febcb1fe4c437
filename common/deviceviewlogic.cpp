/*
 * Passes device reports on to users and groups, removes lost devices, and picks and syncs the
 * devices a Sync covers. Users are matched by slot code, which is ID + 256. Groups are matched by
 * ID, scanning from the end so that the last group with that ID wins. The relay functions set the
 * user and group state before the user notifies, so listeners see the updated flags.
 */
#include "common/deviceviewlogic.h"

#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/object/prompt.h"

#include <wx/intl.h>

oxOrvaneUser* oxFindUserBySlotCode(bxPool* users, int code)
{
    // Codes up to 256 return before any scan, so a user with ID 0 (code 256) is never found. Code
    // 259 finds the first user whose ID is 3.
    if (!users || code <= 256)
        return nullptr;
    for (bxObjectWithProperties* o : *users->GetList())
        if (auto* user = dynamic_cast<oxOrvaneUser*>(o))
            if (static_cast<int>(user->GetID()) + 256 == code)
                return user;
    return nullptr;
}

oxOrvaneGroup* oxFindLastGroupById(bxPool* groups, int id)
{
    if (!groups || id < 0)
        return nullptr;
    const bxObjectWithPropertiesPool& list = *groups->GetList();
    // Reverse iteration makes a later duplicate ID take precedence over an earlier one.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto* group = dynamic_cast<oxOrvaneGroup*>(*it))
            if (static_cast<int>(group->GetID()) == id)
                return group;
    return nullptr;
}

oxOrvaneUser* oxRelayChannelState(int firstSlotCode, int channelNumber, const oxOrvaneChannel& channel,
                                  bxPool* users, bxPool* groups, wxEventType micEvent)
{
    const bool on = channel.IsMicOn();
    oxOrvaneUser* user = oxFindUserBySlotCode(users, firstSlotCode);
    // Channel 3 sets index 2. A number outside 1..oxCHANNEL_COUNT leaves the user's channels
    // alone, but the user still notifies below with that number minus one.
    if (user && channelNumber >= 1 && channelNumber <= oxCHANNEL_COUNT)
        user->SetChannelMicState(channelNumber - 1, on);
    oxOrvaneGroup* group = nullptr;
    // Only a channel that targets a group (not a user, with an ID) touches a group.
    if (channel.Is_User == 0 && channel.m_ID != -1)
    {
        group = oxFindLastGroupById(groups, channel.m_ID);
        if (group)
            group->SetMicActive(on);
    }
    if (user)
        user->Notify(bxNotification(micEvent, group, channelNumber - 1, wxString()));
    return user;
}

void oxRelayBlockFlag(const std::vector<int>& slotCodes, const oxChannelPool& deviceChannels, bool flagByte,
                      bxPool* users, bxPool* groups, wxEventType blockEvent)
{
    for (int code : slotCodes)
    {
        // A code-0 slot applies the device's own channel flags to the groups. No user is notified.
        if (code == 0)
        {
            for (const oxOrvaneChannel* channel : deviceChannels)
                if (channel && channel->Is_User == 0 && channel->m_ID != -1)
                    if (oxOrvaneGroup* group = oxFindLastGroupById(groups, channel->m_ID))
                        group->SetStateFlag(channel->m_BlockFlag != 0);
            // Slots after the first code-0 slot are never looked at.
            return;
        }
        oxOrvaneUser* user = oxFindUserBySlotCode(users, code);
        if (!user)
            continue;
        // The announced flag comes from the device's flag byte, not from any channel's block flag.
        const int flag = flagByte ? 1 : 0;
        user->Notify(bxNotification(blockEvent, nullptr, flag, wxString()));
        for (int i = 0; i < oxCHANNEL_COUNT; ++i)
        {
            const oxOrvaneChannel* channel = user->FindChannel(i);
            if (!channel || channel->Is_User != 0 || channel->m_ID == -1)
                continue;
            oxOrvaneGroup* group = oxFindLastGroupById(groups, channel->m_ID);
            if (!group)
                continue;
            group->SetStateFlag(channel->m_BlockFlag != 0);
            user->Notify(bxNotification(blockEvent, group, flag, wxString()));
        }
        // Only the first slot that names a user is handled; later slots are ignored.
        return;
    }
}

int oxRemoveLostDevices(bxPool* devices, const std::function<bool(bxObjectWithProperties*)>& isLost,
                        const std::function<void(bxObjectWithProperties*)>& leaveSession)
{
    if (!devices || !isLost)
        return 0;
    // With each device's liveness: deleting one device may take others
    // (the records it adopted) with it.
    std::vector<std::pair<bxObjectWithProperties*, bxLiveness>> lost;
    for (bxObjectWithProperties* device : *devices->GetList())
        if (isLost(device))
            lost.emplace_back(device, bxAsPropertySource(device)->GetLiveness());
    if (lost.empty())
        return 0;
    int removed = 0;
    // The bracket lets the pool report the whole removal as one change rather than once per
    // device.
    devices->BeginUpdate();
    for (const auto& [device, alive] : lost)
    {
        // A device already destroyed by an earlier deletion in this loop is skipped and not
        // counted.
        if (alive.expired())
            continue;
        ++removed;
        if (leaveSession)
            leaveSession(device);
        bxAsPropertySource(device)->SetSelected(false, true);
        devices->Remove(device, true, false, true);
    }
    devices->EndUpdate();
    return removed;
}

bxObjectWithPropertiesPool oxChooseSyncDevices(const bxObjectWithPropertiesPool& selected,
                                               const bxObjectWithPropertiesPool& all)
{
    if (!selected.empty())
        return selected;
    const int answer = bxGetPrompt().ShowMessage(_("Sync All?"), _("No device selected"),
                                                 wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    // Any answer other than Yes yields an empty pool, so nothing is synced.
    if (answer != wxYES)
        return {};
    return all;
}

wxString oxGoneDevicesText(std::size_t gone, std::size_t held)
{
    // Covers "all gone"; held == 1 picks the singular wording. With gone 2 and held 5, the third
    // message reads "2 of the 5".
    if (gone >= held)
        return held == 1 ? _("The selected device is no longer listed: nothing was sent.")
                         : _("The selected devices are no longer listed: nothing was sent.");
    return wxString::Format(_("%zu of the %zu selected devices are no longer listed: nothing was sent to them."),
                            gone, held);
}

wxString oxSyncStatusText(int done, int total)
{
    return wxString::Format("Syncing Device %d of %d", done, total);
}

int oxSyncDevices(const bxObjectWithPropertiesPool& devices,
                  const std::function<bool(bxObjectWithProperties*)>& isConnected,
                  const std::function<void(bxObjectWithProperties*)>& sync,
                  const std::function<void(const wxString&)>& status)
{
    const int total = static_cast<int>(devices.size());
    // With no devices the first status reads "0 of 0" and the loop never runs.
    if (status)
        status(oxSyncStatusText(total > 0 ? 1 : 0, total));
    int synced = 0;
    int done = 0;
    for (bxObjectWithProperties* device : devices)
    {
        // A disconnected device still advances done but is not synced. For three devices with the
        // second disconnected, the status shows 1, 1, 2, 3 of 3 and 2 is returned.
        if (isConnected && isConnected(device) && sync)
        {
            sync(device);
            ++synced;
        }
        ++done;
        if (status)
            status(oxSyncStatusText(done, total));
    }
    return synced;
}
