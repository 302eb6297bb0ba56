/*
 * Shows a month calendar in a modal dialog and hands the chosen day back through the caller's
 * date. Ok starts disabled and a click on the calendar enables it; an event filter on the
 * calendar's inner view routes Enter to that button. Leaving other than by Ok, or by Ok with the
 * date unchanged, returns false and keeps the caller's date as it was.
 */
#include "Dialogy.h"
#include "FixedSizeDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>

namespace {

constexpr int StripHeight = 41;
constexpr int ButtonBottomGap = 7;
const QSize ButtonSize(75, 25);

// The calendar's view takes Enter for itself. In a dialog Enter belongs to the default button,
// which does nothing while it is disabled.
class EnterToDefaultButton : public QObject
{
public:
    EnterToDefaultButton(QPushButton* button, QObject* parent) : QObject(parent), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_button->isEnabled())
                    m_button->click();
                // Swallowed even while Ok is disabled, or the calendar's view would act on Enter
                // itself.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* m_button;
};

} // namespace

bool VyberDatum(QDate& date, const QString& caption)
{
    FixedSizeDialog window(QSize(210, 241), FixedSizeDialog::Placement::OverOwner,
                           QApplication::activeWindow());
    window.setObjectName(QStringLiteral("VyberDatum"));
    window.setWindowTitle(caption);
    QPalette background = window.palette();
    background.setColor(QPalette::Window, Qt::white);
    // The text that goes with the fixed white, whatever the theme.
    background.setColor(QPalette::WindowText, Qt::black);
    window.setPalette(background);
    window.setAutoFillBackground(true);

    auto* calendar = new QCalendarWidget(&window);
    calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGeometry(8, 8, 191, 154);
    calendar->setSelectedDate(date);

    auto* strip = new QFrame(&window);
    strip->setObjectName(QStringLiteral("Shape1"));
    strip->setFrameShape(QFrame::NoFrame);
    QPalette face = strip->palette();
    // The strip inherits the window's white background, so its Window role is set back to the
    // button colour.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    strip->setPalette(face);
    strip->setAutoFillBackground(true);

    auto* ok = new QPushButton(QStringLiteral("Ok"), &window);
    ok->setObjectName(QStringLiteral("Tl_Ok"));
    ok->setDefault(true);
    ok->setEnabled(false);
    auto* storno = new QPushButton(QStringLiteral("Storno"), &window);
    storno->setObjectName(QStringLiteral("Tl_Storno"));

    // Runs at once and again on each resize, so the strip and both buttons must exist by now. With
    // a client height of 200 the strip starts at 159 and the buttons at 168, which leaves 7 pixels
    // below them.
    window.setClientLayout([=](QSize client) {
        strip->setGeometry(0, client.height() - StripHeight, client.width(), StripHeight);
        const int top = client.height() - ButtonSize.height() - ButtonBottomGap;
        ok->setGeometry(QRect(QPoint(16, top), ButtonSize));
        storno->setGeometry(QRect(QPoint(112, top), ButtonSize));
    });

    // Only a mouse click on a day enables Ok: a date moved to with the keyboard alone is not
    // taken as a choice.
    if (auto* view = calendar->findChild<QAbstractItemView*>())
        view->installEventFilter(new EnterToDefaultButton(ok, &window));
    QObject::connect(calendar, &QCalendarWidget::clicked, ok, [ok] { ok->setEnabled(true); });
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    QObject::connect(storno, &QPushButton::clicked, &window, &QDialog::reject);

    if (window.exec() != QDialog::Accepted)
        return false;
    // Read at the end, not at the click: the keyboard can still move the selection once a click
    // has enabled Ok, and the last date counts.
    const QDate picked = calendar->selectedDate();
    if (picked == date)
        return false;
    date = picked;
    return true;
}
