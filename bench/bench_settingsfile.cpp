// Size, time and memory of settings files: the fullest configuration the
// program writes, and the worst files a reader may be handed under the size
// bound. Each reading runs in a process of its own, so its peak memory is
// its own. Run from a release build:
//
//   build/release/bench/bench_settingsfile fullest /tmp/fullest.ovx
//   build/release/bench/bench_settingsfile read /tmp/fullest.ovx
//   build/release/bench/bench_settingsfile worst /tmp/worst
//
//   build/release/bench/bench_settingsfile largest /tmp
//   build/release/bench/bench_settingsfile again /tmp/show.ovx /tmp/fullest.ovx
//
// "fullest" writes 3000 users and 250 groups, 3000 audio and 3000 security
// presets, 64 colour and 1000 user-interface presets (all a configuration
// image carries), every name and description at its longest in the
// character with the longest written form, every channel of every user set;
// "read" reads and takes one file as the program does; "worst" writes files
// of the shapes that cost the reader most, each just under the bound, and
// reads each one; "largest" pads the fullest configuration to the bounds
// and reads both.

#include "bench/configpools.h"
#include "common/orvaneobjects/orvanecolorsetting.h"
#include "common/orvaneobjects/orvanegenericsetting.h"
#include "common/settingsfile.h"
#include "common/settingsshape.h"

#include <wx/init.h>
#include <wx/xml/xml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const wxString LONGEST(wxUniChar('"'), oxMAX_TEXT_LENGTH);

void SetTexts(bxObjectWithProperties* object)
{
    for (const char* label : {"Name", "Description"})
        if (bxProperty* text = object->FindPropertyByLabel(label))
            text->SetValue(wxVariant(LONGEST));
}

int WriteFullest(const char* path)
{
    oxbench::Pools pools;
    for (unsigned id = 1; id <= oxMAX_GROUP_ID; ++id)
    {
        auto* group = new oxOrvaneGroup(LONGEST, nullptr);
        group->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        group->SetID(id);
        SetTexts(group);
        g_GroupPool->Add(group, false);
    }
    for (int i = 0; i < oxMAX_AUDIO_SETTINGS; ++i)
    {
        auto* audio = new oxOrvaneAudioSetting;
        SetTexts(audio);
        g_AudioSettingPool->Add(audio, false);
        auto* security = new oxOrvaneSecuritySetting(LONGEST, nullptr);
        SetTexts(security);
        g_SecuritySettingPool->Add(security, false);
    }
    for (unsigned i = 0; i < 64; ++i)
    {
        auto* colour = new oxOrvaneColorSetting(LONGEST, nullptr, i % 10);
        SetTexts(colour);
        g_ColorSettingPool->Add(colour, false);
    }
    for (int i = 0; i < 1000; ++i)
    {
        auto* ui = new oxOrvaneUISetting(LONGEST, nullptr);
        SetTexts(ui);
        g_UISettingPool->Add(ui, false);
    }
    g_GenericSetting = oxOrvaneGenericSetting::CreateDefault();
    SetTexts(g_GenericSetting);
    for (unsigned id = 1; id <= oxMAX_USER_ID; ++id)
    {
        auto* user = new oxOrvaneUser;
        user->m_ID.SetFlag(bxPROPERTY_UNIQUE, false);
        user->SetID(id);
        SetTexts(user);
        user->m_AudioSettings.SetValue(2999);
        user->m_SecuritySetting.SetValue(2999);
        user->m_UISettings.SetValue(999);
        for (oxOrvaneChannel* channel : user->GetChannels())
        {
            channel->Is_User = 1;
            channel->m_ID = 3000;
            channel->Alternative_ID = 256 + 3000;
            channel->Talk_Enable = 3;
            channel->Priority = 3;
            channel->m_Volume = -100;
        }
        g_UserPool->Add(user, false);
    }
    g_ConfigTimeStamp = 0xFFFFFFFFu;
    auto document = oxBuildSettingsDocument(wxString(wxUniChar('p'), 4000));
    wxString error;
    if (!oxWriteSettingsDocument(*document, path, error))
    {
        std::printf("%s\n", static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    delete g_GenericSetting;
    g_GenericSetting = nullptr;
    std::FILE* file = std::fopen(path, "rb");
    std::fseek(file, 0, SEEK_END);
    std::printf("fullest configuration: %ld bytes\n", std::ftell(file));
    std::fclose(file);
    return 0;
}

// Reads and takes the file as the program does; prints what it cost.
int Read(const char* path, bool apply = true)
{
    oxbench::Pools pools;
    const auto start = std::chrono::steady_clock::now();
    wxString error;
    auto document = oxReadSettingsDocument(path, error);
    std::size_t users = 0;
    if (document && apply)
    {
        oxApplySettingsDocument(*document, nullptr, nullptr, nullptr);
        users = g_UserPool->GetCount();
    }
    document.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    delete g_GenericSetting;
    g_GenericSetting = nullptr;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-40s %6.2f s  peak %6ld MB  %s\n", path, seconds, usage.ru_maxrss / 1024,
                document || users ? wxString::Format("loaded, %zu users", users).utf8_str().data()
                                  : static_cast<const char*>(error.AfterFirst(':').utf8_str()));
    std::fflush(stdout);
    return 0;
}

// Takes one file as the show in use, then reads and takes another as the
// program does; says whether the second was taken or refused (a crash
// says itself). Run under an address-space limit (ulimit -v) to see how a
// load ends when memory runs out.
int Again(const char* show, const char* path)
{
    oxbench::Pools pools;
    wxString error;
    for (const char* file : {show, path})
    {
        auto document = oxReadSettingsDocument(file, error);
        const bool taken = document && !oxApplySettingsDocument(*document, nullptr, nullptr, nullptr).refused;
        if (document && !taken)
            error = oxSettingsNoMemoryText(file);
        if (file == path || !taken)
        {
            std::printf("%s %s: %s\n", file == show ? "show" : "file", taken ? "taken" : "refused",
                        taken ? "" : static_cast<const char*>(error.utf8_str()));
            std::fflush(stdout);
            if (!taken)
                return file == show ? 3 : 1;
        }
    }
    delete g_GenericSetting;
    g_GenericSetting = nullptr;
    return 0;
}

std::string Repeat(const std::string& text, std::size_t times)
{
    std::string result;
    result.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Files of the given size (at most) made of one piece repeated inside the
// root element.
// With 'times', the piece that many times instead.
std::string Filled(const std::string& piece, std::size_t size, const std::string& first = std::string(),
                   std::size_t times = 0)
{
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneControl version=\"1.0\">" + first;
    const std::string tail = "</OrvaneControl>\n";
    if (times == 0)
        times = (size - head.size() - tail.size()) / piece.size();
    return head + Repeat(piece, times) + tail;
}

int Worst(const char* folder, std::size_t size)
{
    const std::string longValue(oxSETTINGS_MAX_ITEM - 1, 'v');
    // As long as a tag may be, in as many values as an element may have.
    std::string longTag = "<A";
    const std::size_t valueLength = oxSETTINGS_MAX_TAG / oxSETTINGS_MAX_ATTRIBUTES - 16;
    for (std::size_t i = 0; i < oxSETTINGS_MAX_ATTRIBUTES; ++i)
        longTag += " a" + std::to_string(i) + "=\"" + std::string(valueLength, 'v') + "\"";
    longTag += "/>";
    std::string manyAttributes = "<A";
    for (std::size_t i = 0; i < oxSETTINGS_MAX_ATTRIBUTES; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"\"";
    manyAttributes += "/>";
    // Every value the file may hold, each as long as the size allows.
    std::string valueTag = "<A";
    {
        const std::size_t tags = oxSETTINGS_MAX_VALUES / oxSETTINGS_MAX_ATTRIBUTES - 1;
        const std::size_t perValue = size / (tags * oxSETTINGS_MAX_ATTRIBUTES) - 2;
        for (std::size_t i = 0; i < oxSETTINGS_MAX_ATTRIBUTES; ++i)
            valueTag += " a" + std::to_string(i % 10) + std::string(1, 'a' + i / 10 % 26) + std::to_string(i / 260) +
                        "=\"" + std::string(perValue, 'v') + "\"";
        valueTag += "/>";
    }
    // The presets of the kinds without a limit of their own, as many as a
    // file holds, the rest of the file in values.
    std::string presets = "<UISettings>" + Repeat("<UISetting/>", oxSETTINGS_MAX_PRESETS) + "</UISettings>" +
                          "<ColorSettings>" + Repeat("<ColorSetting/>", oxSETTINGS_MAX_PRESETS) + "</ColorSettings>";
    struct Shape
    {
        const char* name;
        std::string piece;
        std::string first = std::string();
        // How often the piece comes; 0 fills the file.
        std::size_t times = 0;
    };
    // Texts take an element each: as many as the count of elements allows.
    const std::size_t texts = oxSETTINGS_MAX_NODES / 2 - 1;
    const std::vector<Shape> shapes = {
        {"empty-elements", "<A/>"},
        {"nested-pairs", "<A><B/></A>"},
        {"many-attributes", manyAttributes},
        {"long-tags", longTag},
        {"long-values", "<A a=\"" + std::string(oxSETTINGS_MAX_ITEM, 'v') + "\"/>"},
        {"long-texts", "<A>" + std::string(oxSETTINGS_MAX_TEXT, 't') + "</A>"},
        // Texts and CDATA sections as long as they may be, in as many pieces
        // as the parser can cut them into.
        {"texts-in-pieces", "<A>" + Repeat("x&amp;", oxSETTINGS_MAX_TEXT / 6) + "</A>", "", texts},
        {"texts-of-lines", "<A>" + Repeat("x\n", oxSETTINGS_MAX_TEXT / 2) + "</A>", "", texts},
        {"cdata-of-lines", "<A><![CDATA[" + Repeat("x\n", oxSETTINGS_MAX_TEXT / 2) + "]]></A>", "", texts},
        {"many-short-texts", "<A>t</A>", "", texts},
        {"many-empty-elements", "<A/>", "", oxSETTINGS_MAX_NODES - 1},
        {"long-comments", "<!--" + std::string(oxSETTINGS_MAX_ITEM - 8, 'c') + "-->"},
        // Processing instructions and CDATA sections are nodes the parser
        // keeps, as comments are; white space between tags it drops.
        {"long-instructions", "<?p " + std::string(oxSETTINGS_MAX_ITEM - 8, 'p') + "?>"},
        {"instructions", "<?a?>"},
        {"many-instructions", "<?a?>", "", oxSETTINGS_MAX_NODES - 2},
        {"many-cdata", "<![CDATA[c]]>", "<A>", oxSETTINGS_MAX_NODES - 3},
        {"blank-lines", "\n"},
        {"blank-spaces", " "},
        {"short-texts", "<A>t</A>"},
        {"users", "<Users><Orvane_User><Generic ID=\"1\" Name=\"x\"/></Orvane_User></Users>"},
        {"ui-presets", "<UISettings><UISetting/></UISettings>"},
        {"colour-presets", "<ColorSettings><ColorSetting/></ColorSettings>"},
        {"audio-presets", "<AudioSettings><AudioSetting/></AudioSettings>"},
        {"every-value", valueTag},
        {"presets-and-values", valueTag, presets},
    };
    for (const Shape& shape : shapes)
    {
        if (const char* only = std::getenv("SHAPE"); only && shape.name != std::string(only))
            continue;
        const std::string path = std::string(folder) + "/" + shape.name + ".ovx";
        {
            const std::string content = Filled(shape.piece, size - 1, shape.first, shape.times);
            std::FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(content.data(), 1, content.size(), file);
            std::fclose(file);
        }
        const pid_t child = fork();
        if (child == 0)
            _exit(Read(path.c_str()));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status))
            std::printf("%-40s crashed\n", path.c_str());
        std::remove(path.c_str());
    }
    return 0;
}

// The fullest configuration padded to the bounds: each channel element
// with one more value, as long as the size allows, and empty elements up
// to the count of elements. The largest tree a file under the bounds makes
// with a whole configuration in it.
int Largest(const char* folder)
{
    const std::string fullest = std::string(folder) + "/fullest.ovx";
    const pid_t writer = fork();
    if (writer == 0)
        _exit(WriteFullest(fullest.c_str()));
    int status = 0;
    waitpid(writer, &status, 0);
    std::string text;
    {
        std::FILE* file = std::fopen(fullest.c_str(), "rb");
        if (!file)
            return 1;
        char buffer[1 << 16];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    std::size_t elements = 0;
    std::size_t channels = 0;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
    {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next != '/' && next != '?' && next != '!')
            ++elements;
        if (text.compare(at, 9, "<Channel ") == 0)
            ++channels;
    }
    const std::string end = "</OrvaneControl>";
    const std::size_t closing = text.rfind(end);
    const std::size_t empties = oxSETTINGS_MAX_NODES - elements - 1;
    const std::size_t room = oxSETTINGS_MAX_FILE - 1 - text.size() - empties * 4;
    const std::size_t pad = channels ? room / channels - 6 : 0;
    std::string padded;
    padded.reserve(oxSETTINGS_MAX_FILE);
    const std::string value = " P=\"" + std::string(pad, 'p') + "\"";
    std::size_t from = 0;
    for (std::size_t at = text.find("<Channel "); at != std::string::npos && at < closing;
         at = text.find("<Channel ", at + 1))
    {
        padded.append(text, from, at + 8 - from);
        padded += value;
        from = at + 8;
    }
    padded.append(text, from, closing - from);
    padded += Repeat("<P/>", empties);
    padded.append(text, closing, std::string::npos);
    const std::string path = std::string(folder) + "/largest.ovx";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(padded.data(), 1, padded.size(), file);
        std::fclose(file);
    }
    std::printf("fullest %zu bytes, %zu elements; largest %zu bytes: %zu channels with a value of %zu bytes more, "
                "%zu empty elements\n",
                text.size(), elements, padded.size(), channels, pad, empties);
    std::fflush(stdout);
    // The readers are forked from here: what this process holds would count
    // in their peaks.
    std::string().swap(text);
    std::string().swap(padded);
    for (const std::string& file : {fullest, path})
    {
        const pid_t child = fork();
        if (child == 0)
            _exit(Read(file.c_str()));
        waitpid(child, &status, 0);
        if (!WIFEXITED(status))
            std::printf("%-40s crashed\n", file.c_str());
    }
    std::remove(fullest.c_str());
    std::remove(path.c_str());
    return 0;
}
}

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (argc == 3 && std::strcmp(argv[1], "fullest") == 0)
        return WriteFullest(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "read") == 0)
        return Read(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "parse") == 0)
        return Read(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "worst") == 0)
        return Worst(argv[2], oxSETTINGS_MAX_FILE);
    // The same shapes at another size, in MiB.
    if (argc == 4 && std::strcmp(argv[1], "worst") == 0)
        return Worst(argv[2], std::stoul(argv[3]) << 20);
    if (argc == 4 && std::strcmp(argv[1], "again") == 0)
        return Again(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "largest") == 0)
        return Largest(argv[2]);
    std::printf("usage: %s fullest|read|worst|largest <path> | again <show> <path>\n", argv[0]);
    return 2;
}
