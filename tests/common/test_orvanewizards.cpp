// The group and user wizards as windows: the pages they build, the values
// the pages start with, what GetObject hands over, and a driven run.
#include "common/groupwizard.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/userwizard.h"
#include "common/wizardlogic.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/xwindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <string>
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

oxOrvaneUser* AddUser(int id, const wxString& name)
{
    auto* user = new oxOrvaneUser(nullptr);
    user->SetUserName(name);
    user->SetID(static_cast<unsigned>(id));
    EXPECT_TRUE(g_UserPool->Add(user));
    return user;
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

// From inside a driven wizard: lets its modal loop run until 'done' holds,
// for at most half a second.
void YieldUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 50 && !done(); ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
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

// ---------------------------------------------------------------------------
// User wizard

using UserWizardTest = bxtest::GlobalPoolsTest;

std::vector<int> Keys(const std::vector<bxWizardPage*>& pages)
{
    // A page's own key is the id its predecessor was built with.
    std::vector<int> keys = {oxWIZARD_PAGE_NAME};
    for (size_t i = 0; i + 1 < pages.size(); ++i)
        keys.push_back(pages[i]->m_PageId);
    return keys;
}

void SendCheck(wxCheckListBox* list, unsigned item, bool on)
{
    list->Check(item, on);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
    event.SetInt(static_cast<int>(item));
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
}

TEST_F(UserWizardTest, PagesFollowWhatThePoolsHold)
{
    const struct
    {
        bool groups, users;
        std::vector<wxString> kinds;
        std::vector<int> keys;
    } cases[] = {
        {false, false, {"text+spin", "spin", "checks", "spin"}, {6000, 6002, 6005, 6006}},
        {true, false, {"text+spin", "spin", "checks", "checks", "spin"}, {6000, 6002, 6003, 6005, 6006}},
        {false, true, {"text+spin", "spin", "checks", "checks", "spin"}, {6000, 6002, 6004, 6005, 6006}},
        {true, true, {"text+spin", "spin", "checks", "checks", "checks", "spin"}, {6000, 6002, 6003, 6004, 6005, 6006}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "groups " << c.groups << " users " << c.users);
        g_GroupPool->Clear(false, true);
        g_UserPool->Clear(false, true);
        if (c.groups)
            AddGroup(1, "Talk");
        if (c.users)
            AddUser(1, "Anna");
        std::unique_ptr<oxOrvaneUserWizard, WizardDeleter> wizard(new oxOrvaneUserWizard(nullptr, true));
        EXPECT_EQ(wizard->GetTitle(), "New Orvane User");
        const auto pages = Chain(wizard->GetPage(oxWIZARD_PAGE_NAME, nullptr));
        EXPECT_EQ(Kinds(pages), c.kinds);
        EXPECT_EQ(Keys(pages), c.keys);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back()->m_PageId, oxWIZARD_PAGE_USER_END);
        // Settings start with both remote switches ticked, the PIN at 0.
        auto* settings = dynamic_cast<bxWizardPageCheckListBox*>(pages[pages.size() - 2]);
        ASSERT_NE(settings, nullptr);
        ASSERT_EQ(settings->GetCheckListBox()->GetCount(), 2u);
        EXPECT_TRUE(settings->GetCheckListBox()->IsChecked(0));
        EXPECT_TRUE(settings->GetCheckListBox()->IsChecked(1));
        EXPECT_EQ(dynamic_cast<bxWizardPageSpinCtrl*>(pages.back())->GetSpinCtrl()->GetValue(), 0);
    }
}

TEST_F(UserWizardTest, NameOnlyPageWithoutTheAddManyFlag)
{
    std::unique_ptr<oxOrvaneUserWizard, WizardDeleter> wizard(new oxOrvaneUserWizard(nullptr, false));
    const auto pages = Chain(wizard->GetPage(oxWIZARD_PAGE_NAME, nullptr));
    EXPECT_EQ(Kinds(pages), (std::vector<wxString>{"text", "spin", "checks", "spin"}));
    auto* name = dynamic_cast<bxWizardPageTextCtrl*>(pages[0]);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetTextCtrl()->GetValue(), "Orvane User");
    EXPECT_EQ(wizard->GetCount(), 1);
}

TEST_F(UserWizardTest, ChangingTheCountRecomputesTheSuggestedId)
{
    AddUser(1, "Anna");
    AddUser(11, "Ben");
    std::unique_ptr<oxOrvaneUserWizard, WizardDeleter> wizard(new oxOrvaneUserWizard(nullptr, true));
    auto* first = dynamic_cast<bxWizardPageTextAndSpinCtrl*>(wizard->GetPage(oxWIZARD_PAGE_NAME, nullptr));
    ASSERT_NE(first, nullptr);
    auto idValue = [&]() {
        auto* idPage = dynamic_cast<bxWizardPageSpinCtrl*>(first->GetNext());
        return idPage ? idPage->GetSpinCtrl()->GetValue() : -1;
    };
    EXPECT_EQ(idValue(), 2);
    for (const auto& step : {std::pair<int, int>{2, 21}, {1, 2}, {5, 21}})
    {
        first->GetSpinCtrl()->SetValue(step.first);
        SendText(first->GetSpinCtrl());
        EXPECT_EQ(wizard->GetCount(), step.first);
        EXPECT_EQ(idValue(), step.second) << "count " << step.first;
        EXPECT_EQ(wizard->GetChoices().firstId, step.second);
    }
}

TEST_F(UserWizardTest, ListsOfferOnlyEntriesThatCanTakeEffect)
{
    for (int i = 1; i <= 40; ++i)
        AddGroup(i, wxString::Format("G%d", i));
    for (int i = 1; i <= 20; ++i)
        AddUser(i, wxString::Format("U%d", i));
    std::unique_ptr<oxOrvaneUserWizard, WizardDeleter> wizard(new oxOrvaneUserWizard(nullptr, true));
    const auto pages = Chain(wizard->GetPage(oxWIZARD_PAGE_NAME, nullptr));
    ASSERT_EQ(Keys(pages), (std::vector<int>{6000, 6002, 6003, 6004, 6005, 6006}));
    // Ticking on the groups page rebuilds the pages after it, so the users
    // page is looked up again afterwards.
    wxWizardPage* page = pages[2];
    for (const char* prefix : {"G", "U"})
    {
        auto* checks = dynamic_cast<bxWizardPageCheckListBox*>(page);
        ASSERT_NE(checks, nullptr);
        auto* list = checks->GetCheckListBox();
        ASSERT_EQ(list->GetCount(), 16u);
        EXPECT_EQ(list->GetString(0), wxString(prefix) + "1");
        EXPECT_EQ(list->GetString(15), wxString(prefix) + "16");
        // Ticking every entry records the sixteen bits and no more.
        for (unsigned i = 0; i < list->GetCount(); ++i)
            SendCheck(list, i, true);
        page = checks->GetNext();
    }
    EXPECT_EQ(wizard->GetChoices().groupMask, 0xFFFFu);
    EXPECT_EQ(wizard->GetChoices().userMask, 0xFFFFu);
}

TEST_F(UserWizardTest, DrivenRunBuildsTheTickedChannels)
{
    AddGroup(4, "Talk");
    AddGroup(5, "Light");
    AddGroup(6, "Sound");
    AddUser(1, "Anna");
    AddUser(2, "Ben");
    std::unique_ptr<oxOrvaneUserWizard, WizardDeleter> wizard(new oxOrvaneUserWizard(nullptr, false));
    std::vector<wxString> visited;
    const bool finished = RunDriven(*wizard, [&] {
        auto current = [&] { return dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage()); };
        auto next = [&] {
            bxWizardPage* page = current();
            if (!page)
                return false;
            visited.push_back(Kind(page));
            page->PressNext();
            return current() != page;
        };
        if (auto* name = dynamic_cast<bxWizardPageTextCtrl*>(current()))
        {
            name->GetTextCtrl()->SetValue("Director");
            SendText(name->GetTextCtrl());
        }
        if (!next())
            return;
        if (auto* id = dynamic_cast<bxWizardPageSpinCtrl*>(current()))
        {
            id->GetSpinCtrl()->SetValue(30);
            SendText(id->GetSpinCtrl());
        }
        if (!next())
            return;
        if (auto* groups = dynamic_cast<bxWizardPageCheckListBox*>(current()))
        {
            SendCheck(groups->GetCheckListBox(), 0, true);
            SendCheck(groups->GetCheckListBox(), 2, true);
        }
        if (!next())
            return;
        if (auto* users = dynamic_cast<bxWizardPageCheckListBox*>(current()))
            SendCheck(users->GetCheckListBox(), 1, true);
        if (!next())
            return;
        if (auto* settings = dynamic_cast<bxWizardPageCheckListBox*>(current()))
            SendCheck(settings->GetCheckListBox(), 1, false); // untick "Remote Disable"
        if (!next())
            return;
        if (auto* pin = dynamic_cast<bxWizardPageSpinCtrl*>(current()))
        {
            pin->GetSpinCtrl()->SetValue(4711);
            SendText(pin->GetSpinCtrl());
        }
        next(); // the last page: finishes
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(visited, (std::vector<wxString>{"text", "spin", "checks", "checks", "checks", "spin"}));
    std::unique_ptr<oxOrvaneUser> user(wizard->GetObject());
    EXPECT_EQ(user->GetUserName(), "Director");
    EXPECT_EQ(user->GetID(), 30u);
    EXPECT_TRUE(user->GetRemoteEnable());
    EXPECT_FALSE(user->GetRemoteDisable());
    EXPECT_EQ(user->m_Pincode.GetValue(), 4711);
    const int expected[][2] = {{4, 0}, {6, 0}, {2, 1}};
    for (int i = 0; i < oxCHANNEL_COUNT; ++i)
    {
        const oxOrvaneChannel* channel = oxGetChannel(user->GetChannels(), i);
        SCOPED_TRACE(i);
        EXPECT_EQ(channel->m_ID, i < 3 ? expected[i][0] : -1);
        EXPECT_EQ(channel->Is_User, i < 3 ? expected[i][1] : 0);
    }
    EXPECT_EQ(g_UserPool->GetCount(), 2u) << "the wizard adds nothing to the pool";
}

} // namespace

namespace
{
// Every line of a page's heading lies inside the page, at its full width:
// a line the toolkit had to wrap again would lose its end.
void ExpectWholeHeading(bxWizardPage* page)
{
    wxStaticText* heading = page->GetHeading();
    ASSERT_NE(heading, nullptr);
    const wxString text = heading->GetLabel();
    int lines = 0;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
    {
        ++lines;
        EXPECT_GE(heading->GetSize().GetWidth(), heading->GetTextExtent(line).GetWidth()) << line;
    }
    EXPECT_GE(heading->GetSize().GetHeight(), lines * heading->GetCharHeight()) << text;
    const wxRect inside(wxPoint(0, 0), page->GetClientSize());
    EXPECT_TRUE(inside.Contains(heading->GetRect()))
        << text << ": heading at " << heading->GetRect().x << "," << heading->GetRect().y << " size "
        << heading->GetRect().width << "x" << heading->GetRect().height << " in a page of " << inside.width << "x"
        << inside.height;
}
} // namespace

TEST_F(UserWizardTest, TheNameFieldTakesTypedKeysAndHeadingsShowEveryLine)
{
    AddGroup(4, "Talk");
    std::unique_ptr<oxOrvaneUserWizard, WizardDeleter> wizard(new oxOrvaneUserWizard(nullptr, true));
    wxString typed;
    bool nameFocused = false;
    int headings = 0;
    RunDriven(*wizard, [&] {
        auto current = [&] { return dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage()); };
        auto* first = dynamic_cast<bxWizardPageTextAndSpinCtrl*>(current());
        if (!first)
        {
            wizard->EndModal(wxID_CANCEL);
            return;
        }
        nameFocused = wxWindow::FindFocus() == first->GetTextCtrl();
        // Real keys, as a user types them straight after the page opens.
        wxUIActionSimulator keys;
        keys.Text("zed");
        for (int i = 0; i < 50 && first->GetTextCtrl()->GetValue() != "zed"; ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        typed = first->GetTextCtrl()->GetValue();
        // The first page and the ID page carry the longest headings.
        for (int page = 0; page < 2 && current(); ++page)
        {
            ++headings;
            ExpectWholeHeading(current());
            bxWizardPage* shown = current();
            shown->PressNext();
            if (current() == shown)
                break;
        }
        wizard->EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(nameFocused);
    EXPECT_EQ(typed, "zed");
    EXPECT_EQ(headings, 2);
}

// The number and tick pages of the user wizard take real keys as soon as
// they show: an ID and a PIN typed there end up in the new user, Space on a
// check list ticks instead of skipping the page, and Enter on the PIN page
// finishes with the typed PIN.
TEST_F(UserWizardTest, IdTicksAndPinTypedWithRealKeysReachTheNewUser)
{
    AddGroup(4, "Talk");
    std::unique_ptr<oxOrvaneUserWizard, WizardDeleter> wizard(new oxOrvaneUserWizard(nullptr, false));
    std::vector<wxString> visited;
    const bool finished = RunDriven(*wizard, [&] {
        auto current = [&] { return dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage()); };
        wxUIActionSimulator keys;
        // Name, ID, groups, settings, PIN: what each page gets typed.
        const char* typed[] = {"", "42", " ", "", "1234"};
        for (const char* text : typed)
        {
            bxWizardPage* page = current();
            if (!page)
                return;
            visited.push_back(Kind(page));
            YieldUntil([&] { return wxWindow::FindFocus() == page->GetFocusControl(); });
            keys.Text(text);
            wxTheApp->Yield(true);
            if (current() != page)
                return; // the keys moved the wizard on
            // A button pressed from the keyboard clicks a moment later.
            keys.Char(WXK_RETURN);
            YieldUntil([&] { return !wizard->IsModal() || current() != page; });
            if (!wizard->IsModal() || current() == page)
                return;
        }
    });
    if (wizard->IsModal())
        wizard->EndModal(wxID_CANCEL);
    EXPECT_TRUE(finished);
    EXPECT_EQ(visited, (std::vector<wxString>{"text", "spin", "checks", "checks", "spin"}));
    std::unique_ptr<oxOrvaneUser> user(wizard->GetObject());
    EXPECT_EQ(user->GetID(), 42u);
    EXPECT_EQ(user->m_Pincode.GetValue(), 1234);
    EXPECT_EQ(oxGetChannel(user->GetChannels(), 0)->m_ID, 4) << "the group ticked with Space";
}

namespace
{
// Every shown control of the page lies inside it at no less than its own
// minimum size (a spin control squeezed below it loses a button).
void ExpectWholeControls(bxWizardPage* page)
{
    const wxRect inside(wxPoint(0, 0), page->GetClientSize());
    for (wxWindow* child : page->GetChildren())
    {
        if (!child->IsShown())
            continue;
        const wxRect at = child->GetRect();
        const wxSize least = child->GetEffectiveMinSize();
        EXPECT_TRUE(inside.Contains(at)) << child->GetClassInfo()->GetClassName() << " at " << at.x << "," << at.y
                                         << " size " << at.width << "x" << at.height << " in a page of "
                                         << inside.width << "x" << inside.height;
        EXPECT_GE(at.width, least.x) << child->GetClassInfo()->GetClassName();
        EXPECT_GE(at.height, least.y) << child->GetClassInfo()->GetClassName();
    }
}
} // namespace

// Every page of both wizards, with groups and users to choose from, shows
// its whole heading and its controls at the font size the desktop sets (the
// test runs again with a larger one), also after the number of users or
// groups has changed the pages that follow.
TEST_F(UserWizardTest, EveryPageOfBothWizardsShowsWhole)
{
    AddGroup(4, "Talk");
    AddUser(1, "Anna");
    const struct
    {
        const char* what;
        std::function<bxWizard*()> make;
        size_t pages;
    } cases[] = {
        {"user wizard", [] { return new oxOrvaneUserWizard(nullptr, true); }, 6},
        {"group wizard", [] { return new oxOrvaneGroupWizard(nullptr, true); }, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<bxWizard, WizardDeleter> wizard(c.make());
        std::vector<wxString> headings;
        RunDriven(*wizard, [&] {
            for (size_t step = 0; step < 10 && wizard->IsModal(); ++step)
            {
                auto* page = dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage());
                if (!page)
                    break;
                // A changed count rebuilds the pages after the first one.
                if (auto* first = dynamic_cast<bxWizardPageTextAndSpinCtrl*>(page))
                {
                    first->GetSpinCtrl()->SetValue(3);
                    SendText(first->GetSpinCtrl());
                }
                wxTheApp->Yield(true);
                SCOPED_TRACE(page->GetHeading()->GetLabel().ToStdString());
                headings.push_back(page->GetHeading()->GetLabel());
                ExpectWholeHeading(page);
                ExpectWholeControls(page);
                if (!page->GetNext())
                    break;
                page->PressNext();
            }
            if (wizard->IsModal())
                wizard->EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(headings.size(), c.pages);
    }
}

namespace
{
// The rectangle GTK gives an entry's text, looked up in the toolkit already
// loaded so that the test needs no GTK headers.
struct GdkRect
{
    int x, y, width, height;
};

int TextAreaWidth(wxSpinCtrl* spin)
{
    using Area = void (*)(void*, GdkRect*);
    auto area = reinterpret_cast<Area>(dlsym(RTLD_DEFAULT, "gtk_entry_get_text_area"));
    if (!area)
    {
        ADD_FAILURE() << "gtk_entry_get_text_area not found";
        return 0;
    }
    GdkRect rect{0, 0, 0, 0};
    area(spin->GetHandle(), &rect);
    return rect.width;
}
} // namespace

namespace
{
// Leaves the page on show by Next (or Finish) as the operator does: the
// Enter key, or a mouse click on the button.
enum class Leave
{
    ENTER,
    CLICK
};

void PressNextAs(Leave how, bxWizard& wizard, wxUIActionSimulator& input)
{
    if (how == Leave::ENTER)
    {
        input.Char(WXK_RETURN);
        return;
    }
    wxWindow* next = wizard.FindWindow(wxID_FORWARD);
    ASSERT_NE(next, nullptr);
    const wxRect at = next->GetScreenRect();
    input.MouseMove(at.GetPosition() + wxSize(at.width / 2, at.height / 2));
    wxTheApp->Yield(true);
    input.MouseClick();
}

// Types the text as keys; a '\b' is the Backspace key.
void Type(wxUIActionSimulator& input, const char* text)
{
    for (const char* c = text; *c; ++c)
        input.Char(*c == '\b' ? static_cast<int>(WXK_BACK) : static_cast<int>(*c));
}
} // namespace

// A number typed past its page's range is never kept as another number: the
// page does not move on while the field shows a number other than the one
// the wizard would keep, and what it finishes with is what the field shows,
// whether Next and Finish are pressed with Enter or clicked with the mouse
// (a click takes the focus from the field first, and the toolkit rewrites
// the field's number as it loses it). A number the field shows, also one
// the operator edited back into the range, is taken at the first press.
// Alike on the count page, whose number field is the second of the page,
// and under a window manager. The field
// has room for the largest number it takes at the desktop's font (the test
// runs again with a larger one). Real keys and clicks, as a user's.
TEST_F(UserWizardTest, ANumberTypedPastItsRangeIsKeptOnlyAsShown)
{
    AddGroup(4, "Talk");
    struct Case
    {
        const char* what;
        const char* typedCount; // nullptr: a wizard without the count page
        const char* typedId;
        const char* typedPin;
    };
    const Case cases[] = {
        {"PIN past 9999", nullptr, "42", "12345"},
        {"ID past the largest", nullptr, "99999", "77"},
        {"count past 3000", "5000", "42", "77"},
        // Taken back to the largest by the operator: shown, so taken at once.
        {"PIN past 9999, then a Backspace", nullptr, "42", "99999\b"},
    };
    auto runAll = [&](const char* desktop) {
        for (const Case& c : cases)
            for (Leave how : {Leave::ENTER, Leave::CLICK})
            {
                SCOPED_TRACE(std::string(c.what) + (how == Leave::ENTER ? ", Enter" : ", click") + desktop);
                const bool addMany = c.typedCount != nullptr;
                std::unique_ptr<oxOrvaneUserWizard, WizardDeleter> wizard(
                    new oxOrvaneUserWizard(nullptr, addMany));
                std::vector<wxString> shownWhenLeft; // each number field's text as the wizard left it
                std::vector<std::string> refusedAsShown; // numbers refused while the field showed them
                int pinFieldRoom = 0;
                int pinWidest = 0;
                const bool finished = RunDriven(*wizard, [&] {
                    auto current = [&] { return dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage()); };
                    wxUIActionSimulator input;
                    // Name (and count), ID, groups, settings, PIN.
                    const char* typed[] = {c.typedCount ? c.typedCount : "", c.typedId, "", "", c.typedPin};
                    for (const char* text : typed)
                    {
                        bxWizardPage* page = current();
                        if (!page)
                            return;
                        YieldUntil([&] { return wxWindow::FindFocus() == page->GetFocusControl(); });
                        wxSpinCtrl* spin = nullptr;
                        if (auto* number = dynamic_cast<bxWizardPageSpinCtrl*>(page))
                            spin = number->GetSpinCtrl();
                        else if (auto* count = dynamic_cast<bxWizardPageTextAndSpinCtrl*>(page))
                        {
                            spin = count->GetSpinCtrl();
                            input.Char(WXK_TAB); // from the name to the number
                            YieldUntil([&] { return wxWindow::FindFocus() == spin; });
                        }
                        if (spin)
                            input.Char('a', wxMOD_CONTROL); // typed over the suggested number
                        Type(input, text);
                        wxTheApp->Yield(true);
                        if (spin && text == c.typedPin)
                        {
                            pinFieldRoom = TextAreaWidth(spin);
                            pinWidest = spin->GetTextExtent("9999").GetWidth();
                        }
                        // Next until the page moves on; a page that refuses
                        // its number shows the one it keeps instead.
                        for (int press = 0; press < 3 && wizard->IsModal() && current() == page; ++press)
                        {
                            const wxString before = spin ? spin->GetTextValue() : wxString();
                            const wxString keeps = spin ? wxString::Format("%d", spin->GetValue()) : wxString();
                            PressNextAs(how, *wizard, input);
                            YieldUntil([&] { return !wizard->IsModal() || current() != page; });
                            if (spin && (!wizard->IsModal() || current() != page))
                                shownWhenLeft.push_back(before);
                            else if (spin && before == keeps)
                                refusedAsShown.push_back(before.ToStdString());
                        }
                        if (!wizard->IsModal() || current() == page)
                            return;
                    }
                });
                if (wizard->IsModal())
                    wizard->EndModal(wxID_CANCEL);
                EXPECT_TRUE(finished);
                std::vector<std::string> kept;
                if (addMany)
                    kept.push_back(std::to_string(wizard->GetCount()));
                std::unique_ptr<oxOrvaneUser> user(wizard->GetObject());
                kept.push_back(std::to_string(user->GetID()));
                kept.push_back(std::to_string(user->m_Pincode.GetValue()));
                std::vector<std::string> shown;
                for (const wxString& text : shownWhenLeft)
                    shown.push_back(text.ToStdString());
                EXPECT_EQ(kept, shown) << "the numbers kept, against the numbers shown as each page was left";
                EXPECT_EQ(refusedAsShown, std::vector<std::string>()) << "numbers the pages showed and refused";
                EXPECT_LE(wizard->GetCount(), 3000);
                EXPECT_LE(user->GetID(), oxMAX_USER_ID);
                EXPECT_LE(user->m_Pincode.GetValue(), 9999);
                EXPECT_GE(pinFieldRoom, pinWidest) << "the PIN field's text room";
            }
    };
    runAll("");
    // The operator's desktop has a window manager, which has its own say
    // over focus and placement.
    bxtest::WindowManager manager;
    if (manager.Running())
        runAll(", under a window manager");
}
