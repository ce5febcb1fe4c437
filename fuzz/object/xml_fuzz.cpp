// Loading an object with properties from an XML document. Whatever the
// document holds, the loaded object keeps its limits and survives a save
// and reload unchanged.
#include "fuzz/object/fuzzobject.h"

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <vector>

extern "C" void BxFuzzSeeds(std::vector<std::vector<std::uint8_t>>& seeds)
{
    for (const char* s :
         {"<Item><Generic Count=\"5\" ID=\"12\" Mode=\"10\" Level=\"-3\" Name=\"Desk\" Address=\"10.0.0.1\" Enabled=\"1\"/></Item>",
          "<Item><Generic Count=\"1e-400\" ID=\"-1\" Mode=\"7\" Level=\"999\" Name=\"abcdefghijklmnopqrstuvwxyz\" Address=\"1.2.3\"/></Item>",
          "<Item><Generic/><Generic Count=\"x\"/></Item>"})
        seeds.emplace_back(s, s + std::char_traits<char>::length(s));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer init;
    bxfuzz::Quiet();
    if (size > 8192)
        return 0;
    wxLogNull quiet;
    wxMemoryInputStream stream(data, size);
    wxXmlDocument document;
    if (!document.Load(stream) || !document.GetRoot())
        return 0;
    bxfuzz::FuzzObject object;
    object.LoadFromXml(document.GetRoot());
    object.CheckLimits();
    bxfuzz::CheckRoundTrip(object);
    return 0;
}
