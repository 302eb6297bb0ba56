#include "TiskovyModul.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

TiskovyModul::TiskovyModul(const QString& path)
{
    // A name without a directory would make dlopen search the library path.
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    dlerror();
    m_handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        m_loadError = reason ? QString::fromLocal8Bit(reason) : QString();
    }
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
