// The working copies behind the configuration-settings dialog's pages, the
// "Add Properties" ticks, and the renewal of the configuration time stamp.
#include "common/configstamp.h"
#include "common/orvaneobjects/orvaneaudiosetting.h"
#include "common/orvaneobjects/orvanebinary.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/presetworkingcopies.h"
#include "library/object/clock.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

using bxtest::GlobalPoolsTest;

// Tests use the "GenericName" property as a preset's identity, so the name lists compared below
// reflect the presets' content and order, not their object addresses.
wxString NameOf(bxObjectWithProperties* preset)
{
    return preset->GetPropertyValueAsString("GenericName");
}

// Writes the name through the property's own SetValue at index 0, the same way a page edit would,
// so the change lands only in the object passed in, whether a copy or a pool member.
void Rename(bxObjectWithProperties* preset, const wxString& name)
{
    preset->FindProperty("GenericName")->SetValue(wxVariant(name), 0);
}

// Keeps list order, so a comparison with an expected vector checks order as well as content; order
// matters because users refer to presets by position.
std::vector<wxString> Names(const std::vector<bxObjectWithProperties*>& list)
{
    std::vector<wxString> names;
    for (bxObjectWithProperties* o : list)
        names.push_back(NameOf(o));
    return names;
}

// Reads the pool's live list, so a call made after Save shows what Save wrote back.
std::vector<wxString> PoolNames(bxPool* pool)
{
    return Names(*pool->GetList());
}

// Installs a clock for the test's lifetime.
class ScopedClock
{
public:
    // bxSetClock returns the clock it replaces; holding that clock lets the destructor put it back
    // even when a fatal assertion ends the test early.
    explicit ScopedClock(bxClock* clock) : m_Previous(bxSetClock(clock)) {}
    ~ScopedClock() { bxSetClock(m_Previous); }

private:
    // Not owned: only restored, never deleted.
    bxClock* m_Previous;
};

// Each test starts with three audio presets at positions 0 Stage, 1 Booth and 2 Truck, and with
// the stamp at zero, so a later zero shows that nothing renewed it.
class WorkingCopiesTest : public GlobalPoolsTest
{
protected:
    // m_Clock is declared before m_ScopedClock, so it is built first and the pointer installed
    // here refers to a live clock; swapping the two declarations would install an unbuilt object.
    WorkingCopiesTest() : m_ScopedClock(&m_Clock)
    {
        for (const char* name : {"Stage", "Booth", "Truck"})
        {
            auto* preset = new oxOrvaneAudioSetting();
            Rename(preset, name);
            g_AudioSettingPool->Add(preset);
        }
        // Zeroed after the presets are added, so any stamp change a test sees comes from the
        // working copies alone.
        g_ConfigTimeStamp = 0;
    }

    // Makes a user whose audio reference is the preset at position audio. Values such as -1 or 7
    // are stored as given, because the repointing tests need users that refer to no preset or to a
    // position no preset has.
    oxOrvaneUser* AddUser(int id, int audio)
    {
        auto* user = new oxOrvaneUser(nullptr);
        user->SetID(static_cast<unsigned>(id));
        g_UserPool->Add(user);
        user->UpdateChoices(&user->m_AudioSettings, user->m_AudioSettings.GetChoices());
        user->m_AudioSettings.SetValue(audio);
        return user;
    }

    // With no Advance call, every MakeConfigTimeStamp in a test returns the same value Save used,
    // which makes exact stamp comparisons possible.
    bxManualClock m_Clock{wxDateTime(14, wxDateTime::Mar, 2026, 20, 0, 0)};
    ScopedClock m_ScopedClock;
};

// The copies are separate objects. Edits and MarkModified leave the pool and the stamp untouched
// until Save writes them back and renews the stamp.
TEST_F(WorkingCopiesTest, EditsStayInTheCopiesUntilSave)
{
    oxPresetWorkingCopies copies(oxPresetKind::AUDIO, g_AudioSettingPool, nullptr, nullptr, nullptr);
    ASSERT_EQ(copies.GetCopies().size(), 3u);
    bxObjectWithProperties* original = g_AudioSettingPool->GetList()->at(1);
    EXPECT_NE(copies.GetCopies()[1], original);

    Rename(copies.GetCopies()[1], "Edited");
    copies.MarkModified();
    EXPECT_EQ(NameOf(original), "Booth");
    EXPECT_EQ(g_ConfigTimeStamp, 0u);

    copies.Save();
    EXPECT_FALSE(copies.IsModified());
    EXPECT_EQ(PoolNames(g_AudioSettingPool), (std::vector<wxString>{"Stage", "Edited", "Truck"}));
    // The previous stamp is 0 and the clock is fixed, so the renewal takes the clock's fresh stamp
    // unchanged.
    EXPECT_EQ(g_ConfigTimeStamp, MakeConfigTimeStamp());
    // Fresh copies of what is now in the pool, not the pool's objects.
    ASSERT_EQ(copies.GetCopies().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(copies.GetCopies()[i], g_AudioSettingPool->GetList()->at(i));
}

// Revert throws away a rename and a removal alike and does not renew the stamp.
TEST_F(WorkingCopiesTest, RevertTakesThePoolsValuesAgain)
{
    oxPresetWorkingCopies copies(oxPresetKind::AUDIO, g_AudioSettingPool, nullptr, nullptr, nullptr);
    Rename(copies.GetCopies()[0], "Changed");
    copies.Remove(copies.GetCopies()[2]);
    EXPECT_TRUE(copies.IsModified());
    copies.Revert();
    EXPECT_FALSE(copies.IsModified());
    EXPECT_EQ(Names(copies.GetCopies()), (std::vector<wxString>{"Stage", "Booth", "Truck"}));
    EXPECT_EQ(PoolNames(g_AudioSettingPool), (std::vector<wxString>{"Stage", "Booth", "Truck"}));
    EXPECT_EQ(g_ConfigTimeStamp, 0u);
}

// A preset added is a change to be saved or reverted: left unasked, the
// operator's new preset would vanish without a word.
TEST_F(WorkingCopiesTest, AddIsAChangeAndRevertDropsIt)
{
    // Add builds new presets from this template. The other tests pass nullptr here, and none of
    // them calls Add.
    oxOrvaneAudioSetting templ;
    oxPresetWorkingCopies copies(oxPresetKind::AUDIO, g_AudioSettingPool, &templ, nullptr, nullptr);
    EXPECT_FALSE(copies.IsModified());
    bxObjectWithProperties* added = copies.Add();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(copies.GetCopies().back(), added);
    EXPECT_TRUE(copies.IsModified());
    copies.Revert();
    EXPECT_FALSE(copies.IsModified());
    EXPECT_EQ(copies.GetCopies().size(), 3u);
    EXPECT_EQ(g_AudioSettingPool->GetCount(), 3u);
}

TEST_F(WorkingCopiesTest, AddIsRefusedAtThePoolsMaximum)
{
    bxtest::ScriptedPrompt prompt;
    // A pool holding at most 4: with 3 already in it, the first Add fills it, the second is
    // refused with one prompt that names the limit, and a removal frees the slot again.
    bxPool small(4);
    for (int i = 0; i < 3; ++i)
        small.Add(new oxOrvaneAudioSetting());
    oxOrvaneAudioSetting templ;
    {
        // The COLOR kind here still takes its limit from this small pool, since the refusal comes
        // at 4 and not at the colour page's 64.
        oxPresetWorkingCopies copies(oxPresetKind::COLOR, &small, &templ, nullptr, nullptr);
        ASSERT_NE(copies.Add(), nullptr);
        EXPECT_TRUE(prompt.shown.empty());
        EXPECT_EQ(copies.Add(), nullptr);
        EXPECT_EQ(copies.GetCopies().size(), 4u);
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_TRUE(prompt.shown[0].message.Contains("4"));
        // A removal makes room again.
        copies.Remove(copies.GetCopies()[0]);
        EXPECT_NE(copies.Add(), nullptr);
        copies.Save();
        // Save leaves exactly 4: the 3 originals less the removed one, plus the two that were
        // added.
        EXPECT_EQ(small.GetCount(), 4u);
    }
    small.Clear(false, true);
}

// The colour and user-interface pages take as many presets as an image
// carries (64 and 1000), and no more: a preset beyond could be neither sent
// nor, past 3000, saved.
TEST_F(WorkingCopiesTest, ColourAndUserInterfacePagesStopAtWhatAnImageCarries)
{
    // Each case pairs a page kind with its pool, the count an image carries, and a factory for
    // that kind of preset.
    struct Case
    {
        oxPresetKind kind;
        bxPool* pool;
        size_t carried;
        std::function<bxObjectWithProperties*()> make;
    };
    const Case cases[] = {
        {oxPresetKind::COLOR, g_ColorSettingPool, 64, [] { return new oxOrvaneColorSetting(); }},
        {oxPresetKind::USER_INTERFACE, g_UISettingPool, 1000,
         [] { return new oxOrvaneUISetting("Panel", nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.carried);
        bxtest::ScriptedPrompt prompt;
        // Fills the pool to one below the limit from whatever it already holds. For colour that is
        // 63, so the copies' first Add reaches 64 and the second is refused.
        while (c.pool->GetCount() + 1 < c.carried)
            ASSERT_TRUE(c.pool->Add(c.make(), false));
        std::unique_ptr<bxObjectWithProperties> templ(c.make());
        {
            oxPresetWorkingCopies copies(c.kind, c.pool, templ.get(), nullptr, nullptr);
            ASSERT_NE(copies.Add(), nullptr);
            EXPECT_TRUE(prompt.shown.empty());
            EXPECT_EQ(copies.Add(), nullptr);
            ASSERT_EQ(prompt.shown.size(), 1u);
            // The whole message is compared, so any change to its wording or number format breaks
            // this test.
            EXPECT_EQ(wxString::Format("No more presets can be added: %zu is the most there can be.", c.carried),
                      prompt.shown[0].message);
            copies.Save();
        }
        EXPECT_EQ(c.carried, c.pool->GetCount());
        // Nor does the pool itself take one more.
        std::unique_ptr<bxObjectWithProperties> extra(c.make());
        // Checked with the pool's Add directly, so the limit holds even outside the working
        // copies.
        EXPECT_FALSE(c.pool->Add(extra.get(), false));
        c.pool->Clear(false, true);
    }
}

// Booth (position 1) is removed and a preset is appended. Stage stays at 0, Truck moves from 2 to
// 1, Booth's user falls to -1 and shows "None", and the users holding -1 and 7 keep their values.
TEST_F(WorkingCopiesTest, RemovingAPresetRepointsTheUsersThatReferToIt)
{
    // Users refer to presets by position: 0 Stage, 1 Booth, 2 Truck.
    oxOrvaneUser* none = AddUser(1, -1);
    oxOrvaneUser* stage = AddUser(2, 0);
    oxOrvaneUser* booth = AddUser(3, 1);
    oxOrvaneUser* truck = AddUser(4, 2);
    oxOrvaneUser* unknown = AddUser(5, 7); // a value no preset has

    oxOrvaneAudioSetting templ;
    oxPresetWorkingCopies copies(oxPresetKind::AUDIO, g_AudioSettingPool, &templ, nullptr, nullptr);
    copies.Remove(copies.GetCopies()[1]);
    Rename(copies.Add(), "Added");
    copies.Save();

    EXPECT_EQ(PoolNames(g_AudioSettingPool), (std::vector<wxString>{"Stage", "Truck", "Added"}));
    EXPECT_EQ(none->m_AudioSettings.GetValue(), -1);
    EXPECT_EQ(stage->m_AudioSettings.GetValue(), 0);
    EXPECT_EQ(booth->m_AudioSettings.GetValue(), -1);
    EXPECT_EQ(booth->m_AudioSettings.GetDisplayString(), "None");
    EXPECT_EQ(truck->m_AudioSettings.GetValue(), 1);
    EXPECT_EQ(truck->m_AudioSettings.GetDisplayString(), "Truck");
    EXPECT_EQ(unknown->m_AudioSettings.GetValue(), 7);
}

TEST_F(WorkingCopiesTest, RevertedRemovalLeavesUsersAlone)
{
    // The user refers to Truck at position 2. A reverted removal must leave that position as it
    // was, since the pool never changed.
    oxOrvaneUser* truck = AddUser(4, 2);
    oxPresetWorkingCopies copies(oxPresetKind::AUDIO, g_AudioSettingPool, nullptr, nullptr, nullptr);
    copies.Remove(copies.GetCopies()[0]);
    copies.Revert();
    EXPECT_EQ(truck->m_AudioSettings.GetValue(), 2);
}

TEST_F(WorkingCopiesTest, EachKindRepointsItsOwnReference)
{
    // Two presets in each of the security and user-interface pools give positions 0 and 1 to refer
    // to.
    for (const char* name : {"A", "B"})
    {
        g_SecuritySettingPool->Add(new oxOrvaneSecuritySetting(name, nullptr));
        g_UISettingPool->Add(new oxOrvaneUISetting(name, nullptr));
    }
    auto* user = new oxOrvaneUser(nullptr);
    g_UserPool->Add(user);
    // Choices are refreshed before setting position 1, so all three references start at 1.
    for (bxEnumProperty* p : {&user->m_SecuritySetting, &user->m_UISettings, &user->m_AudioSettings})
    {
        user->UpdateChoices(p, p->GetChoices());
        p->SetValue(1);
    }

    // Only the security reference follows a security removal. Removing position 1 sets that
    // reference to 0, and the other two keep 1.
    oxPresetWorkingCopies security(oxPresetKind::SECURITY, g_SecuritySettingPool, nullptr, nullptr, nullptr);
    security.Remove(security.GetCopies()[1]);
    security.Save();
    // Security has no "None": a user whose preset is gone holds 0, the
    // value of a user that never chose one.
    EXPECT_EQ(user->m_SecuritySetting.GetValue(), 0);
    EXPECT_EQ(user->m_UISettings.GetValue(), 1);
    EXPECT_EQ(user->m_AudioSettings.GetValue(), 1);

    // Removing user-interface position 0 moves the user's reference from 1 down to 0, while audio
    // stays untouched.
    oxPresetWorkingCopies ui(oxPresetKind::USER_INTERFACE, g_UISettingPool, nullptr, nullptr, nullptr);
    ui.Remove(ui.GetCopies()[0]);
    ui.Save();
    EXPECT_EQ(user->m_UISettings.GetValue(), 0);
    EXPECT_EQ(user->m_AudioSettings.GetValue(), 1);
}

TEST_F(WorkingCopiesTest, GenericPageCopiesIntoTheSingleSettingOnly)
{
    // The generic page has no pool. It edits one copy of this single setting, so Add gives nullptr
    // and IsPoolPage is false.
    std::unique_ptr<oxOrvaneGenericSetting> generic(oxOrvaneGenericSetting::CreateDefault());
    oxPresetWorkingCopies copies(oxPresetKind::GENERIC, nullptr, generic.get(), nullptr, nullptr);
    EXPECT_FALSE(copies.IsPoolPage());
    ASSERT_NE(copies.GetEditedCopy(), nullptr);
    EXPECT_EQ(copies.Add(), nullptr);
    bxProperty* address = copies.GetEditedCopy()->FindPropertyByLabel("Custom Multicast Address");
    ASSERT_NE(address, nullptr);
    address->SetValue(wxVariant(wxString("239.5.5.5")), 0);
    copies.MarkModified();
    // Before Save, the setting still holds its default address, though the copy holds the new one.
    EXPECT_EQ(generic->FindPropertyByLabel("Custom Multicast Address")->GetValueAsString(0), "239.1.1.1");

    copies.Save();
    EXPECT_EQ(generic->FindPropertyByLabel("Custom Multicast Address")->GetValueAsString(0), "239.5.5.5");
    EXPECT_EQ(PoolNames(g_AudioSettingPool), (std::vector<wxString>{"Stage", "Booth", "Truck"}));
    // Saving the single setting still renews the stamp, while the audio pool is left as it was.
    EXPECT_NE(g_ConfigTimeStamp, 0u);

    address = copies.GetEditedCopy()->FindPropertyByLabel("Custom Multicast Address");
    address->SetValue(wxVariant(wxString("239.6.6.6")), 0);
    copies.Revert();
    EXPECT_EQ(copies.GetEditedCopy()->FindPropertyByLabel("Custom Multicast Address")->GetValueAsString(0),
              "239.5.5.5");
}

// Ticks cover the properties under each category, but none of the first category and no category
// itself. Applying them replaces flags, so an unticked property holds exactly HIDDEN.
TEST(PropertyTicks, UntickedCategoriesHideAndTickedShow)
{
    oxOrvaneUISetting preset("Panel", nullptr);
    std::vector<oxPropertyTick> ticks = oxListPropertyTicks(preset);
    ASSERT_GE(ticks.size(), 2u);
    // The first category (with its name and description) gets no box.
    for (const oxPropertyTick& t : ticks)
    {
        EXPECT_NE(t.property->GetLabel(), "Name");
        EXPECT_EQ(dynamic_cast<bxCategoryProperty*>(t.property), nullptr);
    }
    bxProperty* firstCategory = ticks.front().category;
    for (oxPropertyTick& t : ticks)
        t.ticked = t.category != firstCategory;
    // One property of the first category carries other flags before.
    ticks.front().property->SetFlags(bxPROPERTY_HIDDEN | bxPROPERTY_DISABLED);
    oxApplyPropertyTicks(ticks);
    EXPECT_EQ(firstCategory->GetFlags(), bxPROPERTY_HIDDEN);
    for (const oxPropertyTick& t : ticks)
    {
        EXPECT_EQ(t.property->GetFlags(), t.ticked ? 0 : bxPROPERTY_HIDDEN) << t.property->GetLabel();
        if (t.category != firstCategory)
        {
            EXPECT_EQ(t.category->GetFlags(), 0);
        }
    }
    // Listing again reads the new state back.
    for (const oxPropertyTick& t : oxListPropertyTicks(preset))
        EXPECT_EQ(t.ticked, t.category != firstCategory);
}

// The packed stamp of a local date and time, as the clock would give it.
std::uint32_t Stamp(int year, wxDateTime::Month month, int day, int hour, int minute, int second)
{
    // Installs a manual clock only long enough to read one stamp, then restores the one it
    // replaced, so the cases table can be built from plain dates and times.
    bxManualClock clock(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year,
                                   static_cast<wxDateTime::wxDateTime_t>(hour),
                                   static_cast<wxDateTime::wxDateTime_t>(minute),
                                   static_cast<wxDateTime::wxDateTime_t>(second)));
    bxClock* previous = bxSetClock(&clock);
    const std::uint32_t stamp = MakeConfigTimeStamp();
    bxSetClock(previous);
    return stamp;
}

TEST(ConfigTimeStamp, RenewedStampIsAlwaysLaterThanTheOneItReplaces)
{
    using M = wxDateTime::Month;
    // The stamp moves in 2-second steps. When the fresh stamp is not later than the previous one
    // (same step, clock set back, or 0), the result is the previous stamp plus one step, with
    // carries through minute, hour, day, month and year, as the leap-day cases trace. The largest
    // value wraps to 0.
    const struct
    {
        std::uint32_t previous, fresh, expected;
        const char* what;
    } cases[] = {
        {Stamp(2026, M::Mar, 14, 20, 0, 0), Stamp(2026, M::Mar, 14, 20, 0, 4), Stamp(2026, M::Mar, 14, 20, 0, 4),
         "a later clock wins"},
        {Stamp(2026, M::Mar, 14, 20, 0, 0), Stamp(2026, M::Mar, 14, 20, 0, 1), Stamp(2026, M::Mar, 14, 20, 0, 2),
         "same 2-second step"},
        {Stamp(2026, M::Mar, 14, 20, 0, 0), Stamp(2026, M::Mar, 14, 19, 0, 0), Stamp(2026, M::Mar, 14, 20, 0, 2),
         "clock set back"},
        {Stamp(2026, M::Mar, 14, 20, 59, 58), 0, Stamp(2026, M::Mar, 14, 21, 0, 0), "minute and hour carry"},
        {Stamp(2024, M::Feb, 28, 23, 59, 58), 0, Stamp(2024, M::Feb, 29, 0, 0, 0), "leap day"},
        {Stamp(2025, M::Feb, 28, 23, 59, 58), 0, Stamp(2025, M::Mar, 1, 0, 0, 0), "no leap day"},
        {Stamp(2026, M::Dec, 31, 23, 59, 58), 0, Stamp(2027, M::Jan, 1, 0, 0, 0), "year carries"},
        {0, 0, 1, "no date at all"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0, "the largest value"},
    };
    for (const auto& c : cases)
    {
        // Every case, the wrap included, must give a stamp different from the one it replaces.
        const std::uint32_t next = oxNextConfigTimeStamp(c.previous, c.fresh);
        EXPECT_EQ(next, c.expected) << c.what;
        EXPECT_NE(next, c.previous) << c.what;
    }
}

TEST_F(GlobalPoolsTest, RenewingTwiceWithinOneStepGivesTwoStamps)
{
    // The clock moves by 500 between renewals, and each renewal must still rise above the last, so
    // three quick saves give three distinct stamps and the global holds the last.
    bxManualClock clock(wxDateTime(14, wxDateTime::Mar, 2026, 20, 0, 0));
    bxClock* previous = bxSetClock(&clock);
    g_ConfigTimeStamp = 0;
    const std::uint32_t first = oxRenewConfigTimeStamp();
    clock.Advance(500);
    const std::uint32_t second = oxRenewConfigTimeStamp();
    clock.Advance(500);
    const std::uint32_t third = oxRenewConfigTimeStamp();
    bxSetClock(previous);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(g_ConfigTimeStamp, third);
}

} // namespace
