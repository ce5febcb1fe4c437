// The filter field in a real window: typing, suggestion keys, Enter, the
// delay and the history.
#include "library/dataview/filtercombo.h"
#include "tests/library/dataview/listobjects.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <memory>
#include <vector>

namespace
{
// Lets the event loop run for a while, so that the field's timer can fire.
void RunFor(long ms)
{
    wxStopWatch watch;
    while (watch.Time() < ms)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

// Runs the event loop until the condition holds (at most a few seconds, so
// a slow machine does not fail the timing) and says whether it did.
template <class Condition>
bool RunUntil(Condition done, long limitMs = 5000)
{
    wxStopWatch watch;
    while (!done() && watch.Time() < limitMs)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return done();
}

// The parent view: applies the filter each time it is told to.
class ParentPanel : public wxPanel
{
public:
    explicit ParentPanel(wxWindow* parent) : wxPanel(parent)
    {
        Bind(bxEVT_FILTER_CHANGED, [this](wxCommandEvent& event) {
            senders.push_back(event.GetEventObject());
            if (control)
            {
                applied.push_back(control->GetFilterText());
                passed.push_back(control->GetFiltered()->size());
            }
        });
        Bind(bxEVT_FILTER_ENTER, [this](wxCommandEvent& event) { entered.push_back(event.GetString()); });
    }
    bxFilterComboCtrl* control = nullptr;
    std::vector<wxObject*> senders;
    std::vector<wxString> applied;
    std::vector<size_t> passed;
    std::vector<wxString> entered;
};

class FilterComboTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* names[] = {"Anna", "Bob", "Nathan", "Carl"};
        for (int i = 0; i < 4; ++i)
        {
            auto object = std::make_unique<bxtest::Person>(wxString::Format("%d", i + 1), names[i]);
            object->AddEventHandler(&selections);
            list.push_back(object.get());
            objects.push_back(std::move(object));
        }
        frame = new wxFrame(nullptr, wxID_ANY, "filter", wxDefaultPosition, wxSize(400, 200));
        parent = new ParentPanel(frame);
    }
    void TearDown() override
    {
        frame->Destroy();
        bxtest::FlushPendingEvents();
    }

    void Make(const wxString& base = wxString(), bool refresh = false, bool complete = true)
    {
        control = new bxFilterComboCtrl(parent, 77, &list, base, complete, refresh);
        // Property names carry their category.
        control->AddColumn("Name", "GenericName");
        control->AddColumn("ID", "GenericID");
        control->AddColumn("Nickname", "GenericNickname");
        parent->control = control;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(control, 0, wxEXPAND);
        parent->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        text()->SetFocus();
    }
    wxTextCtrl* text() { return control->GetTextCtrl(); }

    // What a key press does before the field itself sees it.
    bool Press(int key, bool alt = false, bool shift = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_altDown = alt;
        event.m_shiftDown = shift;
        event.SetEventObject(text());
        event.SetId(text()->GetId());
        text()->GetEventHandler()->ProcessEvent(event);
        return event.GetSkipped();
    }
    void Type(const wxString& chars) { text()->WriteText(chars); }
    // Types and waits for the delay to pass.
    void TypeAndSettle(const wxString& chars)
    {
        Type(chars);
        Settle();
    }
    // Waits for the delay to run out.
    void Settle() { ASSERT_TRUE(RunUntil([this] { return !control->IsDelayPending(); })); }
    wxColour ColourAt(long position)
    {
        wxTextAttr attr;
        text()->GetStyle(position, attr);
        return attr.GetTextColour();
    }

    bxtest::EventRecorder selections; // outlives the objects it observes
    std::vector<std::unique_ptr<bxtest::Person>> objects;
    bxObjectWithPropertiesPool list;
    wxFrame* frame = nullptr;
    ParentPanel* parent = nullptr;
    bxFilterComboCtrl* control = nullptr;
};
}

TEST_F(FilterComboTest, TypingShowsAGreySuggestionAndAppliesOnlyTheTypedLetters)
{
    Make("ID>1");
    TypeAndSettle("na");
    EXPECT_EQ(text()->GetValue(), "name");
    EXPECT_EQ(text()->GetInsertionPoint(), 2);
    EXPECT_EQ(ColourAt(0), *wxBLACK);
    EXPECT_EQ(ColourAt(3), *wxLIGHT_GREY);
    ASSERT_EQ(parent->applied.size(), 1u);
    EXPECT_EQ(parent->applied[0], "na,ID>1");
    EXPECT_EQ(parent->senders[0], control);
    EXPECT_EQ(parent->passed[0], 1u); // Nathan; Anna has ID 1
}

TEST_F(FilterComboTest, RightAcceptsAndLeftRejectsTheSuggestion)
{
    Make();
    TypeAndSettle("na");
    EXPECT_TRUE(Press(WXK_RIGHT)); // passes on to move the caret
    EXPECT_EQ(text()->GetValue(), "name");
    EXPECT_EQ(text()->GetInsertionPoint(), 4);
    EXPECT_EQ(ColourAt(3), *wxBLACK);
    ASSERT_EQ(parent->applied.size(), 2u);
    EXPECT_EQ(parent->applied[1], "name");
    EXPECT_EQ(parent->senders[1], text());

    text()->ChangeValue("");
    TypeAndSettle("i");
    ASSERT_EQ(text()->GetValue(), "iD");
    EXPECT_FALSE(Press(WXK_LEFT));
    EXPECT_EQ(text()->GetValue(), "i");
    EXPECT_EQ(text()->GetInsertionPoint(), 0);
    EXPECT_TRUE(control->GetSuggestion().empty());
    EXPECT_EQ(parent->applied.back(), "i");
    EXPECT_EQ(parent->senders.back(), text());
}

TEST_F(FilterComboTest, UpAndDownPickTheCandidateOfTheNextCompletion)
{
    Make(wxString(), true);
    TypeAndSettle("n");
    ASSERT_EQ(text()->GetValue(), "name");
    const size_t applied = parent->applied.size();
    EXPECT_FALSE(Press(WXK_UP));
    Settle(); // the text did not change: nothing is applied
    EXPECT_EQ(parent->applied.size(), applied);
    EXPECT_EQ(text()->GetValue(), "name");

    wxCommandEvent refresh(wxEVT_BUTTON, bxFilterComboCtrl::ID_REFRESH);
    control->GetRefreshButton()->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(text()->GetValue(), "nickname");
    EXPECT_EQ(parent->applied.back(), "n");

    Press(WXK_DOWN); // back to the first
    control->GetRefreshButton()->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(text()->GetValue(), "name");
    Press(WXK_DOWN); // from the first to the last
    control->GetRefreshButton()->GetEventHandler()->ProcessEvent(refresh);
    EXPECT_EQ(text()->GetValue(), "nickname");
}

TEST_F(FilterComboTest, AltEnterSelectsEveryPassingObjectOnce)
{
    Make();
    TypeAndSettle("a"); // Anna, Nathan, Carl
    Press(WXK_LEFT);    // keep "a" only: the filter stays "a"
    selections.Clear();
    EXPECT_FALSE(Press(WXK_RETURN, true));
    EXPECT_EQ(parent->senders.back(), text());
    EXPECT_EQ(selections.Count(bxEVT_OBJECT_SELECTED), 3u);
    EXPECT_TRUE(objects[0]->IsSelected());
    EXPECT_FALSE(objects[1]->IsSelected());
    // The next application selects nothing more.
    control->GetFiltered();
    EXPECT_EQ(selections.Count(bxEVT_OBJECT_SELECTED), 3u);
}

// Alt+Enter right after a key: what gets selected is what the field shows,
// not what the last applied step saw.
TEST_F(FilterComboTest, AltEnterBeforeTheDelaySelectsWhatTheFieldShows)
{
    Make();
    TypeAndSettle("a"); // Anna, Nathan, Carl
    Type("n");          // "an": Anna and Nathan, not applied yet
    ASSERT_TRUE(control->IsDelayPending());
    selections.Clear();
    EXPECT_FALSE(Press(WXK_RETURN, true));
    EXPECT_FALSE(control->IsDelayPending());
    EXPECT_EQ(parent->applied.back(), "an");
    EXPECT_EQ(selections.Count(bxEVT_OBJECT_SELECTED), 2u);
    EXPECT_TRUE(objects[0]->IsSelected());
    EXPECT_TRUE(objects[2]->IsSelected());
    EXPECT_FALSE(objects[3]->IsSelected()); // Carl has "a" but not "an"
    const size_t applied = parent->applied.size();
    RunFor(400); // nothing is left waiting
    EXPECT_EQ(parent->applied.size(), applied);
}

TEST_F(FilterComboTest, ShiftEnterSendsTheTextUpToTheCaret)
{
    Make();
    TypeAndSettle("na");
    const size_t applied = parent->applied.size();
    EXPECT_FALSE(Press(WXK_RETURN, false, true));
    ASSERT_EQ(parent->entered.size(), 1u);
    EXPECT_EQ(parent->entered[0], "na");
    EXPECT_EQ(parent->applied.size(), applied);
    EXPECT_TRUE(control->GetHistory().empty());
}

TEST_F(FilterComboTest, EnterRecordsTheTypedPartWithoutABreak)
{
    Make();
    TypeAndSettle("na"); // "name" with the caret after "na"
    EXPECT_FALSE(Press(WXK_RETURN));
    EXPECT_EQ(text()->GetValue(), "name");
    ASSERT_EQ(control->GetHistory().size(), 1u);
    EXPECT_EQ(control->GetHistory()[0], "na");

    // Enter before the delay: the pending step runs first, once.
    text()->ChangeValue("");
    Type("bo");
    ASSERT_TRUE(control->IsDelayPending());
    const size_t applied = parent->applied.size();
    Press(WXK_RETURN);
    EXPECT_FALSE(control->IsDelayPending());
    EXPECT_EQ(control->GetHistory()[0], "bo");
    EXPECT_EQ(parent->applied.size(), applied + 1);
    RunFor(400);
    EXPECT_EQ(parent->applied.size(), applied + 1);

    // A line break that reaches the text anyway ends the filter.
    text()->ChangeValue("");
    text()->SetInsertionPointEnd();
    Type("Carl\n");
    // The break goes once the insertion is over.
    EXPECT_TRUE(RunUntil([this] { return !text()->GetValue().EndsWith("\n"); }));
    EXPECT_EQ(text()->GetValue(), "Carl");
    EXPECT_EQ(control->GetHistory()[0], "Carl");
}

TEST_F(FilterComboTest, OneApplicationAfterTheLastKeyAndNoneWithoutChange)
{
    Make();
    for (const char* c : {"c", "a", "r"})
    {
        Type(c);
        RunFor(60);
    }
    EXPECT_TRUE(parent->applied.empty());
    Settle();
    ASSERT_EQ(parent->applied.size(), 1u);
    EXPECT_EQ(parent->applied[0], "car");
    EXPECT_EQ(parent->passed[0], 1u);
    // A change event without a change (the caret moved) applies nothing.
    wxCommandEvent same(wxEVT_TEXT, bxFilterComboCtrl::ID_TEXT);
    same.SetEventObject(text());
    text()->GetEventHandler()->ProcessEvent(same);
    EXPECT_TRUE(control->IsDelayPending());
    Settle();
    EXPECT_EQ(parent->applied.size(), 1u);
}

TEST_F(FilterComboTest, BlankFieldPassesEveryObject)
{
    Make();
    TypeAndSettle("   ");
    ASSERT_EQ(parent->applied.size(), 1u);
    EXPECT_EQ(parent->applied[0], "");
    EXPECT_EQ(parent->passed[0], 4u);
}

TEST_F(FilterComboTest, HistoryPickFillsTheFieldAndAppliesAtOnce)
{
    Make();
    control->AddToHistory("ID>2");
    control->AddToHistory("Name=Bob");
    wxListViewComboPopup* popup = control->GetHistoryPopup();
    ASSERT_EQ(popup->GetItemCount(), 2);
    EXPECT_EQ(popup->GetItemText(0), "Name=Bob");

    // The popup's pick, as a click on its second row sends it (the combo
    // lets clicks through only while the popup is open).
    popup->Select(1);
    ASSERT_EQ(popup->GetFirstSelected(), 1);
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(popup);
    popup->OnLeftDown(click);
    EXPECT_EQ(popup->GetPicked(), 1);

    EXPECT_EQ(text()->GetValue(), "ID>2");
    EXPECT_EQ(control->GetHistory()[0], "ID>2");
    EXPECT_EQ(popup->GetItemText(0), "ID>2");
    ASSERT_EQ(parent->applied.size(), 1u);
    EXPECT_EQ(parent->applied[0], "ID>2");
    EXPECT_EQ(parent->passed[0], 2u);
    EXPECT_EQ(parent->senders[0], control);
}

TEST_F(FilterComboTest, HistoryButtonOpensTheListOfPastFilters)
{
    Make();
    control->AddToHistory("Name=Anna");
    wxCommandEvent press(wxEVT_BUTTON, bxFilterComboCtrl::ID_HISTORY_BUTTON);
    control->GetHistoryButton()->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(RunUntil([this] { return control->GetHistoryCombo()->IsPopupShown(); }, 2000));
    EXPECT_EQ(control->GetHistoryPopup()->GetColumnWidth(0), control->GetClientSize().GetWidth() - 25);
    control->GetHistoryCombo()->Dismiss();
    EXPECT_TRUE(RunUntil([this] { return !control->GetHistoryCombo()->IsPopupShown(); }, 2000));
}

// With no past filter, "v" opens no box: an empty one would offer nothing
// and would not close on Escape.
TEST_F(FilterComboTest, HistoryButtonWithoutHistoryOpensNoBox)
{
    Make();
    ASSERT_TRUE(control->GetHistory().empty());
    wxCommandEvent press(wxEVT_BUTTON, bxFilterComboCtrl::ID_HISTORY_BUTTON);
    control->GetHistoryButton()->GetEventHandler()->ProcessEvent(press);
    EXPECT_FALSE(RunUntil([this] { return control->GetHistoryCombo()->IsPopupShown(); }, 500));
    if (control->GetHistoryCombo()->IsPopupShown())
        control->GetHistoryCombo()->Dismiss();
}

// The history box opened by a real click on "v" closes again with a real
// Escape, and picks nothing: the operator who opened it by mistake is not
// left with a box that only a click elsewhere takes away.
TEST_F(FilterComboTest, RealEscapeClosesTheHistoryBox)
{
    Make();
    frame->Raise();
    RunFor(200);
    control->AddToHistory("Name=Anna");
    control->AddToHistory("ID>2");
    wxButton* button = control->GetHistoryButton();
    wxUIActionSimulator input;
    input.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
    RunFor(100);
    input.MouseClick();
    if (!RunUntil([this] { return control->GetHistoryCombo()->IsPopupShown(); }, 2000))
        GTEST_SKIP() << "the display did not take the click";
    RunFor(200);
    input.Char(WXK_ESCAPE);
    const bool closed = RunUntil([this] { return !control->GetHistoryCombo()->IsPopupShown(); }, 2000);
    if (!closed)
        control->GetHistoryCombo()->Dismiss();
    EXPECT_TRUE(closed) << "Escape left the history box open";
    RunFor(100);
    EXPECT_TRUE(parent->applied.empty()) << "Escape picked a past filter";
    EXPECT_EQ(text()->GetValue(), "");
}

// Real key presses through the display server: the field's own key
// handling must not add a line break either.
TEST_F(FilterComboTest, RealKeysTypeCompleteAndEnterWithoutABreak)
{
    Make();
    frame->Raise();
    text()->SetFocus();
    RunFor(200);
    if (wxWindow::FindFocus() != text())
        GTEST_SKIP() << "the display gives the field no keyboard focus";
    wxUIActionSimulator keys;
    keys.Text("na");
    ASSERT_TRUE(RunUntil([this] { return text()->GetValue() == "name" && !control->IsDelayPending(); }));
    EXPECT_EQ(text()->GetInsertionPoint(), 2);
    keys.Char(WXK_RETURN);
    RunFor(200);
    EXPECT_EQ(text()->GetValue(), "name");
    ASSERT_EQ(control->GetHistory().size(), 1u);
    EXPECT_EQ(control->GetHistory()[0], "na");
    keys.Char(WXK_RIGHT);
    ASSERT_TRUE(RunUntil([this] { return parent->applied.size() >= 2; }, 2000));
    EXPECT_EQ(parent->applied.back(), "name");
}

// Delete or Backspace with only the grey suggestion after the caret takes
// the suggestion away and applies what was typed; no letter goes.
TEST_F(FilterComboTest, RealDeleteAndBackspaceRemoveOnlyTheSuggestion)
{
    Make();
    frame->Raise();
    text()->SetFocus();
    RunFor(200);
    if (wxWindow::FindFocus() != text())
        GTEST_SKIP() << "the display gives the field no keyboard focus";
    wxUIActionSimulator keys;
    keys.Text("na");
    ASSERT_TRUE(RunUntil([this] { return text()->GetValue() == "name" && !control->IsDelayPending(); }));
    struct Step
    {
        int key;
        const char* shown;   // the field once the delay has passed
        const char* applied; // the last filter applied
    };
    const Step steps[] = {
        {WXK_DELETE, "na", "na"},   // the grey "me" goes
        {WXK_BACK, "name", "n"},    // no suggestion: the "a" goes, "n" completes again
        {WXK_BACK, "n", "n"},       // the grey "ame" goes, the "n" stays
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "key " << step.key << " to " << step.shown);
        keys.Char(step.key);
        RunUntil([&] { return text()->GetValue() == step.shown && !control->IsDelayPending(); }, 2000);
        RunFor(400); // a change held for the delay would show by now
        EXPECT_EQ(text()->GetValue(), wxString(step.shown));
        ASSERT_FALSE(parent->applied.empty());
        EXPECT_EQ(parent->applied.back(), wxString(step.applied));
        EXPECT_EQ(control->GetFilterText(), wxString(step.applied));
        EXPECT_EQ(ColourAt(0), *wxBLACK);
    }
    EXPECT_EQ(text()->GetInsertionPoint(), 1);
    for (const wxString& applied : parent->applied)
        EXPECT_NE(applied, "nae");
}

TEST_F(FilterComboTest, EditingInsideTheTextKeepsWhatFollowsTheCaret)
{
    Make();
    TypeAndSettle("na"); // "na" + grey "me"
    text()->SetInsertionPoint(1);
    TypeAndSettle("x"); // "nxame", caret after the x
    EXPECT_EQ(text()->GetValue(), "nxame");
    EXPECT_EQ(text()->GetInsertionPoint(), 2);
    EXPECT_EQ(ColourAt(4), *wxBLACK);
    EXPECT_EQ(parent->applied.back(), "nxame");
    EXPECT_TRUE(control->GetSuggestion().empty());
}

TEST_F(FilterComboTest, WithoutCompletionTheWholeTextIsApplied)
{
    Make(wxString(), false, false);
    TypeAndSettle("na");
    EXPECT_EQ(text()->GetValue(), "na");
    EXPECT_EQ(parent->applied.back(), "na");
    text()->SetInsertionPoint(0);
    TypeAndSettle("n"); // "nna" with the caret after the first n
    EXPECT_EQ(text()->GetValue(), "nna");
    EXPECT_EQ(parent->applied.back(), "nna");
}

// The field is one line of its font high, whatever the font size the
// desktop sets (the test runs again with a larger one): the text view's
// line pitch and the field's frame (a pixel above and below) fit, so the
// descenders of typed text are not cut off.
TEST_F(FilterComboTest, TheFieldHoldsALineOfItsFont)
{
    Make();
    // Two lines, to measure the pitch from one line to the next.
    text()->ChangeValue("Hg\nHg");
    for (int i = 0; i < 10; ++i)
        wxTheApp->Yield(true);
    const int pitch = text()->PositionToCoords(3).y - text()->PositionToCoords(0).y;
    text()->ChangeValue(wxString());
    ASSERT_GE(pitch, text()->GetCharHeight());
    EXPECT_GE(text()->GetSize().y, pitch + 2) << "a line of " << pitch << " pixels";
    // The buttons beside the field are as high as the field.
    for (wxWindow* child : control->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child))
        {
            EXPECT_EQ(button->GetSize().y, text()->GetSize().y) << button->GetLabel();
        }
}
