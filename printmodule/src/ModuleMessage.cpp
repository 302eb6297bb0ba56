#include "ModuleMessage.h"

#include "ModuleString.h"
#include "ModuleTexts.h"

#include <QApplication>

void showModuleMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text, const ModuleTexts& texts)
{
    QMessageBox box(icon, qs(texts.messageCaption), text, QMessageBox::Ok, parent);
    box.setObjectName(qs("Tp07_Zprava"));
    // The text may carry the user's search text or a value from the database, shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QWidget* moduleParentWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}
