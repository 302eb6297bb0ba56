#pragma once

#include <QMessageBox>
#include <QString>

struct ModuleTexts;

/// The module's own message box, captioned with the module's name in its language.
void showModuleMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                       const ModuleTexts& texts);

/// The window the module's dialogs belong to: the application's active window, if any.
QWidget* moduleParentWindow();
