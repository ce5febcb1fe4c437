// Every question the program asks closes on a real Escape with its
// cancelling answer, and a Return pressed after it (meant for whatever the
// operator does next) answers nothing.
#include "common/confirmdialog.h"
#include "common/devicehandling.h"
#include "common/groupwizard.h"
#include "common/loadlastshowdialog.h"
#include "common/sliderdialog.h"
#include "common/stringdialog.h"
#include "common/userwizard.h"
#include "library/widgets/messageboxprompt.h"
#include "tests/common/orvaneobjects/globalpools.h"
#include "tests/support/xwindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// The toolkit's own message box is not a window the test can see through
// the toolkit's classes; it is found among GTK's windows, looked up in the
// toolkit already loaded so that the test needs no GTK headers.
struct GList
{
    void* data;
    GList* next;
    GList* prev;
};

void* ShownGtkMessageBox()
{
    using ListToplevels = GList* (*)();
    using IsMapped = int (*)(void*);
    using GetType = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using ListFree = void (*)(GList*);
    static auto list = reinterpret_cast<ListToplevels>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    static auto mapped = reinterpret_cast<IsMapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    static auto type = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_message_dialog_get_type"));
    static auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static auto free = reinterpret_cast<ListFree>(dlsym(RTLD_DEFAULT, "g_list_free"));
    if (!list || !mapped || !type || !isA || !free)
        return nullptr;
    void* found = nullptr;
    GList* windows = list();
    for (GList* w = windows; w && !found; w = w->next)
        if (isA(w->data, type()) && mapped(w->data))
            found = w->data;
    free(windows);
    return found;
}

// The title GTK has for the window, and its width.
wxString GtkTitle(void* window)
{
    using GetTitle = const char* (*)(void*);
    static auto title = reinterpret_cast<GetTitle>(dlsym(RTLD_DEFAULT, "gtk_window_get_title"));
    const char* text = title && window ? title(window) : nullptr;
    return text ? wxString::FromUTF8(text) : wxString();
}

int GtkWidth(void* window)
{
    using GetSize = void (*)(void*, int*, int*);
    static auto size = reinterpret_cast<GetSize>(dlsym(RTLD_DEFAULT, "gtk_window_get_size"));
    int width = 0;
    int height = 0;
    if (size && window)
        size(window, &width, &height);
    return width;
}

void EndGtkMessageBox(void* box)
{
    using Response = void (*)(void*, int);
    auto respond = reinterpret_cast<Response>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    if (box && respond)
        respond(box, -4); // as the close box
}

// One question: how it is asked (returning its answer), whether it holds
// the keys yet, how the test ends it should the keys not, and whether an
// answer is its cancelling one.
struct Question
{
    const char* what;
    std::function<int()> ask;
    std::function<bool()> ready;
    std::function<void()> end;
    std::function<bool(int)> cancelled;
};

constexpr int WATCHDOG_CODE = 4242;

// Asks the question while a timer acts as the operator: once the question
// holds the keys, a real Escape; a moment later, should it still be open,
// the Return the operator meant for what comes next; and should even that
// not end it, the test ends it itself.
int AskAndPressEscapeThenReturn(const Question& q)
{
    int ticks = 0;
    int escapedAt = -1;
    int readyFor = 0;
    wxTimer operatorHands;
    operatorHands.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        wxUIActionSimulator keys;
        if (escapedAt < 0)
        {
            readyFor = q.ready() ? readyFor + 1 : 0;
            if (readyFor >= 4) // held for 200 ms: shown, focused and drawn
            {
                escapedAt = ticks;
                keys.Char(WXK_ESCAPE);
            }
            else if (ticks > 100)
            {
                ADD_FAILURE() << "the question never took the keys";
                escapedAt = ticks;
            }
        }
        else if (ticks == escapedAt + 10)
            keys.Char(WXK_RETURN);
        else if (ticks == escapedAt + 60)
        {
            ADD_FAILURE() << "neither Escape nor Return ended the question";
            q.end();
        }
    });
    operatorHands.Start(50);
    const int answer = q.ask();
    operatorHands.Stop();
    // A Return still on its way belongs to this question, not the next.
    for (int i = 0; i < 20; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return answer;
}

// True once the keyboard focus is in the dialog.
bool HoldsTheKeys(wxWindow* dialog)
{
    wxWindow* focus = wxWindow::FindFocus();
    return dialog && focus && wxGetTopLevelParent(focus) == dialog;
}

struct QuestionsTest : bxtest::GlobalPoolsTest
{
};

TEST_F(QuestionsTest, EveryQuestionClosesOnEscapeAndAReturnAfterItAnswersNothing)
{
    wxDialog* open = nullptr;
    auto onOpen = [&open] { return HoldsTheKeys(open); };
    auto endOpen = [&open] {
        if (open && open->IsModal())
            open->EndModal(WATCHDOG_CODE);
    };
    auto messageBox = [](long style) {
        return [style] { return bxMessageBoxPrompt().ShowMessage("Save changes first?", "Question", style); };
    };
    auto onMessageBox = [] { return ShownGtkMessageBox() != nullptr; };
    auto endMessageBox = [] { EndGtkMessageBox(ShownGtkMessageBox()); };
    // A dialog of the program, asked modally (or through 'run'), known to
    // the hands while it is open.
    auto asked = [&open](wxDialog& dialog, const std::function<int()>& run = {}) {
        open = &dialog;
        const int answer = run ? run() : dialog.ShowModal();
        open = nullptr;
        return answer;
    };
    auto wizardRun = [](bxWizard& wizard) { return [&wizard] { return wizard.Run() ? 1 : 0; }; };
    const Question questions[] = {
        {"send question, a device selected",
         [&] {
             oxConfirmDialog dialog(nullptr, "Warning", "Send new config to devices");
             for (const oxSendButton& button : oxSendButtons(true))
                 dialog.AddButton(button.label, button.index, button.isDefault);
             return asked(dialog);
         },
         onOpen, endOpen, [](int answer) { return oxSendTargetFor(answer, true) == oxSendTarget::NOTHING; }},
        {"reload the last show",
         [&] {
             oxLoadLastShowDialog dialog(nullptr, wxID_ANY, "Gala.orv");
             return asked(dialog);
         },
         onOpen, endOpen, [](int answer) { return answer == wxID_NO; }},
        {"volume slider",
         [&] {
             oxSliderDialog dialog;
             dialog.Create(nullptr, "Volume", 3, 0, 10);
             return asked(dialog);
         },
         onOpen, endOpen, [](int answer) { return answer == wxID_CANCEL; }},
        {"text message",
         [&] {
             oxStringDialog dialog(nullptr, wxID_ANY, "Send Text Message", "Message", "", wxNO_BORDER);
             return asked(dialog);
         },
         onOpen, endOpen, [](int answer) { return answer == wxID_CANCEL; }},
        {"user wizard",
         [&] {
             std::unique_ptr<oxOrvaneUserWizard> wizard(new oxOrvaneUserWizard(nullptr, true));
             return asked(*wizard, wizardRun(*wizard));
         },
         onOpen, endOpen, [](int added) { return added == 0; }},
        {"group wizard",
         [&] {
             std::unique_ptr<oxOrvaneGroupWizard> wizard(new oxOrvaneGroupWizard(nullptr, false));
             return asked(*wizard, wizardRun(*wizard));
         },
         onOpen, endOpen, [](int added) { return added == 0; }},
        {"yes or no", messageBox(wxYES_NO | wxICON_QUESTION), onMessageBox, endMessageBox,
         [](int answer) { return answer != wxYES; }},
        {"yes, no or cancel", messageBox(wxYES_NO | wxCANCEL | wxICON_QUESTION), onMessageBox, endMessageBox,
         [](int answer) { return answer == wxCANCEL; }},
    };
    // On the operator's desktop, with a window manager that gives each
    // question the keyboard as it opens.
    bxtest::WindowManager manager;
    for (const Question& q : questions)
    {
        SCOPED_TRACE(q.what);
        const int answer = AskAndPressEscapeThenReturn(q);
        EXPECT_TRUE(q.cancelled(answer)) << "answered " << answer;
    }
}
// A message box shows its caption as its title, the toolkit's default one
// ("Message") too, and is wide enough for a window manager to show it whole
// in a bold face beside the bar's buttons. Widened for a long title, it
// stays centred on the main window the manager placed it over.
TEST_F(QuestionsTest, MessageBoxesShowTheirWholeTitle)
{
    const struct
    {
        const char* message;
        const char* caption;
        long style;
    } boxes[] = {
        {"Configration Needs to be saved before it can be send", "Message", wxOK | wxCENTRE},
        {"Save changes first?", "Loading configuration from device", wxYES_NO | wxCANCEL | wxICON_QUESTION},
    };
    bxtest::WindowManager manager;
    std::unique_ptr<wxFrame, std::function<void(wxFrame*)>> main(
        new wxFrame(nullptr, wxID_ANY, "Orvane Control", wxPoint(40, 40), wxSize(1000, 680)),
        [](wxFrame* frame) { frame->Destroy(); });
    main->Show();
    const wxRect over = manager.Running() ? bxtest::SettledXScreenRect(main.get()) : wxRect();
    for (const auto& box : boxes)
    {
        SCOPED_TRACE(box.caption);
        wxString title;
        int width = 0;
        wxRect at;
        wxRect last;
        int shownFor = 0;
        int still = 0;
        int ticks = 0;
        wxTimer look;
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            void* shown = ShownGtkMessageBox();
            shownFor = shown ? shownFor + 1 : 0;
            // Looked at once drawn and, under a manager, standing still.
            wxRect now;
            const Window xwindow = bxtest::XWindowOfGtk(shown);
            const bool placed = !manager.Running() || (bxtest::XManaged(xwindow) && bxtest::XScreenRect(xwindow, &now));
            still = placed && now == last ? still + 1 : 0;
            last = now;
            if ((shownFor < 4 || still < 5) && ++ticks < 100)
                return;
            title = GtkTitle(shown);
            width = GtkWidth(shown);
            at = now;
            EndGtkMessageBox(shown);
        });
        look.Start(50);
        bxMessageBoxPrompt(main.get()).ShowMessage(box.message, box.caption, box.style);
        look.Stop();
        EXPECT_EQ(title.ToStdString(), std::string(box.caption));
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
        // Three buttons of about 20 px and the bar's ends, at least.
        EXPECT_GE(width, dc.GetTextExtent(box.caption).GetWidth() + 80);
        if (manager.Running())
        {
            ASSERT_FALSE(over.IsEmpty()) << "the main window never settled on the screen";
            ASSERT_FALSE(at.IsEmpty()) << "the message box never settled on the screen";
            // As the program's own dialogs: within the difference of the two
            // windows' title bars.
            EXPECT_NEAR(bxtest::Middle(at).x, bxtest::Middle(over).x, 30)
                << "box " << at.width << " px wide at " << at.x << ", main window " << over.width << " at " << over.x;
        }
    }
}
} // namespace
