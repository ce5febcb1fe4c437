/*
 * Defines an audio preset as a property object whose properties are written under the XML element
 * name "AudioSetting", in a Generic group (name, hidden description) and an Audio group. Both
 * constructors build the same property list. Clone copies another object into a fresh preset,
 * LoadListXml adds one preset per AudioSetting child of an element, and CreateStandardSettings
 * seeds a list with a single preset named "Default". The enum properties are built from lists that
 * pair a translated label with the value the property stores.
 */
#include "common/orvaneobjects/orvaneaudiosetting.h"

#include "common/orvaneobjects/orvaneglobals.h"

#include <wx/intl.h>
#include <wx/xml/xml.h>

#include <cstdio>
#include <utility>

wxIMPLEMENT_DYNAMIC_CLASS(oxOrvaneAudioSetting, bxObjectWithProperties);

namespace
{
// Labels are translated when the list is built; the stored value is the paired number, not the
// position, so Auto Gain "Slow" stores 3 although it is listed second.
wxPGChoices Choices(std::initializer_list<std::pair<const char*, int>> entries)
{
    wxPGChoices choices;
    for (const auto& e : entries)
        choices.Add(wxGetTranslation(e.first), e.second);
    return choices;
}
}

// No selection container: such a preset is bound to no grid.
oxOrvaneAudioSetting::oxOrvaneAudioSetting() : bxObjectWithProperties(nullptr)
{
    CreateProperties();
}

// The string argument is not used; only the container reaches the base.
oxOrvaneAudioSetting::oxOrvaneAudioSetting(const wxString&, bxSelectionContainer* grid)
    : bxObjectWithProperties(grid)
{
    CreateProperties();
}

oxOrvaneAudioSetting::~oxOrvaneAudioSetting() = default;

void oxOrvaneAudioSetting::CreateProperties()
{
    SetXmlElementName("AudioSetting");
    m_Generic.InitNameless(this, "Generic");
    AddProperty(&m_Generic);
    m_Name.Init(this, "Name", bxPG_LABEL, 0, wxGetTranslation("New Audio Setting"));
    AddProperty(&m_Name);
    // The description is hidden but saved with a fixed text; name and description are both cut to
    // oxMAX_TEXT_LENGTH.
    m_Description.Init(this, "Description", bxPG_LABEL, bxPROPERTY_HIDDEN, "Orvane Audio Setting");
    AddProperty(&m_Description);
    m_Name.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_Description.SetMaxLength(oxMAX_TEXT_LENGTH);

    m_Audio.InitNameless(this, "Audio");
    AddProperty(&m_Audio);
    m_Source = bxEnumProperty(this, "Source", Choices({{"Headset", 0}, {"Mic", 1}, {"Line", 2}}),
                              bxPG_LABEL, 0, 0);
    AddProperty(&m_Source);
    m_SideTone.Init(this, "Side Tone", 0, 206, bxPG_LABEL, bxPROPERTY_LIST_COLUMN, 0);
    AddProperty(&m_SideTone);
    m_BiasVoltage = bxEnumProperty(this, "Bias Voltage", Choices({{"Off", 0}, {"On", 1}}), bxPG_LABEL, 0, 0);
    AddProperty(&m_BiasVoltage);
    m_Gain.Init(this, "Gain", 140, -1, bxPG_LABEL, bxPROPERTY_LIST_COLUMN, 60);
    m_Gain.SetLimits(0, 80);
    AddProperty(&m_Gain);
    m_AutoGain = bxEnumProperty(this, "Auto Gain",
                                Choices({{"Off", 0}, {"Slow", 3}, {"Medium", 2}, {"Fast", 1}}), bxPG_LABEL, 0, 0);
    AddProperty(&m_AutoGain);
    // Threshold values are not in display order: "Off" stores 190, and each 5 dB step down from
    // -20 dB adds 10, so "-45 dB" stores 90.
    m_Threshold = bxEnumProperty(this, "Threshold",
                                 Choices({{"Off", 190},
                                          {"-45 dB", 90},
                                          {"-40 dB", 80},
                                          {"-35 dB", 70},
                                          {"-30 dB", 60},
                                          {"-25 dB", 50},
                                          {"-20 dB", 40}}),
                                 bxPG_LABEL, 0, 190);
    AddProperty(&m_Threshold);
    m_GateHold = bxEnumProperty(this, "Gate Hold",
                                Choices({{"Fast (0.2s)", 0}, {"Med (1s)", 1}, {"Long (2.7s)", 2}, {"XLong (4s)", 3}}),
                                bxPG_LABEL, 0, 0);
    AddProperty(&m_GateHold);

    // A value that is not a choice takes the first choice: Threshold starts "Off".
    for (bxEnumProperty* p : {&m_BiasVoltage, &m_AutoGain, &m_Threshold, &m_GateHold})
        p->SetValue(wxVariant(0L), 0);
}

// The grid of the source is not carried over: the copy is built with the default constructor. A
// null source gives a preset with all defaults; each call returns a new object.
bxObjectWithProperties* oxOrvaneAudioSetting::Clone(bxObjectWithProperties* source)
{
    auto* preset = new oxOrvaneAudioSetting();
    if (source)
        preset->CopyFrom(source);
    return preset;
}

void oxOrvaneAudioSetting::LoadListXml(wxXmlNode* element, bxObjectWithPropertiesPool& list)
{
    // A null element adds nothing; text nodes and children of any other name are skipped, and
    // presets are appended in document order.
    for (wxXmlNode* child = element ? element->GetChildren() : nullptr; child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "AudioSetting")
            continue;
        auto* preset = new oxOrvaneAudioSetting();
        preset->LoadFromXml(child);
        list.push_back(preset);
    }
}

void oxOrvaneAudioSetting::CreateStandardSettings(bxObjectWithPropertiesPool& list)
{
    // A progress line goes to standard output.
    std::fputs("Creating Standard Audio Settings..\n", stdout);
    auto* preset = new oxOrvaneAudioSetting();
    // Only the name changes; every other property keeps the value CreateProperties gave it.
    preset->m_Name.SetValue(wxGetTranslation("Default"));
    list.push_back(preset);
}
