#ifndef OX_COMMON_ORVANEOBJECTS_ORVANESECURITYSETTING_H
#define OX_COMMON_ORVANEOBJECTS_ORVANESECURITYSETTING_H

#include "library/object/pool.h"
#include "library/propertygridbaseclasses/boolproperty.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

#include <cstdint>

// A named set of thirteen permissions of a belt-pack's wearer. Users refer
// to a preset by its position in the security pool.
class oxOrvaneSecuritySetting : public bxObjectWithProperties
{
public:
    static const int PERMISSION_COUNT = 13;
    // All denied bits together.
    static const std::uint32_t ALL_DENIED = 0x1FFF;

    oxOrvaneSecuritySetting(const wxString& name, bxSelectionContainer* grid);
    oxOrvaneSecuritySetting();
    ~oxOrvaneSecuritySetting() override;

    bxObjectWithProperties* Clone(bxObjectWithProperties* source) override;

    // Every child element "Orvane_Security_Setting" becomes a new preset,
    // appended to the list without notification.
    static void LoadListXml(wxXmlNode* element, bxObjectWithPropertiesPool& list);
    // "Unlocked" (everything allowed) then "Alcatraz" (nothing allowed).
    static void CreateStandardSettings(bxObjectWithPropertiesPool& list);

    // The permissions as the devices take them: a bit is set when its
    // permission is refused. Bits above the thirteen are ignored on reading.
    std::uint32_t GetDeniedBits() const;
    void SetDeniedBits(std::uint32_t bits);

    const wxString& GetName() const { return m_Name.GetValue(); }
    void SetName(const wxString& name) { m_Name.SetValue(name); }
    // The permission with that bit of the denied word, 0 to 12; null for
    // any other bit.
    bxBoolProperty* Permission(int bit);

private:
    static bxBoolProperty oxOrvaneSecuritySetting::* const PERMISSION_BY_BIT[PERMISSION_COUNT];

    void CreateProperties(const wxString& name);

    bxCategoryProperty m_GenericCategory;
    bxStringProperty m_Name;
    bxStringProperty m_Description;
    bxCategoryProperty m_SecurityCategory;
    bxBoolProperty m_AccessTemporaryChannels;
    bxBoolProperty m_AccessSetup;
    bxBoolProperty m_AccessUserSelection;
    bxBoolProperty m_AccessChannelAssignments;
    bxBoolProperty m_ConfigureProgramAudio;
    bxBoolProperty m_ConfigureAudioSettings;
    bxBoolProperty m_AdjustChannelMixVolumes;
    bxBoolProperty m_CanClone;
    bxBoolProperty m_ConfigureOptions;
    bxBoolProperty m_ConfigureLineIn;
    bxBoolProperty m_ConfigureLineOut;
    bxBoolProperty m_ConfigureIo;
    bxBoolProperty m_CanMuteVolume;

    wxDECLARE_NO_COPY_CLASS(oxOrvaneSecuritySetting);
};

#endif
