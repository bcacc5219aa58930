// libFuzzer target: the data file reader over arbitrary bytes.
#include "fuzz/DataFileFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pb::fuzz::ReadDataFileOnce(data, size);
}
