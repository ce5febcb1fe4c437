#ifndef BX_LIBRARY_PROPERTYGRIDBASECLASSES_GTKSTYLESHEET_H
#define BX_LIBRARY_PROPERTYGRIDBASECLASSES_GTKSTYLESHEET_H

// Adds a style sheet to one GTK widget (a GtkWidget*), above the theme's.
// The few GTK calls are looked up at run time from the toolkit already
// loaded, so the build needs no GTK headers; where one is missing, or on
// another toolkit, nothing changes and the theme's look stays.
void bxAddGtkStyleSheet(void* widget, const char* css);

#endif
