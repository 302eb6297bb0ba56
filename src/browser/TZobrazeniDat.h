#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <cstdint>

class ActionButton;
class DBGrid;
class DataSet;
class DataSource;
class FiltrTabulky;
class ProhlizecHost;
class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QWidget;

/// The data browser: a modal window over every record of the appliance table, one record at a
/// time on the form page (with the list of names beside it) or all at once on the table page.
/// Its own read-only data set is open from creation to closing; the grids, the edits, the
/// counter and the evaluation all show the data set's one current record.
///
/// Geometry: Qt sizes a window by its client area. The window opens with a client area of
/// 722 x 507 and the frame it was designed with adds 16 x 38, so the minimum outer size of
/// 738 x 545 is a minimum client size of 722 x 507: the window cannot be made smaller than it
/// opens. Every position below is in client coordinates. A screen too small for that (a large
/// scale) gets a window that fits it, whose contents scroll.
class TZobrazeniDat : public QDialog
{
    Q_OBJECT
public:
    /// Creates the window and opens its data set on the host's connection. When the data set
    /// cannot be opened the error is reported and the window is still usable, with nothing in it.
    /// Without a query the window shows every appliance; with one (a selection of them, such as
    /// the overdue ones), its records, and the selection's name after the caption.
    TZobrazeniDat(ProhlizecHost& host, QWidget* owner = nullptr, const QString& nazovVyberu = QString(),
                  const QString& dotaz = QString());
    ~TZobrazeniDat() override;

    /// The name of a data-type code in the table properties listing; "nezjištěno" for a code
    /// without one.
    static QString NazevTypuPole(std::uint8_t typ);
    /// The table properties listing of a data set, lines ended by CR LF; a closed data set gives
    /// no column lines.
    static QString TextVlastnosti(const DataSet& dataSet);
    /// The title of the table properties listing.
    static QString TitulekVlastnosti(const DataSet& dataSet);
    /// The record listing from what the form page shows: 15 lines, no line break at the end.
    QString TextVypisuZaznamu() const;

    /// The column width that NastavSirkySloupcu gives a title of this measured width.
    static int SirkaSloupce(int measuredTitleWidth);
    void NastavSirkySloupcu();

    DataSet* ADODataSet1 = nullptr;
    DataSource* DataSource1 = nullptr;

    QWidget* PanelHorni = nullptr;
    QWidget* PanelSpodni = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    DBGrid* DBGrid1 = nullptr;
    DBGrid* DBGrid2 = nullptr;
    /// The filter bar above the table grid.
    FiltrTabulky* Panel_Filtr = nullptr;

    ActionButton* Tl_Prepinac = nullptr;
    ActionButton* Tl_Hledat = nullptr;
    ActionButton* Tl_TiskTabulky = nullptr;
    ActionButton* Tl_Export = nullptr;
    ActionButton* Tl_VypisVlastnosti = nullptr;
    ActionButton* Tl_Napoveda = nullptr;
    ActionButton* Tl_Storno = nullptr;
    ActionButton* Tl_VypisZaznamu = nullptr;
    QToolButton* Tl_NaZacatek = nullptr;
    QToolButton* Tl_Vzad = nullptr;
    QToolButton* Tl_Vpred = nullptr;
    QToolButton* Tl_NaKonec = nullptr;
    QLabel* La_Pocitadlo = nullptr;

    QLabel* La_Nazev = nullptr;
    QLabel* La_Typ = nullptr;
    QLabel* La_Vyrobce = nullptr;
    QLabel* La_KodRFID = nullptr;
    QLabel* La_CarovyKod = nullptr;
    QLabel* La_InventarniCislo = nullptr;
    QLabel* La_VyrobniCislo = nullptr;
    QLabel* La_Budova = nullptr;
    QLabel* La_Mistnost = nullptr;
    QLabel* La_HmotnaOdpoved = nullptr;
    QLabel* La_RokVyroby = nullptr;
    QLabel* La_Poznamka = nullptr;
    QLabel* La_DatumRevize = nullptr;
    QLabel* La_TerminPristiRev = nullptr;
    QLabel* La_CelkoveHodnoceni = nullptr;
    QLabel* La_Hodnoceni = nullptr;

    QLineEdit* Ed_Nazev = nullptr;
    QLineEdit* Ed_Typ = nullptr;
    QLineEdit* Ed_Vyrobce = nullptr;
    QLineEdit* Ed_KodRFID = nullptr;
    QLineEdit* Ed_CarovyKod = nullptr;
    QLineEdit* Ed_InventarniCislo = nullptr;
    QLineEdit* Ed_VyrobniCislo = nullptr;
    QLineEdit* Ed_Budova = nullptr;
    QLineEdit* Ed_Mistnost = nullptr;
    QLineEdit* Ed_HmotnaOdpoved = nullptr;
    QLineEdit* Ed_RokVyroby = nullptr;
    QLineEdit* Ed_Poznamka = nullptr;
    QLineEdit* Ed_DatumRevize = nullptr;
    QLineEdit* Ed_TerminPristiRev = nullptr;

    QAction* Akce_NaZacatek = nullptr;
    QAction* Akce_Vzad = nullptr;
    QAction* Akce_Vpred = nullptr;
    QAction* Akce_NaKonec = nullptr;
    QAction* Akce_Prepinac = nullptr;
    QAction* Akce_Storno = nullptr;
    QAction* Akce_Hledat = nullptr;
    QAction* Akce_TiskTabulky = nullptr;
    QAction* Akce_Export = nullptr;
    QAction* Akce_Napoveda = nullptr;
    QAction* Akce_VypisVlastnosti = nullptr;
    QAction* Akce_VypisZaznamu = nullptr;

    void Akce_NaZacatekExecute();
    void Akce_VzadExecute();
    void Akce_VpredExecute();
    void Akce_NaKonecExecute();
    void Akce_PrepinacExecute();
    void Akce_StornoExecute();
    void Akce_HledatExecute();
    void Akce_TiskTabulkyExecute();
    void Akce_ExportExecute();
    void Akce_NapovedaExecute();
    void Akce_VypisVlastnostiExecute();
    void Akce_VypisZaznamuExecute();

    void DataSource1DataChange();
    /// A click on the table grid's title of a column: sorts by it, descending when it already
    /// sorts by it ascending, and in the table's own order after descending.
    void ZoradPodlaStlpca(int column);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// A labelled edit of the form page and the column it shows.
    struct VazanePole
    {
        QLabel* label;
        QLineEdit* edit;
        QString fieldName;
    };

    void vytvorPlochu();
    void vytvorAkce();
    void vytvorPanely();
    void vytvorFormular();
    void vytvorTabulku();
    void nastavPoradiTabulatoru();
    void umistiPrvky();
    void FormCreate();
    void FormShow();
    void FormClose();
    void obnovPole();
    /// The commands that read every record wait for the filter's search to complete.
    void dokonciFilter();
    QAction* akce(const char* name, const QString& caption, void (TZobrazeniDat::*handler)());

    ProhlizecHost& m_host;
    QString m_dotaz;
    /// The surface that holds the panels and the notebook (see vytvorPlochu).
    QWidget* m_plocha = nullptr;
    QList<VazanePole> m_pole;
    bool m_shownOnce = false;
};
