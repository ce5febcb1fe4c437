// Reads any bytes as a settings file: a document that is refused changes
// nothing; one that is read leaves users and groups with unique, in-range
// IDs, and saving and reading it again gives the same users and groups.

#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "common/settingsfile.h"
#include "common/settingsshape.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<std::pair<unsigned int, wxString>>;

// Seed documents are taken as their characters byte for byte, with no terminating zero.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Lists each object of a pool as (ID, name) in the pool's list order, so comparing two lists also
// compares their order. It aborts on an ID of 0, an ID above maxId, or an ID seen twice. The
// static_cast relies on the pool holding only Object instances.
template <class Object>
Entries Contents(bxPool* pool, unsigned int maxId)
{
    Entries entries;
    std::set<unsigned int> ids;
    for (bxObjectWithProperties* o : *pool->GetList())
    {
        auto* object = static_cast<Object*>(o);
        const unsigned int id = object->GetID();
        // insert(...).second is false for a repeated ID, so two users that both have ID 3 abort on
        // the second.
        if (id < 1 || id > maxId || !ids.insert(id).second)
        {
            std::fprintf(stderr, "ID %u out of range or twice\n", id);
            std::abort();
        }
        entries.emplace_back(id, object->m_Name.GetValue());
    }
    return entries;
}

// Elements open at once below and with node, walked without recursion.
std::size_t Depth(wxXmlNode* node)
{
    std::size_t deepest = 0;
    // The given node counts as depth 1 and each element child as one more; text and other node
    // kinds are not counted, so <a><b/>x</a> gives 2. The explicit stack keeps deeply nested
    // documents from deepening the call stack.
    std::vector<std::pair<wxXmlNode*, std::size_t>> open = {{node, 1}};
    while (!open.empty())
    {
        const auto [at, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (wxXmlNode* child = at->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE)
                open.emplace_back(child, depth + 1);
    }
    return deepest;
}

// Creates the undo controller and every pool once per process. Later inputs reuse them, so a pool
// still holds whatever earlier inputs left in it.
void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    g_UndoController = new bxUndoController();
    g_UserPool = new bxPool(oxMAX_USERS);
    g_GroupPool = new bxPool(oxMAX_GROUPS);
    g_DevicePool = new bxPool(oxMAX_DEVICES);
    g_AudioSettingPool = new bxPool(oxMAX_AUDIO_SETTINGS);
    g_SecuritySettingPool = new bxPool(oxMAX_SECURITY_SETTINGS);
    g_ColorSettingPool = new bxPool(oxMAX_COLOR_SETTINGS);
    g_UISettingPool = new bxPool(oxMAX_UI_SETTINGS);
}
}

// The first seed repeats group ID 3, has a user with ID 9000, a negative time stamp, and an audio
// setting with no ID. The second has only one user and empty setting lists.
extern "C" void BxFuzzSeeds(std::vector<Bytes>& seeds)
{
    seeds.push_back(Text("<?xml version=\"1.0\"?><OrvaneControl version=\"1.0\">"
                         "<TimeStamp LatestModification=\"-5\"/><Perspective Layout=\"x\"/>"
                         "<Groups><Orvane_Group><Generic ID=\"3\" Name=\"Deck\"/></Orvane_Group>"
                         "<Orvane_Group><Generic ID=\"3\" Name=\"Twin\"/></Orvane_Group></Groups>"
                         "<Users><Orvane_User><Channels><Channel ChannelNr=\"1\" ID=\"3\" Is_User=\"0\"/>"
                         "</Channels><Generic ID=\"7\" Name=\"Cam\" Remote_Enable=\"True\"/>"
                         "<Security Security_Setting=\"1\"/></Orvane_User>"
                         "<Orvane_User><Generic ID=\"9000\" Name=\"Far\"/></Orvane_User></Users>"
                         "<AudioSettings><AudioSetting><Generic Name=\"Loud\"/></AudioSetting></AudioSettings>"
                         "<GenericSettings><GenericSetting/></GenericSettings></OrvaneControl>"));
    seeds.push_back(Text("<OrvaneControl><Users><Orvane_User><Generic ID=\"1\"/></Orvane_User></Users>"
                         "<SecuritySettings/><UISettings/><ColorSettings/></OrvaneControl>"));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static wxInitializer initializer;
    Setup();
    // What the pools hold before: a refused document must leave it.
    const Entries usersBefore = Contents<oxOrvaneUser>(g_UserPool, oxMAX_USER_ID);
    wxString error;
    auto document = oxParseSettingsDocument(data, size, "fuzz", error);
    if (!document)
    {
        // A refusal must give a non-empty reason and must leave the users, order included, as they
        // were.
        if (error.empty() || Contents<oxOrvaneUser>(g_UserPool, oxMAX_USER_ID) != usersBefore)
            std::abort();
        return 0;
    }
    // The check before parsing counts nesting as the parser builds it.
    if (Depth(document->GetRoot()) > oxSETTINGS_MAX_DEPTH)
        std::abort();
    oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
    const Entries users = Contents<oxOrvaneUser>(g_UserPool, oxMAX_USER_ID);
    const Entries groups = Contents<oxOrvaneGroup>(g_GroupPool, oxMAX_GROUP_ID);
    // After applying, a generic setting and at least one security and one audio setting must
    // exist, even when the document, like the second seed, has none.
    if (!g_GenericSetting || g_SecuritySettingPool->GetCount() == 0 || g_AudioSettingPool->GetCount() == 0)
        std::abort();

    // Save and read again: the same users and groups.
    auto saved = oxBuildSettingsDocument(wxString());
    wxMemoryOutputStream out;
    if (!saved->Save(out, 2))
        std::abort();
    // Copied into one contiguous buffer so it can be parsed the same way as the fuzz input.
    std::string text(out.GetLength(), '\0');
    out.CopyTo(&text[0], text.size());
    auto again = oxParseSettingsDocument(text.data(), text.size(), "saved", error);
    if (!again)
        std::abort();
    oxApplySettingsDocument(*again, nullptr, nullptr, nullptr);
    // Both lists are compared element by element, so a changed order of users or groups after the
    // reload also aborts.
    if (Contents<oxOrvaneUser>(g_UserPool, oxMAX_USER_ID) != users ||
        Contents<oxOrvaneGroup>(g_GroupPool, oxMAX_GROUP_ID) != groups)
        std::abort();
    return 0;
}
