#pragma once

#include <QLabel>

// A label that behaves as a web link: a hand cursor, maroon text that is underlined except while
// the mouse is over it, and a click signal (press and release of the left button on the label).
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUnderlined(bool underlined);

    bool m_pressed = false;
};
