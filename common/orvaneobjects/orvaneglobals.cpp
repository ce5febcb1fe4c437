/*
 * Defines the application-wide pools, singletons and configuration time stamp that the header
 * declares; each stays null or zero until start-up code sets it.
 */
#include "common/orvaneobjects/orvaneglobals.h"

bxPool* g_UserPool = nullptr;
bxPool* g_GroupPool = nullptr;
bxPool* g_DevicePool = nullptr;
bxPool* g_AudioSettingPool = nullptr;
bxPool* g_SecuritySettingPool = nullptr;
bxPool* g_ColorSettingPool = nullptr;
bxPool* g_UISettingPool = nullptr;

oxOrvaneGenericSetting* g_GenericSetting = nullptr;
bxUndoController* g_UndoController = nullptr;
oxGPIOChoiceTables* g_GPIOChoiceTables = nullptr;

uint32_t g_ConfigTimeStamp = 0;
