#pragma once

#include <QString>
#include <exception>

/// A failure the module reports to the user in its own message box: a template that cannot be
/// used, data that cannot be read. The message is complete and in the module's language.
class ModuleError : public std::exception
{
public:
    explicit ModuleError(QString message) : m_message(std::move(message)) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return "print module error"; }

private:
    QString m_message;
};
