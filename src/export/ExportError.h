#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

/// A failure of an export writer: the file cannot be created or written, or the data cannot be
/// laid out. The message is meant for the user and carries the system's own error text.
class ExportError : public std::exception
{
public:
    explicit ExportError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
