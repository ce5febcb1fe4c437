#ifndef BX_LIBRARY_WIDGETS_TOPLEVELPLACEMENT_H
#define BX_LIBRARY_WIDGETS_TOPLEVELPLACEMENT_H

class wxString;
class wxTopLevelWindow;
class wxWindow;

// Makes a top-level window's GTK window before its first show. Under a
// window manager the toolkit otherwise holds back a decorated window's first
// show until the manager tells it the border sizes, and the place the
// program asked for is lost on the way: the manager puts the window where
// its own rules say, often the screen's corner. Looked up at run time from
// the toolkit already loaded, so the build needs no GTK headers; elsewhere
// nothing happens.
void bxRealizeBeforeFirstShow(wxWindow* window);

// Centres a dialog on the top-level window that holds its parent (a pane's
// own rectangle is no place for a dialog larger than the pane), and makes
// its GTK window first, as above, so that the manager keeps the place.
void bxCentreOnMainWindow(wxTopLevelWindow* dialog);

// Gives the toolkit's own message box, while it is on show, the title it
// was made with (the toolkit leaves out a title that reads as its default
// caption), and a width in which a window manager can show that title
// whole beside its buttons.
void bxShowMessageBoxTitle(wxWindow* box, const wxString& title);
// True while the toolkit itself gives the window the keyboard focus. The
// toolkit takes it away before a field reacts to losing it, while the
// window classes still report the field as focused for a moment after.
bool bxHoldsToolkitFocus(wxWindow* window);

// The room a title bar takes beside its title, in DIPs: a window manager's
// close, maximise and minimise buttons and the bar's ends.
constexpr int bxTITLE_BAR_ROOM = 120;

#endif
