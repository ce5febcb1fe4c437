#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEAUDIOSETTING_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEAUDIOSETTING_H

#include "common/orvaneobjects/orvaneproperties.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

// A named set of microphone input settings. Users refer to a preset by its
// position in g_AudioSettingPool. Presets carry no undo controller.
class oxOrvaneAudioSetting : public bxObjectWithProperties
{
public:
    // Values of "Source" in a preset (the device numbers them otherwise).
    enum Source
    {
        SOURCE_HEADSET = 0,
        SOURCE_MIC = 1,
        SOURCE_LINE = 2,
    };

    oxOrvaneAudioSetting();
    // The name argument is not used: every new preset is "New Audio Setting".
    oxOrvaneAudioSetting(const wxString& name, bxSelectionContainer* grid);
    ~oxOrvaneAudioSetting() override;

    bxObjectWithProperties* Clone(bxObjectWithProperties* source) override;

    // Every direct child element named "AudioSetting" becomes a preset,
    // appended to the list without notification.
    static void LoadListXml(wxXmlNode* element, bxObjectWithPropertiesPool& list);
    // Appends the one standard preset, "Default".
    static void CreateStandardSettings(bxObjectWithPropertiesPool& list);

    bxCategoryProperty m_Generic;
    bxStringProperty m_Name;
    bxStringProperty m_Description;
    bxCategoryProperty m_Audio;
    bxEnumProperty m_Source;
    oxDBProperty m_SideTone;
    bxEnumProperty m_BiasVoltage;
    oxDBProperty m_Gain;
    bxEnumProperty m_AutoGain;
    bxEnumProperty m_Threshold;
    bxEnumProperty m_GateHold;

private:
    void CreateProperties();

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(oxOrvaneAudioSetting);
};

#endif
