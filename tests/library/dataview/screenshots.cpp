// Shows a window for a hand-taken screenshot: "filter" (a filter field with
// a suggestion above a user list) or "print" (the print preview of a user
// list). Closes itself after the given number of seconds (default 8).
#include "library/dataview/baselist.h"
#include "library/dataview/filtercombo.h"
#include "library/widgets/printsheet.h"
#include "tests/library/dataview/listobjects.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

namespace
{
class ScreenshotApp : public wxApp
{
public:
    bool OnInit() override
    {
        // The first argument picks the mode, and any value other than "print" gives the filter
        // layout; without a second argument the window stays up for 8 seconds.
        const wxString mode = argc > 1 ? argv[1] : wxString("filter");
        long seconds = 8;
        if (argc > 2)
            argv[2].ToLong(&seconds);

        const char* names[][2] = {{"1", "Stage Manager"}, {"2", "Lighting Desk"}, {"3", "Sound <FOH> & Monitors"},
                                  {"4", "Camera 1"},      {"5", "Camera 2"},      {"6", "Director"},
                                  {"7", "Follow Spot"},   {"8", "Rigging"}};
        for (const auto& n : names)
        {
            // m_Users owns each Person while m_List keeps only raw pointers to them. Members are
            // destroyed in reverse order, so m_List goes before the objects it points to.
            m_Users.push_back(std::make_unique<bxtest::Person>(n[0], n[1]));
            m_List.push_back(m_Users.back().get());
        }
        // The columns are the template's own ID and Name properties, not those of any listed user;
        // Print receives them as the column list.
        m_Columns = {&m_Template.m_Id, &m_Template.m_Name};

        auto* frame = new wxFrame(nullptr, wxID_ANY, "Users", wxPoint(20, 20), wxSize(460, 320));
        if (mode == "print")
        {
            frame->Show();
            bxPrintSheet::Print(frame, "Print List", "/home/op/shows/Main Stage.orvane", m_List, true, &m_Columns);
        }
        else
        {
            auto* panel = new wxPanel(frame);
            // The filter works over m_List, so its filtered result is a subset of the same Person
            // pointers.
            auto* filter = new bxFilterComboCtrl(panel, wxID_ANY, &m_List, wxString(), true, true);
            // Each property name joins the nameless "Generic" category with the property name, the
            // same form the refill below reads with GetPropertyValueAsString.
            filter->AddColumn("Name", "GenericName");
            filter->AddColumn("ID", "GenericID");
            auto* list = new bxBaseListPropertyGrid(panel, wxID_ANY);
            list->InsertColumn(0, "ID", wxLIST_FORMAT_LEFT, 60);
            list->InsertColumn(1, "Name", wxLIST_FORMAT_LEFT, 300);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(filter, 0, wxEXPAND | wxALL, 6);
            sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
            panel->SetSizer(sizer);
            // refill empties the list and rebuilds every row from the filter's current result:
            // column 0 holds the ID value and column 1 the display string of the name.
            auto refill = [filter, list]() {
                list->DeleteAllItems();
                for (bxObjectWithProperties* user : *filter->GetFiltered())
                {
                    const long row = list->AppendObject(user, user->GetPropertyValueAsString("GenericID"));
                    list->SetItem(row, 1, user->GetPropertyDisplayString("GenericName"));
                }
            };
            // The handler is bound on the panel and not on the filter, so it receives the filter's
            // command events after they propagate up from the control.
            panel->Bind(bxEVT_FILTER_CHANGED, [refill](wxCommandEvent&) { refill(); });
            // No filter event has arrived yet, so the first fill is made by hand.
            refill();
            frame->Show();
            frame->Layout();
            filter->GetTextCtrl()->SetFocus();
            filter->GetTextCtrl()->WriteText("na"); // the grey rest of "Name" follows after the delay
        }
        // The timer is a member of the app, so it stays alive until it fires and ends the main
        // loop.
        m_Quit.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ExitMainLoop(); });
        m_Quit.StartOnce(static_cast<int>(seconds * 1000));
        return true;
    }

private:
    std::vector<std::unique_ptr<bxtest::Person>> m_Users;
    bxObjectWithPropertiesPool m_List;
    bxtest::Person m_Template;
    bxPropertyList m_Columns;
    wxTimer m_Quit;
};
}

wxIMPLEMENT_APP(ScreenshotApp);
