/*
 * Polls every 10 ms for the active modal widget, copies the properties of the first dialog into
 * public fields and rejects the dialogs it meets. The timer also fires inside a dialog's own event
 * loop, which is how a command blocked in exec() gets to return to the test.
 */
#include "ModalCapture.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>

ModalCapture::ModalCapture() : m_ignored(QApplication::activeModalWidget())
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalCapture::~ModalCapture() = default;

void ModalCapture::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_ignored)
        return;
    auto* dialog = qobject_cast<QDialog*>(modal);
    // A modal widget that is not a QDialog has no done(), so it is neither recorded, counted nor
    // closed.
    if (!dialog)
        return;
    // Record only the first window; later ones are closed and counted.
    if (!m_seen) {
        m_seen = true;
        objectName = modal->objectName();
        title = modal->windowTitle();
        clientSize = modal->size();
        outerSize = modal->frameGeometry().size();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
        } else if (auto* memo = modal->findChild<QPlainTextEdit*>()) {
            text = memo->toPlainText();
            memoReadOnly = memo->isReadOnly();
            memoWraps = memo->lineWrapMode() != QPlainTextEdit::NoWrap;
            memoHorizontalBar = memo->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            memoVerticalBar = memo->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            memoFontFamily = memo->font().family();
        }
    }
    ++m_count;
    // Ends the dialog's exec() with Rejected, as if the user had cancelled it.
    dialog->done(QDialog::Rejected);
}
