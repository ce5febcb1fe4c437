#ifndef BX_LIBRARY_WIDGETS_PROPERTYGRID_H
#define BX_LIBRARY_WIDGETS_PROPERTYGRID_H

#include "library/object/objectwithreference.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <functional>

#include <wx/propgrid/propgrid.h>
#include <wx/timer.h>

class bxUndoController;

// Editor of objects with properties: one object, or several of the same kind
// at once, as rows of a property grid. A value that differs between the shown
// objects reads "<..>"; an edit goes to the property of that name in every
// shown object. Objects add and remove themselves as they are selected and
// deselected; the grid only rebuilds from its timer, so that a burst of
// selection changes costs one rebuild.
class bxPropertyGrid : public wxPropertyGrid, public bxSelectionContainer
{
public:
    bxPropertyGrid();
    bxPropertyGrid(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0,
                   const wxString& name = wxASCII_STR(wxPropertyGridNameStr));
    ~bxPropertyGrid() override;

    // Shows the object from the next rebuild on; the grid observes it.
    void AddObject(bxObjectWithProperties* object) override;
    // False when the object was not shown. With 'unregister' the grid stops
    // observing the object in any case.
    virtual bool RemoveObject(bxObjectWithProperties* object, bool unregister);
    // The selection-container form: a deselected object is also unobserved.
    void RemoveObject(bxObjectWithProperties* object) override { RemoveObject(object, true); }

    // Rebuild at once for one object, or for all shown objects.
    void ShowObject(bxObjectWithProperties* object);
    void ShowObjects();
    // Takes changed values of the shown objects into the rows without a rebuild.
    void RefreshValues();

    // What one tick of the rebuild timer does; the timer calls it every
    // 100 ms, and tests call it directly instead of waiting.
    void RunTimerTick();

    // The width the label column needs for every property label to show
    // whole in the grid's font (0 without properties).
    int GetLabelFitWidth() const;
    // Called after each rebuild, when the rows are in place.
    void SetRebuiltHandler(std::function<void()> handler) { m_Rebuilt = std::move(handler); }

    const bxObjectList& GetObjects() const { return m_Objects; }
    bool IsRebuildRequested() const { return m_RebuildRequested; }
    bool IsBusy() const { return m_Busy; }
    // How many rebuilds ran since construction.
    unsigned GetRebuildCount() const { return m_RebuildCount; }
    wxTimer& GetRebuildTimer() { return m_Timer; }

    // Receives the undo step of an edit; set by the owner.
    bxUndoController* m_UndoController;

protected:
    void OnPropertyGridChanged(wxPropertyGridEvent& event);
    void OnItemExpanded(wxPropertyGridEvent& event);
    void OnItemCollapsed(wxPropertyGridEvent& event);
    void OnObjectDestroyed(wxCommandEvent& event);
    void OnObjectPropertyChanged(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

private:
    void InitMembers();
    // Takes the object off the shown list; true when it was on it.
    bool ForgetObject(const bxObject* object);
    bxObjectWithProperties* ObjectAt(size_t index) const;
    void BeginRebuild();
    void EndRebuild();
    void AddRowFor(bxProperty* property, wxPGProperty*& row);
    void SetExpandedState(wxPropertyGridEvent& event, bool expanded);

    bxObjectList m_Objects;
    bool m_RebuildRequested;
    bool m_Busy;
    wxTimer m_Timer;
    wxString m_SavedState;
    unsigned m_RebuildCount = 0;
    std::function<void()> m_Rebuilt;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bxPropertyGrid);
    wxDECLARE_EVENT_TABLE();
};

#endif
