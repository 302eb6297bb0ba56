#pragma once

#include <QtGlobal>

/// The memory figures of this process from /proc/self/status, in KiB (0 when unreadable).
namespace ProcessMemory {
/// VmHWM: the largest resident set the process has had so far.
qint64 peakResidentKiB();
/// VmRSS: the resident set now.
qint64 residentKiB();
} // namespace ProcessMemory
