// libFuzzer target: the iCalendar import over arbitrary bytes.
#include "fuzz/IcalFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pb::fuzz::ImportIcalOnce(data, size);
}
