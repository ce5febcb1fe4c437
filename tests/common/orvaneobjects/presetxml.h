#ifndef OX_TESTS_ORVANEOBJECTS_PRESETXML_H
#define OX_TESTS_ORVANEOBJECTS_PRESETXML_H

// Small XML helpers for the model tests: an element to save into, lookups
// by name, and a one-line print of an element for comparisons.

#include "tests/support/wxprint.h"

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <memory>

namespace oxtest
{

// An owned parent element that objects save themselves into.
struct XmlParent
{
    std::unique_ptr<wxXmlNode> node{new wxXmlNode(wxXML_ELEMENT_NODE, "Parent")};
    wxXmlNode* get() const { return node.get(); }
};

inline wxXmlNode* Child(wxXmlNode* parent, const wxString& name)
{
    for (wxXmlNode* c = parent ? parent->GetChildren() : nullptr; c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == name)
            return c;
    return nullptr;
}

inline int CountChildren(wxXmlNode* parent)
{
    int n = 0;
    for (wxXmlNode* c = parent ? parent->GetChildren() : nullptr; c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE)
            ++n;
    return n;
}

inline int CountAttributes(wxXmlNode* element)
{
    int n = 0;
    for (wxXmlAttribute* a = element ? element->GetAttributes() : nullptr; a; a = a->GetNext())
        ++n;
    return n;
}

// Parses a document held in a text; the document owns the tree.
inline std::unique_ptr<wxXmlDocument> ParseXml(const wxString& text)
{
    wxStringInputStream in(text);
    auto doc = std::make_unique<wxXmlDocument>();
    if (!doc->Load(in))
        doc.reset();
    return doc;
}

} // namespace oxtest

#endif
