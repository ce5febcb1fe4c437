#ifndef BX_TESTS_SUPPORT_SHOWNROWS_H
#define BX_TESTS_SUPPORT_SHOWNROWS_H

#include "library/dataview/basedataviewpropertygrid.h"

#include <vector>

#if defined(__WXGTK3__)
#include <dlfcn.h>
#endif

namespace bxtest
{

// The top-level rows the toolkit's tree view holds, read from its own
// model (the toolkit keeps each row's item in its iterator), not from the
// view's list. Looked up at run time from the toolkit already loaded.
inline std::vector<void*> ShownRows(bxBaseDataViewPropertyGrid* grid)
{
    std::vector<void*> rows;
#if defined(__WXGTK3__)
    struct Iter
    {
        int stamp;
        void* userData;
        void* userData2;
        void* userData3;
    };
    using GetModel = void* (*)(void*);
    using CountChildren = int (*)(void*, Iter*);
    using NthChild = int (*)(void*, Iter*, Iter*, int);
    auto getModel = reinterpret_cast<GetModel>(dlsym(RTLD_DEFAULT, "gtk_tree_view_get_model"));
    auto count = reinterpret_cast<CountChildren>(dlsym(RTLD_DEFAULT, "gtk_tree_model_iter_n_children"));
    auto nth = reinterpret_cast<NthChild>(dlsym(RTLD_DEFAULT, "gtk_tree_model_iter_nth_child"));
    void* model = getModel && grid->GtkGetTreeView() ? getModel(grid->GtkGetTreeView()) : nullptr;
    if (!model || !count || !nth)
        return rows;
    const int shown = count(model, nullptr);
    for (int row = 0; row < shown; ++row)
    {
        Iter iter{};
        if (nth(model, &iter, nullptr, row))
            rows.push_back(iter.userData);
    }
#else
    (void)grid;
#endif
    return rows;
}

} // namespace bxtest

#endif
