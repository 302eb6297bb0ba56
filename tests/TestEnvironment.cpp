// Linked into every test program: each runs in the same surroundings wherever it is started
// from (CTest, a shell, a debugger), whatever the machine is set to: Slovak regional formats,
// Central European time and the fonts the install script installs. Set before main, so before Qt,
// fontconfig and the C library read them.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// A test about running in another language names it (e.g. "C") at build time.
#ifndef KONTROLNIK_TEST_LANG
#define KONTROLNIK_TEST_LANG "sk_SK.UTF-8"
#endif

namespace {

const bool pinned = [] {
    qputenv("LANG", KONTROLNIK_TEST_LANG);
    qputenv("LC_ALL", KONTROLNIK_TEST_LANG);
    qunsetenv("LANGUAGE");
    qputenv("TZ", "Europe/Bratislava");
    ::tzset();
    // A test that picks fonts of its own for a child process keeps them.
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", KONTROLNIK_TEST_FONTS);
    // Windows of their own only where a display is asked for on purpose.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

} // namespace
