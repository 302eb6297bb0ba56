#pragma once

#include "Database.h"
#include "ProhlizecHost.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class DataSet;

/// The main window's side of the browser, for tests: a real connection to a test database and a
/// record of every command the browser hands over. A test may make any command fail.
class TestHost : public ProhlizecHost
{
public:
    struct Volani
    {
        QString prikaz;
        QStringList argumenty;
        DataSet* dataSet = nullptr;
        int recNo = 0;
        bool otevreny = false;
    };

    /// Opens the database (throws DataError when it cannot).
    explicit TestHost(const QString& databasePath,
                      const QString& folder = QStringLiteral("/opt/kontrolnik/"));

    Database& Pripojeni() override { return m_database; }
    QString CestaAplikaceHost() const override { return m_folder; }
    void Hledat(DataSet& dataSet) override;
    void SpustSestavuStandard(const QString& templatePath, const QString& title, const QString& parameters,
                              DataSet& dataSet) override;
    void ExportujData(DataSet& dataSet, const QString& defaultFileName) override;
    void NapovedaZobrazeniDat() override;
    QWidget* HlavniOkno() override { return &m_hlavni; }

    QList<Volani> volani;
    /// Called by every command after it is recorded, with the command's name; may throw.
    std::function<void(const QString&, DataSet*)> pri;

private:
    void zaznamenej(const QString& prikaz, const QStringList& argumenty, DataSet* dataSet);

    Database m_database;
    QString m_folder;
    QWidget m_hlavni;
};
