#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

/// The print module could not be loaded. Carries only its message, which the application's
/// generic error report shows.
class EDLLLoadError : public std::exception
{
public:
    explicit EDLLLoadError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
