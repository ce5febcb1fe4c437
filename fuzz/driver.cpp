// A small, bounded fuzz driver for targets written against the libFuzzer
// entry point. It needs no special compiler: the targets are built with the
// sanitizers, and this driver feeds them mutations of their seed inputs
// (random bytes, bit flips, truncations, extensions, splices) for a fixed
// number of rounds and a time limit, from a fixed random seed so that a
// failure repeats. Seeds are the target's built-in ones and every file named
// or found in a named folder (the corpus libFuzzer keeps). Exploring by
// coverage is libFuzzer's job (scripts/fuzz.sh); this run replays the corpus
// and shakes it a little on every build.
//
//   fuzz_target [--rounds N] [--seconds S] [--seed X] [seed files or folders...]
//   fuzz_target --write-seeds FOLDER   (the built-in seeds as files)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Targets may provide built-in seeds (well-formed messages to mutate).
extern "C" void BxFuzzSeeds(std::vector<std::vector<std::uint8_t>>& seeds) __attribute__((weak));

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes Mutate(const Bytes& seed, const std::vector<Bytes>& seeds, std::mt19937& rng)
{
    Bytes out = seed;
    std::uniform_int_distribution<int> pick(0, 5);
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s)
    {
        switch (pick(rng))
        {
        case 0: // random bytes
            for (auto& b : out)
                if (rng() % 8 == 0)
                    b = static_cast<std::uint8_t>(rng());
            break;
        case 1: // bit flip
            if (!out.empty())
                out[rng() % out.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            break;
        case 2: // truncate
            if (!out.empty())
                out.resize(rng() % out.size());
            break;
        case 3: // extend
            for (int i = 0, n = static_cast<int>(rng() % 64); i < n; ++i)
                out.push_back(static_cast<std::uint8_t>(rng()));
            break;
        case 4: // boundary values at a random place
            if (!out.empty())
            {
                static const std::uint8_t values[] = {0x00, 0x01, 0x7f, 0x80, 0xff, 0x70, 0x10};
                out[rng() % out.size()] = values[rng() % sizeof values];
            }
            break;
        case 5: // splice with another seed
            if (!seeds.empty())
            {
                const Bytes& other = seeds[rng() % seeds.size()];
                std::size_t cut = out.empty() ? 0 : rng() % out.size();
                out.resize(cut);
                if (!other.empty())
                    out.insert(out.end(), other.begin() + static_cast<long>(rng() % other.size()), other.end());
            }
            break;
        }
    }
    return out;
}
void ReadSeeds(const std::string& path, std::vector<Bytes>& seeds)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(path, error))
    {
        // In name order, so that a run repeats whatever the folder's order.
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(path, error))
            if (entry.is_regular_file(error))
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
            ReadSeeds(file, seeds);
        return;
    }
    if (!fs::exists(path, error))
        return; // a target without a corpus yet
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int WriteSeeds(const std::string& folder)
{
    std::vector<Bytes> seeds;
    if (BxFuzzSeeds)
        BxFuzzSeeds(seeds);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (std::size_t i = 0; i < seeds.size(); ++i)
    {
        const std::string name = folder + "/seed-" + std::to_string(i);
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        if (!out)
        {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    long rounds = 200000;
    double seconds = 20;
    unsigned seed = 12345;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 0));
        else if (!std::strcmp(argv[i], "--write-seeds") && i + 1 < argc)
            return WriteSeeds(argv[i + 1]);
        else
            ReadSeeds(argv[i], seeds);
    }
    if (BxFuzzSeeds)
        BxFuzzSeeds(seeds);
    if (seeds.empty())
        seeds.emplace_back();

    std::mt19937 rng(seed);
    for (const Bytes& s : seeds)
        LLVMFuzzerTestOneInput(s.data(), s.size());
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    for (; done < rounds; ++done)
    {
        if ((done & 255) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        Bytes input = Mutate(seeds[rng() % seeds.size()], seeds, rng);
        // Copy into an exact-size heap block so that AddressSanitizer sees any
        // read past the end.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[input.size() ? input.size() : 1]);
        if (!input.empty())
            std::memcpy(exact.get(), input.data(), input.size());
        LLVMFuzzerTestOneInput(exact.get(), input.size());
    }
    std::printf("%ld rounds, %zu seeds: no fault\n", done, seeds.size());
    return 0;
}
