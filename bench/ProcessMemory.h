#pragma once

#include <QtGlobal>

/// The memory figures of this process from /proc/self/status, in KiB (0 when unreadable).
namespace ProcessMemory {
/// VmHWM: the largest resident set the process has had so far.
qint64 peakResidentKiB();
/// VmRSS: the resident set now.
qint64 residentKiB();
/// Makes the peak start again from the resident set now (clear_refs), so that the next
/// peakResidentKiB() belongs to what runs from here on. False when the kernel refuses.
bool resetPeak();
} // namespace ProcessMemory
