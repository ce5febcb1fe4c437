#ifndef OX_TESTS_COMMON_ORVANEOBJECTS_MODELFAKES_H
#define OX_TESTS_COMMON_ORVANEOBJECTS_MODELFAKES_H

// Stand-ins for the device and the user, which the property kinds reach
// only through their interface and their property names.

#include "common/orvaneobjects/orvanedeviceactions.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

#include <utility>
#include <vector>

namespace bxtest
{

// Records what a property asked of its device.
class FakeDevice : public bxObjectWithProperties, public oxDeviceActions
{
public:
    void SendUserBlock(int slot) override { userBlocks.push_back(slot); }
    void LoadAudioSettings(oxOrvaneAudioSetting* preset) override { loadedPresets.push_back(preset); }
    void SendGPIOFunction(int address, uint16_t packedValue) override
    {
        gpioWrites.emplace_back(address, packedValue);
    }

    std::vector<int> userBlocks;
    std::vector<oxOrvaneAudioSetting*> loadedPresets;
    std::vector<std::pair<int, uint16_t>> gpioWrites;
};

// A user as the device-user choices see it: "Generic" with ID and Name.
class FakeUser : public bxObjectWithProperties
{
public:
    FakeUser(unsigned int id, const wxString& name)
    {
        m_Generic.InitNameless(this, "Generic");
        AddProperty(&m_Generic);
        m_ID.Init(this, "ID", bxPG_LABEL, 0, id);
        AddProperty(&m_ID);
        m_Name.Init(this, "Name", bxPG_LABEL, 0, name);
        AddProperty(&m_Name);
    }
    bxCategoryProperty m_Generic;
    bxUIntProperty m_ID;
    bxStringProperty m_Name;
};

} // namespace bxtest

#endif
