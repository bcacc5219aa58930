/*
 * Turns the short counts of Read and Write into exceptions, so the callers of ReadBuffer and
 * WriteBuffer get every byte or an error.
 */
#include "common/Stream.h"

#include "common/Errors.h"

namespace pb {

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError();
}

}  // namespace pb
