#include "library/propertygridbaseclasses/undocontroller.h"

#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <algorithm>

namespace
{
// Below this many swept-out entries a sweep is not worth a pass.
constexpr size_t kSweepSlack = 4096;
}

bool bxUndoController::IsDead(const bxUndoEntry& entry) const
{
    if (!entry.m_Property)
        return true;
    if (entry.m_HasOwner && entry.m_OwnerAlive.expired())
        return true;
    return !m_DeadProperties.empty() && m_DeadProperties.count(entry.m_Property) != 0;
}

// Takes a live entry out of the counts.
void bxUndoController::Forget(const bxUndoEntry& entry)
{
    auto it = m_Entries.find(entry.m_Property);
    if (it != m_Entries.end() && --it->second == 0)
        m_Entries.erase(it);
    if (m_LiveEntries > 0)
        --m_LiveEntries;
}

void bxUndoController::DropStep(bxUndoProperyList& step)
{
    for (const bxUndoEntry& entry : step)
    {
        if (!IsDead(entry))
            Forget(entry);
        else if (m_DeadEntries > 0 && entry.m_Property)
            --m_DeadEntries;
    }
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
    // A new property at the address of a destroyed one: its old entries
    // must go before they could be taken for the new property's.
    if (m_DeadProperties.count(property) != 0)
        Sweep();
    bxUndoEntry entry{property, property->GetOwner(), std::move(owned), bxLiveness(), false};
    if (entry.m_Owner)
    {
        entry.m_OwnerAlive = entry.m_Owner->GetLiveness();
        entry.m_HasOwner = true;
    }
    list.front().push_back(std::move(entry));
    ++m_Entries[property];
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
    // Steps being applied keep running; they must not mistake a destroyed
    // property for a live one once the record of it is gone.
    Sweep();
    m_UndoList.clear();
    m_RedoList.clear();
    RebuildCounts();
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
    // What is left are entries that died on the way; they were counted as dead.
    for (const bxUndoEntry& entry : step)
        if (entry.m_Property && m_DeadEntries > 0)
            --m_DeadEntries;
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
    auto dead = [this](const bxUndoEntry& e) { return IsDead(e); };
    for (bxUndoList* list : {&m_UndoList, &m_RedoList})
        for (bxUndoProperyList& step : *list)
            step.erase(std::remove_if(step.begin(), step.end(), dead), step.end());
    for (bxUndoProperyList* step : m_Applying)
        for (bxUndoEntry& e : *step)
            if (dead(e))
                e.m_Property = nullptr;
    m_DeadProperties.clear();
    m_DeadEntries = 0;
    m_MaybeStale = false;
    RebuildCounts();
}

void bxUndoController::RebuildCounts() const
{
    m_Entries.clear();
    m_LiveEntries = 0;
    auto count = [this](const bxUndoProperyList& step) {
        for (const bxUndoEntry& e : step)
            if (e.m_Property)
                ++m_Entries[e.m_Property], ++m_LiveEntries;
    };
    for (const bxUndoList* list : {&m_UndoList, &m_RedoList})
        for (const bxUndoProperyList& step : *list)
            count(step);
    for (const bxUndoProperyList* step : m_Applying)
        count(*step);
}

void bxUndoController::SweepIfWorthIt()
{
    if (m_DeadEntries > m_LiveEntries + kSweepSlack)
        Sweep();
}

const bxUndoList& bxUndoController::GetUndoList() const
{
    if (m_MaybeStale || !m_DeadProperties.empty())
        Sweep();
    return m_UndoList;
}

const bxUndoList& bxUndoController::GetRedoList() const
{
    if (m_MaybeStale || !m_DeadProperties.empty())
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
    auto it = m_Entries.find(property);
    if (it == m_Entries.end())
        return;
    m_DeadEntries += it->second;
    m_LiveEntries -= std::min(m_LiveEntries, it->second);
    m_Entries.erase(it);
    m_DeadProperties.insert(property);
    SweepIfWorthIt();
}
