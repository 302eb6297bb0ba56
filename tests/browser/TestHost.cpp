/*
 * Stands in for the main window: the four command overrides do no work of their own but pass their
 * name, arguments and data set to zaznamenej(), which stores them and then runs the test's hook.
 */
#include "TestHost.h"

#include "DataSet.h"

TestHost::TestHost(const QString& databasePath, const QString& folder) : m_folder(folder)
{
    m_hlavni.setObjectName(QStringLiteral("Hlavni"));
    m_database.open(databasePath);
}

void TestHost::zaznamenej(const QString& prikaz, const QStringList& argumenty, DataSet* dataSet)
{
    Volani v;
    v.prikaz = prikaz;
    v.argumenty = argumenty;
    v.dataSet = dataSet;
    if (dataSet) {
        // The state is copied at the moment of the call, because the set may move or close later;
        // a closed set is recorded as record 0.
        v.otevreny = dataSet->isOpen();
        v.recNo = v.otevreny ? dataSet->recNo() : 0;
    }
    volani.append(v);
    if (pri)
        pri(prikaz, dataSet);
}

void TestHost::Hledat(DataSet& dataSet)
{
    zaznamenej(QStringLiteral("Hledat"), {}, &dataSet);
}

void TestHost::SpustSestavuStandard(const QString& templatePath, const QString& title,
                                    const QString& parameters, DataSet& dataSet)
{
    zaznamenej(QStringLiteral("SpustSestavuStandard"), {templatePath, title, parameters}, &dataSet);
}

void TestHost::ExportujData(DataSet& dataSet, const QString& defaultFileName)
{
    zaznamenej(QStringLiteral("ExportujData"), {defaultFileName}, &dataSet);
}

void TestHost::NapovedaZobrazeniDat()
{
    zaznamenej(QStringLiteral("NapovedaZobrazeniDat"), {}, nullptr);
}
