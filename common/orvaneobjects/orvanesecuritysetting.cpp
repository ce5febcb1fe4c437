/*
 * Holds a named security preset: a Generic category with an editable name and a hidden
 * description, then a category of thirteen permissions, each a true or false property shown in the
 * grid. GetDeniedBits and SetDeniedBits turn the permissions into a device bit mask and back,
 * where a set bit means denied and PERMISSION_BY_BIT gives each bit's permission, in an order that
 * differs from the grid's. LoadListXml builds one preset per matching child element, Clone copies
 * one through the base class's properties, and CreateStandardSettings adds an allowed preset and
 * an all-denied one.
 */
#include "common/orvaneobjects/orvanesecuritysetting.h"

#include "common/orvaneobjects/orvaneglobals.h"

#include <wx/intl.h>
#include <wx/xml/xml.h>

namespace
{
const char* const SECURITY_ELEMENT = "Orvane_Security_Setting";
}

oxOrvaneSecuritySetting::oxOrvaneSecuritySetting(const wxString& name, bxSelectionContainer* grid)
    : bxObjectWithProperties(grid)
{
    CreateProperties(name);
}

oxOrvaneSecuritySetting::oxOrvaneSecuritySetting() : bxObjectWithProperties(nullptr)
{
    CreateProperties(wxGetTranslation("New Security Setting"));
}

oxOrvaneSecuritySetting::~oxOrvaneSecuritySetting() = default;

void oxOrvaneSecuritySetting::CreateProperties(const wxString& name)
{
    // LoadListXml uses the same name to pick out the preset elements among a list's children.
    SetXmlElementName(SECURITY_ELEMENT);

    m_GenericCategory.InitNameless(this, "Generic");
    AddProperty(&m_GenericCategory);
    m_Name.Init(this, "Name", bxPG_LABEL, 0, name);
    AddProperty(&m_Name);
    m_Description.Init(this, "Description", bxPG_LABEL, bxPROPERTY_HIDDEN, "Orvane Security Setting");
    AddProperty(&m_Description);
    m_Name.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_Description.SetMaxLength(oxMAX_TEXT_LENGTH);

    // The category is spelled so in every file written so far.
    m_SecurityCategory.InitNameless(this, "Securtity");
    AddProperty(&m_SecurityCategory);

    struct Entry
    {
        bxBoolProperty* property;
        const char* label;
    };
    const Entry entries[] = {
        {&m_AccessTemporaryChannels, "Access Temporary Channels"},
        {&m_AccessSetup, "Access Setup"},
        {&m_AccessUserSelection, "Access to User Selection"},
        {&m_AccessChannelAssignments, "Access to Channel Assignments"},
        {&m_ConfigureProgramAudio, "Can configure Program Audio"},
        {&m_ConfigureAudioSettings, "Can configure Audio Settings"},
        {&m_AdjustChannelMixVolumes, "Can adjust Channel Mix Volumes"},
        {&m_CanClone, "Can Clone"},
        {&m_ConfigureOptions, "Can configure Options"},
        {&m_ConfigureLineIn, "Can configure Line In"},
        {&m_ConfigureLineOut, "Can configure Line Out"},
        {&m_ConfigureIo, "Can configure IO"},
        {&m_CanMuteVolume, "Can Mute Volume"},
    };
    for (const Entry& e : entries)
    {
        // Each permission is given true as its starting value, which reads as allowed in
        // GetDeniedBits, so a new preset is fully unlocked.
        e.property->Init(this, e.label, bxPG_LABEL, 0, true);
        AddProperty(e.property);
    }
}

// The device's bit order differs from the order the grid shows.
bxBoolProperty oxOrvaneSecuritySetting::* const oxOrvaneSecuritySetting::PERMISSION_BY_BIT[PERMISSION_COUNT] = {
    &oxOrvaneSecuritySetting::m_AccessSetup,             // 0
    &oxOrvaneSecuritySetting::m_AccessTemporaryChannels, // 1
    &oxOrvaneSecuritySetting::m_AccessUserSelection,     // 2
    &oxOrvaneSecuritySetting::m_AccessChannelAssignments,
    &oxOrvaneSecuritySetting::m_ConfigureProgramAudio,
    &oxOrvaneSecuritySetting::m_ConfigureAudioSettings,
    &oxOrvaneSecuritySetting::m_CanClone, // 6
    &oxOrvaneSecuritySetting::m_ConfigureOptions,
    &oxOrvaneSecuritySetting::m_ConfigureLineIn,
    &oxOrvaneSecuritySetting::m_ConfigureLineOut,
    &oxOrvaneSecuritySetting::m_ConfigureIo,
    &oxOrvaneSecuritySetting::m_CanMuteVolume,           // 11
    &oxOrvaneSecuritySetting::m_AdjustChannelMixVolumes, // 12
};

bxBoolProperty* oxOrvaneSecuritySetting::Permission(int bit)
{
    if (bit < 0 || bit >= PERMISSION_COUNT)
        return nullptr;
    // A bit outside 0 to PERMISSION_COUNT - 1 gives null.
    return &(this->*PERMISSION_BY_BIT[bit]);
}

std::uint32_t oxOrvaneSecuritySetting::GetDeniedBits() const
{
    std::uint32_t bits = 0;
    // Example: with only Access Setup and Can Clone false, bits 0 and 6 are set, giving 65.
    for (int bit = 0; bit < PERMISSION_COUNT; ++bit)
        if (!(this->*PERMISSION_BY_BIT[bit]).GetValue())
            bits |= 1u << bit;
    return bits;
}

void oxOrvaneSecuritySetting::SetDeniedBits(std::uint32_t bits)
{
    // A clear bit allows its permission; bits at or above PERMISSION_COUNT are ignored.
    for (int bit = 0; bit < PERMISSION_COUNT; ++bit)
        (this->*PERMISSION_BY_BIT[bit]).SetValue((bits & (1u << bit)) == 0);
}

bxObjectWithProperties* oxOrvaneSecuritySetting::Clone(bxObjectWithProperties* source)
{
    // A new preset the caller owns; a null source leaves it with an empty name and every
    // permission allowed.
    auto* copy = new oxOrvaneSecuritySetting(wxString(), nullptr);
    if (source)
        copy->bxObjectWithProperties::CopyFrom(source);
    return copy;
}

void oxOrvaneSecuritySetting::LoadListXml(wxXmlNode* element, bxObjectWithPropertiesPool& list)
{
    // A null element adds nothing; found presets are appended after what the list already holds.
    for (wxXmlNode* child = element ? element->GetChildren() : nullptr; child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != SECURITY_ELEMENT)
            continue;
        auto* preset = new oxOrvaneSecuritySetting(wxString(), nullptr);
        preset->LoadFromXml(child);
        list.push_back(preset);
    }
}

void oxOrvaneSecuritySetting::CreateStandardSettings(bxObjectWithPropertiesPool& list)
{
    auto* unlocked = new oxOrvaneSecuritySetting(wxGetTranslation("Unlocked"), nullptr);
    list.push_back(unlocked);
    auto* locked = new oxOrvaneSecuritySetting(wxGetTranslation("Alcatraz"), nullptr);
    // The second preset has every permission denied, and both are appended in this order.
    locked->SetDeniedBits(ALL_DENIED);
    list.push_back(locked);
}
