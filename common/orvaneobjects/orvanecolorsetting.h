#ifndef OX_COMMON_ORVANEOBJECTS_ORVANECOLORSETTING_H
#define OX_COMMON_ORVANEOBJECTS_ORVANECOLORSETTING_H

#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

// The colour and blink mode a belt-pack shows for one status (Idle, Active,
// Talk, ...). They apply to the whole system.
class oxOrvaneColorSetting : public bxObjectWithProperties
{
public:
    // The colours a device can show, as the Color and Blink Color values.
    enum Colour
    {
        BLACK = 0,
        WHITE,
        RED,
        GREEN,
        BLUE,
        ORANGE,
        YELLOW,
        PURPLE
    };
    enum Behaviour
    {
        NO_BLINKING = 0,
        BLINK_2S,
        BLINK_1S,
        BLINK_HALF_S,
        BLINK_QUARTER_S
    };

    // A status's setting; the name cannot be edited.
    oxOrvaneColorSetting(const wxString& name, bxSelectionContainer* grid, unsigned int statusNr);
    // A new template: "New Color Setting", editable, status 0.
    oxOrvaneColorSetting();
    ~oxOrvaneColorSetting() override;

    bxObjectWithProperties* Clone(bxObjectWithProperties* source) override;

    // Every child element "ColorSetting" becomes a new setting, appended to
    // the list without notification.
    static void LoadListXml(wxXmlNode* element, bxObjectWithPropertiesPool& list);
    // The nine statuses, Idle to Go, with their usual colours.
    static void CreateStandardSettings(bxObjectWithPropertiesPool& list);
    // The name of a status number; "Idle" for any number not known.
    static wxString StatusName(unsigned int statusNr);
    void SetNameFromStatus();

    const wxString& GetName() const { return m_Name.GetValue(); }
    unsigned int GetStatusNr() const { return m_StatusNr.GetValue(); }
    void SetStatusNr(unsigned int statusNr) { m_StatusNr.SetValue(statusNr); }
    int GetColor() const { return m_Color.GetValue(); }
    int GetBlinkColor() const { return m_BlinkColor.GetValue(); }
    int GetBehaviour() const { return m_Behaviour.GetValue(); }
    // Values outside the lists are kept, as choices keep them.
    void SetColors(int color, int blinkColor, int behaviour);

    bxEnumProperty& ColorProperty() { return m_Color; }
    bxEnumProperty& BlinkColorProperty() { return m_BlinkColor; }
    bxEnumProperty& BehaviourProperty() { return m_Behaviour; }
    bxStringProperty& NameProperty() { return m_Name; }

private:
    void CreateProperties(const wxString& name, unsigned int statusNr, bool isTemplate);

    bxCategoryProperty m_GenericCategory;
    bxStringProperty m_Name;
    bxStringProperty m_Description;
    bxUIntProperty m_StatusNr;
    bxCategoryProperty m_ColorCategory;
    bxEnumProperty m_Color;
    bxEnumProperty m_BlinkColor;
    bxEnumProperty m_Behaviour;

    wxDECLARE_NO_COPY_CLASS(oxOrvaneColorSetting);
};

#endif
