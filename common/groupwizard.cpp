/*
 * Runs a two-page wizard, a name page and then a first-ID page, to fill in a new group. The wizard
 * owns the group until GetObject applies the page values and hands it to the caller. The
 * destructor deletes it otherwise.
 */
#include "common/groupwizard.h"

#include "common/dialoglook.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/wizardlogic.h"

#include <wx/intl.h>

void oxApplyGroupWizardChoices(oxOrvaneGroup& group, const wxString& name, int firstId)
{
    group.SetGroupName(name);
    // A first ID of zero or less is stored as 0.
    group.SetID(firstId > 0 ? static_cast<unsigned int>(firstId) : 0u);
}

oxOrvaneGroupWizard::oxOrvaneGroupWizard(wxWindow* parent, bool addMany)
    : bxWizard(parent, "Add Orvane Group", wxBitmapBundle(oxWizardPicture())), m_AddMany(addMany)
{
    SetTitle(_("New Orvane Group"));
    // The group starts with no selection container; the caller sets one after the handover.
    m_Group = new oxOrvaneGroup(_("New group"), nullptr);
    m_Name = m_Group->GetGroupName();
}

oxOrvaneGroupWizard::~oxOrvaneGroupWizard()
{
    if (!m_HandedOver)
        delete m_Group;
}

wxWizardPage* oxOrvaneGroupWizard::GetPage(int pageId, wxWizardPage* askingPage)
{
    switch (pageId)
    {
    case oxWIZARD_PAGE_NAME:
        // The count goes back to 1 each time the name page is built. With add-many the page also
        // spins the count from 1 to oxMAX_GROUPS.
        m_Count = 1;
        if (m_AddMany)
            return new bxWizardPageTextAndSpinCtrl(
                this, oxWIZARD_PAGE_GROUP_ID, askingPage, _("Group name"), m_Name, &m_Name, &m_Count,
                _("Number of groups"), 1, oxMAX_GROUPS,
                wxString::Format(_("Choose how many groups you want\nto add, the maximum is %d"), oxMAX_GROUPS));
        return new bxWizardPageTextCtrl(this, oxWIZARD_PAGE_GROUP_ID, askingPage, _("Group Name"), m_Name, &m_Name,
                                        wxString());
    case oxWIZARD_PAGE_GROUP_ID:
        // The ID page always starts at the lowest ID free in g_GroupPool at the moment the page is
        // built.
        m_FirstId = FirstFreeGroupId();
        return new bxWizardPageSpinCtrl(
            this, oxWIZARD_PAGE_GROUP_END, askingPage, &m_FirstId, _("Group ID"), 1, static_cast<int>(oxMAX_GROUP_ID),
            wxString::Format(_("Choose the ID of the first group.\nThis value should be between 1 and %d"),
                             static_cast<int>(oxMAX_GROUP_ID)));
    default:
        return nullptr;
    }
}

oxOrvaneGroup* oxOrvaneGroupWizard::GetObject()
{
    // The values are applied at call time, so page edits made before this call are the ones that
    // count.
    oxApplyGroupWizardChoices(*m_Group, m_Name, m_FirstId);
    m_HandedOver = true;
    return m_Group;
}

int oxOrvaneGroupWizard::FirstFreeGroupId()
{
    return oxFirstFreeGroupId(g_GroupPool);
}

bool oxOrvaneGroupWizard::GroupIdInUse(int id)
{
    return oxIdInUse(g_GroupPool, id);
}
