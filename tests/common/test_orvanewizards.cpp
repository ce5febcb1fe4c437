// The group and user wizards as windows: the pages they build, the values
// the pages start with, what GetObject hands over, and a driven run.
#include "common/groupwizard.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/wizardlogic.h"
#include "tests/common/orvaneobjects/globalpools.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

oxOrvaneGroup* AddGroup(int id, const wxString& name)
{
    auto* group = new oxOrvaneGroup(name);
    group->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(g_GroupPool->Add(group));
    return group;
}

// The pages from the first, following GetNext, with their kinds.
std::vector<bxWizardPage*> Chain(wxWizardPage* first)
{
    std::vector<bxWizardPage*> pages;
    for (wxWizardPage* p = first; p && pages.size() < 20; p = p->GetNext())
        pages.push_back(dynamic_cast<bxWizardPage*>(p));
    return pages;
}

wxString Kind(wxWizardPage* p)
{
    if (dynamic_cast<bxWizardPageTextAndSpinCtrl*>(p))
        return "text+spin";
    if (dynamic_cast<bxWizardPageTextCtrl*>(p))
        return "text";
    if (dynamic_cast<bxWizardPageSpinCtrl*>(p))
        return "spin";
    if (dynamic_cast<bxWizardPageCheckListBox*>(p))
        return "checks";
    return "?";
}

std::vector<wxString> Kinds(const std::vector<bxWizardPage*>& pages)
{
    std::vector<wxString> kinds;
    for (auto* p : pages)
        kinds.push_back(Kind(p));
    return kinds;
}

void SendText(wxWindow* control)
{
    wxCommandEvent event(wxEVT_TEXT, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

// Deletes a wizard at the end of a test.
struct WizardDeleter
{
    // Deleted at once, not at idle time: the fixture removes the pools
    // that the wizard's unclaimed object refers to.
    void operator()(wxWizard* wizard) const { delete wizard; }
};

// Runs the wizard modally while 'drive' acts from inside the loop; a
// watchdog cancels a run the script fails to end.
bool RunDriven(bxWizard& wizard, std::function<void()> drive)
{
    wizard.CallAfter([drive]() { drive(); });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&wizard](wxTimerEvent&) {
        ADD_FAILURE() << "the script did not end the wizard";
        if (wizard.IsModal())
            wizard.EndModal(wxID_CANCEL);
    });
    watchdog.StartOnce(10000);
    const bool finished = wizard.Run();
    watchdog.Stop();
    return finished;
}

// ---------------------------------------------------------------------------
// Group wizard

using GroupWizardTest = bxtest::GlobalPoolsTest;

TEST_F(GroupWizardTest, PagesDependOnTheAddManyFlag)
{
    AddGroup(1, "A");
    AddGroup(3, "B");
    const struct
    {
        bool addMany;
        std::vector<wxString> kinds;
    } cases[] = {{true, {"text+spin", "spin"}}, {false, {"text", "spin"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.addMany);
        std::unique_ptr<oxOrvaneGroupWizard, WizardDeleter> wizard(new oxOrvaneGroupWizard(nullptr, c.addMany));
        EXPECT_EQ(wizard->GetTitle(), "New Orvane Group");
        const auto pages = Chain(wizard->GetPage(oxWIZARD_PAGE_NAME, nullptr));
        EXPECT_EQ(Kinds(pages), c.kinds);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0]->m_PageId, oxWIZARD_PAGE_GROUP_ID);
        EXPECT_EQ(pages[1]->m_PageId, oxWIZARD_PAGE_GROUP_END);
        // The ID page suggests the lowest free ID.
        auto* idPage = dynamic_cast<bxWizardPageSpinCtrl*>(pages[1]);
        ASSERT_NE(idPage, nullptr);
        EXPECT_EQ(idPage->GetSpinCtrl()->GetValue(), 2);
        EXPECT_EQ(wizard->GetFirstId(), 2);
        EXPECT_EQ(wizard->GetCount(), 1);
    }
}

TEST_F(GroupWizardTest, GetObjectAppliesNameAndAUniqueId)
{
    AddGroup(1, "A");
    AddGroup(2, "B");
    const struct
    {
        const char* what;
        int chosenId;
        unsigned expectedId;
    } cases[] = {
        {"the suggested ID", 0, 3},
        {"a free ID", 9, 9},
        {"an ID in use is stepped past", 1, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<oxOrvaneGroupWizard, WizardDeleter> wizard(new oxOrvaneGroupWizard(nullptr, true));
        const auto pages = Chain(wizard->GetPage(oxWIZARD_PAGE_NAME, nullptr));
        ASSERT_EQ(pages.size(), 2u);
        auto* first = dynamic_cast<bxWizardPageTextAndSpinCtrl*>(pages[0]);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetTextCtrl()->GetValue(), "New group");
        first->GetTextCtrl()->SetValue("Stage");
        SendText(first->GetTextCtrl());
        first->GetSpinCtrl()->SetValue(4);
        SendText(first->GetSpinCtrl());
        EXPECT_EQ(wizard->GetCount(), 4);
        if (c.chosenId)
        {
            auto* idPage = dynamic_cast<bxWizardPageSpinCtrl*>(first->GetNext());
            ASSERT_NE(idPage, nullptr);
            idPage->GetSpinCtrl()->SetValue(c.chosenId);
            SendText(idPage->GetSpinCtrl());
        }
        std::unique_ptr<oxOrvaneGroup> group(wizard->GetObject());
        EXPECT_EQ(group->GetGroupName(), "Stage");
        EXPECT_EQ(group->GetID(), c.expectedId);
        EXPECT_EQ(g_GroupPool->GetCount(), 2u) << "the wizard adds nothing to the pool";
    }
}

TEST_F(GroupWizardTest, RunFromAChannelTableYieldsOneGroup)
{
    std::unique_ptr<oxOrvaneGroupWizard, WizardDeleter> wizard(new oxOrvaneGroupWizard(nullptr, false));
    std::vector<wxString> visited;
    const bool finished = RunDriven(*wizard, [&] {
        auto* page = dynamic_cast<bxWizardPageTextCtrl*>(wizard->GetCurrentPage());
        if (!page)
            return;
        visited.push_back(Kind(page));
        page->GetTextCtrl()->SetValue("Camera");
        SendText(page->GetTextCtrl());
        page->PressNext();
        auto* idPage = dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage());
        if (!idPage || idPage == page)
            return;
        visited.push_back(Kind(idPage));
        idPage->PressNext(); // the last page: finishes
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(visited, (std::vector<wxString>{"text", "spin"}));
    EXPECT_EQ(wizard->GetCount(), 1);
    std::unique_ptr<oxOrvaneGroup> group(wizard->GetObject());
    EXPECT_EQ(group->GetGroupName(), "Camera");
    EXPECT_EQ(group->GetID(), 1u);
}

} // namespace
