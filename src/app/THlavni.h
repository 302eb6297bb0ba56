#pragma once

#include "DataSet.h"
#include "Database.h"
#include "HledaniDatabaze.h"
#include "PocitadloPrehledu.h"
#include "ProhlizecHost.h"

#include <QDate>
#include <QList>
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

    // The database file (THlavniSoubor.cpp). Without a file named from outside, start-up opens
    // the program folder's (HledaniDatabaze::Vychozi).
    /// A file named from outside (the command line, the file manager) opened instead; before
    /// FormCreate.
    void NastavZadanouDatabazi(const QString& path);
    /// Where start-up finds its database.
    HledaniDatabaze::Vysledek NajdiDatabazi() const;
    /// The file of the open database; empty before start-up opened one.
    QString CestaDatabaze() const { return m_cestaDatabaze; }
    /// Opens another file in place of the open database (a file dropped on the window). A file
    /// that cannot be opened, or lacks the two tables, is told and the open database stays.
    bool OtevriJinouDatabazi(const QString& path);
    /// Brings the window, or the modal window over it, to the front.
    void PrivedVpred();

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

signals:
    /// A database file was opened, at start-up or in place of another.
    void databazeOtevrena(const QString& path);
    /// At start-up, once the database is open and has both tables, before the overview is read:
    /// the window may show now, its figures follow when they are read.
    void pripravenaNaZobrazenie();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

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
    /// The damage warning and the overview's figures of the open database, read without
    /// freezing the window.
    void nactiPrehled();
    void zobrazPrehled(const UdajePrehledu& udaje);

    void Panel_AkceMouseEnter(MenuPanel* panel);
    void Panel_AkceMouseLeave(MenuPanel* panel);
    void otevriMenu(MenuPanel* panel, QMenu* menu);
    // Keyboard use of the menu bar (THlavniKlavesnice.cpp).
    void pripojKlavesnici();
    QMenu* menuPanelu(const MenuPanel* panel) const;
    void aktivujZKlavesnice(MenuPanel* panel);
    void otevriMenuZKlavesnice(MenuPanel* panel);
    void presunNaSouseda(MenuPanel* panel, int smer);
    void obnovMnemotechniku();
    void FormClose();

    void Akce_Sestava01Execute(QAction* sender);
    void Akce_ZobrazeniDatExecute();
    void Akce_UdajeOZhotoviteliReviziExecute();
    void Akce_NapovedaExecute();
    void Akce_OProgramuExecute();

    QList<MenuPanel*> m_panely;
    QMenu* m_menuZKlavesnice = nullptr;
    bool m_altDrzen = false;
    void nastavTitulek();
    /// Both tables the program reads are among the names, in any letter case.
    static bool MaObeTabulky(const QStringList& nazvy);

    QString m_zadanaDatabaze;
    QString m_cestaDatabaze;
    bool m_ukonceniPozadovane = false;
    /// The day the overview was counted for; its links select as of that day.
    QDate m_dnesPrehladu;
};

/// The application's one main window.
extern THlavni* Hlavni;
