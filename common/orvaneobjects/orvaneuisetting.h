#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEUISETTING_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEUISETTING_H

#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/enumproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

#include <vector>

class bxByteReader;
class bxByteWriter;

// The functions of a belt-pack's buttons and encoders and its panel modes.
// Only part of them is in use at a time: every button, encoder and mode
// starts hidden, and only the visible ones are saved, sent and shown.
class oxOrvaneUISetting : public bxObjectWithProperties
{
public:
    static const int BUTTONS_PER_PAGE = 18;
    // A record's name is cut to this many bytes.
    static const int MAX_NAME_BYTES = 251;

    oxOrvaneUISetting(const wxString& name, bxSelectionContainer* grid);
    ~oxOrvaneUISetting() override;

    // The copy takes the source's flags, so the same properties are visible.
    bxObjectWithProperties* Clone(bxObjectWithProperties* source) override;
    // Hidden button, encoder and mode properties are not written.
    void SaveToXml(wxXmlNode* parent) override;
    // What the element holds becomes visible.
    void LoadFromXml(wxXmlNode* objectElement) override;

    // A category (but the first) is shown when one of its properties is.
    void UpdateCategoryVisibility();

    // Every child element "UISetting" becomes a new preset, appended to the
    // list without notification.
    static void LoadListXml(wxXmlNode* element, bxObjectWithPropertiesPool& list);

    // Writes the preset's record for the devices. Nothing is written for a
    // position outside 0 to 65534. False when the record does not fit.
    bool EncodeBinary(bxByteWriter& out, int position);
    // One entry: nothing for a missing or hidden property or an identifier
    // outside 0 to 65534. False when the entry does not fit.
    static bool EncodeProperty(bxByteWriter& out, const bxProperty* property);
    // Reads one record; its properties become visible. A damaged record
    // (a length or name offset that does not fit, an entry cut short)
    // changes nothing and gives false; the reader is then left where it
    // was.
    bool DecodeBinary(bxByteReader& in);
    // Reads one entry and sets the property with its identifier, if any.
    bool DecodeProperty(bxByteReader& in);

    const wxString& GetName() const { return m_Name.GetValue(); }
    void SetName(const wxString& name) { m_Name.SetValue(name); }
    // page 1 or 2, button 1 to 18; null outside.
    bxEnumProperty* Button(int page, int button);
    // encoder 1 or 2; null outside.
    bxEnumProperty* Encoder(int encoder);
    bxEnumProperty& UserInterfaceMode() { return m_UserInterfaceMode; }
    bxEnumProperty& DisplayFlip() { return m_DisplayFlip; }
    bxEnumProperty& ChannelAnnounce() { return m_ChannelAnnounce; }
    bxEnumProperty& FlexChannel() { return m_FlexChannel; }
    bxEnumProperty& ShiftPage() { return m_ShiftPage; }
    bxEnumProperty& TalkButton() { return m_TalkButton; }

private:
    void CreateProperties();
    // The properties in the order of a record's entries.
    std::vector<bxEnumProperty*> RecordOrder();

    bxCategoryProperty m_GenericCategory;
    bxStringProperty m_Name;
    bxStringProperty m_Description;
    bxCategoryProperty m_Page1Category;
    bxEnumProperty m_Page1[BUTTONS_PER_PAGE];
    bxCategoryProperty m_Page2Category;
    bxEnumProperty m_Page2[BUTTONS_PER_PAGE];
    bxCategoryProperty m_ModesCategory;
    bxEnumProperty m_UserInterfaceMode;
    bxEnumProperty m_DisplayFlip;
    bxEnumProperty m_Encoders[2];
    bxEnumProperty m_ChannelAnnounce;
    bxEnumProperty m_FlexChannel;
    bxEnumProperty m_ShiftPage;
    bxEnumProperty m_TalkButton;

    wxDECLARE_NO_COPY_CLASS(oxOrvaneUISetting);
};

#endif
