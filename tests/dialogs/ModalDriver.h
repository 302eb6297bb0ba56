#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Acts on the first modal window that opens while the call under test runs its own event loop:
// polls the modal stack, hands the window to the action once, and records that it did. If no
// action closes the window within the time limit, the window is closed so the test cannot hang.
// The action should only gather what it sees and close the window; the test asserts afterwards.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QWidget*)> action, int limitMs = 10000)
        : m_action(std::move(action))
    {
        m_clock.start();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, limitMs] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!m_handled && modal && modal->isVisible()) {
                m_handled = true;
                m_action(modal);
                return;
            }
            if (m_clock.elapsed() > limitMs) {
                m_timer.stop();
                if (modal) {
                    m_timedOut = true;
                    modal->close();
                }
            }
        });
        m_timer.start();
    }

    ~ModalDriver() { m_timer.stop(); }

    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    /// The action ran on a modal window.
    bool handled() const { return m_handled; }
    /// A modal window was left open past the limit and closed by force.
    bool timedOut() const { return m_timedOut; }

private:
    std::function<void(QWidget*)> m_action;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_handled = false;
    bool m_timedOut = false;
};
