#include "TiskovyModul.h"

#include "Clock.h"
#include "Tp07.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

std::int64_t utcMSecs()
{
    return Clock::currentDateTimeUtc().toMSecsSinceEpoch();
}

std::int64_t steadyMSecs()
{
    return Clock::steadyMSecs();
}

constexpr Tp07Clock ApplicationClock{&utcMSecs, &steadyMSecs};

} // namespace

TiskovyModul::TiskovyModul(const QString& path)
{
    // A name without a directory would make dlopen search the library path.
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    dlerror();
    m_handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        m_loadError = reason ? QString::fromLocal8Bit(reason) : QString();
        return;
    }
    // The module's print date, PDF dates and progress boxes follow the application's clock.
    if (const auto nastavHodiny = entry<Tp07NastavHodiny>("NastavHodiny"))
        nastavHodiny(&ApplicationClock);
}

TiskovyModul::~TiskovyModul()
{
    if (m_handle)
        dlclose(m_handle);
}

void* TiskovyModul::resolve(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}
