#pragma once
// One run of the iCalendar import over arbitrary bytes, shared by the libFuzzer target and
// the corpus replay that ctest runs. Returns 0; a broken invariant aborts (a finding).
#include <cstddef>
#include <cstdint>

namespace pb::fuzz {

int ImportIcalOnce(const std::uint8_t* data, std::size_t size);

}  // namespace pb::fuzz
