#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEGENERICSETTING_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEGENERICSETTING_H

#include "library/propertygridbaseclasses/boolproperty.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

// The system-wide values of a configuration: a custom multicast address,
// the read-out lock and the technician PIN code. One exists at a time.
class oxOrvaneGenericSetting : public bxObjectWithProperties
{
public:
    oxOrvaneGenericSetting(const wxString& name, bxSelectionContainer* grid);
    ~oxOrvaneGenericSetting() override;

    bxObjectWithProperties* Clone(bxObjectWithProperties* source) override;

    // A new setting named "Generic" with its defaults; the caller owns it.
    static oxOrvaneGenericSetting* CreateDefault();
    // Reads the child elements "GenericSetting" of the element; the last one
    // counts and becomes g_GenericSetting (which the caller has deleted
    // before). Returns it, or null when there is none (g_GenericSetting is
    // then left as it was).
    static oxOrvaneGenericSetting* LoadXml(wxXmlNode* element);

    bool GetUseCustomMulticast() const { return m_UseCustomMulticast.GetValue(); }
    void SetUseCustomMulticast(bool on) { m_UseCustomMulticast.SetValue(on); }
    const wxString& GetCustomMulticastAddress() const { return m_CustomMulticastAddress.GetValue(); }
    void SetCustomMulticastAddress(const wxString& text) { m_CustomMulticastAddress.SetValue(text); }
    // The address the devices are given: the custom address when it is in
    // use, 0.0.0.0 otherwise; first part in the top byte.
    uint32_t GetEffectiveMulticastAddress() const;
    bool GetReadOutBlocked() const { return m_ReadOutBlocked.GetValue(); }
    void SetReadOutBlocked(bool on) { m_ReadOutBlocked.SetValue(on); }
    unsigned int GetTechPincode() const { return m_TechPincode.GetValue(); }
    void SetTechPincode(unsigned int pin) { m_TechPincode.SetValue(pin); }

private:
    bxCategoryProperty m_GenericCategory;
    bxStringProperty m_Name;
    bxStringProperty m_Description;
    bxBoolProperty m_UseCustomMulticast;
    bxIpAddressProperty m_CustomMulticastAddress;
    bxBoolProperty m_ReadOutBlocked;
    bxUIntProperty m_TechPincode;

    wxDECLARE_NO_COPY_CLASS(oxOrvaneGenericSetting);
};

#endif
