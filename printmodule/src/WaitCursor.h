#pragma once

#include <QApplication>

/// The wait cursor for the lifetime of the object. The module links nothing of the application, so
/// it has this rather than the application's BusyCursor.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
