#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

/// One window per database file: a second start with a file that a running instance of the same
/// user has open asks that instance to come forward and ends, instead of opening a copy.
///
/// The instances meet at a local socket named after the file's canonical path, in the user's
/// runtime folder (else the temporary folder, with the user's id in the name).
class JedinaInstance : public QObject
{
    Q_OBJECT
public:
    explicit JedinaInstance(QObject* parent = nullptr);

    /// True when a running instance has databasePath open and answered the request to come
    /// forward; false when none answers within a second.
    static bool PredejBezicimu(const QString& databasePath);

    /// Answers later starts with databasePath from now on (and no longer those with the file
    /// listened for before).
    void Poslouchej(const QString& databasePath);
    QString nazevServeru() const { return m_server.fullServerName(); }

    /// The socket's name for a database file.
    static QString NazevServeru(const QString& databasePath);

signals:
    /// A second start asked for the window.
    void vpredPozadovane();

private:
    void prijmi();

    QLocalServer m_server;
};
