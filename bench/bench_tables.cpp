// The channel tables under many owners, for 300 and 3000 users: the owners
// of a user table removed one by one (a mass deselect), and Ctrl+A in the
// user list with the side pane's table following. Removing an owner must
// cost what adding one costs, so 3000 may cost at most 12 times 300. One
// channel edit with every user selected, until the side pane's grid shows
// it, must stay within 250 ms at 3000 and 20 times the 300 figure. Needs a
// display (Xvfb will do):
//   xvfb-run -a build/rel/bench/bench_tables

#include "common/devicelinks.h"
#include "common/mainframe.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingspanel/channelpanel.h"
#include "common/settingspanel/settingspanel.h"
#include "common/settingspanel/userchannellist.h"
#include "common/userlist.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"
#include "library/widgets/propertygrid.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>

#include <cstdio>
#include <vector>

namespace
{

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// The model's pools for one benchmark run.
class Pools
{
public:
    Pools()
    {
        g_UndoController = new bxUndoController();
        g_UserPool = new bxPool(oxMAX_USERS);
        g_GroupPool = new bxPool(oxMAX_GROUPS);
        g_DevicePool = new bxPool(oxMAX_DEVICES);
    }
    ~Pools()
    {
        for (bxPool** pool : {&g_DevicePool, &g_UserPool, &g_GroupPool})
        {
            (*pool)->Clear(false, true);
            delete *pool;
            *pool = nullptr;
        }
        delete g_UndoController;
        g_UndoController = nullptr;
    }
    Pools(const Pools&) = delete;
    Pools& operator=(const Pools&) = delete;
};

// Users whose channels differ, so that the merged rows are mixed in places
// and the merge has work to do.
void AddUsers(int count, bxSelectionContainer* grid)
{
    for (int i = 0; i < count; ++i)
    {
        auto* user = new oxOrvaneUser(grid);
        user->SetID(static_cast<unsigned>(i + 1));
        user->SetUserName(wxString::Format("User %d", i + 1));
        for (int c = 0; c < 8; ++c)
        {
            oxOrvaneChannel* channel = user->FindChannel(c);
            channel->m_ID = (i + c) % 7 == 0 ? 20 + c : 10 + c;
            channel->Talk_Enable = static_cast<int8_t>((i / 3 + c) % 4);
        }
        g_UserPool->Add(user, false);
    }
}

void BM_RemoveOwnersOneByOne(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Pools pools;
    AddUsers(count, nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 800));
    auto* pane = new oxSettingsPanel(frame, wxID_ANY);
    auto* panel = new oxBaseChannelPanel(pane);
    auto* table = new oxUserChannelList(panel->GetScrolledArea(), wxID_ANY);
    panel->SetList(table, table->GetToolBar());
    pane->SplitWith(panel);
    pane->SetChannelList(table);
    frame->Show();
    const std::vector<bxObjectWithProperties*> users(g_UserPool->GetList()->begin(), g_UserPool->GetList()->end());
    for (auto _ : state)
    {
        state.PauseTiming();
        for (bxObjectWithProperties* user : users)
            table->AddObject(user);
        state.ResumeTiming();
        for (bxObjectWithProperties* user : users)
            table->RemoveObject(user);
    }
    state.counters["owners"] = count;
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

void BM_SelectAllUsers(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Pools pools;
    oxAuiManager dock;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 800));
    auto* users = new oxUserList(frame, 6001, &dock);
    oxInstallChannelTable(users->GetSidePane(), users, oxSidePaneTable::User, oxUserList::ID_CHANNEL_LIST);
    users->SetSettingsPanel(users->GetSidePane());
    AddUsers(count, users->GetSidePane()->GetGrid());
    users->Refill();
    frame->Show();
    oxBaseChannelList* table = users->GetSidePane()->GetChannelTable();
    for (auto _ : state)
    {
        state.PauseTiming();
        g_UserPool->DeselectAll(true);
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'A';
        key.SetControlDown(true);
        key.SetEventObject(users->GetList());
        users->GetList()->GetEventHandler()->ProcessEvent(key);
        benchmark::DoNotOptimize(table->GetObjects().size());
    }
    if (static_cast<int>(table->GetObjects().size()) != count)
        state.SkipWithError("the table does not hold every user");
    state.counters["users"] = count;
    g_UserPool->DeselectAll(true);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// Every user deselected with notification, as hiding the user pane or
// clicking one row does with all users selected: the list, the grid and
// the table let go of each.
void BM_DeselectAllUsers(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Pools pools;
    oxAuiManager dock;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 800));
    auto* users = new oxUserList(frame, 6001, &dock);
    oxInstallChannelTable(users->GetSidePane(), users, oxSidePaneTable::User, oxUserList::ID_CHANNEL_LIST);
    users->SetSettingsPanel(users->GetSidePane());
    AddUsers(count, users->GetSidePane()->GetGrid());
    users->Refill();
    frame->Show();
    oxBaseChannelList* table = users->GetSidePane()->GetChannelTable();
    for (auto _ : state)
    {
        state.PauseTiming();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'A';
        key.SetControlDown(true);
        key.SetEventObject(users->GetList());
        users->GetList()->GetEventHandler()->ProcessEvent(key);
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
        g_UserPool->DeselectAll(true);
        benchmark::DoNotOptimize(table->GetObjects().size());
    }
    if (!table->GetObjects().empty())
        state.SkipWithError("the table still holds users");
    state.counters["users"] = count;
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

bool GridHasWork(bxPropertyGrid* grid)
{
    if (grid->IsRebuildRequested())
        return true;
    for (bxObject* object : grid->GetObjects())
    {
        auto* shown = static_cast<bxObjectWithProperties*>(object);
        if (shown->IsChanged() && shown->GetChangedBy() != static_cast<void*>(grid))
            return true;
    }
    return false;
}

// A freshly loaded show with every user selected and the side pane beside
// the list; one channel cleared from the channel table's tool bar, timed
// until the side pane's grid has taken the change in (its ticks run here
// instead of waiting for its timer).
void BM_EditChannelOfAllSelectedUsers(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Pools pools;
    oxAuiManager dock;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 800));
    auto* users = new oxUserList(frame, 6001, &dock);
    oxListSidePane* pane = users->GetSidePane();
    oxInstallChannelTable(pane, users, oxSidePaneTable::User, oxUserList::ID_CHANNEL_LIST);
    users->SetSettingsPanel(pane);
    auto* layout = new wxBoxSizer(wxHORIZONTAL);
    layout->Add(users, 1, wxEXPAND);
    layout->Add(pane, 1, wxEXPAND);
    frame->SetSizer(layout);
    bxPropertyGrid* grid = pane->GetGrid();
    grid->GetRebuildTimer().Stop();
    AddUsers(count, grid);
    users->Refill();
    frame->Show();
    frame->Layout();
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'A';
    key.SetControlDown(true);
    key.SetEventObject(users->GetList());
    users->GetList()->GetEventHandler()->ProcessEvent(key);
    for (int tick = 0; tick < 5 && GridHasWork(grid); ++tick)
        grid->RunTimerTick();
    wxTheApp->ProcessIdle();
    oxBaseChannelList* table = pane->GetChannelTable();
    const int clearChannel = 6006;
    int ticks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // As after a load: every property carries its modified flag.
        for (bxObject* object : grid->GetObjects())
            for (bxProperty* property : *static_cast<bxObjectWithProperties*>(object)->GetProperties())
                property->SetModified(true);
        table->SelectRow(0);
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
        wxCommandEvent clear(wxEVT_TOOL, clearChannel);
        table->OnTool(clear);
        ticks = 0;
        while (ticks < 5 && GridHasWork(grid))
        {
            grid->RunTimerTick();
            ++ticks;
        }
        wxTheApp->ProcessIdle();
    }
    if (static_cast<int>(grid->GetObjects().size()) != count)
        state.SkipWithError("the grid does not show every user");
    else if (GridHasWork(grid))
        state.SkipWithError("the grid did not finish refreshing");
    state.counters["users"] = count;
    state.counters["ticks"] = ticks;
    g_UserPool->DeselectAll(true);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

BENCHMARK(BM_RemoveOwnersOneByOne)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllUsers)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeselectAllUsers)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditChannelOfAllSelectedUsers)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "cannot start the GUI toolkit (is there a display?)\n");
        return 2;
    }
    wxPropertyGrid::RegisterAdditionalEditors();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
