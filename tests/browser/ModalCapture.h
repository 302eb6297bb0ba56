#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

class QWidget;

/// Waits for the next modal window (a message box, the text window), records what it shows and
/// closes it, so that a test can run a command that opens one and check it afterwards.
class ModalCapture
{
public:
    /// Starts watching; the window that is already modal when watching starts is ignored.
    ModalCapture();
    ~ModalCapture();

    bool seen() const { return m_seen; }
    int count() const { return m_count; }
    QString objectName;
    QString title;
    /// A message box's text, or the text window's content as its text box holds it.
    QString text;
    QSize clientSize;
    /// The window's size with its frame.
    QSize outerSize;
    bool memoReadOnly = false;
    bool memoWraps = false;
    bool memoHorizontalBar = false;
    bool memoVerticalBar = false;
    QString memoFontFamily;

private:
    void poll();

    QTimer m_timer;
    QPointer<QWidget> m_ignored;
    bool m_seen = false;
    int m_count = 0;
};
