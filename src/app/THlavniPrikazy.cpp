// The main window's commands: the menu actions and the help pages.

#include "THlavni.h"

#include "BuildSettings.h"
#include "Chranene.h"
#include "Dialogy.h"

#include <QAction>

namespace {

QString adresaNapovedy()
{
    return QStringLiteral("https://") + QLatin1String(BuildSettings::HelpHost) +
           QStringLiteral("/help/kontrolnik/index.php");
}

} // namespace

void THlavni::pripojAkce()
{
    auto pripoj = [this](QAction* action, void (THlavni::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { SpustChranene([&] { (this->*handler)(); }); });
    };
    for (QAction* sestava :
         {Akce_Sestava01, Akce_Sestava02, Akce_Sestava03, Akce_Sestava04, Akce_Sestava05, Akce_Sestava06}) {
        connect(sestava, &QAction::triggered, this,
                [this, sestava] { SpustChranene([&] { Akce_Sestava01Execute(sestava); }); });
    }
    pripoj(Akce_ZobrazeniDat, &THlavni::Akce_ZobrazeniDatExecute);
    pripoj(Akce_UdajeOZhotoviteliRevizi, &THlavni::Akce_UdajeOZhotoviteliReviziExecute);
    pripoj(Akce_Napoveda, &THlavni::Akce_NapovedaExecute);
    pripoj(Akce_OProgramu, &THlavni::Akce_OProgramuExecute);
    pripoj(Akce_Konec, &THlavni::Akce_KonecExecute);
}

void THlavni::Akce_NapovedaExecute()
{
    OtevriDokument(adresaNapovedy(), QString());
}

void THlavni::NapovedaZobrazeniDat()
{
    OtevriDokument(adresaNapovedy() + QStringLiteral("?STRANA=page0200"), QString());
}

void THlavni::Akce_UdajeOZhotoviteliReviziExecute()
{
    ZobrazText(Akce_UdajeOZhotoviteliRevizi->text(), UdajeOZhotoviteli(QString()), 550, 350, false, 2, true, true);
}

void THlavni::Akce_Sestava01Execute(QAction* sender)
{
    Q_UNUSED(sender);
}

void THlavni::Akce_ZobrazeniDatExecute()
{
}

void THlavni::Akce_OProgramuExecute()
{
}
