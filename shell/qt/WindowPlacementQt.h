#pragma once
// The stored window placement record applied to a Qt window and read back from it. The
// record's rectangle is the window's normal (restored) geometry without its frame, in the
// desktop's coordinates.
#include "shell/WindowPlacement.h"

class QWidget;

namespace pb {

// Applies the placement unless its normal rectangle lies off every screen; false then (the
// caller centres the window).
bool ApplyWindowPlacement(QWidget& window, const TWindowPlacement& placement);
TWindowPlacement ReadWindowPlacement(const QWidget& window);

}  // namespace pb
