#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_UNDOCONTROLLER_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_UNDOCONTROLLER_H

#include "library/propertygridbaseclasses/property.h"

#include <wx/object.h>

#include <deque>
#include <memory>
#include <vector>

// One recorded value: the property, the object it belonged to when it was
// recorded (so entries can be found after the property is gone) and the
// raw value copy, owned by the entry.
struct bxUndoEntry
{
    bxProperty* m_Property;
    bxObjectWithProperties* m_Owner;
    std::unique_ptr<bxValueCopy> m_Copy;
};

// A step: the values one edit replaced, in recording order.
using bxUndoProperyList = std::vector<bxUndoEntry>;
// Steps, newest first.
using bxUndoList = std::deque<bxUndoProperyList>;

// Undo and redo of property edits, at most 30 steps each.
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
    const bxUndoList& GetUndoList() const { return m_UndoList; }
    const bxUndoList& GetRedoList() const { return m_RedoList; }

private:
    static void BeginStep(bxUndoList& list);
    static void AddValue(bxUndoList& list, bxProperty* property, bxValueCopy* copy);
    static void TrimTo(bxUndoList& list, size_t count);
    // Restores the newest step of 'from' and records what it replaced as a
    // new step of 'to'.
    void Apply(bxUndoList& from, bxUndoList& to);

    bxUndoList m_UndoList;
    bxUndoList m_RedoList;
};

#endif
