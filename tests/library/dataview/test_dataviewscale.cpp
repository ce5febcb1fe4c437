// Figures for a view of 3000 objects: filling, re-syncing, filtering,
// selecting everything and removing a selection. Printed for the record;
// the bounds only catch a cost that grows with the square of the count.
#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/basefilterdataview.h"
#include "library/dataview/filtercombo.h"
#include "library/object/pool.h"
#include "tests/library/dataview/dvtestobjects.h"
#include "tests/support/cputime.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cstdio>

namespace
{

// The processor time of a step and what it left queued, in milliseconds: a
// busy machine delays the clock on the wall, not the work done.
long Measure(const char* what, int count, const std::function<void()>& step)
{
    const bxtest::CpuStopWatch watch;
    step();
    wxTheApp->Yield(true);
    const long ms = static_cast<long>(watch.Milliseconds());
    std::printf("%-34s %5d objects: %6ld ms\n", what, count, ms);
    testing::Test::RecordProperty(what, static_cast<int>(ms));
    return ms;
}

TEST(DataViewScale, ThreeThousandObjects)
{
    const int count = 3000;
    bxPool pool(count);
    for (int i = 0; i < count; ++i)
        pool.Add(new bxtest::Node(i + 1, wxString::Format("node %d", i + 1)), false);
    bxtest::Node templateNode;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scale", wxDefaultPosition, wxSize(600, 800));
    auto* view = new bxBaseFilterDataView(frame, wxID_ANY, &pool, wxString(), wxDV_MULTIPLE, "scale");
    // Shown, so the control really builds its rows; the test runs alone.
    frame->Show();
    bxBaseDataViewPropertyGrid* grid = view->GetGrid();

    // Limits far above the figures seen (at most a few hundred ms in a
    // sanitizer build):
    // only a walk over the pool per row would reach them.
    const long limit = 5000;
    EXPECT_LT(Measure("fill", count, [&] { view->SetTemplateObject(&templateNode); }), limit);
    EXPECT_EQ(view->GetObjects().size(), static_cast<size_t>(count));
    EXPECT_LT(Measure("re-sync", count, [&] { view->Resync(); }), limit);

    wxDataViewItemArray all;
    grid->GetAllItems(all);
    EXPECT_LT(Measure("select all (mirror)", count,
                      [&] {
                          grid->SetSelections(all);
                          wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, grid, all[0]);
                          grid->ProcessWindowEvent(event);
                      }),
              limit);
    EXPECT_LT(Measure("re-sync with all selected", count, [&] { view->Resync(); }), limit);

    auto filter = [&](const wxString& text) {
        // As when a past filter is picked: applied at once.
        wxCommandEvent pick(wxEVT_COMBOBOX);
        pick.SetString(text);
        view->GetFilterCombo()->OnComboBox(pick);
    };
    EXPECT_LT(Measure("filter to half", count, [&] { filter("ID>1500"); }), limit);
    EXPECT_EQ(view->GetObjects().size(), 1500u);
    EXPECT_LT(Measure("filter back to all", count, [&] { filter("ID>0"); }), limit);

    EXPECT_LT(Measure("held changes of every row", count,
                      [&] {
                          view->SetHoldUpdates(true);
                          for (auto* object : *pool.GetList())
                              object->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
                          view->FlushPending();
                      }),
              limit);

    wxDataViewItemArray some;
    for (size_t i = 0; i < 300; ++i)
        some.Add(all[i * 10]);
    EXPECT_LT(Measure("remove 300 selected", count, [&] { view->DeleteItems(some); }), limit);
    EXPECT_EQ(pool.GetCount(), static_cast<size_t>(count - 300));
    wxDataViewItemArray rest;
    grid->GetAllItems(rest);
    EXPECT_LT(Measure("remove the other 2700", count - 300, [&] { view->DeleteItems(rest); }), limit);
    EXPECT_EQ(pool.GetCount(), 0u);

    // Loading a file: thousands of objects arrive one by one inside one
    // bulk change of a filtered view; the end of the change reads them all.
    filter("ID>0");
    EXPECT_LT(Measure("add 3000 in a bulk change", count,
                      [&] {
                          pool.BeginUpdate();
                          for (int i = 0; i < count; ++i)
                              pool.Add(new bxtest::Node(i + 1, wxString::Format("node %d", i + 1)), true);
                          pool.EndUpdate();
                      }),
              limit);
    EXPECT_EQ(view->GetObjects().size(), static_cast<size_t>(count));

    delete frame;
    pool.Clear(false, true);
}

} // namespace
