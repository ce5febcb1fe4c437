#ifndef OX_COMMON_ORVANEOBJECTS_ORVANEGROUP_H
#define OX_COMMON_ORVANEOBJECTS_ORVANEGROUP_H

#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/stringproperty.h"

// Group identifiers run from 1 to this.
constexpr unsigned int oxMAX_GROUP_ID = 250;

// A conversation that channels talk to. Its ID is kept unique among the
// groups of g_GroupPool. Besides its properties it carries two live flags
// that the views set from device events.
class oxOrvaneGroup : public bxObjectWithProperties
{
public:
    oxOrvaneGroup(const wxString& name = wxString(), bxSelectionContainer* grid = nullptr);
    ~oxOrvaneGroup() override;

    unsigned int GetID() const { return m_ID.GetValue(); }
    // Range and uniqueness apply.
    void SetID(unsigned int id) { m_ID.SetValue(id); }
    const wxString& GetGroupName() const { return m_Name.GetValue(); }
    void SetGroupName(const wxString& name) { m_Name.SetValue(name); }

    // Both set the changed flag only when the value changes.
    void SetMicActive(bool on);
    void SetStateFlag(bool on);
    bool GetMicActive() const { return m_MicActive; }
    bool GetStateFlag() const { return m_StateFlag; }
    // The group list refreshes the row and clears the flag.
    bool IsStateChanged() const { return m_StateChanged; }
    void ClearStateChanged() { m_StateChanged = false; }

    bxCategoryProperty m_Generic;
    bxUIntProperty m_ID;
    bxStringProperty m_Name;
    bxStringProperty m_Description;

private:
    bool m_MicActive = false;
    bool m_StateFlag = false;
    bool m_StateChanged = false;
};

// The Name of the first group of the list with that ID; "" when none.
wxString GetGroupNameById(int id, const bxObjectWithPropertiesPool& list);

#endif
