#pragma once

#include <QString>
#include <stdexcept>

/// A failure of the writer, with a one-line message for the user. Input errors (a bad spec, a
/// value that does not fit its column) are the caller's to fix; I/O errors come from the system.
class MdbgenError : public std::runtime_error
{
public:
    enum class Kind { Input, Io };

    explicit MdbgenError(const QString& message, Kind kind = Kind::Input)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind)
    {}

    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }

private:
    QString message_;
    Kind kind_;
};
