// The configuration-settings dialog as the operator meets it: its pages and
// buttons, edits that stay in the page until saved, the question when the
// page changes or the dialog closes, and removal through the buttons.
#include "common/configurationproperties.h"
#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/dataview/baselist.h"
#include "library/widgets/propertygrid.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/app.h>
#include <wx/listbook.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Lets the toolkit's loop run until 'done' holds, for at most ten seconds (a
// busy machine may take a while to show a dialog).
void YieldUntil(const std::function<bool()>& done)
{
    // Pumps events with Yield(true) and sleeps 10 ms between rounds. It stops when done holds or
    // 10000 ms have passed, without saying which, so callers check the state themselves
    // afterwards.
    wxStopWatch watch;
    while (!done() && watch.Time() < 10000)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

using Page = oxConfigurationProperties::Page;

// Reads the preset's GenericName property as a string.
wxString NameOf(bxObjectWithProperties* preset)
{
    return preset->GetPropertyValueAsString("GenericName");
}

std::vector<wxString> PoolNames(bxPool* pool)
{
    std::vector<wxString> names;
    for (bxObjectWithProperties* o : *pool->GetList())
        names.push_back(NameOf(o));
    return names;
}

// Sends the button's click event through its own handler, with the button as the event object, so
// no mouse is needed. A null button fails the test and returns from here.
void Click(wxButton* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// An edit as the property grid makes it: a value set, then the copy's
// property-changed notice to its observers.
void Edit(bxObjectWithProperties* copy, const wxString& name, const wxString& value)
{
    // A missing property fails the test and returns before anything is changed.
    bxProperty* property = copy->FindProperty(name);
    ASSERT_NE(property, nullptr) << name;
    property->SetValue(wxVariant(value), 0);
    // The notice goes out only after the value is set and carries the property's id, in the same
    // order the grid uses.
    copy->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, property->GetId()));
}

class ConfigurationDialogTest : public testing::Test
{
protected:
    // The pools are filled before the dialog is built, because the dialog works on copies of their
    // contents. They hold three audio presets (Stage, Booth, Truck), the standard security
    // settings, one colour setting, one UI setting and a default generic setting.
    ConfigurationDialogTest()
    {
        for (const char* name : {"Stage", "Booth", "Truck"})
        {
            auto* preset = new oxOrvaneAudioSetting();
            preset->FindProperty("GenericName")->SetValue(wxVariant(wxString(name)), 0);
            g_AudioSettingPool->Add(preset);
        }
        oxOrvaneSecuritySetting::CreateStandardSettings(*g_SecuritySettingPool->GetList());
        g_ColorSettingPool->Add(new oxOrvaneColorSetting());
        g_UISettingPool->Add(new oxOrvaneUISetting("Panel", nullptr));
        g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
        // A zero stamp lets tests tell whether a save renewed it.
        g_ConfigTimeStamp = 0;
        m_Dialog = std::make_unique<oxConfigurationProperties>(nullptr, wxID_ANY, "Configuration Settings");
    }
    ~ConfigurationDialogTest() override
    {
        // The dialog is reset before the generic setting the fixture created is deleted and
        // cleared.
        m_Dialog.reset();
        delete g_GenericSetting;
        g_GenericSetting = nullptr;
    }

    oxConfigurationPropertyPanel* PageOf(Page page) { return m_Dialog->GetPage(page); }
    // Returns the page's working copy at index, not the pool's object. at throws when index is
    // past the last copy.
    bxObjectWithProperties* Copy(Page page, size_t index) { return PageOf(page)->GetCopies().GetCopies().at(index); }

    // Declared before m_Dialog, so the pools are destroyed after the dialog, since members are
    // destroyed in reverse order.
    bxtest::ScopedGlobalPools m_Pools;
    // Answers Yes unless a test sets another answer. shown records every question asked, with its
    // message and caption.
    bxtest::ScriptedPrompt m_Prompt{wxYES};
    std::unique_ptr<oxConfigurationProperties> m_Dialog;
};

TEST_F(ConfigurationDialogTest, PagesButtonsAndFirstSelection)
{
    wxListbook* book = m_Dialog->GetBook();
    ASSERT_EQ(book->GetPageCount(), 5u);
    const char* labels[] = {"Audio", "Security", "Colors", "User Interface", "Generic"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(book->GetPageText(i), labels[i]);
    EXPECT_EQ(book->GetSelection(), 0);

    // Only Audio, Security and User Interface have add and remove buttons. Only User Interface can
    // add properties, and every page except Generic has a list.
    const struct
    {
        Page page;
        bool addRemove, addProperty, list;
    } expected[] = {
        {Page::PAGE_AUDIO, true, false, true},           {Page::PAGE_SECURITY, true, false, true},
        {Page::PAGE_COLORS, false, false, true},         {Page::PAGE_USER_INTERFACE, true, true, true},
        {Page::PAGE_GENERIC, false, false, false},
    };
    for (const auto& e : expected)
    {
        oxConfigurationPropertyPanel* page = PageOf(e.page);
        EXPECT_EQ(page->GetAddButton() != nullptr, e.addRemove) << e.page;
        EXPECT_EQ(page->GetRemoveButton() != nullptr, e.addRemove) << e.page;
        EXPECT_EQ(page->GetAddPropertyButton() != nullptr, e.addProperty) << e.page;
        EXPECT_EQ(page->GetList() != nullptr, e.list) << e.page;
        EXPECT_FALSE(page->GetSaveButton()->IsEnabled()) << e.page;
        // The grid shows the first copy (or the generic copy) from the start.
        ASSERT_EQ(page->GetGrid()->GetObjects().size(), 1u) << e.page;
        bxObject* shown = page->GetGrid()->GetObjects().front();
        // A list page shows its first copy with row 0 selected. The generic page has no list and
        // shows its single edited copy instead.
        if (e.list)
        {
            EXPECT_EQ(shown, Copy(e.page, 0)) << e.page;
            EXPECT_EQ(page->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0) << e.page;
        }
        else
        {
            EXPECT_EQ(shown, page->GetCopies().GetEditedCopy());
        }
    }
    EXPECT_EQ(PageOf(Page::PAGE_AUDIO)->GetList()->GetItemText(2), "Truck");
    // The standard security settings give two rows.
    EXPECT_EQ(PageOf(Page::PAGE_SECURITY)->GetList()->GetItemCount(), 2);
}

TEST_F(ConfigurationDialogTest, EditThenPageChangeYesStoresAndRenewsTheStamp)
{
    // Renames the second audio copy; the pool's Booth stays as it is until the question is
    // answered.
    Edit(Copy(Page::PAGE_AUDIO, 1), "GenericName", "Edited");
    EXPECT_TRUE(PageOf(Page::PAGE_AUDIO)->GetSaveButton()->IsEnabled());
    // The row follows the new name at once; the pool does not.
    EXPECT_EQ(PageOf(Page::PAGE_AUDIO)->GetList()->GetItemText(1), "Edited");
    EXPECT_EQ(NameOf(g_AudioSettingPool->GetList()->at(1)), "Booth");

    m_Prompt.Answer(wxYES);
    // Moving away from a modified page asks once. Yes writes the copies into the pool, renews the
    // stamp and disables Save.
    m_Dialog->GetBook()->SetSelection(1);
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(m_Prompt.shown[0].message, "Save modifications?");
    EXPECT_EQ(m_Prompt.shown[0].caption, "Save");
    EXPECT_EQ(PoolNames(g_AudioSettingPool), (std::vector<wxString>{"Stage", "Edited", "Truck"}));
    EXPECT_NE(g_ConfigTimeStamp, 0u);
    EXPECT_FALSE(PageOf(Page::PAGE_AUDIO)->GetSaveButton()->IsEnabled());
}

TEST_F(ConfigurationDialogTest, NoRevertsEveryPage)
{
    Edit(Copy(Page::PAGE_AUDIO, 0), "GenericName", "Audio edit");
    Edit(Copy(Page::PAGE_SECURITY, 0), "GenericName", "Security edit");
    bxObjectWithProperties* generic = PageOf(Page::PAGE_GENERIC)->GetCopies().GetEditedCopy();
    // The property is looked up by its label, then edited by its name.
    Edit(generic, generic->FindPropertyByLabel("Custom Multicast Address")->GetName(), "239.9.9.9");

    m_Prompt.Answer(wxNO);
    // A single No discards the edits on all three pages. The copies match the pool again, the
    // stamp stays zero and every Save button is disabled.
    m_Dialog->GetBook()->SetSelection(2);
    ASSERT_EQ(m_Prompt.shown.size(), 1u); // one question for all pages
    EXPECT_EQ(PoolNames(g_AudioSettingPool), (std::vector<wxString>{"Stage", "Booth", "Truck"}));
    EXPECT_EQ(NameOf(Copy(Page::PAGE_AUDIO, 0)), "Stage");
    EXPECT_EQ(NameOf(Copy(Page::PAGE_SECURITY, 0)), NameOf(g_SecuritySettingPool->GetList()->at(0)));
    EXPECT_EQ(PageOf(Page::PAGE_AUDIO)->GetList()->GetItemText(0), "Stage");
    EXPECT_EQ(g_ConfigTimeStamp, 0u);
    EXPECT_EQ(g_GenericSetting->FindPropertyByLabel("Custom Multicast Address")->GetValueAsString(0), "239.1.1.1");
    EXPECT_EQ(PageOf(Page::PAGE_GENERIC)
                  ->GetCopies()
                  .GetEditedCopy()
                  ->FindPropertyByLabel("Custom Multicast Address")
                  ->GetValueAsString(0),
              "239.1.1.1");
    for (int p = 0; p < Page::PAGE_COUNT; ++p)
        EXPECT_FALSE(PageOf(static_cast<Page>(p))->GetSaveButton()->IsEnabled()) << p;
}

TEST_F(ConfigurationDialogTest, TwoModifiedPagesOneQuestionYesSavesBoth)
{
    Edit(Copy(Page::PAGE_AUDIO, 2), "GenericName", "Van");
    bxObjectWithProperties* generic = PageOf(Page::PAGE_GENERIC)->GetCopies().GetEditedCopy();
    ASSERT_NE(generic->FindPropertyByLabel("Custom Multicast Address"), nullptr);
    Edit(generic, generic->FindPropertyByLabel("Custom Multicast Address")->GetName(), "239.9.9.9");

    m_Prompt.Answer(wxYES);
    // Closing the dialog with two modified pages asks only once, and Yes stores both pages.
    m_Dialog->Close();
    ASSERT_EQ(m_Prompt.shown.size(), 1u);
    EXPECT_EQ(PoolNames(g_AudioSettingPool), (std::vector<wxString>{"Stage", "Booth", "Van"}));
    EXPECT_EQ(g_GenericSetting->FindPropertyByLabel("Custom Multicast Address")->GetValueAsString(0), "239.9.9.9");
}

// A preset added is a change like any other: Save lights up, and leaving the
// dialog with a real Escape asks before the preset is dropped (No) or kept
// (Yes).
TEST_F(ConfigurationDialogTest, AnAddedPresetIsAskedAboutBeforeEscapeDropsIt)
{
    // Runs twice: No leaves the pool at three presets, and Yes keeps the added one, giving four.
    const struct
    {
        int answer;
        size_t presets;
    } cases[] = {{wxNO, 3}, {wxYES, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer == wxYES ? "Yes" : "No");
        // The dialog is rebuilt for the second case, because the first case ends by resetting it.
        if (!m_Dialog)
            m_Dialog = std::make_unique<oxConfigurationProperties>(nullptr, wxID_ANY, "Configuration Settings");
        // Add appends a fourth copy at row 3, selects it and shows it in the grid.
        Click(PageOf(Page::PAGE_AUDIO)->GetAddButton());
        oxConfigurationPropertyPanel* audio = PageOf(Page::PAGE_AUDIO);
        EXPECT_EQ(audio->GetList()->GetItemCount(), 4);
        EXPECT_EQ(audio->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 3);
        ASSERT_EQ(audio->GetGrid()->GetObjects().size(), 1u);
        EXPECT_EQ(audio->GetGrid()->GetObjects().front(), Copy(Page::PAGE_AUDIO, 3));
        EXPECT_TRUE(audio->GetSaveButton()->IsEnabled());

        m_Prompt.shown.clear();
        m_Prompt.Answer(c.answer);
        m_Dialog->Show();
        // The dialog must hold the keyboard focus before Escape is sent, or the key would reach
        // another window.
        YieldUntil([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(focus) == m_Dialog.get();
        });
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        // The scripted prompt answers the question, and the loop waits until the dialog has
        // hidden.
        YieldUntil([&] { return !m_Dialog->IsShown(); });
        EXPECT_FALSE(m_Dialog->IsShown());
        ASSERT_EQ(m_Prompt.shown.size(), 1u);
        EXPECT_EQ(m_Prompt.shown[0].message, "Save modifications?");
        EXPECT_EQ(g_AudioSettingPool->GetCount(), c.presets);
        m_Dialog.reset();
    }
}

TEST_F(ConfigurationDialogTest, RemoveSecondOfThreeThenSave)
{
    // A user whose audio choice is index 2, Truck, before anything is removed.
    auto* user = new oxOrvaneUser(nullptr);
    g_UserPool->Add(user);
    user->UpdateChoices(&user->m_AudioSettings, user->m_AudioSettings.GetChoices());
    user->m_AudioSettings.SetValue(2);

    oxConfigurationPropertyPanel* audio = PageOf(Page::PAGE_AUDIO);
    audio->GetList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(audio->GetRemoveButton());
    EXPECT_TRUE(audio->GetSaveButton()->IsEnabled());
    EXPECT_EQ(audio->GetList()->GetItemCount(), 2);
    // Removing changes only the copies; the pool keeps all three presets until Save.
    EXPECT_EQ(g_AudioSettingPool->GetCount(), 3u);

    Click(audio->GetSaveButton());
    EXPECT_EQ(PoolNames(g_AudioSettingPool), (std::vector<wxString>{"Stage", "Truck"}));
    // Once Booth is gone, Truck moves from index 2 to 1, and the user's choice follows it.
    EXPECT_EQ(user->m_AudioSettings.GetValue(), 1); // still "Truck"
    EXPECT_FALSE(audio->GetSaveButton()->IsEnabled());
}

TEST_F(ConfigurationDialogTest, RemoveWithoutSelectionDoesNothing)
{
    oxConfigurationPropertyPanel* audio = PageOf(Page::PAGE_AUDIO);
    // Every row is deselected, so Remove has nothing to act on.
    for (long row = 0; row < audio->GetList()->GetItemCount(); ++row)
        audio->GetList()->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    Click(audio->GetRemoveButton());
    EXPECT_EQ(audio->GetList()->GetItemCount(), 3);
    EXPECT_FALSE(audio->GetSaveButton()->IsEnabled());
}

} // namespace
