// The wizard framework: the page chain built from a factory, rebuilt when an
// answer changes, Enter as Next, and what Run reports.
#include "library/widgets/wizard.h"
#include "tests/support/assertcapture.h"
#include "tests/support/wxprint.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{

// Name, then a count, then one check-list page per counted item, then a
// closing text-and-number page. The count decides the middle of the chain.
class ChainWizard : public bxWizard
{
public:
    // The ids the factory is asked with: the name page is 1, the count page 2, the closing page 3,
    // and the check-list pages 100 to 104, one per counted item, up to the five masks.
    enum
    {
        NAME = 1,
        COUNT = 2,
        CLOSING = 3,
        GROUPS = 100
    };

    // Every page and setting comes from the public fields below, which each test sets before
    // asking for pages or running.
    explicit ChainWizard(wxWindow* parent = nullptr) : bxWizard(parent, "Chain") {}

    // The factory receives the id of the page asking for its successor and logs each id. With
    // count 2 it is asked FIRST_PAGE_ID (name page), then 1 (count page), 2 (group page 100), 100
    // (group page 101), 101 (closing page 3), and finally 3, which gives nothing and ends the
    // chain.
    wxWizardPage* GetPage(int pageId, wxWizardPage* asking) override
    {
        asked.push_back(pageId);
        if (pageId == FIRST_PAGE_ID && !asking)
            return noPages ? nullptr : new bxWizardPageTextCtrl(this, NAME, asking, "Name", name, &name, "Who" + headingSuffix);
        // Each page is handed the field it edits by pointer, so a change on a page writes straight
        // into this object.
        if (pageId == NAME)
            return new bxWizardPageSpinCtrl(this, COUNT, asking, &count, "Count", spinMin, spinMax,
                                            "How many" + headingSuffix);
        // From the count page the first group is 0; from group page 100 + k the next group is k +
        // 1. The upper bound keeps the index inside masks.
        if (pageId == COUNT || (pageId >= GROUPS && pageId < GROUPS + 5))
        {
            const int next = pageId == COUNT ? 0 : pageId - GROUPS + 1;
            if (next < count)
                return new bxWizardPageCheckListBox(this, GROUPS + next, asking, &masks[next], "Groups", items,
                                                    "Pick" + headingSuffix);
            if (pageId == COUNT && count == 0)
                return nullptr; // nothing counted: the wizard ends here
            // When numberLast is set, the closing page is a number alone in 0..9999; otherwise it
            // is a text with a number in 1..250.
            if (numberLast)
                return new bxWizardPageSpinCtrl(this, CLOSING, asking, &level, "Level", 0, 9999,
                                                "Last" + headingSuffix);
            return new bxWizardPageTextAndSpinCtrl(this, CLOSING, asking, "Label", label, &label, &level, "Level",
                                                   1, 250, "Last" + headingSuffix);
        }
        // Any other id, the closing page's 3 included, ends the chain.
        return nullptr;
    }

    // When true, the first page is null and Run must show nothing.
    bool noPages = false;
    wxString headingSuffix; // added to every page's heading
    bool numberLast = false; // the closing page asks for a number only
    int spinMin = 0;
    int spinMax = 5;
    // The count starts at 2, so a default run has two group pages.
    int count = 2;
    wxString name = "Anna";
    wxString label = "L";
    int level = 3;
    // One bit mask per group page; the index is the page id minus GROUPS.
    unsigned masks[5] = {};
    // The items every check-list page lists. The fixture fills four; tests that build a new wizard
    // add their own.
    wxArrayString items;
    // Every id the factory was asked for, in order.
    std::vector<int> asked;
};

// The chain from a page on, following GetNext, checking the back links.
std::vector<wxWizardPage*> Chain(wxWizardPage* first)
{
    std::vector<wxWizardPage*> pages;
    // Starts from the first page's own back link, so a chain taken from the middle is checked from
    // there. At most 50 pages are walked, so a chain that loops back on itself still ends.
    wxWizardPage* prev = first ? first->GetPrev() : nullptr;
    for (wxWizardPage* p = first; p && pages.size() < 50; p = p->GetNext())
    {
        // Each page's back link must name the page before it.
        EXPECT_EQ(p->GetPrev(), prev) << "page " << pages.size();
        pages.push_back(p);
        prev = p;
    }
    return pages;
}

std::vector<wxString> Kinds(const std::vector<wxWizardPage*>& pages)
{
    std::vector<wxString> kinds;
    for (wxWizardPage* p : pages)
    {
        // The combined kind is tried first, so a page that casts to it is reported as "text+spin"
        // whatever else it also casts to.
        if (dynamic_cast<bxWizardPageTextAndSpinCtrl*>(p))
            kinds.push_back("text+spin");
        else if (dynamic_cast<bxWizardPageTextCtrl*>(p))
            kinds.push_back("text");
        else if (dynamic_cast<bxWizardPageSpinCtrl*>(p))
            kinds.push_back("spin");
        else if (dynamic_cast<bxWizardPageCheckListBox*>(p))
            kinds.push_back("checks");
        else
            kinds.push_back("?");
    }
    return kinds;
}

void SendText(wxWindow* control)
{
    // Sends the text event through the control's handler, as the pages receive it when a value
    // changes. The tests call this after wxSpinCtrl::SetValue, which sends no event of its own.
    wxCommandEvent event(wxEVT_TEXT, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

void SendCheck(wxCheckListBox* list, unsigned item, bool on)
{
    // Check only sets the tick; the pages react to the event, which carries the item index.
    list->Check(item, on);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
    event.SetInt(static_cast<int>(item));
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
}

bool PressKey(wxWindow* control, int key)
{
    // A bare key-down holding only the key code; the result tells whether a handler took it.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetEventObject(control);
    return control->GetEventHandler()->ProcessEvent(event);
}

class WizardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Four items, Group 1 to Group 4, for the pages of the fixture's wizard.
        for (int i = 0; i < 4; ++i)
            wizard->items.Add(wxString::Format("Group %d", i + 1));
    }
    // Destroys whichever wizard the member points to at the end, including one a test made in
    // place of the first.
    void TearDown() override { wizard->Destroy(); }

    // Runs the wizard modally while 'drive' acts on it from inside the loop.
    // A watchdog cancels a run that the script fails to end.
    bool RunDriven(std::function<void()> drive)
    {
        // CallAfter queues the script, so it runs once Run's modal loop has started processing
        // events.
        wizard->CallAfter([drive]() { drive(); });
        wxTimer watchdog;
        // If the script leaves the wizard modal for ten seconds, the watchdog ends it with Cancel
        // and records that, and the tests check the record.
        watchdog.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            watchdogFired = true;
            if (wizard->IsModal())
                wizard->EndModal(wxID_CANCEL);
        });
        watchdog.StartOnce(10000);
        // Per the tests below, Run returns true when the user finishes and false for Cancel or for
        // a wizard without a first page.
        const bool result = wizard->Run();
        watchdog.Stop();
        return result;
    }

    // Made without a parent for every test; tests that need another wizard replace it and keep
    // this member pointing at the live one.
    ChainWizard* wizard = new ChainWizard;
    bool watchdogFired = false;
};

TEST_F(WizardTest, FirstPageBuildsTheWholeChainInOrder)
{
    wxWizardPage* first = wizard->GetPage(bxWizard::FIRST_PAGE_ID, nullptr);
    const auto pages = Chain(first);
    EXPECT_EQ(Kinds(pages), (std::vector<wxString>{"text", "spin", "checks", "checks", "text+spin"}));
    // The log shows each page built once, in chain order, and the closing page's id asked last.
    EXPECT_EQ(wizard->asked, (std::vector<int>{bxWizard::FIRST_PAGE_ID, 1, 2, 100, 101, 3}));
    EXPECT_FALSE(wizard->HasPrevPage(first));
    EXPECT_TRUE(wizard->HasNextPage(first));
    EXPECT_FALSE(wizard->HasNextPage(pages.back()));
    EXPECT_TRUE(wizard->HasPrevPage(pages.back()));
}

TEST_F(WizardTest, ChangedAnswerReplacesTheFollowingPages)
{
    struct Case
    {
        int count;
        std::vector<wxString> after; // the kinds after the count page
    };
    // The chain is built once, and every case changes the same count page in turn.
    wxWizardPage* first = wizard->GetPage(bxWizard::FIRST_PAGE_ID, nullptr);
    auto* countPage = dynamic_cast<bxWizardPageSpinCtrl*>(first->GetNext());
    ASSERT_NE(countPage, nullptr);

    for (const Case& c : {Case{4, {"checks", "checks", "checks", "checks", "text+spin"}},
                          Case{0, {}}, // the factory gives nothing: no page is left behind
                          Case{1, {"checks", "text+spin"}}})
    {
        SCOPED_TRACE(c.count);
        // Weak references to the pages after the count page become null when those pages are
        // destroyed.
        std::vector<wxWeakRef<wxWizardPage>> old;
        for (wxWizardPage* p : Chain(countPage->GetNext()))
            old.emplace_back(p);

        // The cases go 4, 0, 1: four group pages and closing, then nothing after the count page,
        // then one group page and closing.
        countPage->GetSpinCtrl()->SetValue(c.count);
        SendText(countPage->GetSpinCtrl());

        EXPECT_EQ(wizard->count, c.count);
        for (const auto& gone : old)
            EXPECT_FALSE(gone) << "a page built from the old answer is still alive";
        const auto now = Chain(countPage->GetNext());
        EXPECT_EQ(Kinds(now), c.after);
        // The count page offers Next only when something follows it.
        EXPECT_EQ(wizard->HasNextPage(countPage), !c.after.empty());
    }
}

TEST_F(WizardTest, TextPagesRecordTheirValuesAndRebuild)
{
    wxWizardPage* first = wizard->GetPage(bxWizard::FIRST_PAGE_ID, nullptr);
    auto* namePage = dynamic_cast<bxWizardPageTextCtrl*>(first);
    ASSERT_NE(namePage, nullptr);
    // The name page starts from the field's value; its control is expected to carry the name
    // "text" and the id 6000.
    EXPECT_EQ(namePage->GetTextCtrl()->GetValue(), "Anna");
    EXPECT_EQ(namePage->GetTextCtrl()->GetName(), "text");
    EXPECT_EQ(namePage->GetTextCtrl()->GetId(), 6000);

    wxWeakRef<wxWizardPage> oldNext(namePage->GetNext());
    // The page that followed the name page is destroyed, and a new chain of the same kinds is
    // built from the changed name.
    namePage->GetTextCtrl()->SetValue("Bert"); // sends the text event
    EXPECT_EQ(wizard->name, "Bert");
    EXPECT_FALSE(oldNext);
    EXPECT_EQ(Kinds(Chain(first)), (std::vector<wxString>{"text", "spin", "checks", "checks", "text+spin"}));

    auto* closing = dynamic_cast<bxWizardPageTextAndSpinCtrl*>(Chain(first).back());
    ASSERT_NE(closing, nullptr);
    // The text part of the closing page updates the label at once; the number part needs its text
    // event sent.
    closing->GetTextCtrl()->SetValue("Stage");
    EXPECT_EQ(wizard->label, "Stage");
    closing->GetSpinCtrl()->SetValue(42);
    SendText(closing->GetSpinCtrl());
    EXPECT_EQ(wizard->level, 42);
    // The spin part of the combined page is expected to have the id 6001.
    EXPECT_EQ(closing->GetSpinCtrl()->GetId(), 6001);
}

TEST_F(WizardTest, OutOfRangeStartValuesAreReplacedBeforeTheChainIsBuilt)
{
    struct Case
    {
        int start, min, max, expected;
    };
    for (const Case& c : {Case{0, 1, 250, 1}, Case{251, 1, 250, 1}, Case{-5, 1, 250, 1}, Case{7, 1, 250, 7},
                          Case{250, 1, 250, 250}, Case{0, 5, 10, 5}})
    {
        // Each case gives a start value, a range, and the value both page kinds are expected to
        // write back into their int and show: 0, 251 and -5 in 1..250 all end as 1, 7 and 250
        // stay, and 0 in 5..10 ends as 5.
        SCOPED_TRACE(testing::Message() << c.start << " in " << c.min << ".." << c.max);
        int value = c.start;
        // The page writes the value back into the int while it is constructed, before any event.
        auto* page = new bxWizardPageSpinCtrl(wizard, 999, nullptr, &value, "Users", c.min, c.max, "");
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(page->GetSpinCtrl()->GetValue(), c.expected);
        EXPECT_EQ(page->GetSpinCtrl()->GetName(), "wxSpinCtrl");

        int level = c.start;
        wxString text;
        auto* both = new bxWizardPageTextAndSpinCtrl(wizard, 999, nullptr, "Name", "x", &text, &level, "Level",
                                                     c.min, c.max, "");
        EXPECT_EQ(level, c.expected);
        EXPECT_EQ(both->GetSpinCtrl()->GetValue(), c.expected);
        // Pages made here are destroyed within the pass.
        page->Destroy();
        both->Destroy();
    }

    // The count page gets 9 for a range of 0..5: the chain follows the 1 it shows.
    wizard->count = 9;
    // The count reads back as 1, so the chain has one group page before the closing page.
    wxWizardPage* first = wizard->GetPage(bxWizard::FIRST_PAGE_ID, nullptr);
    EXPECT_EQ(wizard->count, 1);
    EXPECT_EQ(Kinds(Chain(first)), (std::vector<wxString>{"text", "spin", "checks", "text+spin"}));
}

TEST_F(WizardTest, CheckListMaskHasOneBitPerItemUpToBit31)
{
    unsigned mask = 0;
    auto* page = new bxWizardPageCheckListBox(wizard, 999, nullptr, &mask, "Groups", wizard->items, "");
    EXPECT_EQ(page->GetCheckListBox()->GetName(), "listBox");
    // Ticking items 0 and 3 sets bits 0 and 3, giving 1 + 8 = 9; unticking item 0 leaves 8.
    SendCheck(page->GetCheckListBox(), 0, true);
    SendCheck(page->GetCheckListBox(), 3, true);
    EXPECT_EQ(mask, 9u);
    SendCheck(page->GetCheckListBox(), 0, false);
    EXPECT_EQ(mask, 8u);

    wxArrayString many;
    for (int i = 0; i < 40; ++i)
        many.Add(wxString::Format("Group %d", i + 1));
    // All 32 bits set, against a list of 40 items.
    unsigned all = 0xFFFFFFFFu;
    auto* wide = new bxWizardPageCheckListBox(wizard, 999, nullptr, &all, "Groups", many, "");
    wxCheckListBox* list = wide->GetCheckListBox();
    EXPECT_TRUE(list->IsChecked(0));
    EXPECT_TRUE(list->IsChecked(31));
    EXPECT_FALSE(list->IsChecked(32)) << "items past bit 31 have no bit to tick them";

    // Unticking item 31 clears the top bit, taking 0xFFFFFFFF to 0x7FFFFFFF; ticking item 35
    // changes nothing.
    SendCheck(list, 31, false);
    SendCheck(list, 35, true);
    EXPECT_EQ(all, 0x7FFFFFFFu) << "an item past bit 31 is ignored";
}

TEST_F(WizardTest, RunWithoutFirstPageShowsNothing)
{
    // The factory returns no first page.
    wizard->noPages = true;
    EXPECT_FALSE(wizard->Run());
    EXPECT_FALSE(wizard->IsShown());
    // Only the first page was asked for; nothing further was built.
    EXPECT_EQ(wizard->asked, std::vector<int>{bxWizard::FIRST_PAGE_ID});
}

TEST_F(WizardTest, EnterMovesOnAndFinishingReportsOk)
{
    // One counted item gives the chain name, count, one group page and closing.
    wizard->count = 1;
    std::vector<wxString> visited;
    bool nextIsDefault = false;
    bool otherKeyStayed = false;
    const bool finished = RunDriven([&]() {
        auto current = [&]() { return wizard->GetCurrentPage(); };
        auto* next = wxDynamicCast(wizard->FindWindow(wxID_FORWARD), wxButton);
        // Next is expected to be the dialog's default button.
        nextIsDefault = next && wizard->GetDefaultItem() == next;

        auto* namePage = dynamic_cast<bxWizardPageTextCtrl*>(current());
        // Each step returns early if the page on show is of another kind, so a wrong page shows up
        // as a short visited list rather than a crash.
        if (!namePage)
            return;
        visited.push_back(Kinds({current()})[0]);
        // A letter must leave the page on show; Enter then moves on.
        PressKey(namePage->GetTextCtrl(), 'A');
        otherKeyStayed = current() == namePage;
        PressKey(namePage->GetTextCtrl(), WXK_RETURN);

        auto* countPage = dynamic_cast<bxWizardPageSpinCtrl*>(current());
        if (!countPage)
            return;
        visited.push_back(Kinds({current()})[0]);
        PressKey(countPage->GetSpinCtrl(), WXK_RETURN);

        auto* groups = dynamic_cast<bxWizardPageCheckListBox*>(current());
        if (!groups)
            return;
        visited.push_back(Kinds({current()})[0]);
        // On the check-list page Enter goes to the page window, not to the list.
        PressKey(groups, WXK_RETURN); // on the page itself

        auto* closing = dynamic_cast<bxWizardPageTextAndSpinCtrl*>(current());
        if (!closing)
            return;
        visited.push_back(Kinds({current()})[0]);
        // Enter on the last page finishes, so Run reports true.
        PressKey(closing->GetSpinCtrl(), WXK_RETURN); // the last page: Enter finishes
    });
    EXPECT_FALSE(watchdogFired);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(nextIsDefault);
    EXPECT_TRUE(otherKeyStayed);
    EXPECT_EQ(visited, (std::vector<wxString>{"text", "spin", "checks", "text+spin"}));
}

TEST_F(WizardTest, CancelIsReportedSoNothingIsAdded)
{
    // One Next, then a click sent to the Cancel button's own handler; Run must report false and
    // the watchdog must stay quiet.
    const bool finished = RunDriven([&]() {
        auto* page = dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage());
        if (page)
            page->PressNext();
        wxWindow* cancel = wizard->FindWindow(wxID_CANCEL);
        if (!cancel)
            return;
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_FALSE(watchdogFired);
    EXPECT_FALSE(finished);
}

// The user has seen the later pages, goes back and changes the answer they
// depend on: the pages already shown go, the wizard moves on to the new ones.
TEST_F(WizardTest, ChangingAnAnswerAfterGoingBackReplacesPagesAlreadyShown)
{
    wizard->count = 2;
    std::vector<wxString> visited;
    const bool finished = RunDriven([&]() {
        auto current = [&]() { return wizard->GetCurrentPage(); };
        // Clicks the wizard button with the given id through the wizard's handler, then yields so
        // the page change completes before the next step.
        auto press = [&](int id) {
            wxCommandEvent click(wxEVT_BUTTON, id);
            click.SetEventObject(wizard->FindWindow(id));
            wizard->GetEventHandler()->ProcessEvent(click);
            wxTheApp->Yield(true);
        };
        press(wxID_FORWARD); // name -> count
        press(wxID_FORWARD); // count -> first groups page
        // With count 2, the third Next lands on the second group page.
        press(wxID_FORWARD); // -> second groups page
        if (!dynamic_cast<bxWizardPageCheckListBox*>(current()))
            return;
        press(wxID_BACKWARD);
        // Two steps back reach the count page.
        press(wxID_BACKWARD);
        auto* countPage = dynamic_cast<bxWizardPageSpinCtrl*>(current());
        if (!countPage)
            return;
        // Setting 0 drops the group pages already shown, and 1 then builds one anew.
        countPage->GetSpinCtrl()->SetValue(0);
        SendText(countPage->GetSpinCtrl());
        countPage->GetSpinCtrl()->SetValue(1);
        SendText(countPage->GetSpinCtrl());
        // At most three Next presses, recording each page on the way: count, the new group page,
        // closing. The third press finishes.
        for (int step = 0; step < 3 && wizard->IsModal(); ++step)
        {
            visited.push_back(Kinds({current()})[0]);
            press(wxID_FORWARD);
        }
    });
    EXPECT_FALSE(watchdogFired);
    EXPECT_TRUE(finished);
    EXPECT_EQ(visited, (std::vector<wxString>{"spin", "checks", "text+spin"}));
}

// A changed count adds or removes the pages after the page on show: the
// Next button says what pressing it will do, and does it.
TEST_F(WizardTest, TheNextButtonFollowsARebuiltChain)
{
    struct Case
    {
        int before, after;
        const char* label;    // of the button once the count has changed
        const char* pressing; // what follows: a page kind, or "finished"
    };
    const Case cases[] = {
        {2, 0, "&Finish", "finished"},
        {0, 1, "&Next >", "checks"},
        {0, 0, "&Finish", "finished"},
        {1, 3, "&Next >", "checks"},
    };
    // Each case starts from a fresh wizard with a single item and the count set to the case's
    // start value.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " to " << c.after);
        wizard->Destroy();
        wizard = new ChainWizard;
        wizard->items.Add("Group 1");
        wizard->count = c.before;
        wxString label, shownAfter;
        const bool finished = RunDriven([&]() {
            auto* next = wxDynamicCast(wizard->FindWindow(wxID_FORWARD), wxButton);
            // Clicks Next through the button's own handler, then yields.
            auto press = [&]() {
                wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
                click.SetEventObject(next);
                next->GetEventHandler()->ProcessEvent(click);
                wxTheApp->Yield(true);
            };
            press(); // name -> count
            auto* countPage = dynamic_cast<bxWizardPageSpinCtrl*>(wizard->GetCurrentPage());
            if (!countPage)
                return;
            // Changing the count on the count page rebuilds what follows; the Next label is read
            // right after, before pressing.
            countPage->GetSpinCtrl()->SetValue(c.after);
            SendText(countPage->GetSpinCtrl());
            label = next->GetLabel();
            press();
            // A run that is still modal with a page on show has moved to a new page. Its kind is
            // recorded and the run cancelled, so Run's result tells finishing apart.
            if (wizard->IsModal() && wizard->GetCurrentPage())
            {
                shownAfter = Kinds({wizard->GetCurrentPage()})[0];
                wizard->EndModal(wxID_CANCEL);
            }
        });
        EXPECT_FALSE(watchdogFired);
        EXPECT_EQ(label, wxString(c.label));
        // A finished run compares as "finished", any other as the kind of the page that followed.
        EXPECT_EQ(finished ? wxString("finished") : shownAfter, wxString(c.pressing));
    }
}

// A number typed into a spin control is committed by the toolkit when the
// control loses the focus, which happens as its page is hidden on the way to
// the next page; a text event from a page that is no longer on show must not
// delete the pages the wizard is showing. A number out of range first keeps
// the page on show once, with the number kept in the field.
TEST_F(WizardTest, ChangesFromAPageLeftBehindKeepThePagesOnShow)
{
    // Sets the control's text as typing does, leaving the toolkit to commit
    // it (found at run time: the toolkit's headers are not part of the build).
    using SetEntryText = void (*)(void*, const char*);
    // Looked up at run time; it is null when the symbol is absent, and the typing case is then
    // skipped.
    auto typeText = reinterpret_cast<SetEntryText>(dlsym(RTLD_DEFAULT, "gtk_entry_set_text"));
    const struct
    {
        const char* name;
        std::function<void(bxWizardPageSpinCtrl*)> beforeNext;
        std::function<void(bxWizardPageSpinCtrl*)> afterNext;
        int count;
        // When set, the first Next leaves the count page on show, so the visits start with "spin".
        bool refusedOnce;
    } cases[] = {
        {"typed out of range, committed while the page is hidden",
         [&](bxWizardPageSpinCtrl* page) {
             // Puts "07" into the spin control's entry without committing it; the count page's
             // range is 0..5.
             if (typeText)
                 typeText(page->GetSpinCtrl()->GetHandle(), "07");
         },
         nullptr, 5, true},
        {"a late change event from the page left behind",
         [](bxWizardPageSpinCtrl* page) {
             // Sets 2 and sends its event before moving on; afterNext then sends a second, late
             // event from the hidden page.
             page->GetSpinCtrl()->SetValue(2);
             SendText(page->GetSpinCtrl());
         },
         [](bxWizardPageSpinCtrl* page) { SendText(page->GetSpinCtrl()); }, 2, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A case without an afterNext needs the typing function, so it is skipped when that was
        // not found.
        if (!typeText && !c.afterNext)
            continue;
        wizard->Destroy();
        wizard = new ChainWizard;
        wizard->items.Add("Group 1");
        // The count starts at 1; the cases expect it to end at 5 and at 2.
        wizard->count = 1;
        std::vector<wxString> visited;
        const bool finished = RunDriven([&]() {
            auto current = [&]() { return wizard->GetCurrentPage(); };
            if (auto* name = dynamic_cast<bxWizardPageTextCtrl*>(current()))
                PressKey(name->GetTextCtrl(), WXK_RETURN);
            auto* countPage = dynamic_cast<bxWizardPageSpinCtrl*>(current());
            if (!countPage)
                return;
            // The spin control takes the focus, so moving to the next page takes it away and lets
            // the toolkit commit typed text.
            countPage->GetSpinCtrl()->SetFocus();
            wxTheApp->Yield(true);
            c.beforeNext(countPage);
            wxTheApp->Yield(true);
            PressKey(countPage->GetSpinCtrl(), WXK_RETURN);
            wxTheApp->Yield(true);
            if (c.afterNext)
                c.afterNext(countPage);
            // Up to ten presses of Next, recording each page until the wizard finishes.
            for (int step = 0; step < 10 && wizard->IsModal() && current(); ++step)
            {
                visited.push_back(Kinds({current()})[0]);
                wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
                click.SetEventObject(wizard->FindWindow(wxID_FORWARD));
                wizard->GetEventHandler()->ProcessEvent(click);
                wxTheApp->Yield(true);
            }
        });
        EXPECT_FALSE(watchdogFired);
        EXPECT_TRUE(finished);
        EXPECT_EQ(wizard->count, c.count);
        // Expected visits: one group page per final count, the count page first when Next was
        // refused once, then the closing page. For the typed case that is spin, five group pages
        // and closing.
        std::vector<wxString> expected(static_cast<size_t>(c.count), "checks");
        if (c.refusedOnce)
            expected.insert(expected.begin(), "spin");
        expected.push_back("text+spin");
        EXPECT_EQ(visited, expected);
    }
}

// Pages that ask for a number or for ticks take the keys as soon as they
// show, as a page with a text field does: digits typed land in the value,
// Space ticks the item under the focus instead of pressing Next.
TEST_F(WizardTest, NumberAndCheckListPagesTakeRealKeysAtOnce)
{
    // These return the current page's control, or null when the page on show is of another kind.
    auto spin = [&]() -> wxWindow* {
        auto* page = dynamic_cast<bxWizardPageSpinCtrl*>(wizard->GetCurrentPage());
        return page ? page->GetSpinCtrl() : nullptr;
    };
    auto checks = [&]() -> wxWindow* {
        auto* page = dynamic_cast<bxWizardPageCheckListBox*>(wizard->GetCurrentPage());
        return page ? page->GetCheckListBox() : nullptr;
    };
    using Input = std::function<void(wxUIActionSimulator&, wxWindow*)>;
    // Types the text; after Enter, waits for the next page (a button
    // pressed from the keyboard clicks a moment later).
    auto type = [&](const char* text) -> Input {
        // Sends each character as a real key; after an Enter it waits up to about a second for the
        // page to change.
        return [this, text](wxUIActionSimulator& input, wxWindow*) {
            for (const char* key = text; *key; ++key)
            {
                wxWizardPage* before = wizard->GetCurrentPage();
                input.Char(*key == '\r' ? int(WXK_RETURN) : int(*key));
                for (int i = 0; i < 100 && *key == '\r' && wizard->GetCurrentPage() == before; ++i)
                {
                    wxTheApp->Yield(true);
                    wxMilliSleep(10);
                }
                wxTheApp->Yield(true);
            }
        };
    };
    const Input doubleClickFirstItem = [](wxUIActionSimulator& input, wxWindow* list) {
        // Points at the middle of the list's width, half a character plus 3 pixels down into the
        // first row, then double-clicks.
        input.MouseMove(list->ClientToScreen(wxPoint(list->GetClientSize().x / 2, list->GetCharHeight() / 2 + 3)));
        wxTheApp->Yield(true);
        input.MouseDblClick();
    };
    int activations = 0; // rows of a list activated, by Enter or a double click
    struct Case
    {
        const char* what;
        int nexts; // presses of Next from the first page; negative: the last page asks for a number
        std::function<wxWindow*()> control;
        Input input;
        std::function<bool()> landed;
        bool movesOn; // the input presses Next
    };
    // Each case gives how many Nexts reach the page, which control should have the focus, the keys
    // or clicks sent, the value they should reach, and whether they should press Next.
    const Case cases[] = {
        {"digits on the number page", 1, spin, type("3"), [&] { return wizard->count == 3; }, false},
        {"space on a check-list page", 2, checks, type(" "), [&] { return wizard->masks[0] == 1u; }, false},
        {"enter on the number page", 1, spin, type("\r"), [&] { return checks() != nullptr; }, true},
        {"enter on a check-list page", 2, checks, type("\r"), [&] { return checks() == nullptr; }, true},
        {"space then enter on a check-list page, then typing on the last page", 2, checks, type(" \rx"),
         [&] { return wizard->masks[0] == 1u && wizard->label == "x"; }, true},
        {"enter on a check-list page, then digits on the last page", -2, checks, type("\r42"),
         [&] { return wizard->level == 42; }, true},
        {"a double click on an item of a check list", 2, checks, doubleClickFirstItem,
         [&] { return activations > 0; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wizard->Destroy();
        wizard = new ChainWizard;
        wizard->items.Add("Group 1");
        wizard->items.Add("Group 2");
        wizard->count = 1;
        // A negative count of Nexts makes the closing page a number alone, so digits typed there
        // reach level.
        wizard->numberLast = c.nexts < 0;
        activations = 0;
        bool landed = false;
        bool focused = false;
        wxWizardPage* pageAfterKeys = nullptr;
        wxWizardPage* pageBeforeKeys = nullptr;
        RunDriven([&]() {
            // Counts double clicks on list rows as they reach the wizard; Skip lets normal
            // handling go on.
            wizard->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent& event) {
                ++activations;
                event.Skip();
            });
            for (int i = 0; i < std::abs(c.nexts); ++i)
                if (auto* page = dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage()))
                    page->PressNext();
            // With no control of the expected kind, the run is cancelled and the focus check
            // fails.
            wxWindow* control = c.control();
            if (!control)
            {
                wizard->EndModal(wxID_CANCEL);
                return;
            }
            // Gives the page's control up to half a second to take the focus on its own.
            for (int i = 0; i < 50 && wxWindow::FindFocus() != control; ++i)
            {
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            focused = wxWindow::FindFocus() == control;
            pageBeforeKeys = wizard->GetCurrentPage();
            wxUIActionSimulator input;
            c.input(input, control);
            // Yields at least ten rounds, then up to 60 in all while the value has not arrived.
            for (int i = 0; i < 60 && (i < 10 || !c.landed()); ++i)
            {
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            landed = c.landed();
            // Null when the input ended the run.
            pageAfterKeys = wizard->IsModal() ? wizard->GetCurrentPage() : nullptr;
            if (wizard->IsModal())
                wizard->EndModal(wxID_CANCEL);
        });
        EXPECT_FALSE(watchdogFired);
        EXPECT_TRUE(focused) << "the page's control does not have the focus";
        EXPECT_TRUE(landed) << "the input did not reach the value";
        if (c.movesOn)
        {
            EXPECT_NE(pageAfterKeys, pageBeforeKeys) << "the input did not press Next";
        }
        else
        {
            EXPECT_EQ(pageAfterKeys, pageBeforeKeys) << "the input moved the wizard on";
        }
    }
}

// Every control of a page lies whole inside it at no less than its own
// minimum size, every line of the heading shows at its full width, and the
// page lies inside the wizard.
void ExpectPageShowsWhole(wxWizard* wizard, bxWizardPage* page)
{
    ASSERT_NE(page, nullptr);
    // The page's client area, with its origin at 0,0, is the frame for the child rectangles.
    const wxRect area(wxPoint(0, 0), page->GetClientSize());
    SCOPED_TRACE(testing::Message() << "page " << page->GetHeading()->GetLabel() << " of " << area.width << "x"
                                    << area.height);
    // The page's rectangle must lie inside the wizard's client area.
    EXPECT_TRUE(wxRect(wxPoint(0, 0), wizard->GetClientSize()).Contains(page->GetRect()))
        << "page at " << page->GetRect().x << "," << page->GetRect().y;
    ASSERT_NE(page->GetSizer(), nullptr);
    // The client area must reach the sizer's minimum in both directions.
    const wxSize needed = page->GetSizer()->CalcMin();
    EXPECT_GE(area.width, needed.x);
    EXPECT_GE(area.height, needed.y);
    for (wxWindow* child : page->GetChildren())
    {
        // Hidden children are left out.
        if (!child->IsShown())
            continue;
        const wxRect at = child->GetRect();
        const wxSize least = child->GetEffectiveMinSize();
        EXPECT_TRUE(area.Contains(at)) << child->GetClassInfo()->GetClassName() << " at " << at.x << "," << at.y
                                       << " size " << at.width << "x" << at.height;
        EXPECT_GE(at.width, least.x) << child->GetClassInfo()->GetClassName();
        EXPECT_GE(at.height, least.y) << child->GetClassInfo()->GetClassName();
    }
    wxStaticText* heading = page->GetHeading();
    int lines = 0;
    // With '\0' as the escape character, wxSplit breaks at every newline. Each heading line must
    // fit the heading's width, and its height must hold one character height per line.
    for (const wxString& line : wxSplit(heading->GetLabel(), '\n', '\0'))
    {
        ++lines;
        EXPECT_GE(heading->GetSize().GetWidth(), heading->GetTextExtent(line).GetWidth()) << line;
    }
    EXPECT_GE(heading->GetSize().GetHeight(), lines * heading->GetCharHeight());
}

// Long headings on every kind of page, at the font size the desktop sets
// (the test also runs with a larger one): each page shows whole, the
// pages the wizard starts with and the pages built from a changed answer
// while it runs.
TEST_F(WizardTest, EveryPageShowsItsWholeHeadingAndControls)
{
    // A second, longer heading line that the factory joins to every page's heading.
    wizard->headingSuffix = ",\nwith a second line of text that is longer than the first";
    wizard->count = 0; // no check-list page until the count changes
    int checked = 0;
    RunDriven([&]() {
        auto current = [&] { return dynamic_cast<bxWizardPage*>(wizard->GetCurrentPage()); };
        // Up to eight pages. On the count page the count goes to 2, which builds two group pages
        // along the way.
        for (int step = 0; step < 8 && wizard->IsModal() && current(); ++step)
        {
            bxWizardPage* page = current();
            // Yields before checking, so the page is laid out.
            wxTheApp->Yield(true);
            ExpectPageShowsWhole(wizard, page);
            ++checked;
            if (auto* countPage = dynamic_cast<bxWizardPageSpinCtrl*>(page))
            {
                countPage->GetSpinCtrl()->SetValue(2);
                SendText(countPage->GetSpinCtrl());
            }
            // The last page is checked but not left; the run is then cancelled.
            if (!page->GetNext())
                break;
            page->PressNext();
        }
        if (wizard->IsModal())
            wizard->EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(watchdogFired);
    EXPECT_EQ(checked, 5) << "name, count, two check lists, closing page";
}

TEST_F(WizardTest, OpensCentredOnItsParentAtTheSizeOfItsLargestPage)
{
    // The parent stands off the screen's centre, as an operator leaves it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Parent", wxPoint(60, 30), wxSize(1100, 700));
    // The frame is shown and given time to be placed before the wizard opens on it.
    frame->Show();
    for (int i = 0; i < 10; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
    wizard->Destroy();
    wizard = new ChainWizard(frame);
    // The fixture's SetUp runs again to give the new wizard its items.
    SetUp();
    // Later pages are taller than the first: the wizard takes their size.
    wizard->headingSuffix = ",\nwith a second line\nand a third line\nand a fourth line of heading";
    // Two group pages, whose four-line headings make them taller than the first page.
    wizard->count = 2;
    wxRect shown;
    RunDriven([&]() {
        // Two hundred milliseconds of yielding lets the wizard reach its shown size and place.
        for (int i = 0; i < 10; ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(20);
        }
        shown = wizard->GetScreenRect();
        if (wizard->IsModal())
            wizard->EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(watchdogFired);
    const wxRect parent = frame->GetScreenRect();
    // The centres of wizard and parent must agree within four pixels each way.
    EXPECT_NEAR(shown.x + shown.width / 2, parent.x + parent.width / 2, 4) << "wizard width " << shown.width;
    EXPECT_NEAR(shown.y + shown.height / 2, parent.y + parent.height / 2, 4) << "wizard height " << shown.height;
    wizard->Destroy();
    // A new parentless wizard is left for TearDown to destroy, so the frame can go now.
    wizard = new ChainWizard;
    frame->Destroy();
    wxTheApp->Yield(true);
}

} // namespace
