#pragma once

#include "DataSet.h"
#include "Database.h"
#include "PocitadloPrehledu.h"
#include "ProhlizecHost.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class MenuPanel;
struct VyberSpotrebicov;

/// The main window: the overview of the inspection status under a dark menu bar. It owns the
/// application's one database connection and the scratch data set that the overview, the
/// maker's details and the reports use in turn.
class THlavni : public QWidget, public ProhlizecHost
{
    Q_OBJECT
public:
    /// programFolder is the folder of the program file (tests give their own).
    explicit THlavni(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~THlavni() override;

    /// The start-up sequence; run once, right after construction. Errors after the guarded
    /// connection step pass on to the caller (the generic error report).
    void FormCreate();
    /// True after a fatal start-up failure: the end of the application has been requested.
    bool UkonceniPozadovane() const { return m_ukonceniPozadovane; }

    bool KontrolaStruktury();
    void ObnovPrehled();
    QString NactiDatumExportu();
    QString NactiFirmu();
    QString NactiZhotovitele();
    int PocetSpotrebicu();
    int PocetSTerminemPred(const QDate& datum);
    int PocetNevyhovujicich();
    QString UdajeOZhotoviteli(const QString& text);

    void NapovedaZobrazeniDat() override;
    QString VerzeTiskovehoModulu();
    void ExportujData(DataSet& dataSet, const QString& defaultFileName) override;
    void SpustSestavuStandard(const QString& templatePath, const QString& title, const QString& parameters,
                              DataSet& dataSet) override;
    void SpustSestavuRozsirenou(const QString& templatePath, const QString& title, const QString& parameters,
                                std::int32_t variant, DataSet& dataSet);
    void Akce_KonecExecute();
    /// Opens the data browser modally over owner on a selection of the appliances.
    void OtvorProhlizec(const VyberSpotrebicov& vyber, QWidget* owner);
    /// The year's plan of inspections.
    void Akce_PlanReviziExecute();
    /// Opens the data browser on the appliances a count of the overview counts.
    void OtvorPocet(PocitadloPrehledu::Pocet pocet);

    // What the data browser reaches through its host.
    Database& Pripojeni() override { return ADOConnection1; }
    QString CestaAplikaceHost() const override { return CestaAplikace; }
    void Hledat(DataSet& dataSet) override;
    QWidget* HlavniOkno() override { return this; }

    /// Program folder with a trailing separator.
    QString CestaAplikace;
    Database ADOConnection1;
    DataSet* ADODataSet_Funkce = nullptr;
    /// The export's save dialog, made when the first export needs it (null until then).
    QFileDialog* SaveDialog1 = nullptr;

    QLabel* La_Majitel = nullptr;
    QLabel* La_Datum = nullptr;
    QLabel* La_PosledniAktualizace = nullptr;
    QLabel* La_Spotreb_Celkem = nullptr;
    QLabel* La_SpotrebPropad = nullptr;
    QLabel* La_SpotrebPropadMes = nullptr;
    QLabel* La_Nevyhovujici = nullptr;
    QLabel* La_RevizeVyhotovil = nullptr;
    QLabel* Im_Vystraha1 = nullptr;
    QLabel* Im_Vystraha2 = nullptr;
    QLabel* Im_Vystraha3 = nullptr;

    QAction* Akce_Sestava01 = nullptr;
    QAction* Akce_Sestava02 = nullptr;
    QAction* Akce_Sestava03 = nullptr;
    QAction* Akce_Sestava04 = nullptr;
    QAction* Akce_Sestava05 = nullptr;
    QAction* Akce_Sestava06 = nullptr;
    QAction* Akce_ZobrazeniDat = nullptr;
    QAction* Akce_UdajeOZhotoviteliRevizi = nullptr;
    QAction* Akce_Napoveda = nullptr;
    QAction* Akce_OProgramu = nullptr;
    QAction* Akce_Konec = nullptr;
    QAction* Akce_PlanRevizi = nullptr;

    MenuPanel* Panel_Prehledy = nullptr;
    MenuPanel* Panel_Servis = nullptr;
    MenuPanel* Panel_Napoveda = nullptr;
    MenuPanel* Panel_Konec = nullptr;
    QMenu* PMenuPrehledy = nullptr;
    QMenu* PMenuServis = nullptr;
    QMenu* PMenuNapoveda = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void vytvorMenu();
    void vytvorTelo();
    void vytvorAkce();
    void pripojAkce();
    void nastavBarvy();
    QAction* akce(const char* name, const QString& caption);
    void pozadujUkonceni();
    void zobrazHodnotu(QLabel* label, const QString& text);

    /// The overview's readers on the scratch data set.
    PocitadloPrehledu prehled();

    void Panel_AkceMouseEnter(MenuPanel* panel);
    void Panel_AkceMouseLeave(MenuPanel* panel);
    void otevriMenu(MenuPanel* panel, QMenu* menu);
    void FormClose();

    void Akce_Sestava01Execute(QAction* sender);
    void Akce_ZobrazeniDatExecute();
    void Akce_UdajeOZhotoviteliReviziExecute();
    void Akce_NapovedaExecute();
    void Akce_OProgramuExecute();

    bool m_ukonceniPozadovane = false;
    /// The day the overview was counted for; its links select as of that day.
    QDate m_dnesPrehladu;
};

/// The application's one main window.
extern THlavni* Hlavni;
