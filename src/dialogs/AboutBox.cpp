/*
 * Builds the about box and runs it modally. The height depends on the number of rows, so the
 * window starts with none: a helper places caption and value pairs and keeps a running top, which
 * then positions the Ok button and fixes the outer height. Labels and button are children of the
 * window on the stack and go with it when the function returns.
 */
#include "Clock.h"
#include "Dialogy.h"
#include "FixedSizeDialog.h"
#include "LinkLabel.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int OuterWidth = 520;
constexpr int CaptionLeft = 80;
constexpr int RowStep = 24;
constexpr int FirstRowTop = 16;
constexpr int EarliestRightsYear = 2021;

QString setting(const char* text)
{
    return QString::fromUtf8(text);
}

// Lays out the rows: a bold caption label at the left, its value label in the value column,
// each row 24 pixels below the one before.
class AboutRows
{
public:
    AboutRows(QWidget& window, int valueLeft) : m_window(window), m_valueLeft(valueLeft) {}

    int top() const { return m_top; }

    void add(const QString& captionName, const QString& caption, const QString& valueName,
             const QString& value)
    {
        add(captionName, caption, valueName, new QLabel(value, &m_window));
    }

    // Takes a ready-made value label so that a LinkLabel can be passed as well; it must already be
    // a child of the window, since only its name, format and place are set here.
    void add(const QString& captionName, const QString& caption, const QString& valueName, QLabel* value)
    {
        auto* label = new QLabel(caption, &m_window);
        label->setObjectName(captionName);
        label->setTextFormat(Qt::PlainText);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, QColor(3, 63, 113));
        label->setPalette(colours);
        label->move(CaptionLeft, m_top);
        // Sized only after the bold font is set, or the caption could be cut off.
        label->adjustSize();

        value->setObjectName(valueName);
        // Plain text keeps QLabel from taking a value that looks like markup for rich text.
        value->setTextFormat(Qt::PlainText);
        value->move(m_valueLeft, m_top);
        value->adjustSize();

        m_top += RowStep;
    }

private:
    QWidget& m_window;
    int m_valueLeft;
    int m_top = FirstRowTop;
};

} // namespace

void ZobrazOProgramu(const QString& verzeProgramu, const QString& datumSestaveni, const QString& tiskovyModul,
                     const QString& licence)
{
    // A clock set before 2021 still gives 2021, so a current year of 2019 ends the range in 2021.
    const int year = std::max(Clock::currentDate().year(), EarliestRightsYear);
    const bool withModule = !tiskovyModul.isEmpty();

    // Only the width counts so far; setOuterSize() below gives the height once the rows are known.
    FixedSizeDialog window(QSize(OuterWidth, 0), FixedSizeDialog::Placement::ScreenCentre,
                           QApplication::activeWindow());
    window.setObjectName(QStringLiteral("ZobrazOProgramu"));
    window.setWindowTitle(QStringLiteral("O programu ") + TitulekAplikace());
    QPalette background = window.palette();
    background.setColor(QPalette::Window, Qt::white);
    // The text that goes with the fixed white, whatever the theme.
    background.setColor(QPalette::WindowText, Qt::black);
    window.setPalette(background);
    window.setAutoFillBackground(true);

    // The longer caption of the module row needs the value column 24 pixels further right.
    AboutRows rows(window, withModule ? 240 : 216);
    rows.add(QStringLiteral("La_VerzeProgramu"), QStringLiteral("Verze programu:"),
             QStringLiteral("La_CisloVerze"), verzeProgramu + QStringLiteral("     ") + datumSestaveni);
    if (withModule)
        rows.add(QStringLiteral("La_VerzeFR"), QStringLiteral("Verze tiskového modulu:"),
                 QStringLiteral("La_CisloVerzeFR"), tiskovyModul);
    rows.add(QStringLiteral("La_Licence"), QStringLiteral("Licence produktu:"),
             QStringLiteral("La_StavLicence"), licence);
    rows.add(QStringLiteral("La_AutorProgramu"), QStringLiteral("Autor programu:"),
             QStringLiteral("La_Autor"), setting(BuildSettings::Author));
    rows.add(QStringLiteral("La_HotLine"), QStringLiteral("HotLine:"), QStringLiteral("La_Telefon"),
             setting(BuildSettings::Hotline));
    rows.add(QStringLiteral("La_Copyright"), QStringLiteral("Copyright:"), QStringLiteral("La_AutorskaPrava"),
             QStringLiteral("Copyright © %1–%2 %3")
                 .arg(setting(BuildSettings::RightsFirstYear), QString::number(year),
                      setting(BuildSettings::RightsHolder)));
    auto* link = new LinkLabel(setting(BuildSettings::HomePage), &window);
    rows.add(QStringLiteral("La_DomovskaStranka"), QStringLiteral("Domovská stránka:"),
             QStringLiteral("La_URL"), link);
    // The scheme is added only to the address opened, not to the text shown.
    QObject::connect(link, &LinkLabel::clicked, &window,
                     [link] { OtevriDokument(QStringLiteral("http://") + link->text(), QString()); });

    auto* ok = new QPushButton(QStringLiteral("Ok"), &window);
    ok->setObjectName(QStringLiteral("Tl_Ok"));
    ok->setGeometry(376, rows.top() + 4, 75, 25);
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::reject);

    // With the module row top() is 16 + 7 * 24 = 184, so the button sits at 188 and the outer
    // height is 253; without it they are 164 and 229.
    window.setOuterSize(QSize(OuterWidth, rows.top() + 69));
    window.exec();
}
