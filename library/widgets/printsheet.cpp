#include "library/widgets/printsheet.h"

#include "library/object/clock.h"

#include <wx/html/htmprint.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/prntbase.h>
#include <wx/sizer.h>

#include <algorithm>

namespace
{
// The toolkit's easy printing, except that the preview window is given its
// size before it is shown. The toolkit shows it at a fixed size first,
// narrower than its tool bar at larger fonts, and the first layout at that
// size squeezes the tool bar's buttons below their least size, which the
// toolkit reports on standard error ("Negative content height" and the
// like) for every button.
class SizedPreviewPrinting : public wxHtmlEasyPrinting
{
public:
    SizedPreviewPrinting(const wxString& name, wxWindow* parent) : wxHtmlEasyPrinting(name, parent) {}

protected:
    bool DoPreview(wxHtmlPrintout* printout1, wxHtmlPrintout* printout2) override
    {
        wxPrintDialogData printDialogData(*GetPrintData());
        auto* preview = new wxPrintPreview(printout1, printout2, &printDialogData);
        if (!preview->IsOk())
        {
            delete preview;
            wxLogError(_("There was a problem during page setup: you may need to set a default printer."));
            return false;
        }
        // The toolkit's title, position and size, then as wide as the tool
        // bar needs, centred on the owner and kept on the screen. The
        // inside is sized, not the outside: the window manager's frame
        // around it is only known once the window is shown.
        auto* frame = new wxPreviewFrame(preview, GetParentWindow(), GetName() + _(" Preview"), wxPoint(100, 100),
                                         wxSize(650, 500));
        frame->Initialize();
        const wxSize inside = frame->GetClientSize();
        const int toolBarWidth = frame->GetSizer() ? frame->GetSizer()->CalcMin().x : 0;
        frame->SetClientSize(std::max(inside.x, toolBarWidth), inside.y);
        frame->Centre(wxBOTH);
        frame->Show(true);
        // Takes the keys at once, so that Escape closes it without a click
        // into it first: the canvas is what closes the preview on Escape.
        frame->Raise();
        if (preview->GetCanvas())
            preview->GetCanvas()->SetFocus();
        return true;
    }
};
}

wxString bxPrintSheet::Escape(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

wxString bxPrintSheet::Heading(const wxString& title)
{
    const size_t slash = title.find_last_of("/\\");
    wxString name = slash == wxString::npos ? title : title.Mid(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != wxString::npos && dot > 0)
        name.Truncate(dot);
    return name;
}

wxString bxPrintSheet::WriteGroupHeader(bxObjectWithProperties* object, const bxPropertyList* columns)
{
    wxString out = object->GetPrintHeader();
    if (!out.empty() || !columns)
        return out;
    out << "<b>" << Escape(object->GetXmlElementName()) << "</b>\n"
        << "<p lign=\"center\">\n"
        << "<table width=\"100%\">\n"
        << "<tr>";
    for (bxProperty* column : *columns)
        out << "<td>" << Escape(column->GetLabel()) << "</td>";
    out << "</tr>\n";
    return out;
}

wxString bxPrintSheet::WriteRow(bxObjectWithProperties* object, const bxPropertyList* columns)
{
    wxString out = object->GetPrintRow();
    if (!out.empty() || !columns)
        return out;
    out << "<tr>";
    for (bxProperty* column : *columns)
        out << "<td>" << Escape(object->GetPropertyValueAsString(column->GetName())) << "</td>";
    out << "</tr>\n";
    return out;
}

wxString bxPrintSheet::BuildSheet(const wxString& subtitle, const wxString& title,
                                  const bxObjectWithPropertiesPool& objects, const bxPropertyList* columns,
                                  const wxString& dateText)
{
    const wxString shownTitle = title.empty() ? wxString("Print Sheet") : title;
    wxString sheet;
    sheet << "<html><body>\n<h1>" << Escape(Heading(shownTitle)) << "</h1\n>";
    sheet << "<h4>" << Escape(subtitle);
    if (!subtitle.empty())
        sheet << ", ";
    sheet << _("Printed On ") << Escape(dateText) << "</h4>\n" << "\n<hr/>\n";

    // The kinds in the order they first appear, each with its objects in
    // list order.
    std::vector<wxString> kinds;
    std::vector<bxObjectWithPropertiesPool> members;
    for (bxObjectWithProperties* object : objects)
    {
        if (!object)
            continue;
        const wxString& kind = object->GetXmlElementName();
        size_t at = 0;
        while (at < kinds.size() && kinds[at] != kind)
            ++at;
        if (at == kinds.size())
        {
            kinds.push_back(kind);
            members.emplace_back();
        }
        members[at].push_back(object);
    }

    for (const bxObjectWithPropertiesPool& group : members)
    {
        bxObjectWithProperties* first = group.front();
        // A table opened here is closed here, so the next kind's table does
        // not end up inside it; a kind with its own header closes its own.
        const bool ownTable = first->GetPrintHeader().empty() && columns;
        sheet << WriteGroupHeader(first, columns);
        for (bxObjectWithProperties* object : group)
            sheet << WriteRow(object, columns);
        if (ownTable)
            sheet << "</table>\n";
        sheet << first->GetPrintFooter();
    }
    sheet << "</html></body>\n";
    return sheet;
}

bool bxPrintSheet::Print(wxWindow* parent, const wxString& subtitle, const wxString& title,
                         const bxObjectWithPropertiesPool& objects, bool preview, const bxPropertyList* columns)
{
    bool any = false;
    for (bxObjectWithProperties* object : objects)
        any = any || object != nullptr;
    if (!any)
        return false;

    const wxString sheet = BuildSheet(subtitle, title, objects, columns, bxGetClock().Now().Format("%c"));
    SizedPreviewPrinting printing("Printing", parent);
    const int sizes[7] = {4, 8, 12, 16, 20, 24, 28};
    printing.SetFonts(wxString(), wxString(), sizes);
    if (!preview)
        return printing.PrintText(sheet, wxString());
    return printing.PreviewText(sheet, wxString());
}
