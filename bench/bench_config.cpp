// Saving and loading a configuration's users and groups as XML, for 300 and
// 3000 users (8 targeted channels each) and 250 groups, against parsing the
// same document alone. Loading 3000 users should cost at most 12 times 300
// users (no quadratic path), ideally at most twice the bare parse.

#include "bench/configpools.h"
#include "common/orvaneobjects/orvaneglobals.h"
#include "common/orvaneobjects/orvanegroup.h"
#include "common/orvaneobjects/orvaneuser.h"
#include "library/object/pool.h"
#include "library/propertygridbaseclasses/undocontroller.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using oxbench::FillPools;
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

std::string MakeDocumentText(int users)
{
    Pools pools;
    FillPools(users);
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

void BM_LoadConfigXml(benchmark::State& state)
{
    const std::string text = MakeDocumentText(static_cast<int>(state.range(0)));
    Pools pools;
    for (auto _ : state)
    {
        auto doc = Parse(text);
        LoadDocument(*doc);
        state.PauseTiming();
        if (g_UserPool->GetCount() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("users were lost");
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
