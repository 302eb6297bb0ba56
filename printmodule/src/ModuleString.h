#pragma once

#include <QString>

// The module is unloaded after every call while Qt lives on in the application. A QString made
// by QStringLiteral or u""_s points straight into the module's read-only data, and Qt keeps
// copies of some strings it is given (font families in its font cache, file dialog history);
// such a copy would point into unmapped memory once the module is gone. So every text the
// module builds is copied to the heap through this function.
inline QString qs(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
