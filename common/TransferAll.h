#pragma once
// TransferAll: one read or write of `count` bytes carried through the short transfers and the
// signal interruptions of the system calls.
#include <cerrno>
#include <cstddef>

namespace pb {

// Repeats `call(done)` (a read or write of the bytes from `done` on, giving the bytes moved
// or -1 with errno) until `count` bytes are through, the end is reached or it fails; a call
// interrupted by a signal is repeated. Returns the bytes transferred; `error` takes the
// reason of a failed call.
template <typename Call>
std::size_t TransferAll(std::size_t count, int& error, Call call) {
    std::size_t done = 0;
    while (done < count) {
        const auto n = call(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace pb
