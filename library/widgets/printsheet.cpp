#include "library/widgets/printsheet.h"

#include "library/object/clock.h"

#include <wx/html/htmprint.h>
#include <wx/intl.h>
#include <wx/prntbase.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<wxPreviewFrame*> PreviewFrames()
{
    std::vector<wxPreviewFrame*> found;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window))
            if (!frame->IsBeingDeleted())
                found.push_back(frame);
    return found;
}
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
    wxHtmlEasyPrinting printing("Printing", parent);
    const int sizes[7] = {4, 8, 12, 16, 20, 24, 28};
    printing.SetFonts(wxString(), wxString(), sizes);
    if (!preview)
        return printing.PrintText(sheet, wxString());
    const std::vector<wxPreviewFrame*> before = PreviewFrames();
    if (!printing.PreviewText(sheet, wxString()))
        return false;
    // The toolkit opens the preview at a fixed size, centred on the owner
    // and kept on the screen at that size; on wider fonts its tool bar
    // needs more width, and the window grown to it afterwards would reach
    // past the screen's edge. As wide as the tool bar first, then centred
    // again.
    for (wxPreviewFrame* frame : PreviewFrames())
        if (std::find(before.begin(), before.end(), frame) == before.end())
        {
            const wxSize size = frame->GetSize();
            frame->SetSize(std::max(size.x, frame->GetBestSize().x), size.y);
            frame->Centre(wxBOTH);
        }
    return true;
}
