#pragma once

#include <QGenericPlugin>

/// Loads Sonda into a Qt program that is started with QT_QPA_GENERIC_PLUGINS=kontrolniksonda and
/// this plugin's folder in QT_PLUGIN_PATH, so the installed program is checked unchanged.
class SondaPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "sonda.json")

public:
    QObject* create(const QString& name, const QString& spec) override;
};
