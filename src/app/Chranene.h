#pragma once

#include <functional>

/// Runs a command; an error that it does not handle itself is shown by the generic error report
/// and the program goes on.
void SpustChranene(const std::function<void()>& command);
