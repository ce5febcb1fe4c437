#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEDEVICEACTIONS_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEDEVICEACTIONS_H

#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <cstdint>

class oxOrvaneAudioSetting;

// What the device-user, audio-settings and contact-closure properties ask
// of the live device that owns them (or that is selected). The device object
// implements it; a property whose owner does not is not on a device and
// writes nothing.
class oxDeviceActions
{
public:
    virtual ~oxDeviceActions() = default;

    // Writes the user code of one user slot to the device.
    virtual void SendUserBlock(int slot) = 0;
    // Takes the preset's audio values and writes them to the device.
    virtual void LoadAudioSettings(oxOrvaneAudioSetting* preset) = 0;
    // Writes a packed contact-closure function to its device address.
    virtual void SendGPIOFunction(int address, uint16_t packedValue) = 0;
};

// The device behind an object, or null when the object is not a device.
inline oxDeviceActions* oxGetDeviceActions(bxObjectWithProperties* object)
{
    return dynamic_cast<oxDeviceActions*>(object);
}

#endif
