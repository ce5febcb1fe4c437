#ifndef OX_COMMON_USERWIZARD_H
#define OX_COMMON_USERWIZARD_H

#include "library/widgets/wizard.h"

class bxPool;
class bxSelectionContainer;
class oxOrvaneUser;

// The choices a user wizard collects, applied to its user by GetObject.
struct oxUserWizardChoices
{
    wxString name;
    int firstId = 1;
    unsigned groupMask = 0;    // bit i: group i of the groups list ticked
    unsigned userMask = 0;     // bit j: user j of the users list ticked
    unsigned settingsMask = 3; // oxWIZARD_REMOTE_ENABLE, oxWIZARD_REMOTE_DISABLE
    int pincode = 0;           // 0: none
};

// Gives the user the name, the channels of the ticked groups then users
// (from the first channel on; the rest keep no target), the first ID (made
// unique among the user's pool by its ID property), the remote switches and
// the PIN code.
void oxApplyUserWizardChoices(oxOrvaneUser& user, const oxUserWizardChoices& choices, bxPool* groups,
                              bxPool* users);

// Builds one new user: name, ID, channels to groups and other users, remote
// switches and PIN code. With the add-many flag it also asks how many users
// to add; the caller makes the copies (with MakeCopy).
class oxOrvaneUserWizard : public bxWizard
{
public:
    oxOrvaneUserWizard(wxWindow* parent, bool addMany);
    // Deletes the user unless GetObject handed it over.
    ~oxOrvaneUserWizard() override;

    wxWizardPage* GetPage(int pageId, wxWizardPage* askingPage) override;
    // The key of the page after the page with that key, from g_GroupPool
    // and g_UserPool.
    static int NextPageAfter(int key);

    // Applies the page values to the user and hands it over: from then on
    // the caller owns it.
    oxOrvaneUser* GetObject();
    // The number of users to add (1 without the add-many flag).
    int GetCount() const { return m_AddMany ? m_Count : 1; }
    const oxUserWizardChoices& GetChoices() const { return m_Choices; }

    // The first ID from 1 upward that no user of g_UserPool has, in steps
    // of 10 when adding 2 users or more.
    int FirstFreeUserId() const;
    static bool UserIdInUse(int id);

    // Copy number 'number' of a wizard's user for the given grid: properties
    // and channels (ID made unique upward by the ID property), the remote
    // switches, which a plain user copy leaves alone, and the Name followed
    // by " <number>". The caller owns the copy.
    static oxOrvaneUser* MakeCopy(oxOrvaneUser& source, int number, bxSelectionContainer* grid);

private:
    oxOrvaneUser* m_User;
    bool m_AddMany;
    bool m_HandedOver = false;
    int m_Count = 1;
    oxUserWizardChoices m_Choices;
};

#endif
