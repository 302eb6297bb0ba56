#include "SondaPlugin.h"

#include "Sonda.h"

QObject* SondaPlugin::create(const QString& name, const QString&)
{
    if (name.compare(QLatin1String("kontrolniksonda"), Qt::CaseInsensitive) != 0)
        return nullptr;
    // Qt keeps the object and deletes it with the application.
    return new Sonda;
}
