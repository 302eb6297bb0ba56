#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>

/// Keeps the windows painting during long work in the module and, once the work looks like taking
/// a while, shows a progress box whose Cancel stops it.
///
/// Whether the work takes long is judged on the program's clock (Clock::steadyMSecs), the rule of
/// QProgressDialog: shown once it has run showAfterMs, or earlier once it has run a moment and
/// what is done so far says the whole will take showAfterMs. Waiting events run at most every
/// IntervalMs. Until the box is shown they run without user input, so that no command of the
/// window that started the work can run in the middle of it; once the box is shown
/// (window-modal), its own event processing lets Cancel be pressed.
class WorkProgress
{
public:
    static constexpr qint64 IntervalMs = 25;

    WorkProgress(QWidget* parent, const char* objectName, const QString& label, const QString& cancelText,
                 int minimum, int maximum, int showAfterMs);

    /// The work has come to value. False once the user has cancelled.
    bool step(int value);
    void setLabelText(const QString& text) { m_dialog.setLabelText(text); }
    const QProgressDialog& dialog() const { return m_dialog; }

private:
    bool takesLong(int value) const;

    QProgressDialog m_dialog;
    qint64 m_started;
    int m_showAfterMs;
    QElapsedTimer m_sinceEvents;
};
