// Saving and loading a configuration's users and groups as XML, for 300 and
// 3000 users (8 targeted channels each) and 250 groups, against parsing the
// same document alone. Loading 3000 users should cost at most 12 times 300
// users (no quadratic path), ideally at most twice the bare parse. The same
// load with 300 audio, security and user-interface presets that every user
// refers to, and with 3000 of each at 3000 users, checks that the users'
// preset choices do not make the load cost users x presets.

#include "bench/configpools.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvanesecuritysetting.h"
#include "common/orvaneobjects/orvaneuisetting.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using oxbench::FillPools;
using oxbench::FillPresets;
using oxbench::Pools;

// The settings file's shape: the groups, then the users.
std::unique_ptr<wxXmlDocument> BuildDocument()
{
    auto doc = std::make_unique<wxXmlDocument>();
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "OrvaneControl");
    root->AddAttribute("version", "1.0");
    doc->SetRoot(root);
    auto* users = new wxXmlNode(wxXML_ELEMENT_NODE, "Users");
    root->AddChild(users);
    bxObjectWithProperties::SaveAllToXml(*g_UserPool->GetList(), users);
    auto* groups = new wxXmlNode(wxXML_ELEMENT_NODE, "Groups");
    root->InsertChild(groups, users);
    bxObjectWithProperties::SaveAllToXml(*g_GroupPool->GetList(), groups);
    return doc;
}

std::string SaveText(wxXmlDocument& doc)
{
    wxMemoryOutputStream out;
    doc.Save(out);
    std::string text(out.GetLength(), '\0');
    out.CopyTo(&text[0], text.size());
    return text;
}

std::string MakeDocumentText(int users, int presets = 0)
{
    Pools pools;
    FillPools(users, presets);
    auto doc = BuildDocument();
    return SaveText(*doc);
}

std::unique_ptr<wxXmlDocument> Parse(const std::string& text)
{
    wxMemoryInputStream in(text.data(), text.size());
    auto doc = std::make_unique<wxXmlDocument>();
    if (!doc->Load(in))
        doc.reset();
    return doc;
}

wxXmlNode* ChildNamed(wxXmlNode* parent, const wxString& name)
{
    for (wxXmlNode* c = parent->GetChildren(); c; c = c->GetNext())
        if (c->GetName() == name)
            return c;
    return nullptr;
}

void LoadDocument(wxXmlDocument& doc)
{
    wxXmlNode* root = doc.GetRoot();
    for (wxXmlNode* c = ChildNamed(root, "Groups")->GetChildren(); c; c = c->GetNext())
    {
        auto* group = new oxOrvaneGroup(wxString(), nullptr);
        group->LoadFromXml(c);
        g_GroupPool->Add(group, true);
    }
    oxOrvaneUser::LoadListXml(ChildNamed(root, "Users"), g_UserPool, nullptr);
}

void BM_SaveConfigXml(benchmark::State& state)
{
    Pools pools;
    FillPools(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state)
    {
        auto doc = BuildDocument();
        const std::string text = SaveText(*doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The heap in use: what the allocator has handed out and not taken back.
double HeapInUse()
{
    return static_cast<double>(mallinfo2().uordblks);
}

// Besides the time, what the loaded model keeps on the heap per user (the
// 250 groups included): the heap after the load, with the parsed document
// gone, against the heap before it.
void BM_LoadConfigXml(benchmark::State& state)
{
    const std::string text = MakeDocumentText(static_cast<int>(state.range(0)));
    Pools pools;
    double perUser = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const double before = HeapInUse();
        state.ResumeTiming();
        auto doc = Parse(text);
        LoadDocument(*doc);
        state.PauseTiming();
        if (g_UserPool->GetCount() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("users were lost");
        doc.reset();
        perUser = (HeapInUse() - before) / static_cast<double>(state.range(0));
        g_UserPool->Clear(false, true);
        g_GroupPool->Clear(false, true);
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_user"] = perUser;
}

// Loading the users against full preset pools: the presets stay, the users
// and groups are loaded afresh each time.
void BM_LoadConfigXmlWithPresets(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    const int presets = static_cast<int>(state.range(1));
    const std::string text = MakeDocumentText(users, presets);
    Pools pools;
    FillPresets(presets);
    for (auto _ : state)
    {
        auto doc = Parse(text);
        LoadDocument(*doc);
        state.PauseTiming();
        if (g_UserPool->GetCount() != static_cast<size_t>(users))
            state.SkipWithError("users were lost");
        auto* last = static_cast<oxOrvaneUser*>(g_UserPool->GetList()->back());
        if (last->m_AudioSettings.GetValue() != users % presets ||
            last->m_AudioSettings.GetDisplayString() != wxString::Format("Audio %d", users % presets))
            state.SkipWithError("a preset reference was lost");
        doc.reset();
        g_UserPool->Clear(false, true);
        g_GroupPool->Clear(false, true);
        state.ResumeTiming();
    }
}

void BM_ParseOnly(benchmark::State& state)
{
    const std::string text = MakeDocumentText(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        auto doc = Parse(text);
        benchmark::DoNotOptimize(doc.get());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

} // namespace

BENCHMARK(BM_SaveConfigXml)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadConfigXml)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadConfigXmlWithPresets)
    ->Args({300, 300})
    ->Args({3000, 300})
    ->Args({3000, 3000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
