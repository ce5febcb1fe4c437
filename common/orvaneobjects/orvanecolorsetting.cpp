/*
 * Keeps the colour, blink colour and blink mode shown for one status, as properties in a property
 * grid. Both constructors go through CreateProperties, which builds a Generic category (name,
 * hidden description, hidden status number) and a Color category of three enum properties. A
 * status setting gets a fixed name, while a template built by the default constructor keeps its
 * name editable and uses slightly different blink labels. LoadListXml rebuilds a list from saved
 * XML, and CreateStandardSettings fills a list with the nine built-in statuses.
 */
#include "common/orvaneobjects/orvanecolorsetting.h"

#include "common/orvaneobjects/orvaneglobals.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>
#include <wx/xml/xml.h>

#include <cstdio>

namespace
{
const char* const COLOR_ELEMENT = "ColorSetting";

wxPGChoices ColourChoices()
{
    wxPGChoices choices;
    // The labels are in the order of the Colour enum, and the running value gives BLACK 0 to
    // PURPLE 7, so the choice values are the enum values.
    const char* const labels[] = {"Black", "White", "Red", "Green", "Blue", "Orange", "Yellow", "Purple"};
    int value = 0;
    for (const char* label : labels)
        choices.Add(wxGetTranslation(label), value++);
    return choices;
}

// Templates made in the settings dialog have always read the two fast
// modes a little differently from the standard settings.
wxPGChoices BehaviourChoices(bool isTemplate)
{
    wxPGChoices choices;
    // Only the last two labels differ between templates and status settings. The values are the
    // Behaviour enum in both cases.
    choices.Add(wxGetTranslation("No Blinking"), oxOrvaneColorSetting::NO_BLINKING);
    choices.Add(wxGetTranslation("Blink every 2 seconds"), oxOrvaneColorSetting::BLINK_2S);
    choices.Add(wxGetTranslation("Blink every second"), oxOrvaneColorSetting::BLINK_1S);
    choices.Add(wxGetTranslation(isTemplate ? "Blink every half second" : "Blink every half a second"),
                oxOrvaneColorSetting::BLINK_HALF_S);
    choices.Add(wxGetTranslation(isTemplate ? "Blink every quarter second" : "Blink every quarter of a second"),
                oxOrvaneColorSetting::BLINK_QUARTER_S);
    return choices;
}
}

oxOrvaneColorSetting::oxOrvaneColorSetting(const wxString& name, bxSelectionContainer* grid,
                                           unsigned int statusNr)
    : bxObjectWithProperties(grid)
{
    // false marks a status setting, so its name is created disabled.
    CreateProperties(name, statusNr, false);
}

oxOrvaneColorSetting::oxOrvaneColorSetting() : bxObjectWithProperties(nullptr)
{
    // A template starts at status 0 with an editable name.
    CreateProperties(wxGetTranslation("New Color Setting"), 0, true);
}

oxOrvaneColorSetting::~oxOrvaneColorSetting() = default;

void oxOrvaneColorSetting::CreateProperties(const wxString& name, unsigned int statusNr, bool isTemplate)
{
    SetXmlElementName(COLOR_ELEMENT);

    m_GenericCategory.InitNameless(this, "Generic");
    AddProperty(&m_GenericCategory);
    // The name is editable only for templates.
    m_Name.Init(this, "Name", bxPG_LABEL, isTemplate ? 0 : bxPROPERTY_DISABLED, name);
    AddProperty(&m_Name);
    m_Description.Init(this, "Description", bxPG_LABEL, bxPROPERTY_HIDDEN, "Orvane Color Setting");
    AddProperty(&m_Description);
    m_Name.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_Description.SetMaxLength(oxMAX_TEXT_LENGTH);
    // The status number is hidden but is a property, so it is saved and copied with the others.
    m_StatusNr.Init(this, "StatusNr", bxPG_LABEL, bxPROPERTY_HIDDEN, statusNr);
    AddProperty(&m_StatusNr);

    m_ColorCategory.InitNameless(this, "Color");
    AddProperty(&m_ColorCategory);
    // Both colours start at BLACK and the behaviour at NO_BLINKING until SetColors or a load
    // changes them.
    m_Color = bxEnumProperty(this, "Color", ColourChoices(), bxPG_LABEL, 0, BLACK);
    AddProperty(&m_Color);
    m_BlinkColor = bxEnumProperty(this, "Blink Color", ColourChoices(), bxPG_LABEL, 0, BLACK);
    AddProperty(&m_BlinkColor);
    m_Behaviour = bxEnumProperty(this, "Behaviour", BehaviourChoices(isTemplate), bxPG_LABEL, 0, NO_BLINKING);
    AddProperty(&m_Behaviour);
}

void oxOrvaneColorSetting::SetColors(int color, int blinkColor, int behaviour)
{
    // No range check is done, so a value outside the choices is stored as given.
    m_Color.SetValue(color);
    m_BlinkColor.SetValue(blinkColor);
    m_Behaviour.SetValue(behaviour);
}

wxString oxOrvaneColorSetting::StatusName(unsigned int statusNr)
{
    // Numbers 0, 1 and anything above 9 all fall to the default and read "Idle".
    switch (statusNr)
    {
    case 2: return wxGetTranslation("Active");
    case 3: return wxGetTranslation("Priority");
    case 4: return wxGetTranslation("Talk");
    case 5: return wxGetTranslation("Call");
    case 6: return wxGetTranslation("Alert");
    case 7: return wxGetTranslation("Attention");
    case 8: return wxGetTranslation("Hold");
    case 9: return wxGetTranslation("Go");
    default: return wxGetTranslation("Idle");
    }
}

void oxOrvaneColorSetting::SetNameFromStatus()
{
    // Replaces whatever name is stored, an edited one included, with the translated status name.
    m_Name.SetValue(StatusName(m_StatusNr.GetValue()));
}

bxObjectWithProperties* oxOrvaneColorSetting::Clone(bxObjectWithProperties* source)
{
    // The copy starts as a nameless status-0 setting. Its values come from CopyFrom only when a
    // source is given, and a null source leaves those defaults.
    auto* copy = new oxOrvaneColorSetting(wxString(), nullptr, 0);
    if (source)
        copy->bxObjectWithProperties::CopyFrom(source);
    return copy;
}

void oxOrvaneColorSetting::LoadListXml(wxXmlNode* element, bxObjectWithPropertiesPool& list)
{
    // A null element gives no children, so nothing is appended.
    for (wxXmlNode* child = element ? element->GetChildren() : nullptr; child; child = child->GetNext())
    {
        // Text and comment nodes and elements with other names are skipped.
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != COLOR_ELEMENT)
            continue;
        // Each matching element becomes a new heap setting, pushed in document order.
        auto* setting = new oxOrvaneColorSetting(wxString(), nullptr, 0);
        setting->LoadFromXml(child);
        list.push_back(setting);
    }
}

void oxOrvaneColorSetting::CreateStandardSettings(bxObjectWithPropertiesPool& list)
{
    std::printf("Creating Standard Color Settings..\n");
    struct Standard
    {
        int color;
        int blinkColor;
        int behaviour;
    };
    // By status number 1 (Idle) to 9 (Go).
    const Standard standards[] = {
        {BLUE, BLUE, NO_BLINKING},      {ORANGE, ORANGE, NO_BLINKING}, {ORANGE, BLUE, BLINK_HALF_S},
        {GREEN, GREEN, NO_BLINKING},    {RED, RED, NO_BLINKING},       {RED, BLUE, BLINK_HALF_S},
        {ORANGE, RED, BLINK_HALF_S},    {RED, RED, NO_BLINKING},       {GREEN, GREEN, NO_BLINKING},
    };
    unsigned int statusNr = 1;
    for (const Standard& s : standards)
    {
        // StatusName(1) reaches the default case, so the first setting is named "Idle".
        auto* setting = new oxOrvaneColorSetting(StatusName(statusNr), nullptr, statusNr);
        setting->SetColors(s.color, s.blinkColor, s.behaviour);
        list.push_back(setting);
        ++statusNr;
    }
}
