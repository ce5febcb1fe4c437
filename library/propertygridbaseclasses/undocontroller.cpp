#include "library/propertygridbaseclasses/undocontroller.h"

#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <algorithm>

void bxUndoController::BeginStep(bxUndoList& list)
{
    list.emplace_front();
    TrimTo(list, MAX_STEPS);
}

void bxUndoController::TrimTo(bxUndoList& list, size_t count)
{
    while (list.size() > count)
        list.pop_back();
}

void bxUndoController::AddValue(bxUndoList& list, bxProperty* property, bxValueCopy* copy)
{
    std::unique_ptr<bxValueCopy> owned(copy);
    if (!owned || !property)
        return;
    if (list.empty() || property->HasFlag(bxPROPERTY_NO_UNDO))
        return;
    list.front().push_back({property, property->GetOwner(), std::move(owned)});
}

void bxUndoController::BeginUndoStep()
{
    // A new edit keeps the redo list.
    BeginStep(m_UndoList);
}

void bxUndoController::AddUndoValue(bxProperty* property, bxValueCopy* copy)
{
    AddValue(m_UndoList, property, copy);
}

void bxUndoController::BeginRedoStep()
{
    BeginStep(m_RedoList);
}

void bxUndoController::AddRedoValue(bxProperty* property, bxValueCopy* copy)
{
    AddValue(m_RedoList, property, copy);
}

void bxUndoController::CancelLastStep(bool undoList)
{
    bxUndoList& list = undoList ? m_UndoList : m_RedoList;
    if (!list.empty())
        list.pop_front();
}

void bxUndoController::DropOldestStep(bool undoList)
{
    bxUndoList& list = undoList ? m_UndoList : m_RedoList;
    if (!list.empty())
        list.pop_back();
}

void bxUndoController::Clear()
{
    m_UndoList.clear();
    m_RedoList.clear();
}

void bxUndoController::Apply(bxUndoList& from, bxUndoList& to)
{
    if (from.empty())
        return;
    // Take the step off first: restoring values notifies observers, and
    // they may edit (and record) again.
    bxUndoProperyList step = std::move(from.front());
    from.pop_front();
    to.emplace_front();
    for (bxUndoEntry& entry : step)
    {
        bxProperty* property = entry.m_Property;
        AddValue(to, property, property->CopyValue());
        property->SetValueFromCopy(entry.m_Copy.get());
        if (bxObjectWithProperties* owner = property->GetOwner())
            owner->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, property->GetId()));
    }
    TrimTo(to, MAX_STEPS);
}

void bxUndoController::Undo()
{
    Apply(m_UndoList, m_RedoList);
}

void bxUndoController::Redo()
{
    Apply(m_RedoList, m_UndoList);
}

namespace
{
template <class Pred>
void RemoveEntries(bxUndoList& list, Pred pred)
{
    for (bxUndoProperyList& step : list)
        step.erase(std::remove_if(step.begin(), step.end(), pred), step.end());
}
}

void bxUndoController::RemoveObject(bxObjectWithProperties* object)
{
    auto belongs = [object](const bxUndoEntry& e) { return e.m_Owner == object; };
    RemoveEntries(m_UndoList, belongs);
    RemoveEntries(m_RedoList, belongs);
}

void bxUndoController::RemoveProperty(bxProperty* property)
{
    auto is = [property](const bxUndoEntry& e) { return e.m_Property == property; };
    RemoveEntries(m_UndoList, is);
    RemoveEntries(m_RedoList, is);
}
