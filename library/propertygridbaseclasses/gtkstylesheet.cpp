/*
 * Loads a CSS text into a new GTK CSS provider and attaches it to one widget's style context at
 * application priority. Each GTK function is found by name at run time with dlsym, and the call
 * does nothing when a widget, the text or any function is missing. On toolkits other than GTK 3
 * the body compiles to nothing.
 */
#include "library/propertygridbaseclasses/gtkstylesheet.h"

#include <wx/defs.h>

#if defined(__WXGTK3__)
#include <dlfcn.h>
#endif

void bxAddGtkStyleSheet(void* widget, const char* css)
{
#if defined(__WXGTK3__)
    using NewProvider = void* (*)();
    using LoadData = int (*)(void*, const char*, long, void**);
    using StyleContext = void* (*)(void*);
    using AddProvider = void (*)(void*, void*, unsigned);
    using Unref = void (*)(void*);
    // RTLD_DEFAULT searches the libraries already loaded; a missing symbol yields null.
    auto newProvider = reinterpret_cast<NewProvider>(dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
    auto loadData = reinterpret_cast<LoadData>(dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
    auto styleContext = reinterpret_cast<StyleContext>(dlsym(RTLD_DEFAULT, "gtk_widget_get_style_context"));
    auto addProvider = reinterpret_cast<AddProvider>(dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider"));
    auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (!widget || !css || !newProvider || !loadData || !styleContext || !addProvider || !unref)
        return;
    void* provider = newProvider();
    if (!provider)
        return;
    // A length of -1 means the text ends at its NUL; no error object is asked for, and the
    // provider is added only when loading reports success.
    if (loadData(provider, css, -1, nullptr))
    {
        constexpr unsigned kApplicationPriority = 600; // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION
        addProvider(styleContext(widget), provider, kApplicationPriority);
    }
    // Adding hands the style context its own reference, so this drops only the local one and also
    // frees a provider that failed to load.
    unref(provider);
#else
    (void)widget;
    (void)css;
#endif
}
