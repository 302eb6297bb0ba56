#pragma once

#include <QString>

/// One export format offered by the save dialog.
struct TTyp
{
    QString Popis;   ///< shown in the dialog's list of file types
    QString Pripona; ///< the file extension with its leading dot, in lower case
};
