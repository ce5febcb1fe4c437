// The property grid with several objects: deferred rebuilds, merged rows,
// edits applied to every shown object, confirmation and undo.
#include "library/propertygridbaseclasses/boolproperty.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/stringproperty.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "library/widgets/propertygrid.h"
#include "tests/support/eventrecorder.h"
#include "tests/support/scriptedprompt.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{

// A belt-pack-like object made of the library's own property kinds.
class Station : public bxObjectWithProperties
{
public:
    // Registers a category and four properties on the given grid, in this order. The ids 1, 2 and
    // 3 set here on Name, Level and Locked are the integers the tests expect in notices: an edit
    // of Name reports 1, and a Level change is notified with 2. PIN gets no id.
    explicit Station(bxSelectionContainer* grid, const wxString& name = "Alpha", int level = 5)
        : bxObjectWithProperties(grid)
    {
        // The category goes in before the rows it heads; the collapse test reads and writes its
        // expanded state through m_General.
        m_General.InitNameless(this, "General");
        AddProperty(&m_General);
        m_Name.Init(this, "Name", bxPG_LABEL, 0, name);
        m_Name.SetId(1);
        AddProperty(&m_Name);
        m_Level.Init(this, "Level", bxPG_LABEL, 0, level);
        // Edits outside 1..10 wrap rather than stop at the bound: the clamp test expects 0 to be
        // stored as 10 and 11 as 1.
        m_Level.SetRange(1, 10);
        m_Level.SetId(2);
        AddProperty(&m_Level);
        // The password flag is what the single-object test expects to show as a true "Password"
        // attribute on the row.
        m_Pin.Init(this, "PIN", bxPG_LABEL, bxPROPERTY_PASSWORD, "1234");
        AddProperty(&m_Pin);
        // Locked carries the confirm-change flag from the start, so an edit of this row prompts
        // before anything is stored; the confirmation test switches the flag on the first object
        // only.
        m_Locked.Init(this, "Locked", bxPG_LABEL, bxPROPERTY_CONFIRM_CHANGE, false);
        m_Locked.SetId(3);
        AddProperty(&m_Locked);
    }

    // Records the full property name of each change the object hears of as owner. The tests expect
    // a call only for properties flagged bxPROPERTY_NOTIFY_OWNER, for example "HardwareSerial"
    // after the Serial row is edited.
    void OnPropertyChanged(const wxString& name) override { ownerNotices.push_back(name); }

    std::vector<wxString> ownerNotices;
    bxCategoryProperty m_General;
    bxStringProperty m_Name;
    bxIntProperty m_Level;
    bxStringProperty m_Pin;
    bxBoolProperty m_Locked;
};

// The same kind with a hardware category and a serial row the plain one lacks.
class WiredStation : public Station
{
public:
    // The level is left at the base default; Make sets it afterwards for every kind. The hardware
    // category and Serial row are added after all of Station's rows, so they come last in the
    // object's list.
    explicit WiredStation(bxSelectionContainer* grid, const wxString& name = "Wired") : Station(grid, name)
    {
        m_Hardware.InitNameless(this, "Hardware");
        AddProperty(&m_Hardware);
        // Serial gets no id and is the one row a plain Station lacks, which the merging and
        // passing-over tests rely on.
        m_Serial.Init(this, "Serial", bxPG_LABEL, 0, "S-1");
        AddProperty(&m_Serial);
    }
    bxCategoryProperty m_Hardware;
    bxStringProperty m_Serial;
};

class PropertyGridTest : public testing::Test
{
protected:
    // Builds a fresh frame and grid for each test. With the rebuild timer stopped, rebuilds happen
    // only in RunTimerTick, so rebuild counts can be compared exactly.
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 600));
        grid = new bxPropertyGrid(frame, wxID_ANY);
        // Tests drive the ticks themselves.
        grid->GetRebuildTimer().Stop();
        // The grid and the objects (through Make) share one controller, so an edit through the
        // grid and its undo both land in the fixture's undo.
        grid->m_UndoController = &undo;
        frame->Show();
    }
    void TearDown() override
    {
        stations.clear(); // objects go before the grid, as in the application
        frame->Destroy();
        // Destroy on a top-level window is carried out from the event loop, so pending events are
        // flushed before the next test builds its own frame.
        bxtest::FlushPendingEvents();
    }

    // Creates an object bound to the grid and sets its level after construction, so WiredStation,
    // whose constructor takes no level, gets one too. Ownership goes to stations. The raw pointer
    // stays valid until stations is cleared or the entry is erased; either one destroys the
    // object.
    template <class T = Station>
    T* Make(const wxString& name, int level = 5)
    {
        auto object = std::make_unique<T>(grid, name);
        object->m_Level.SetValue(level);
        // Objects need the same controller as the grid for their changes to be recorded as undo
        // steps.
        object->SetUndoController(&undo);
        T* raw = object.get();
        stations.push_back(std::move(object));
        return raw;
    }

    // Rows by label: the object names its properties after their category.
    wxPGProperty* Row(const wxString& label) { return grid->GetPropertyByLabel(label); }
    // Returns false when no row has that label, so an edit of a row left out of the merge touches
    // no object; otherwise returns the result of ChangePropertyValue.
    bool Edit(const wxString& label, const wxVariant& value)
    {
        wxPGProperty* row = Row(label);
        return row && grid->ChangePropertyValue(row, value);
    }

    wxFrame* frame = nullptr;
    bxPropertyGrid* grid = nullptr;
    bxUndoController undo;
    // Owns every object made. Destroying an entry while it is selected is how the tests make an
    // object vanish under the grid.
    std::vector<std::unique_ptr<Station>> stations;
};

TEST_F(PropertyGridTest, SelectionBurstRebuildsOnceAtTheNextTick)
{
    // A new grid starts with a rebuild requested (see the creation test). This tick uses it up, so
    // the count below measures only what the selections cause.
    grid->RunTimerTick(); // the request a new grid starts with
    const unsigned before = grid->GetRebuildCount();

    Station* a = Make("Alpha");
    Station* b = Make("Bravo");
    Station* c = Make("Charlie");
    // Three new objects plus a repeat of the first: the grid should hold three and build no rows
    // until a tick.
    for (Station* s : {a, b, c})
        s->SetSelected(true);
    a->SetSelected(true); // selecting again adds nothing

    EXPECT_EQ(grid->GetObjects().size(), 3u);
    EXPECT_EQ(grid->GetRebuildCount(), before) << "adding objects must not rebuild at once";
    EXPECT_EQ(Row("Name"), nullptr);

    grid->RunTimerTick();
    // The second tick finds no request left, so two ticks after the burst still give one rebuild.
    grid->RunTimerTick();
    EXPECT_EQ(grid->GetRebuildCount(), before + 1);

    ASSERT_NE(Row("Name"), nullptr);
    // With names Alpha, Bravo and Charlie the merged Name row has no value, while all three levels
    // are 5, so Level shows 5.
    EXPECT_TRUE(Row("Name")->IsValueUnspecified()) << "names differ";
    EXPECT_FALSE(Row("Level")->IsValueUnspecified()) << "levels are equal";
    EXPECT_EQ(Row("Level")->GetValue().GetLong(), 5);
    EXPECT_EQ(grid->GetUnspecifiedValueAppearance().GetText(), "<..>");
}

TEST_F(PropertyGridTest, TheRealTimerCarriesOutTheRequest)
{
    // Here the rebuild is left to the real timer firing every 100 ms; the loop yields for up to
    // three seconds until the count moves.
    grid->GetRebuildTimer().Start(100);
    Station* a = Make("Alpha");
    a->SetSelected(true);
    const unsigned before = grid->GetRebuildCount();
    wxStopWatch watch;
    while (grid->GetRebuildCount() == before && watch.Time() < 3000)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    EXPECT_EQ(grid->GetRebuildCount(), before + 1);
    ASSERT_NE(Row("Name"), nullptr);
    EXPECT_EQ(Row("Name")->GetValueAsString(), "Alpha");
}

TEST_F(PropertyGridTest, RowsAndCategoriesNotEveryObjectHasAreLeftOut)
{
    struct Case
    {
        const char* what;
        bool wiredFirst;
    };
    // The two orders check that the merge does not depend on which object the grid met first.
    for (const Case& c : {Case{"wired object first", true}, Case{"plain object first", false}})
    {
        SCOPED_TRACE(c.what);
        // Objects from the earlier pass stay in stations but are deselected, so each pass shows
        // only its own two objects.
        for (const auto& s : stations)
            s->SetSelected(false);
        Station* plain = Make("Plain");
        Station* wired = Make<WiredStation>("Wired");
        (c.wiredFirst ? wired : plain)->SetSelected(true);
        (c.wiredFirst ? plain : wired)->SetSelected(true);
        grid->RunTimerTick();

        // Serial is absent from the merged rows. The Hardware category may be built, but then it
        // must be hidden, since the plain object has none.
        EXPECT_EQ(Row("Serial"), nullptr);
        wxPGProperty* hardware = Row("Hardware");
        if (hardware)
        {
            EXPECT_FALSE(hardware->IsVisible()) << "a category one object lacks is hidden";
        }
        ASSERT_NE(Row("Name"), nullptr);
        EXPECT_TRUE(Row("Name")->IsVisible());
    }
}

TEST_F(PropertyGridTest, SingleObjectShowsAllItsRowsWithTheirFlags)
{
    // With one object nothing is merged away: Serial shows, and each property flag becomes the
    // matching row state.
    Station* wired = Make<WiredStation>("Wired");
    wired->m_Level.SetFlag(bxPROPERTY_DISABLED);
    wired->SetSelected(true);
    grid->RunTimerTick();

    ASSERT_NE(Row("Serial"), nullptr);
    EXPECT_EQ(Row("Serial")->GetValueAsString(), "S-1");
    EXPECT_FALSE(Row("Level")->IsEnabled());
    EXPECT_TRUE(Row("PIN")->GetAttribute("Password").GetBool()) << "the PIN is masked";
    // A row without the password flag either has no "Password" attribute or has it false; the test
    // accepts both.
    const wxVariant nameMask = Row("Name")->GetAttribute("Password");
    EXPECT_TRUE(nameMask.IsNull() || !nameMask.GetBool());
}

TEST_F(PropertyGridTest, NoObjectLeavesTheGridEmpty)
{
    Station* a = Make("Alpha");
    a->SetSelected(true);
    grid->RunTimerTick();
    ASSERT_NE(Row("Name"), nullptr);

    // Deselecting the only object empties the list at once and unhooks the grid from the object's
    // handlers. The rows stay until the next tick clears them.
    a->SetSelected(false);
    EXPECT_TRUE(grid->GetObjects().empty());
    EXPECT_FALSE(a->HasEventHandler(grid)) << "a deselected object is no longer observed";
    grid->RunTimerTick();
    EXPECT_EQ(Row("Name"), nullptr);
    EXPECT_TRUE(grid->IsShown());
}

TEST_F(PropertyGridTest, EditOfTwoObjectsIsOneUndoStepAndTwoQueuedNotices)
{
    Station* a = Make("Alpha");
    Station* b = Make("Bravo");
    a->SetSelected(true);
    b->SetSelected(true);
    grid->RunTimerTick();
    // The rebuild count after building, so the check below shows the edit's own notices cause no
    // rebuild.
    const unsigned rebuilds = grid->GetRebuildCount();

    bxtest::EventRecorder seen;
    // The recorder is hooked onto both objects only after the rows are built, so it sees only the
    // notices from the edit.
    a->AddEventHandler(&seen);
    b->AddEventHandler(&seen);

    // One edit of the merged row writes the value into both objects at once.
    ASSERT_TRUE(Edit("Name", wxVariant("Zulu")));
    EXPECT_EQ(a->m_Name.GetValue(), "Zulu");
    EXPECT_EQ(b->m_Name.GetValue(), "Zulu");
    // Notices are posted to the event queue and arrive only with FlushPendingEvents.
    EXPECT_EQ(seen.Count(bxEVT_PROPERTY_CHANGED), 0u) << "notices are queued, not immediate";

    ASSERT_EQ(undo.GetUndoList().size(), 1u);
    const bxUndoProperyList& step = undo.GetUndoList().front();
    // One undo step holds one entry per object, in selection order.
    ASSERT_EQ(step.size(), 2u);
    EXPECT_EQ(step[0].m_Property, &a->m_Name);
    EXPECT_EQ(step[1].m_Property, &b->m_Name);

    bxtest::FlushPendingEvents();
    const auto notices = seen.OfType(bxEVT_PROPERTY_CHANGED);
    ASSERT_EQ(notices.size(), 2u);
    for (const auto& n : notices)
    {
        // Each notice carries the grid as client data, Name's id 1 and an empty text. Later tests
        // show that an empty text from another sender asks for a rebuild, while one from the grid
        // does not.
        EXPECT_EQ(n.clientData, static_cast<void*>(grid));
        EXPECT_EQ(n.integer, 1);
        EXPECT_TRUE(n.text.empty());
    }
    // Notices come in the order the grid holds the objects.
    EXPECT_EQ(notices[0].sender, a);
    EXPECT_EQ(notices[1].sender, b);

    grid->RunTimerTick();
    EXPECT_EQ(grid->GetRebuildCount(), rebuilds) << "the grid's own notices cause no rebuild";
    EXPECT_EQ(Row("Name")->GetValueAsString(), "Zulu");

    // One Undo restores each object to its own previous value, not to a common one.
    undo.Undo();
    EXPECT_EQ(a->m_Name.GetValue(), "Alpha");
    EXPECT_EQ(b->m_Name.GetValue(), "Bravo");
    // The recorder is a local, so it is unhooked before it goes out of scope.
    a->RemoveEventHandler(&seen);
    b->RemoveEventHandler(&seen);
}

TEST_F(PropertyGridTest, ConfirmationIsAskedOnceBeforeAnythingChanges)
{
    struct Case
    {
        const char* what;
        int answer;
        bool applied;
        bool firstAsks; // false: only the objects after the first carry the question
    };
    for (const Case& c : {Case{"cancel", wxCANCEL, false, true}, Case{"ok", wxOK, true, true},
                          Case{"cancel, first object does not ask", wxCANCEL, false, false}})
    {
        SCOPED_TRACE(c.what);
        for (const auto& s : stations)
            s->SetSelected(false);
        // Each pass starts with no objects and an empty undo list, so the list size below counts
        // only this pass's edit.
        stations.clear();
        undo.Clear();
        std::vector<Station*> five;
        for (int i = 0; i < 5; ++i)
        {
            five.push_back(Make(wxString::Format("S%d", i)));
            five.back()->SetSelected(true);
        }
        // The flag is set or cleared on the first object alone. The other four keep it from
        // construction, so in the third case the question comes from the later objects.
        five[0]->m_Locked.SetFlag(bxPROPERTY_CONFIRM_CHANGE, c.firstAsks);
        grid->RunTimerTick();
        const unsigned rebuilds = grid->GetRebuildCount();

        bxtest::ScriptedPrompt prompt;
        prompt.Answer(c.answer);
        // The scripted prompt answers the one question with wxOK or wxCANCEL.
        Edit("Locked", wxVariant(true));

        // Five objects give one question, captioned "Warning" and offering Cancel.
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0].caption, "Warning");
        EXPECT_TRUE(prompt.shown[0].style & wxCANCEL);
        // All or nothing: with Cancel no object changes and no undo step is kept; with OK all five
        // change in one step of five entries.
        for (Station* s : five)
            EXPECT_EQ(s->m_Locked.GetValue(), c.applied);
        EXPECT_EQ(undo.GetUndoList().size(), c.applied ? 1u : 0u);
        if (c.applied)
        {
            EXPECT_EQ(undo.GetUndoList().front().size(), 5u);
        }
        EXPECT_EQ(grid->GetRebuildCount(), rebuilds) << "no rebuild inside the change handler";

        // After Cancel the row has shown the refused value, so one rebuild at the next tick puts
        // the stored false back. After OK the row already shows the stored value and no rebuild
        // follows.
        grid->RunTimerTick();
        EXPECT_EQ(grid->GetRebuildCount(), rebuilds + (c.applied ? 0 : 1));
        EXPECT_EQ(Row("Locked")->GetValue().GetBool(), c.applied) << "the row shows the stored value";
    }
}

TEST_F(PropertyGridTest, ClampedValueIsStoredAndShown)
{
    struct Case
    {
        int typed;
        long stored;
    };
    // The level wraps at either end of 1..10.
    for (const Case& c : {Case{0, 10}, Case{11, 1}, Case{7, 7}})
    {
        // Objects of earlier passes are deselected but kept, so each pass edits a single fresh
        // object at level 5.
        SCOPED_TRACE(c.typed);
        for (const auto& s : stations)
            s->SetSelected(false);
        Station* a = Make("Alpha", 5);
        a->SetSelected(true);
        grid->RunTimerTick();
        // A typed 0 ends up stored and shown as 10, 11 as 1, and 7 is unchanged.
        Edit("Level", wxVariant(static_cast<long>(c.typed)));
        EXPECT_EQ(a->m_Level.GetValue(), c.stored);
        EXPECT_EQ(Row("Level")->GetValue().GetLong(), c.stored);
    }
}

// A text cut to its limit is told after the edit has reached every object:
// while the message is open the event loop runs, and a download or a close
// may delete the objects being edited.
TEST_F(PropertyGridTest, ATextCutIsToldAfterTheEditSoTheMessageCannotPullObjectsAway)
{
    class DeletingPrompt : public bxtest::ScriptedPrompt
    {
    public:
        std::function<void()> whileShown;
        // Runs the deletion hook before recording the message, as a message box running the event
        // loop would let other work happen.
        int ShowMessage(const wxString& message, const wxString& caption, long style) override
        {
            if (whileShown)
                whileShown();
            return ScriptedPrompt::ShowMessage(message, caption, style);
        }
    };
    std::vector<Station*> three;
    for (const char* name : {"A", "B", "C"})
    {
        three.push_back(Make(name));
        // A limit of four characters, so the edit to "Longer" is cut to "Long" on each of the
        // three objects.
        three.back()->m_Name.SetMaxLength(4);
        three.back()->SetSelected(true);
    }
    grid->RunTimerTick();

    DeletingPrompt prompt;
    // While the message is up, every object is deselected and destroyed.
    prompt.whileShown = [&] {
        for (const auto& s : stations)
            s->SetSelected(false);
        stations.clear();
    };
    Edit("Name", wxVariant("Longer"));
    for (Station* s : three)
        EXPECT_EQ(s->m_Name.GetValue(), "Long");
    // No message was shown while Edit ran; only the flush shows it, after all three objects
    // already hold "Long".
    EXPECT_TRUE(prompt.shown.empty()) << "told only once the edit is through";
    bxtest::FlushPendingEvents();
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_TRUE(prompt.shown[0].message.Contains("at most 4 characters")) << prompt.shown[0].message;
    // Empty stations shows the hook ran while the message was up, so the objects went only after
    // the edit was through.
    EXPECT_TRUE(stations.empty());
}

TEST_F(PropertyGridTest, ObjectsLackingTheRowArePassedOverAndOwnersHearFlaggedChanges)
{
    WiredStation* wired = Make<WiredStation>("Wired");
    wired->m_Serial.SetFlag(bxPROPERTY_NOTIFY_OWNER);
    wired->SetSelected(true);
    grid->RunTimerTick();
    // A second object without the row joins after the rows were built.
    Station* plain = Make("Plain");
    // The plain object joins without a tick, so the rows built for the wired object alone, Serial
    // among them, stay on show.
    plain->SetSelected(true);

    // The edit reaches only the object that has the row: one owner notice under the full name
    // "HardwareSerial", none for the plain object, and a one-entry undo step.
    Edit("Serial", wxVariant("S-9"));
    EXPECT_EQ(wired->m_Serial.GetValue(), "S-9");
    EXPECT_EQ(wired->ownerNotices, std::vector<wxString>{"HardwareSerial"});
    EXPECT_TRUE(plain->ownerNotices.empty());
    ASSERT_EQ(undo.GetUndoList().size(), 1u);
    EXPECT_EQ(undo.GetUndoList().front().size(), 1u);
}

TEST_F(PropertyGridTest, ChangesFromElsewhereReachTheRows)
{
    Station* a = Make("Alpha");
    Station* b = Make("Bravo");
    a->SetSelected(true);
    b->SetSelected(true);
    grid->RunTimerTick();
    const unsigned rebuilds = grid->GetRebuildCount();
    // A controller other than the grid, used as the notices' sender so the grid treats them as
    // changes from elsewhere.
    bxUndoController other;

    // A notice with a text refreshes the values without a rebuild.
    a->m_Level.SetValue(8);
    // Both objects are now at 8, and each notice names the property by text, so the tick refreshes
    // the row's value without a rebuild.
    b->m_Level.SetValue(8);
    a->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 2, "Level"));
    b->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 2, "Level"));
    grid->RunTimerTick();
    EXPECT_EQ(grid->GetRebuildCount(), rebuilds);
    EXPECT_EQ(Row("Level")->GetValue().GetLong(), 8);
    // After the refresh the object is no longer marked as changed.
    EXPECT_FALSE(a->IsChanged());

    // Levels 8 and 3 now differ, so the refreshed row loses its value.
    b->m_Level.SetValue(3);
    b->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 2, "Level"));
    grid->RunTimerTick();
    EXPECT_TRUE(Row("Level")->IsValueUnspecified()) << "the values now differ";

    // An empty text (an undo, a redo) asks for a rebuild at the next tick.
    b->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 2));
    // Unlike a notice with a text, one with an empty text only sets a request; the rebuild waits
    // for the tick.
    EXPECT_TRUE(grid->IsRebuildRequested());
    grid->RunTimerTick();
    EXPECT_EQ(grid->GetRebuildCount(), rebuilds + 1);

    // Nor does the grid's own notice, delivered late, count as a change from elsewhere.
    a->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, grid, 2));
    // An empty notice sent by the grid itself sets no request.
    EXPECT_FALSE(grid->IsRebuildRequested());
}

// Objects whose texts the grid counts as the same value ("8" and "8.0" are
// one number) but read differently: changed elsewhere together, the row
// shows the text of the last changed object in the grid's order, as the
// row would after taking each change in turn.
TEST_F(PropertyGridTest, ARowTakesTheLastChangedObjectsTextAmongEqualValues)
{
    struct Case
    {
        const char* what;
        const char* first;
        const char* second;
        const char* shown;
    };
    // In each case the two texts compare equal as values, yet the row is expected to show the
    // second object's text, the last one in grid order.
    const Case cases[] = {
        {"the second reads longer", "8", "8.0", "8.0"},
        {"the first reads longer", "8.0", "8", "8"},
        {"three forms of one number", "08", "8.00", "8.00"},
    };
    bxUndoController other;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        stations.clear();
        // Both objects are named "5", so the first build shows the one text "5" rather than no
        // value.
        Station* a = Make("5");
        Station* b = Make("5");
        a->SetSelected(true);
        b->SetSelected(true);
        grid->RunTimerTick();
        ASSERT_EQ(Row("Name")->GetValueAsString(), "5");
        a->m_Name.SetValue(c.first);
        b->m_Name.SetValue(c.second);
        // The grid's comparison must find the two texts equal; otherwise the row would show no
        // value and the case would check nothing.
        ASSERT_EQ(a->m_Name.Compare(&b->m_Name), 0) << "the grid would show <..>";
        a->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 1, "Name"));
        b->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 1, "Name"));
        grid->RunTimerTick();
        EXPECT_EQ(Row("Name")->GetValueAsString(), c.shown);
    }
}

// Two objects at levels 5 and 8 show "<..>"; another editor changes one of
// them. The row shows a value only once both hold the same.
TEST_F(PropertyGridTest, AMixedRowStaysMixedWhileTheValuesDiffer)
{
    struct Case
    {
        bool first; // which object changes
        int level;
        const char* shown;
    };
    // Starting from 5 and 8: the second going to 9, or the first to 9 or 2, leaves the values
    // apart. The second going to 5, or the first to 8, makes them equal, and the row shows that
    // value.
    const Case cases[] = {
        {false, 9, "<..>"}, {true, 9, "<..>"}, {true, 2, "<..>"}, {false, 5, "5"}, {true, 8, "8"},
    };
    bxUndoController other;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.first ? "first" : "second") << " to " << c.level);
        stations.clear();
        Station* a = Make("Alpha", 5);
        Station* b = Make("Bravo", 8);
        a->SetSelected(true);
        b->SetSelected(true);
        grid->RunTimerTick();
        ASSERT_TRUE(Row("Level")->IsValueUnspecified());

        Station* changed = c.first ? a : b;
        changed->m_Level.SetValue(c.level);
        changed->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 2, "Level"));
        grid->RunTimerTick();
        // The expected text is "<..>" for a row without a value, else the row's own text.
        EXPECT_EQ(Row("Level")->IsValueUnspecified() ? wxString("<..>") : Row("Level")->GetValueAsString(),
                  wxString(c.shown));
        // The refresh from elsewhere leaves the changed object unmarked.
        EXPECT_FALSE(changed->IsChanged());
    }
}

// A change from elsewhere that disables or enables a property (a device
// going offline) reaches its row without a rebuild, with one object shown
// or with several that agree.
TEST_F(PropertyGridTest, RowsFollowAChangeOfTheDisabledFlag)
{
    bxUndoController other;
    for (int shown : {1, 2})
    {
        SCOPED_TRACE(testing::Message() << shown << " shown");
        stations.clear();
        std::vector<Station*> objects;
        for (int i = 0; i < shown; ++i)
        {
            objects.push_back(Make(wxString::Format("S%d", i), 5));
            objects.back()->SetSelected(true);
        }
        grid->RunTimerTick();
        const unsigned rebuilds = grid->GetRebuildCount();
        ASSERT_TRUE(Row("Level")->IsEnabled());
        // Each round raises the level by one, to 6, 7 and 8, while the flag goes disabled,
        // enabled, disabled.
        int level = 5;
        for (bool disabled : {true, false, true})
        {
            ++level;
            for (Station* object : objects)
            {
                // SetFlags replaces all of the property's flags, so 0 clears the disabled flag.
                object->m_Level.SetFlags(disabled ? bxPROPERTY_DISABLED : 0);
                object->m_Level.SetValue(level);
                object->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 2, "Level"));
            }
            grid->RunTimerTick();
            // The row's enabled state and value follow each round, and the rebuild count checked
            // after the rounds does not move.
            EXPECT_EQ(Row("Level")->IsEnabled(), !disabled) << "level " << level;
            EXPECT_EQ(Row("Level")->GetValue().GetLong(), level);
        }
        EXPECT_EQ(grid->GetRebuildCount(), rebuilds);
    }
}

TEST_F(PropertyGridTest, DestroyedObjectLeavesTheGrid)
{
    Station* a = Make("Alpha");
    Station* b = Make("Bravo");
    a->SetSelected(true);
    b->SetSelected(true);
    grid->RunTimerTick();

    // Erasing the owning pointer destroys Alpha while it is shown; the grid's object list drops it
    // at once, before any tick.
    stations.erase(stations.begin()); // destroys Alpha while shown
    ASSERT_EQ(grid->GetObjects().size(), 1u);
    EXPECT_EQ(grid->GetObjects()[0], b);
    // The tick rebuilds the rows from Bravo alone, so Name shows a value again.
    grid->RunTimerTick();
    EXPECT_EQ(Row("Name")->GetValueAsString(), "Bravo");
}

TEST_F(PropertyGridTest, ExpandedStateIsKeptInTheObjects)
{
    Station* a = Make("Alpha");
    Station* b = Make("Bravo");
    a->SetSelected(true);
    b->SetSelected(true);
    grid->RunTimerTick();

    // A collapse event sent through the grid's handler is written into the category of every shown
    // object.
    wxPropertyGridEvent collapsed(wxEVT_PG_ITEM_COLLAPSED, grid->GetId());
    collapsed.SetProperty(Row("General"));
    grid->GetEventHandler()->ProcessEvent(collapsed);
    EXPECT_FALSE(a->m_General.GetExpanded());
    EXPECT_FALSE(b->m_General.GetExpanded());
    b->Notify(bxNotification(bxEVT_PROPERTY_CHANGED)); // someone else asks for a rebuild
    grid->RunTimerTick();
    // The rebuild reads the expanded state back from the objects, so the row stays collapsed.
    EXPECT_FALSE(Row("General")->IsExpanded()) << "the state survives the rebuild";

    wxPropertyGridEvent expanded(wxEVT_PG_ITEM_EXPANDED, grid->GetId());
    expanded.SetProperty(Row("General"));
    grid->GetEventHandler()->ProcessEvent(expanded);
    EXPECT_TRUE(a->m_General.GetExpanded());
    EXPECT_TRUE(b->m_General.GetExpanded());
}

TEST_F(PropertyGridTest, GridGoingFirstLeavesObjectsUnobserved)
{
    // This object is owned here rather than by stations, so TearDown does not touch it and it
    // outlives the grid.
    auto survivor = std::make_unique<Station>(grid, "Survivor");
    survivor->SetSelected(true);
    ASSERT_TRUE(survivor->HasEventHandler(grid));
    // The object is detached from the grid before the grid goes; its handler list is then expected
    // to be empty.
    survivor->SetSelectionContainer(nullptr);
    grid->Destroy(); // a child window goes at once
    // Null, so that TearDown, which then has only the frame to destroy, does not reach the
    // destroyed grid.
    grid = nullptr;
    EXPECT_TRUE(survivor->GetEventHandlers().empty());
    // With no handlers left, this notice must not reach the freed grid.
    survivor->Notify(bxNotification(bxEVT_PROPERTY_CHANGED)); // reaches no dead grid
}

// A grid that counts the repaints of its rows: the ones it asks for row by
// row, and the paint events that reach its window.
class CountingGrid : public bxPropertyGrid
{
public:
    explicit CountingGrid(wxWindow* parent) : bxPropertyGrid(parent, wxID_ANY)
    {
        // Counts each paint event and skips it, so the grid still paints.
        Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
    }
    // Counts refreshes per row name, then refreshes as usual.
    void RefreshProperty(wxPGProperty* row) override
    {
        ++rowRefreshes[row->GetName()];
        bxPropertyGrid::RefreshProperty(row);
    }
    // The largest count among the rows, or 0 when no row was refreshed.
    int MostRefreshesOfOneRow() const
    {
        int most = 0;
        for (const auto& entry : rowRefreshes)
            most = std::max(most, entry.second);
        return most;
    }
    void ResetCounts()
    {
        rowRefreshes.clear();
        paints = 0;
    }

    std::map<wxString, int> rowRefreshes;
    int paints = 0;
};

class CountedRefreshTest : public PropertyGridTest
{
protected:
    // Replaces the grid the base built with a counting one in the same frame. The timer stop and
    // the undo controller are set again because they belonged to the replaced grid.
    void SetUp() override
    {
        PropertyGridTest::SetUp();
        grid->Destroy();
        counting = new CountingGrid(frame);
        grid = counting;
        grid->GetRebuildTimer().Stop();
        grid->m_UndoController = &undo;
        // A size event lays the new grid out in the frame, so it has a size to paint.
        frame->SendSizeEvent();
    }
    CountingGrid* counting = nullptr;
};

// With every user of a full show selected, an edit made elsewhere (a
// channel table, an undo) reaches the grid as a change of every shown
// object, and after a load every property still carries its modified flag.
// The refresh sets and repaints each row once from the merged value, not
// once per object, and the rows show what the objects hold.
TEST_F(CountedRefreshTest, ARefreshRepaintsEachRowOnceHoweverManyObjectsChanged)
{
    struct Case
    {
        const char* what;
        int objects;
        int oddOne; // the object whose level differs from the others; -1: none
        const char* level;
    };
    // Thousands of objects make a per-object refresh show in the counts. The odd one out sits last
    // or second, to check that the merge finds it wherever it is.
    const Case cases[] = {
        {"3000 alike", 3000, -1, "7"},
        {"3000, the last one differs", 3000, 2999, "<..>"},
        {"3000, the second one differs", 3000, 1, "<..>"},
        {"300 alike", 300, -1, "7"},
    };
    bxUndoController other;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        stations.clear();
        for (int i = 0; i < c.objects; ++i)
            Make(wxString::Format("S%d", i), 5)->SetSelected(true);
        grid->RunTimerTick();
        ASSERT_EQ(grid->GetObjects().size(), static_cast<size_t>(c.objects));
        // Events queued by the build are flushed before the counts are reset, so only the refresh
        // is counted.
        bxtest::FlushPendingEvents();

        for (int i = 0; i < c.objects; ++i)
        {
            Station* s = stations[static_cast<size_t>(i)].get();
            // Every object goes to 7 except the odd one, which goes to 3 and leaves the merged row
            // without a value.
            s->m_Level.SetValue(i == c.oddOne ? 3 : 7);
            for (bxProperty* property : *s->GetProperties())
                property->SetModified(true); // as after a load
            // One notice per object: up to 3000 notices that the single tick below must fold into
            // one refresh per row.
            s->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, &other, 2, "Level"));
        }
        counting->ResetCounts();
        grid->RunTimerTick();
        bxtest::FlushPendingEvents();

        // Each row is refreshed at most once across all the notices.
        EXPECT_LE(counting->MostRefreshesOfOneRow(), 1);
        // Each row once at most, and the grid as a whole a few times over.
        int rows = 0;
        // Every row counts, categories included, toward the bound for paint events.
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            ++rows;
        EXPECT_LE(counting->paints, 2 * rows) << "paint events";
        EXPECT_EQ(Row("Level")->IsValueUnspecified() ? wxString("<..>") : Row("Level")->GetValueAsString(),
                  wxString(c.level));
        // The names S0, S1 and so on all differ, so Name has no value; Locked is false everywhere.
        EXPECT_TRUE(Row("Name")->IsValueUnspecified());
        EXPECT_EQ(Row("Locked")->GetValue().GetBool(), false);
        for (const auto& s : stations)
        {
            // The refresh leaves no object marked as changed and clears the Level property's
            // modified flag.
            EXPECT_FALSE(s->IsChanged());
            EXPECT_FALSE(s->m_Level.IsModified());
        }
        // Deselecting all and ticking empties the grid before the next pass clears stations and
        // destroys the objects.
        for (const auto& s : stations)
            s->SetSelected(false);
        grid->RunTimerTick();
    }
}

TEST(PropertyGridClass, IsCreatableByName)
{
    // Created by class name through wx class info, with no parent window.
    wxObject* made = wxCreateDynamicObject("bxPropertyGrid");
    ASSERT_NE(made, nullptr);
    auto* grid = wxDynamicCast(made, bxPropertyGrid);
    ASSERT_NE(grid, nullptr);
    // A new grid has a rebuild requested, a rebuild timer not running and no undo controller.
    EXPECT_TRUE(grid->IsRebuildRequested());
    EXPECT_FALSE(grid->GetRebuildTimer().IsRunning());
    EXPECT_EQ(grid->m_UndoController, nullptr);
    // Deleted directly, as there is no parent window to own it.
    delete grid;
}

} // namespace
