#pragma once
// The check that keeps a hostile Setup.dat from steering the installer's writes.
#include <cstddef>
#include <string>

#include "setup/InstallationConfig.h"

namespace pb {

inline constexpr std::size_t kMaxSetupNameLength = 64;
inline constexpr std::size_t kMaxSetupFileLength = 255;
inline constexpr std::size_t kMaxSetupVersionLength = 64;

// Empty when the configuration is safe to install from; otherwise the message that
// refuses it. "Name" becomes a folder and file name, so it must be one plain path
// component; "EXEFile" must stay inside the installation folder and "EULAFile" inside the
// distribution folder; no value may hold control characters or be longer than its limit.
std::string CheckInstallationConfig(const TInstallationConfig& config);

}  // namespace pb
