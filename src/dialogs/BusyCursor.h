#pragma once

/// Shows the busy cursor over the whole application for its lifetime; the previous cursor comes
/// back however the scope is left. Does nothing without a GUI application.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_active = false;
};
