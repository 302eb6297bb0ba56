#pragma once

#include <exception>
#include <utility>

/// Shows an error that a command did not handle itself by the generic error report: a database
/// error with its message, any other with its own text.
void ZobrazChybuPrikazu(const std::exception& error);

/// Runs a command; an error that it does not handle itself is shown by the generic error report
/// and the program goes on. False when the command ended so.
template <typename Command> bool SpustChranene(Command&& command)
{
    try {
        std::forward<Command>(command)();
        return true;
    } catch (const std::exception& error) {
        ZobrazChybuPrikazu(error);
        return false;
    }
}
