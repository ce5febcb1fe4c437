#ifndef OX_TESTS_COMMON_ORVANEOBJECTS_GLOBALPOOLS_H
#define OX_TESTS_COMMON_ORVANEOBJECTS_GLOBALPOOLS_H

// Creates the model's global pools and undo controller with the
// application's limits, and removes them again. The pools are cleared with
// their objects deleted, so tests add objects made with new.

#include "common/orvaneobjects/orvaneglobals.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <gtest/gtest.h>

namespace bxtest
{

class ScopedGlobalPools
{
public:
    ScopedGlobalPools()
    {
        g_UndoController = new bxUndoController();
        g_UserPool = new bxPool(oxMAX_USERS);
        g_GroupPool = new bxPool(oxMAX_GROUPS);
        g_DevicePool = new bxPool(oxMAX_DEVICES);
        g_AudioSettingPool = new bxPool(oxMAX_AUDIO_SETTINGS);
        g_SecuritySettingPool = new bxPool(oxMAX_SECURITY_SETTINGS);
        g_ColorSettingPool = new bxPool(oxMAX_COLOR_SETTINGS);
        g_UISettingPool = new bxPool(oxMAX_UI_SETTINGS);
    }
    ~ScopedGlobalPools()
    {
        for (bxPool** pool : {&g_DevicePool, &g_UserPool, &g_GroupPool, &g_AudioSettingPool,
                              &g_SecuritySettingPool, &g_ColorSettingPool, &g_UISettingPool})
        {
            (*pool)->Clear(false, true);
            delete *pool;
            *pool = nullptr;
        }
        delete g_UndoController;
        g_UndoController = nullptr;
    }
    ScopedGlobalPools(const ScopedGlobalPools&) = delete;
    ScopedGlobalPools& operator=(const ScopedGlobalPools&) = delete;
};

// A test fixture with the pools in place for each test.
class GlobalPoolsTest : public testing::Test
{
protected:
    ScopedGlobalPools m_Pools;
};

} // namespace bxtest

#endif
