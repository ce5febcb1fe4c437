#include "library/propertygridbaseclasses/undocontroller.h"

#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <algorithm>

namespace
{
// Below this many swept-out entries a sweep is not worth a pass.
constexpr size_t kSweepSlack = 4096;
}

bool bxUndoController::IsDead(const bxUndoEntry& entry)
{
    if (!entry.m_Property || entry.m_PropertyAlive.expired())
        return true;
    return entry.m_HasOwner && entry.m_OwnerAlive.expired();
}

// Takes an entry out of the counts: out of its property's, if the property
// lives, or out of the destroyed ones'. Consumed entries were taken out
// already.
void bxUndoController::Forget(const bxUndoEntry& entry) const
{
    if (!entry.m_Property)
        return;
    if (entry.m_PropertyAlive.expired())
    {
        if (m_DeadEntries > 0)
            --m_DeadEntries;
        return;
    }
    bxUndoTrace& trace = entry.m_Property->GetUndoTrace();
    if (trace.m_Entries > 0)
        --trace.m_Entries;
    if (m_LiveEntries > 0)
        --m_LiveEntries;
}

void bxUndoController::DropStep(bxUndoProperyList& step)
{
    for (const bxUndoEntry& entry : step)
        Forget(entry);
    step.clear();
}

void bxUndoController::BeginStep(bxUndoList& list)
{
    list.emplace_front();
    TrimTo(list, MAX_STEPS);
}

void bxUndoController::TrimTo(bxUndoList& list, size_t count)
{
    while (list.size() > count)
    {
        DropStep(list.back());
        list.pop_back();
    }
}

void bxUndoController::AddValue(bxUndoList& list, bxProperty* property, bxValueCopy* copy)
{
    std::unique_ptr<bxValueCopy> owned(copy);
    if (!owned || !property)
        return;
    if (list.empty() || property->HasFlag(bxPROPERTY_NO_UNDO))
        return;
    bxUndoTrace& trace = property->GetUndoTrace();
    bxUndoEntry entry{property, property->GetOwner(), std::move(owned), bxLiveness(), false,
                      trace.GetLiveness()};
    if (entry.m_Owner)
    {
        entry.m_OwnerAlive = entry.m_Owner->GetLiveness();
        entry.m_HasOwner = true;
    }
    list.front().push_back(std::move(entry));
    ++trace.m_Entries;
    ++m_LiveEntries;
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
    if (list.empty())
        return;
    DropStep(list.front());
    list.pop_front();
}

void bxUndoController::DropOldestStep(bool undoList)
{
    bxUndoList& list = undoList ? m_UndoList : m_RedoList;
    if (list.empty())
        return;
    DropStep(list.back());
    list.pop_back();
}

void bxUndoController::Clear()
{
    // Steps being applied keep running and keep their own counts.
    for (bxUndoList* list : {&m_UndoList, &m_RedoList})
    {
        for (bxUndoProperyList& step : *list)
            DropStep(step);
        list->clear();
    }
    m_MaybeStale = false;
}

void bxUndoController::Apply(bxUndoList& from, bxUndoList& to)
{
    if (from.empty())
        return;
    // Take the step off first: restoring values notifies observers, and
    // they may edit (and record) again, or destroy objects of this very
    // step. The step stays reachable for the purge while it is applied, and
    // every entry is checked for life right before it is touched.
    bxUndoProperyList step = std::move(from.front());
    from.pop_front();
    m_Applying.push_back(&step);
    BeginStep(to);
    for (size_t i = 0; i < step.size(); ++i)
    {
        if (IsDead(step[i]))
            continue;
        Forget(step[i]);
        bxProperty* property = step[i].m_Property;
        // Marked as consumed before any observer runs.
        step[i].m_Property = nullptr;
        AddValue(to, property, property->CopyValue());
        property->SetValueFromCopy(step[i].m_Copy.get());
        if (bxObjectWithProperties* owner = property->GetOwner())
            owner->Notify(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, property->GetId()));
    }
    m_Applying.pop_back();
    // What is left are entries that died on the way.
    for (const bxUndoEntry& entry : step)
        Forget(entry);
}

void bxUndoController::Undo()
{
    Apply(m_UndoList, m_RedoList);
}

void bxUndoController::Redo()
{
    Apply(m_RedoList, m_UndoList);
}

void bxUndoController::Sweep() const
{
    auto dead = [this](const bxUndoEntry& e) {
        if (!IsDead(e))
            return false;
        Forget(e);
        return true;
    };
    for (bxUndoList* list : {&m_UndoList, &m_RedoList})
        for (bxUndoProperyList& step : *list)
            step.erase(std::remove_if(step.begin(), step.end(), dead), step.end());
    for (bxUndoProperyList* step : m_Applying)
        for (bxUndoEntry& e : *step)
            if (e.m_Property && dead(e))
                e.m_Property = nullptr;
    m_DeadEntries = 0;
    m_MaybeStale = false;
}

void bxUndoController::SweepIfWorthIt()
{
    if (m_DeadEntries > m_LiveEntries + kSweepSlack)
        Sweep();
}

const bxUndoList& bxUndoController::GetUndoList() const
{
    if (m_MaybeStale || m_DeadEntries > 0)
        Sweep();
    return m_UndoList;
}

const bxUndoList& bxUndoController::GetRedoList() const
{
    if (m_MaybeStale || m_DeadEntries > 0)
        Sweep();
    return m_RedoList;
}

void bxUndoController::RemoveObject(bxObjectWithProperties* object)
{
    // The object's properties, destroyed just before, have been noted one
    // by one; entries of other properties recorded for this object die
    // with its liveness, which ends right after this call.
    if (!object)
        return;
    m_MaybeStale = true;
    SweepIfWorthIt();
}

void bxUndoController::RemoveProperty(bxProperty* property)
{
    // Its entries are dead already (its liveness has ended); only the
    // counts move.
    if (!property)
        return;
    bxUndoTrace& trace = property->GetUndoTrace();
    if (trace.m_Entries == 0)
        return;
    m_DeadEntries += trace.m_Entries;
    m_LiveEntries -= std::min(m_LiveEntries, trace.m_Entries);
    trace.m_Entries = 0;
    m_MaybeStale = true;
    SweepIfWorthIt();
}
