#pragma once

#include <QString>

class Database;
class DataSet;
class QWidget;

/// What the data browser needs of the main window: its connection, its folder and the commands
/// it hands its data set to. The main window implements it; tests may give their own.
class ProhlizecHost
{
public:
    virtual ~ProhlizecHost() = default;

    /// The application's open database connection.
    virtual Database& Pripojeni() = 0;
    /// The program folder with a trailing separator.
    virtual QString CestaAplikaceHost() const = 0;
    /// The print module's search over the data set (loads the search module, may throw).
    virtual void Hledat(DataSet& dataSet) = 0;
    /// The standard report of the print module (template path, title, parameters, data set).
    virtual void SpustSestavuStandard(const QString& templatePath, const QString& title,
                                      const QString& parameters, DataSet& dataSet) = 0;
    /// The export command with the save dialog.
    virtual void ExportujData(DataSet& dataSet, const QString& defaultFileName) = 0;
    /// Opens the data browser's help page.
    virtual void NapovedaZobrazeniDat() = 0;
    /// The application's main window, which minimises with the browser.
    virtual QWidget* HlavniOkno() = 0;
};
