#include "common/orvaneobjects/orvanegenericsetting.h"

#include "common/orvaneobjects/orvaneglobals.h"

#include <wx/xml/xml.h>

#include <memory>

namespace
{
const char* const GENERIC_ELEMENT = "GenericSetting";
const char* const GENERIC_NAME = "Generic";
}

oxOrvaneGenericSetting::oxOrvaneGenericSetting(const wxString& name, bxSelectionContainer* grid)
    : bxObjectWithProperties(grid)
{
    SetXmlElementName(GENERIC_ELEMENT);

    m_GenericCategory.InitNameless(this, "Generic");
    AddProperty(&m_GenericCategory);
    m_Name.Init(this, "Name", bxPG_LABEL, bxPROPERTY_HIDDEN, name);
    AddProperty(&m_Name);
    m_Description.Init(this, "Description", bxPG_LABEL, bxPROPERTY_HIDDEN, "Orvane Generic Setting");
    AddProperty(&m_Description);
    m_Name.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_Description.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_UseCustomMulticast.Init(this, "Use Custom Multicast Address", bxPG_LABEL, 0, false);
    AddProperty(&m_UseCustomMulticast);
    m_CustomMulticastAddress.Init(this, "Custom Multicast Address", bxPG_LABEL, 0, "239.1.1.1");
    AddProperty(&m_CustomMulticastAddress);
    m_ReadOutBlocked.Init(this, "Read Out Blocked", bxPG_LABEL, 0, false);
    AddProperty(&m_ReadOutBlocked);
    m_TechPincode.Init(this, "Tech Pincode", bxPG_LABEL, 0, 0);
    m_TechPincode.SetRange(0, 9999);
    AddProperty(&m_TechPincode);
}

oxOrvaneGenericSetting::~oxOrvaneGenericSetting() = default;

uint32_t oxOrvaneGenericSetting::GetEffectiveMulticastAddress() const
{
    return m_UseCustomMulticast.GetValue() ? m_CustomMulticastAddress.GetAddress() : 0;
}

oxOrvaneGenericSetting* oxOrvaneGenericSetting::CreateDefault()
{
    return new oxOrvaneGenericSetting(GENERIC_NAME, nullptr);
}

bxObjectWithProperties* oxOrvaneGenericSetting::Clone(bxObjectWithProperties* source)
{
    auto* copy = new oxOrvaneGenericSetting(GENERIC_NAME, nullptr);
    if (source)
        copy->bxObjectWithProperties::CopyFrom(source);
    return copy;
}

oxOrvaneGenericSetting* oxOrvaneGenericSetting::LoadXml(wxXmlNode* element)
{
    // A later element replaces an earlier one, so only the last is read.
    // g_GenericSetting is set only once that one is read whole: it never
    // points at an instance this call made and deleted again, which a caller
    // putting the old setting back after memory ran out would delete twice.
    // The instance from before the call is the caller's to delete.
    wxXmlNode* last = nullptr;
    for (wxXmlNode* child = element ? element->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == GENERIC_ELEMENT)
            last = child;
    if (!last)
        return nullptr;
    std::unique_ptr<oxOrvaneGenericSetting> loaded(new oxOrvaneGenericSetting(GENERIC_NAME, nullptr));
    loaded->LoadFromXml(last);
    g_GenericSetting = loaded.release();
    return g_GenericSetting;
}
