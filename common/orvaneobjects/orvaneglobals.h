#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEGLOBALS_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEGLOBALS_H

// The application-wide pools and singletons of the intercom model. The main
// frame creates them at start-up and deletes them at exit; until then they
// are null. Pools do not own their objects.

#include <cstdint>

class bxPool;
class bxUndoController;
class oxOrvaneGenericSetting;
class oxGPIOChoiceTables;

// Limits of the pools; the largest int stands for "no limit".
constexpr int oxMAX_USERS = 3000;
constexpr int oxMAX_GROUPS = 250;
constexpr int oxMAX_DEVICES = 3000;
constexpr int oxMAX_AUDIO_SETTINGS = 3000;
constexpr int oxMAX_SECURITY_SETTINGS = 3000;
// Colour and user-interface presets: as many as a configuration image
// carries (users name them by one-byte positions), so that a preset taken
// in is one the devices can be sent and a file can hold.
constexpr int oxMAX_COLOR_SETTINGS = 64;
constexpr int oxMAX_UI_SETTINGS = 1000;

// Longest name or description an object keeps, in characters. Written as
// the longest reference a character can take in a settings file ("&quot;",
// six bytes) such a text stays far below what the file's reader takes for
// one value, and in UTF-8 (at most four bytes a character) it fits a text
// of the configuration image.
constexpr int oxMAX_TEXT_LENGTH = 255;

extern bxPool* g_UserPool;
extern bxPool* g_GroupPool;
extern bxPool* g_DevicePool;
extern bxPool* g_AudioSettingPool;
extern bxPool* g_SecuritySettingPool;
extern bxPool* g_ColorSettingPool;
extern bxPool* g_UISettingPool;

extern oxOrvaneGenericSetting* g_GenericSetting;
extern bxUndoController* g_UndoController;
// The ten choice lists of the contact-closure functions.
extern oxGPIOChoiceTables* g_GPIOChoiceTables;

// Packed date and time of the last configuration edit; devices report the
// time stamp of the configuration they run in the same packing.
extern uint32_t g_ConfigTimeStamp;

#endif
