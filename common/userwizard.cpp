/*
 * Runs the wizard that makes one or more users and turns its choices into a user. Each page writes
 * into m_Choices in turn (name and count, first ID, groups, users to talk with, remote switches,
 * pincode). GetObject writes the choices into the held user through oxApplyUserWizardChoices and
 * hands that user over, after which the destructor no longer deletes it. MakeCopy builds the
 * numbered copies that a batch adds.
 */
#include "common/userwizard.h"

#include "common/dialoglook.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/wizardlogic.h"
#include "library/object/pool.h"

#include <wx/intl.h>

void oxApplyUserWizardChoices(oxOrvaneUser& user, const oxUserWizardChoices& choices, bxPool* groups,
                              bxPool* users)
{
    user.SetUserName(choices.name);
    // Channels are filled in the order of the targets taken from the group and user masks, one
    // target per channel. When the user runs out of channels, the remaining targets are dropped;
    // channels past the last target keep what they held.
    const auto targets = oxWizardChannelTargets(choices.groupMask, choices.userMask, groups, users);
    int index = 0;
    for (const oxWizardChannelTarget& target : targets)
    {
        oxOrvaneChannel* channel = oxGetChannel(user.GetChannels(), index++);
        if (!channel)
            break;
        channel->m_ID = target.id;
        channel->Is_User = target.isUser ? 1 : 0;
    }
    user.SetID(static_cast<unsigned int>(choices.firstId));
    // Each remote switch is one bit of the settings mask; the settings page sets both bits before
    // it is shown.
    user.SetRemoteEnable((choices.settingsMask & oxWIZARD_REMOTE_ENABLE) != 0);
    user.SetRemoteDisable((choices.settingsMask & oxWIZARD_REMOTE_DISABLE) != 0);
    user.m_Pincode.SetValue(choices.pincode);
}

oxOrvaneUserWizard::oxOrvaneUserWizard(wxWindow* parent, bool addMany)
    : bxWizard(parent, "Add Orvane User", wxBitmapBundle(oxWizardPicture())), m_AddMany(addMany)
{
    SetTitle(_("New Orvane User"));
    // The held user has no grid; the name page starts from this user's default name, and both
    // masks start empty.
    m_User = new oxOrvaneUser(nullptr);
    m_Choices.name = m_User->GetUserName();
    m_Choices.groupMask = 0;
    m_Choices.userMask = 0;
}

oxOrvaneUserWizard::~oxOrvaneUserWizard()
{
    // Once GetObject has returned the user, the caller is responsible for it.
    if (!m_HandedOver)
        delete m_User;
}

int oxOrvaneUserWizard::NextPageAfter(int key)
{
    return oxUserWizardNextPageAfter(key, g_GroupPool, g_UserPool);
}

wxWizardPage* oxOrvaneUserWizard::GetPage(int pageId, wxWizardPage* askingPage)
{
    switch (pageId)
    {
    case oxWIZARD_PAGE_NAME:
        // The count goes back to 1 each time the name page is built, and stays 1 when only one
        // user is made, as then no spin control sets it.
        m_Count = 1;
        if (m_AddMany)
            return new bxWizardPageTextAndSpinCtrl(
                this, oxWIZARD_PAGE_USER_ID, askingPage, _("User name"), m_Choices.name, &m_Choices.name, &m_Count,
                _("Number of users"), 1, oxMAX_USERS,
                wxString::Format(_("Choose how many users you want to add,\nthe maximum is %d"), oxMAX_USERS));
        return new bxWizardPageTextCtrl(this, oxWIZARD_PAGE_USER_ID, askingPage, _("User Name"), m_Choices.name,
                                        &m_Choices.name, wxString());
    case oxWIZARD_PAGE_USER_ID:
        // The first ID is suggested afresh each time the page is built, from g_UserPool and the
        // wizard's count.
        m_Choices.firstId = FirstFreeUserId();
        return new bxWizardPageSpinCtrl(
            this, NextPageAfter(oxWIZARD_PAGE_USER_ID), askingPage, &m_Choices.firstId, _("User ID"), 1,
            static_cast<int>(oxMAX_USER_ID),
            wxString::Format(_("Choose the ID of the first user.\nThis value should be between 1 and %d"),
                             static_cast<int>(oxMAX_USER_ID)));
    case oxWIZARD_PAGE_GROUPS:
        // The ticks start empty whenever the page is rebuilt, so earlier choices on it are not
        // kept.
        m_Choices.groupMask = 0;
        return new bxWizardPageCheckListBox(this, NextPageAfter(oxWIZARD_PAGE_GROUPS), askingPage,
                                            &m_Choices.groupMask, _("Groups"), oxWizardListEntries(g_GroupPool),
                                            _("Group conversations"));
    case oxWIZARD_PAGE_USERS:
        m_Choices.userMask = 0;
        return new bxWizardPageCheckListBox(this, oxWIZARD_PAGE_SETTINGS, askingPage, &m_Choices.userMask,
                                            _("Users"), oxWizardListEntries(g_UserPool),
                                            _("User to user conversations"));
    case oxWIZARD_PAGE_SETTINGS:
    {
        m_Choices.settingsMask = oxWIZARD_REMOTE_ENABLE | oxWIZARD_REMOTE_DISABLE;
        wxArrayString settings;
        settings.Add(_("Remote Enable"));
        settings.Add(_("Remote Disable"));
        return new bxWizardPageCheckListBox(this, oxWIZARD_PAGE_PINCODE, askingPage, &m_Choices.settingsMask,
                                            _("Settings"), settings, _("Configure user settings"));
    }
    case oxWIZARD_PAGE_PINCODE:
        // Starts at 0 and ranges from 0 to 9999.
        m_Choices.pincode = 0;
        return new bxWizardPageSpinCtrl(this, oxWIZARD_PAGE_USER_END, askingPage, &m_Choices.pincode,
                                        _("Pincode"), 0, 9999,
                                        _("Select a pincode between 1 and 9999\n0 Means no pincode"));
    default:
        return nullptr;
    }
}

oxOrvaneUser* oxOrvaneUserWizard::GetObject()
{
    // The choices reach the user only here; a second call applies them again and returns the same
    // user.
    oxApplyUserWizardChoices(*m_User, m_Choices, g_GroupPool, g_UserPool);
    m_HandedOver = true;
    return m_User;
}

int oxOrvaneUserWizard::FirstFreeUserId() const
{
    return oxFirstFreeUserId(g_UserPool, GetCount());
}

bool oxOrvaneUserWizard::UserIdInUse(int id)
{
    return oxIdInUse(g_UserPool, id);
}

oxOrvaneUser* oxOrvaneUserWizard::MakeCopy(oxOrvaneUser& source, int number, bxSelectionContainer* grid)
{
    // The name is cleared before CopyFrom and afterwards set to the source's name plus the number,
    // so copy 3 of "Desk" is named "Desk 3". The remote switches are set from the source
    // explicitly after CopyFrom.
    auto* copy = new oxOrvaneUser(grid);
    copy->SetUserName(wxString());
    copy->CopyFrom(&source);
    copy->SetRemoteEnable(source.GetRemoteEnable());
    copy->SetRemoteDisable(source.GetRemoteDisable());
    copy->SetUserName(source.GetUserName() + wxString::Format(" %d", number));
    return copy;
}
