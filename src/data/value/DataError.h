#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

/// An error of the database layer: the file cannot be opened or read, a query cannot be
/// parsed or names something that does not exist, an operation needs an open data set.
/// The message is meant for the user (the generic error report shows it as it is).
class DataError : public std::exception
{
public:
    enum class Kind {
        Other,
        /// The file's own structures are broken where they were read: what lay behind them is lost,
        /// while the rest of the file may still be read.
        Damage,
    };

    explicit DataError(QString message, Kind kind = Kind::Other)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_kind(kind)
    {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    bool isDamage() const noexcept { return m_kind == Kind::Damage; }

private:
    QString m_message;
    QByteArray m_utf8;
    Kind m_kind = Kind::Other;
};
