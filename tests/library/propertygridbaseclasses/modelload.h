#ifndef BX_TESTS_PROPERTYGRIDBASECLASSES_MODELLOAD_H
#define BX_TESTS_PROPERTYGRIDBASECLASSES_MODELLOAD_H

// A user-like object of 40 properties (a unique identifier last) and the
// two workloads that used to grow quadratically with the pool: setting
// unique identifiers on every object, and clearing the pool after a full
// undo history of whole-pool edits. Shared by the benchmark and the
// scaling guard.

#include "library/object/pool.h"
#include "library/propertygridbaseclasses/categoryproperty.h"
#include "library/propertygridbaseclasses/intproperty.h"
#include "library/propertygridbaseclasses/objectwithproperties.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <memory>
#include <vector>

namespace bxtest
{

class LoadUser : public bxObjectWithProperties
{
public:
    static constexpr int Fields = 39;

    LoadUser(bxPool* pool, bxUndoController* undo)
    {
        SetUndoController(undo);
        m_Category.InitNameless(this, "Generic");
        AddProperty(&m_Category);
        for (int i = 0; i < Fields; ++i)
        {
            m_Fields[i].Init(this, wxString::Format("Field %d", i), bxPG_LABEL, 0, i);
            AddProperty(&m_Fields[i]);
        }
        m_Id.Init(this, "ID", bxPG_LABEL, bxPROPERTY_UNIQUE, 0);
        m_Id.SetRange(1, 3000);
        m_Id.SetPool(pool);
        AddProperty(&m_Id);
    }

    bxCategoryProperty m_Category;
    bxIntProperty m_Fields[Fields];
    bxUIntProperty m_Id;
};

// Objects in a pool, each given its identifier as a loader would.
inline void LoadUniqueIds(bxPool& pool, std::vector<std::unique_ptr<LoadUser>>& users, int count)
{
    for (int i = 0; i < count; ++i)
    {
        users.push_back(std::make_unique<LoadUser>(&pool, nullptr));
        users.back()->m_Id.SetValue(static_cast<unsigned int>(i + 1));
        pool.Add(users.back().get(), false);
    }
}

// Fills a pool and makes 30 undoable edits of every object.
inline void FillWithHistory(bxPool& pool, bxUndoController& undo, int count)
{
    for (int i = 0; i < count; ++i)
        pool.Add(new LoadUser(&pool, &undo), false);
    for (int step = 0; step < 30; ++step)
    {
        undo.BeginUndoStep();
        for (bxObjectWithProperties* object : *pool.GetList())
        {
            bxIntProperty& field = static_cast<LoadUser*>(object)->m_Fields[step % LoadUser::Fields];
            undo.AddUndoValue(&field, field.CopyValue());
            field.SetValue(step);
        }
    }
}

} // namespace bxtest

#endif
