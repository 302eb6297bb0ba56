// The main window's commands: the menu actions and the help pages.

#include "THlavni.h"

#include "BuildSettings.h"
#include "Chranene.h"
#include "Clock.h"
#include "Dialogy.h"
#include "ExportCommand.h"
#include "Prehledy.h"
#include "SaveFileDialog.h"
#include "TPlanRevizi.h"
#include "TZobrazeniDat.h"
#include "Tisk.h"

#include <QAction>
#include <QLabel>

namespace {

// The address carries no query, so a caller can append its own, starting with "?".
QString adresaNapovedy()
{
    return QStringLiteral("https://") + QString::fromUtf8(BuildSettings::HelpHost) +
           QStringLiteral("/help/kontrolnik/index.php");
}

} // namespace

void THlavni::pripojAkce()
{
    // The handler is copied into the connected lambda because pripojAkce has returned by the time
    // an action fires, and a reference to it would dangle. Only member functions without
    // parameters fit here.
    auto pripoj = [this](QAction* action, void (THlavni::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { SpustChranene([&] { (this->*handler)(); }); });
    };
    for (QAction* sestava :
         {Akce_Sestava01, Akce_Sestava02, Akce_Sestava03, Akce_Sestava04, Akce_Sestava05, Akce_Sestava06}) {
        // These six actions share one handler that takes a parameter, so pripoj does not fit. Each
        // connection captures its own action and passes it on, which is how the handler learns
        // what was asked for.
        connect(sestava, &QAction::triggered, this,
                [this, sestava] { SpustChranene([&] { Akce_Sestava01Execute(sestava); }); });
    }
    pripoj(Akce_ZobrazeniDat, &THlavni::Akce_ZobrazeniDatExecute);
    pripoj(Akce_UdajeOZhotoviteliRevizi, &THlavni::Akce_UdajeOZhotoviteliReviziExecute);
    pripoj(Akce_Napoveda, &THlavni::Akce_NapovedaExecute);
    pripoj(Akce_OProgramu, &THlavni::Akce_OProgramuExecute);
    pripoj(Akce_Konec, &THlavni::Akce_KonecExecute);
    pripoj(Akce_PlanRevizi, &THlavni::Akce_PlanReviziExecute);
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
    // The text is complete before the window opens: UdajeOZhotoviteli walks IniTable through
    // ADODataSet_Funkce and closes that data set again on return.
    ZobrazText(Akce_UdajeOZhotoviteliRevizi->text(), UdajeOZhotoviteli(QString()), 550, 350, false, 2, true,
               true);
}

void THlavni::Akce_Sestava01Execute(QAction* sender)
{
    // The action's object name and text identify the report. The last update, the owner and the
    // reviser are read back from the overview's labels, not from the database, so the labels must
    // hold whole values and not shortened ones.
    const PozadavekPrehledu pozadavek{sender->objectName(),           sender->text(),
                                      La_PosledniAktualizace->text(), La_Majitel->text(),
                                      La_RevizeVyhotovil->text(),     Clock::currentDate()};
    SpustPrehled(CestaAplikace, *ADODataSet_Funkce, pozadavek, VyberDatum);
}

void THlavni::SpustSestavuStandard(const QString& templatePath, const QString& title,
                                   const QString& parameters, DataSet& dataSet)
{
    ::SpustSestavuStandard(CestaAplikace, templatePath, title, parameters, dataSet);
}

void THlavni::SpustSestavuRozsirenou(const QString& templatePath, const QString& title,
                                     const QString& parameters, std::int32_t variant, DataSet& dataSet)
{
    ::SpustSestavuRozsirenou(CestaAplikace, templatePath, title, parameters, variant, dataSet);
}

void THlavni::ExportujData(DataSet& dataSet, const QString& defaultFileName)
{
    // Made on the first export and kept, so that it remembers the format confirmed last (and its
    // folder) for the next one.
    if (!SaveDialog1) {
        SaveDialog1 = new SaveFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    }
    ExportCommand::run(*SaveDialog1, dataSet, defaultFileName);
}

QString THlavni::VerzeTiskovehoModulu()
{
    // The leading :: is needed: the member of the same name hides the free function, and the call
    // would not compile without it.
    return ::VerzeTiskovehoModulu(CestaAplikace);
}

void THlavni::Akce_ZobrazeniDatExecute()
{
    TZobrazeniDat okno(*this, this);
    okno.exec();
}

void THlavni::OtvorProhlizec(const VyberSpotrebicov& vyber, QWidget* owner)
{
    TZobrazeniDat okno(*this, owner, vyber.nazov, vyber.dotaz());
    okno.exec();
}

void THlavni::OtvorPocet(PocitadloPrehledu::Pocet pocet)
{
    // The list is selected for the day the overview was counted, so that it matches the number
    // shown. With an overview counted on 31 May and opened after midnight, the selection still
    // uses 31 May. Today's date serves only while no overview has been counted.
    const QDate dnes = m_dnesPrehladu.isValid() ? m_dnesPrehladu : Clock::currentDate();
    SpustChranene([&] { OtvorProhlizec(PocitadloPrehledu::Vyber(pocet, dnes), this); });
}

void THlavni::Akce_PlanReviziExecute()
{
    // The callback captures okno inside okno's own initialisation, so it must not be called before
    // the constructor has finished. It makes the plan window the owner of the browser opened from
    // it.
    TPlanRevizi okno(ADOConnection1, Clock::currentDate(), La_Majitel->text(),
                     [this, &okno](const VyberSpotrebicov& vyber) {
                         SpustChranene([&] { OtvorProhlizec(vyber, &okno); });
                     });
    okno.exec();
}

void THlavni::Hledat(DataSet& dataSet)
{
    ::Hledat(CestaAplikace, dataSet);
}

void THlavni::Akce_OProgramuExecute()
{
    // The print module is asked first, then the program's own version.
    const QString tiskovyModul = QStringLiteral("TP07  ") + VerzeTiskovehoModulu();
    const QString verze = VerzeProgramu();
    ZobrazOProgramu(verze, QString::fromUtf8(BuildSettings::BuildDate), tiskovyModul,
                    QString::fromUtf8(BuildSettings::Licence));
}
