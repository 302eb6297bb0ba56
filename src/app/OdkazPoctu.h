#pragma once

#include <QObject>

class QLabel;

/// Makes a count of the overview act as a link to its appliances: a click on it, or Enter or
/// Space once the Tab key has reached it, emits aktivovany. While the mouse is over it or the
/// keyboard has brought the focus to it, its text is underlined and the cursor is a hand;
/// otherwise it looks and behaves as the plain label it is.
class OdkazPoctu : public QObject
{
    Q_OBJECT
public:
    explicit OdkazPoctu(QLabel* label);

signals:
    void aktivovany();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ukaz();

    QLabel* m_label;
    bool m_mysNad = false;
    /// The focus came by the keyboard; focus the window gave on activation is not shown and
    /// does not take Enter, so that Enter in the window does what it did before.
    bool m_zKlavesnice = false;
    bool m_stlacene = false;
};
