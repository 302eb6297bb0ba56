#pragma once

#include "DataSet.h"
#include "Database.h"

#include <QByteArray>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QFileDialog;

/// The test database of the export tests, written by mdbgen from tests/fixtures/export_cases.json.
QString exportCasesPath();

/// One table of a test database, open as the program opens its data sets ("SELECT * FROM").
class OpenTable
{
public:
    OpenTable(const QString& table, const QString& databasePath = exportCasesPath());
    DataSet& dataSet() { return m_dataSet; }

private:
    Database m_database;
    DataSet m_dataSet;
};

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
/// The names in a folder, hidden ones included: a left-over temporary file shows up here.
QStringList folderEntries(const QString& path);

/// Answers the modal windows that open while it lives, one handler each, in the order given;
/// a handler must close its window.
/// A modal window that no handler expects is recorded and rejected, so a test never hangs.
class ModalDriver : public QObject
{
public:
    ModalDriver();
    ~ModalDriver() override;

    void onFileDialog(std::function<void(QFileDialog&)> handler);
    void onMessageBox(std::function<void(QMessageBox&)> handler);
    /// A message box answered with the button; its text is recorded in messages.
    void answerMessageBox(QMessageBox::StandardButton button = QMessageBox::Ok);

    /// Handlers that have not run yet.
    int pending() const { return int(m_handlers.size()); }
    /// Texts of the message boxes that were shown, in order.
    QStringList messages;
    /// Titles of those message boxes.
    QStringList titles;
    /// Class names of modal windows no handler expected.
    QStringList unexpected;

private:
    struct Handler
    {
        std::function<bool(QWidget*)> handle; ///< false when the widget is not the expected kind
    };
    void poll();

    std::deque<Handler> m_handlers;
    QTimer m_timer;
};

/// A small tmpfs mounted on a folder for the lifetime of the object. Mounting needs root (the
/// CI runs as root); where it fails the tests that need it skip.
class TinyTmpfs
{
public:
    TinyTmpfs(const QString& folder, int kilobytes);
    ~TinyTmpfs();
    TinyTmpfs(const TinyTmpfs&) = delete;
    TinyTmpfs& operator=(const TinyTmpfs&) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    /// Makes the file system read-only: nobody, root included, can create a file in it.
    bool makeReadOnly();

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_error;
};
