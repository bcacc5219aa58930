// Runs every file of the given folders (or the given files) through the fuzz target's entry
// function, without libFuzzer: ctest uses it to replay the saved corpus in every test run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/DataFileFuzzEntry.h"
#include "fuzz/IcalFuzzEntry.h"

// The entry function of the target whose corpus is replayed (set by the build).
#ifndef PB_FUZZ_ENTRY
#define PB_FUZZ_ENTRY ReadDataFileOnce
#endif

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        if (fs::is_directory(argv[i])) {
            for (const auto& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files given\n");
        return 1;
    }
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        pb::fuzz::PB_FUZZ_ENTRY(bytes.data(), bytes.size());
    }
    std::printf("replayed %zu corpus files\n", files.size());
    return 0;
}
