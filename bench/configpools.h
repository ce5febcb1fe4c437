#ifndef OX_BENCH_CONFIGPOOLS_H
#define OX_BENCH_CONFIGPOOLS_H

// The configuration the benchmarks work on: the model's pools with the
// application's limits, 250 groups and a number of users whose first 8
// channels talk to groups or users.

#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <utility>
#include <vector>

namespace oxbench
{

// The model's pools with the application's limits, for one benchmark run.
class Pools
{
public:
    Pools()
    {
        g_UndoController = new bxUndoController();
        for (auto [pool, limit] : Limits())
            *pool = new bxPool(limit);
    }
    ~Pools()
    {
        for (auto [pool, limit] : Limits())
        {
            (void)limit;
            (*pool)->Clear(false, true);
            delete *pool;
            *pool = nullptr;
        }
        delete g_UndoController;
        g_UndoController = nullptr;
    }
    Pools(const Pools&) = delete;
    Pools& operator=(const Pools&) = delete;

private:
    static const std::vector<std::pair<bxPool**, int>>& Limits()
    {
        static const std::vector<std::pair<bxPool**, int>> limits = {
            {&g_UserPool, oxMAX_USERS},
            {&g_GroupPool, oxMAX_GROUPS},
            {&g_DevicePool, oxMAX_DEVICES},
            {&g_AudioSettingPool, oxMAX_AUDIO_SETTINGS},
            {&g_SecuritySettingPool, oxMAX_SECURITY_SETTINGS},
            {&g_ColorSettingPool, oxMAX_COLOR_SETTINGS},
            {&g_UISettingPool, oxMAX_UI_SETTINGS},
        };
        return limits;
    }
};

// 'count' presets of each kind that users refer to, as the settings file
// loads them before the users.
inline void FillPresets(int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto* audio = new oxOrvaneAudioSetting;
        audio->m_Name.SetValue(wxString::Format("Audio %d", i));
        g_AudioSettingPool->Add(audio, false, true);
        g_SecuritySettingPool->Add(new oxOrvaneSecuritySetting(wxString::Format("Security %d", i), nullptr), false,
                                   true);
        g_UISettingPool->Add(new oxOrvaneUISetting(wxString::Format("Panel %d", i), nullptr), false, true);
    }
}

// 250 groups and 'users' users whose first 8 channels talk to groups or
// users; with presets, each user refers to one of each kind.
inline void FillPools(int users, int presets = 0)
{
    for (unsigned id = 1; id <= oxMAX_GROUP_ID; ++id)
    {
        auto* group = new oxOrvaneGroup(wxString::Format("Group %u", id), nullptr);
        group->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        group->SetID(id);
        group->m_ID.SetFlag(bxPROPERTY_UNIQUE, true);
        g_GroupPool->Add(group, false);
    }
    for (int id = 1; id <= users; ++id)
    {
        auto* user = new oxOrvaneUser;
        user->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        user->SetID(static_cast<unsigned>(id));
        user->m_ID.SetFlag(bxPROPERTY_UNIQUE, true);
        user->SetUserName(wxString::Format("User %d", id));
        user->m_Group.SetValue(id % 250 + 1);
        for (int n = 0; n < 8; ++n)
        {
            oxOrvaneChannel* c = user->FindChannel(n);
            c->Is_User = n % 2;
            c->m_ID = c->Is_User ? (id + n) % users + 1 : (id + n) % 250 + 1;
            c->Talk_Enable = static_cast<int8_t>(n % 4);
        }
        if (presets > 0)
        {
            user->m_AudioSettings.SetValue(id % presets);
            user->m_SecuritySetting.SetValue((id + 1) % presets);
            user->m_UISettings.SetValue((id + 2) % presets);
        }
        g_UserPool->Add(user, false);
    }
}

} // namespace oxbench

#endif
