#pragma once

/// Keeps freed heap memory in the process while a report is written out, and hands it back when
/// the object goes.
///
/// Writing a PDF compresses every page with a fresh zlib stream: a few hundred kilobytes taken
/// and freed per page. The C library gives such memory back to the system at once and asks for
/// it again on the next page, so on a long report the kernel's page mapping and TLB flushes can
/// cost more than the painting. Only the C library's trim threshold changes (the application
/// chooses its own mmap threshold); the memory kept is released at the end.
class OutputHeap
{
public:
    OutputHeap();
    ~OutputHeap();
    OutputHeap(const OutputHeap&) = delete;
    OutputHeap& operator=(const OutputHeap&) = delete;
};
