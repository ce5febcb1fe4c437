#ifndef BX_LIBRARY_WIDGETS_PRINTSHEET_H
#define BX_LIBRARY_WIDGETS_PRINTSHEET_H

#include "library/propertygridbaseclasses/objectwithproperties.h"

#include <wx/string.h>

class wxWindow;

// Turns a list of objects with properties into one HTML sheet, a table per
// kind of object (its XML element name), and previews or prints it.
class bxPrintSheet
{
public:
    // False, and nothing shown, when there is nothing to print; otherwise
    // the result of the preview or print. An empty title prints as
    // "Print Sheet".
    static bool Print(wxWindow* parent, const wxString& subtitle, const wxString& title,
                      const bxObjectWithPropertiesPool& objects, bool preview, const bxPropertyList* columns);

    // The whole sheet; the "printed on" date is given as text.
    static wxString BuildSheet(const wxString& subtitle, const wxString& title,
                               const bxObjectWithPropertiesPool& objects, const bxPropertyList* columns,
                               const wxString& dateText);
    // The kind in bold and the opening of its table with a row of column
    // labels, unless the object supplies its own header.
    static wxString WriteGroupHeader(bxObjectWithProperties* object, const bxPropertyList* columns);
    // One row of the object's value texts, unless it supplies its own row.
    static wxString WriteRow(bxObjectWithProperties* object, const bxPropertyList* columns);
    // The file-name part of a title, without folders and extension.
    static wxString Heading(const wxString& title);
    // Makes a text safe inside HTML: & < > and ".
    static wxString Escape(const wxString& text);
};

#endif
