#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_UNDOCONTROLLER_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_UNDOCONTROLLER_H

#include "library/object/objectwithreference.h"
#include "library/propertygridbaseclasses/property.h"

#include <wx/object.h>

#include <deque>
#include <memory>
#include <vector>

// One recorded value: the property, the object it belonged to when it was
// recorded (so entries can be found after the property is gone), the
// liveness of both and the raw value copy, owned by the entry.
struct bxUndoEntry
{
    bxProperty* m_Property;
    bxObjectWithProperties* m_Owner;
    std::unique_ptr<bxValueCopy> m_Copy;
    bxLiveness m_OwnerAlive;
    bool m_HasOwner = false;
    bxLiveness m_PropertyAlive;
};

// A step: the values one edit replaced, in recording order.
using bxUndoProperyList = std::vector<bxUndoEntry>;
// Steps, newest first.
using bxUndoList = std::deque<bxUndoProperyList>;

// Undo and redo of property edits, at most 30 steps each.
//
// Destroying an object destroys its properties one by one; with a full
// history that used to mean a scan of every step per property. Instead each
// entry holds its property's liveness, so a destroyed property's entries
// are skipped from then on without any look-up, and they are swept out
// together later (before the lists are shown, or once they outnumber the
// live entries). Each property counts its own live entries, so destroying
// one costs nothing beyond its own fields.
class bxUndoController : public wxObject
{
public:
    static constexpr size_t MAX_STEPS = 30;

    bxUndoController() = default;

    void BeginUndoStep();
    void AddUndoValue(bxProperty* property, bxValueCopy* copy);
    void BeginRedoStep();
    void AddRedoValue(bxProperty* property, bxValueCopy* copy);
    void CancelLastStep(bool undoList = true);
    void DropOldestStep(bool undoList = true);
    void Clear();
    void Undo();
    void Redo();
    void RemoveObject(bxObjectWithProperties* object);
    void RemoveProperty(bxProperty* property);

    bool CanUndo() const { return !m_UndoList.empty(); }
    bool CanRedo() const { return !m_RedoList.empty(); }
    const bxUndoList& GetUndoList() const;
    const bxUndoList& GetRedoList() const;

private:
    void BeginStep(bxUndoList& list);
    void AddValue(bxUndoList& list, bxProperty* property, bxValueCopy* copy);
    void TrimTo(bxUndoList& list, size_t count);
    void DropStep(bxUndoProperyList& step);
    static bool IsDead(const bxUndoEntry& entry);
    // Takes an entry out of the counts.
    void Forget(const bxUndoEntry& entry) const;
    // Removes the entries of destroyed properties and objects from every
    // step (and disarms them in the steps being applied).
    void Sweep() const;
    void SweepIfWorthIt();
    // Restores the newest step of 'from' and records what it replaced as a
    // new step of 'to'.
    void Apply(bxUndoList& from, bxUndoList& to);

    mutable bxUndoList m_UndoList;
    mutable bxUndoList m_RedoList;
    // Entries of destroyed properties not swept yet (a lower bound: entries
    // that died with their object alone are found by the sweep).
    mutable size_t m_DeadEntries = 0;
    mutable size_t m_LiveEntries = 0;
    mutable bool m_MaybeStale = false;
    // Steps taken off their list while their values are restored (nested
    // when an observer undoes again).
    mutable std::vector<bxUndoProperyList*> m_Applying;
};

#endif
