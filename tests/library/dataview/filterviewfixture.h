#ifndef BX_TESTS_DATAVIEW_FILTERVIEWFIXTURE_H
#define BX_TESTS_DATAVIEW_FILTERVIEWFIXTURE_H

// A filtered view of eight nodes (IDs 10 to 80, names n1 to n8) in a frame,
// with a recorder on every node and a counter on the model's notifications.

#include "library/dataview/basedataviewpropertygrid.h"
#include "library/dataview/basefilterdataview.h"
#include "library/dataview/objectwithpropertiesdvmodel.h"
#include "library/object/pool.h"
#include "tests/library/dataview/dvtestobjects.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>

#include <algorithm>
#include <functional>

namespace bxtest
{

// Counts what the control is told, so a test can see one batched update.
class CountingNotifier : public wxDataViewModelNotifier
{
public:
    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemChanged(const wxDataViewItem&) override
    {
        ++single;
        return true;
    }
    bool ItemsChanged(const wxDataViewItemArray& items) override
    {
        ++batches;
        lastBatch = items.GetCount();
        return true;
    }
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override
    {
        ++cleared;
        if (onCleared)
            onCleared();
        return true;
    }
    void Resort() override {}

    int single = 0;
    int batches = 0;
    size_t lastBatch = 0;
    int cleared = 0;
    // Runs after the control has dropped its rows, as some toolkit
    // versions report a selection change at that point.
    std::function<void()> onCleared;
};

// Extra menu entries and a popup that records instead of blocking.
class TestView : public bxBaseFilterDataView
{
public:
    using bxBaseFilterDataView::bxBaseFilterDataView;

    void AddContextMenuItems(wxMenu* menu, int baseId) override
    {
        if (withExtra)
            menu->Append(baseId + 10, "Extra");
    }
    bool CanRemove() override { return canRemove; }
    bool HandleMenuCommand(int id, int baseId) override
    {
        handled.push_back(id - baseId);
        return id == baseId + 10;
    }

    bool withExtra = false;
    bool canRemove = true;
    int popups = 0;
    std::vector<int> handled;

protected:
    bool DoPopupMenu(wxMenu*, int, int) override
    {
        ++popups;
        return true;
    }
};

class MenuNode : public Node
{
public:
    using Node::Node;
    void AddContextMenuItems(wxMenu* menu) override { menu->Append(5999 + 40, "Own " + m_Name.GetValue()); }
    void OnContextMenuCommand(wxCommandEvent& event, wxWindow*) override { commands.push_back(event.GetId()); }
    std::vector<int> commands;
};

inline void RunLoopFor(int milliseconds)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

class FilterViewTest : public testing::Test
{
protected:
    explicit FilterViewTest(const wxString& baseFilter = wxString()) : m_BaseFilter(baseFilter) {}

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(600, 500));
        for (int i = 1; i <= 8; ++i)
            AddNode(i * 10, wxString::Format("n%d", i));
        view = new TestView(frame, 77, &pool, m_BaseFilter, wxDV_MULTIPLE, "nodes");
        view->SetTemplateObject(&templateNode);
        grid = view->GetGrid();
        grid->GetModel()->AddNotifier(counter = new CountingNotifier);
        // Shown only by tests that click: a window on the shared display
        // would take the clicks of other tests running at the same time.
        if (m_Show)
            frame->Show();
        wxTheApp->Yield(true);
        for (auto* object : *pool.GetList())
            object->AddEventHandler(&recorder);
    }

    void TearDown() override
    {
        delete frame;
        pool.Clear(false, true);
    }

    Node* AddNode(int id, const wxString& name, bool notify = false)
    {
        auto* node = new MenuNode(id, name);
        pool.Add(node, notify);
        return node;
    }
    Node* At(size_t index) const { return static_cast<Node*>((*pool.GetList())[index]); }
    static wxDataViewItem Item(Node* node) { return wxDataViewItem(node); }

    // What the user does with the mouse: the control changes its selection
    // and reports it once.
    void UserSelects(std::initializer_list<Node*> nodes)
    {
        wxDataViewItemArray items;
        for (Node* node : nodes)
            items.Add(Item(node));
        grid->UnselectAll();
        grid->SetSelections(items);
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, grid, items.IsEmpty() ? wxDataViewItem() : items[0]);
        grid->ProcessWindowEvent(event);
    }

    // The rows the control shows now (top level and expanded children).
    wxString Rows()
    {
        bxBaseDataViewPropertyGrid::SelectionGuard guard(grid);
        wxDataViewItemArray before;
        grid->GetSelections(before);
        grid->SelectAll();
        wxDataViewItemArray all;
        grid->GetSelections(all);
        grid->UnselectAll();
        grid->SetSelections(before);
        std::vector<wxString> names;
        for (const auto& item : all)
            names.push_back(static_cast<Node*>(item.GetID())->m_Name.GetValue());
        std::sort(names.begin(), names.end());
        wxString out;
        for (const auto& name : names)
            out += (out.empty() ? "" : ",") + name;
        return out;
    }

    wxString SelectedRows()
    {
        wxDataViewItemArray items;
        grid->GetSelections(items);
        std::vector<wxString> names;
        for (const auto& item : items)
            names.push_back(static_cast<Node*>(item.GetID())->m_Name.GetValue());
        std::sort(names.begin(), names.end());
        wxString out;
        for (const auto& name : names)
            out += (out.empty() ? "" : ",") + name;
        return out;
    }

    wxString m_BaseFilter;
    bool m_Show = false;
    Node templateNode;
    bxPool pool{100};
    wxFrame* frame = nullptr;
    TestView* view = nullptr;
    bxBaseDataViewPropertyGrid* grid = nullptr;
    CountingNotifier* counter = nullptr;
    bxtest::EventRecorder recorder;
};

} // namespace bxtest

#endif
