#pragma once
// A file that cannot be imported: the message names the line or the component at fault.
#include <string>

#include "common/Errors.h"

namespace pb {

class EIcalError : public EPocketbellError {
public:
    using EPocketbellError::EPocketbellError;
};

}  // namespace pb
