/*
 * Builds a group's properties (category, a ranged unique ID, name and a read-only description) and
 * tracks two live flags whose changes mark the group for a row refresh. A free function looks up a
 * group's name by ID.
 */
#include "common/orvaneobjects/orvanegroup.h"

#include "common/orvaneobjects/orvaneglobals.h"

oxOrvaneGroup::oxOrvaneGroup(const wxString& name, bxSelectionContainer* grid)
    : bxObjectWithProperties(grid)
{
    // The undo controller and the group pool are read from the globals at construction, so a group
    // built before start-up sets them is given null.
    SetUndoController(g_UndoController);
    SetXmlElementName("Orvane_Group");
    m_Generic.InitNameless(this, "Generic");
    AddProperty(&m_Generic);
    // 0 until the creator sets an ID; only a set value is checked.
    m_ID.Init(this, "ID", bxPG_LABEL, bxPROPERTY_UNIQUE, 0);
    m_ID.SetRange(1, oxMAX_GROUP_ID);
    m_ID.SetPool(g_GroupPool);
    AddProperty(&m_ID);
    m_Name.Init(this, "Name", bxPG_LABEL, 0, name);
    AddProperty(&m_Name);
    m_Description.Init(this, "Description", bxPG_LABEL, bxPROPERTY_DISABLED, "Orvane Group");
    AddProperty(&m_Description);
    m_Name.SetMaxLength(oxMAX_TEXT_LENGTH);
    m_Description.SetMaxLength(oxMAX_TEXT_LENGTH);
}

oxOrvaneGroup::~oxOrvaneGroup() = default;

void oxOrvaneGroup::SetMicActive(bool on)
{
    if (on != m_MicActive)
        m_StateChanged = true;
    m_MicActive = on;
}

void oxOrvaneGroup::SetStateFlag(bool on)
{
    if (on != m_StateFlag)
        m_StateChanged = true;
    m_StateFlag = on;
}

wxString GetGroupNameById(int id, const bxObjectWithPropertiesPool& list)
{
    // Linear scan in list order; objects that are not groups are skipped, and the first match
    // wins.
    for (bxObjectWithProperties* object : list)
    {
        auto* group = dynamic_cast<oxOrvaneGroup*>(object);
        if (group && static_cast<int>(group->GetID()) == id)
            return group->GetGroupName();
    }
    return wxString();
}
