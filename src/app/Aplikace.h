#pragma once

#include <QApplication>
#include <QIcon>
#include <memory>

class SlovenskeProstredi;

/// The application object: its title and icon, Qt's Slovak texts, the program's fonts and their
/// scale, and the generic error report for an error that no command handles.
class Aplikace : public QApplication
{
public:
    Aplikace(int& argc, char** argv);
    ~Aplikace() override;

    bool notify(QObject* receiver, QEvent* event) override;

    /// The application icon in all its sizes, which every window and message box carries.
    static QIcon Ikona();

    /// Makes the free Tahoma and MS Sans Serif faces known when the system has them, and sets
    /// the program's default font (Tahoma, 11 pixels).
    static void NastavPisma();

    /// Draws the program's windows larger when the desktop's font is larger than usual (see
    /// Meritko). Only while no window exists.
    static void PouzijSystemovePismo(const QFont& systemFont);

private:
    std::unique_ptr<SlovenskeProstredi> m_slovenskeProstredi;
};
