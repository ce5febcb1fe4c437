#ifndef OX_COMMON_GROUPWIZARD_H
#define OX_COMMON_GROUPWIZARD_H

#include "library/widgets/wizard.h"

class oxOrvaneGroup;

// Gives the group the name and the first ID, which the group's ID property
// steps past an ID another group of g_GroupPool already has.
void oxApplyGroupWizardChoices(oxOrvaneGroup& group, const wxString& name, int firstId);

// Builds one new group: its name, and the ID of the first group. With the
// add-many flag it also asks how many groups to add; the caller makes the
// copies.
class oxOrvaneGroupWizard : public bxWizard
{
public:
    oxOrvaneGroupWizard(wxWindow* parent, bool addMany);
    // Deletes the group unless GetObject handed it over.
    ~oxOrvaneGroupWizard() override;

    wxWizardPage* GetPage(int pageId, wxWizardPage* askingPage) override;

    // Applies the page values to the group and hands it over: from then on
    // the caller owns it.
    oxOrvaneGroup* GetObject();
    // The number of groups to add (1 without the add-many flag).
    int GetCount() const { return m_AddMany ? m_Count : 1; }
    int GetFirstId() const { return m_FirstId; }
    const wxString& GetGroupName() const { return m_Name; }

    // The lowest ID no group of g_GroupPool has.
    static int FirstFreeGroupId();
    static bool GroupIdInUse(int id);

private:
    oxOrvaneGroup* m_Group;
    int m_Count = 1;
    int m_FirstId = 1;
    bool m_AddMany;
    bool m_HandedOver = false;
    // What the name page edits; applied to the group's Name by GetObject.
    wxString m_Name;
};

#endif
