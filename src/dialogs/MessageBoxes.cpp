#include "Dialogy.h"

#include <Cp1250.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

QString captionOrTitle(const QString& caption)
{
    return caption.isEmpty() ? TitulekAplikace() : caption;
}

// The program's texts break lines with CR LF; a lone CR would show as a stray glyph.
QString displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    QMessageBox::StandardButton escapeButton)
{
    // Owned by the active window so that it stays above it, and modal to the whole program as
    // the platform's message box is; with no window active yet it stands alone.
    const QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(icon, caption, displayText(text), buttons, owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.exec();
    // Not every platform hands activation back to the owner when a modal window closes.
    if (owner && owner->isVisible())
        owner->activateWindow();
    return box.standardButton(box.clickedButton());
}

} // namespace

QString TitulekAplikace()
{
    return QGuiApplication::applicationDisplayName();
}

void ZobrazInfo(const QString& text)
{
    ZobrazInfo(QString(), text);
}

void ZobrazInfo(const QString& caption, const QString& text)
{
    showBox(QMessageBox::Information, captionOrTitle(caption), text, QMessageBox::Ok, QMessageBox::Ok,
            QMessageBox::Ok);
}

void ZobrazVarovani(const QString& caption, const QString& text)
{
    showBox(QMessageBox::Warning, captionOrTitle(caption), text, QMessageBox::Ok, QMessageBox::Ok,
            QMessageBox::Ok);
}

int PolozDotaz(const QString& caption, const QString& text, std::uint8_t kind)
{
    if (kind < 1 || kind > 4)
        return Odpoved::Nic;
    const bool withCancel = kind >= 3;
    const QMessageBox::Icon icon = (kind == 1 || kind == 3) ? QMessageBox::Question : QMessageBox::Warning;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    // A Yes/No box has no Cancel: Escape and the close box give No there, the cautious answer
    // (the callers ask before overwriting).
    const QMessageBox::StandardButton escape = withCancel ? QMessageBox::Cancel : QMessageBox::No;

    switch (showBox(icon, captionOrTitle(caption), text, buttons, QMessageBox::No, escape)) {
    case QMessageBox::Yes:
        return Odpoved::Ano;
    case QMessageBox::No:
        return Odpoved::Ne;
    case QMessageBox::Cancel:
        return Odpoved::Zrusit;
    default:
        // Closed without a button (the box was torn down from outside): the escape answer.
        return withCancel ? Odpoved::Zrusit : Odpoved::Ne;
    }
}

void ZobrazChybu(const QString& errorText)
{
    QString text = errorText;
    if (!text.isEmpty()) {
        const auto last = static_cast<unsigned char>(Cp1250::encodeChar(text.back().unicode()));
        if (last > static_cast<unsigned char>('.'))
            text += QLatin1Char('.');
    }
    showBox(QMessageBox::Critical, TitulekAplikace(), text, QMessageBox::Ok, QMessageBox::Ok,
            QMessageBox::Ok);
}
