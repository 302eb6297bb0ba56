// The print module's report entry points, loaded from the program folder as the application
// loads them, over test databases read through the real data layer.

#include "PrintTestSupport.h"
#include "ResultRows.h"
#include "TiskovyModul.h"
#include "Tp07.h"
#include "Tp07DataSetAdapter.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>

using namespace printtest;
using namespace Qt::StringLiterals;

namespace {

const QString Parameters = QStringLiteral("DatumExportuDatabaze|12.01.2024 09:30|MajitelSpotrebicu|Nemocnica "
                                          "Šaľa|ReviziProvedl|ELEKTRO Žilina s.r.o.");

/// Writes mdbgen's demo database of that many appliances to path; mdbgen's exit code.
int makeDemo(const QString& path, int rows, int seed)
{
    return QProcess::execute(QStringLiteral(MDBGEN_EXECUTABLE),
                             {QStringLiteral("--demo"), path, QStringLiteral("--rows"), QString::number(rows),
                              QStringLiteral("--seed"), QString::number(seed)});
}

/// The module library as the application loads it (so on the program's Clock), open for the
/// test's lifetime and closed at its end.
class Module
{
public:
    explicit Module(const char* file) : m_module(binDir() + QString::fromUtf8(file)) {}

    bool loaded() const { return m_module.isLoaded(); }
    template <typename F> F entry(const char* name) const { return m_module.template entry<F>(name); }

private:
    TiskovyModul m_module;
};

struct Rendered
{
    int result = -1;
    QString error;
    QString text;   ///< the PDF's text with every run of white space made one space
    QString layout; ///< the PDF's text as laid out
    int pages = 0;
};

Rendered renderPdf(const Module& module, const QString& templatePath, const QString& title,
                   const QString& parameters, int variant, Tp07DataSet& data, const QString& pdfPath)
{
    const auto render = module.entry<Tp07SestavaDoPdf>("SestavaDoPdf");
    Rendered out;
    if (!render)
        return out;
    char error[1000] = {};
    const QByteArray path = templatePath.toUtf8(), caption = title.toUtf8(), values = parameters.toUtf8(),
                     pdf = pdfPath.toUtf8();
    out.result =
        render(path.constData(), caption.constData(), values.isEmpty() ? nullptr : values.constData(),
               variant, &data, pdf.constData(), error, sizeof error);
    out.error = QString::fromUtf8(error);
    if (out.result == Tp07Result::Ok) {
        out.layout = pdfText(pdfPath);
        out.text = out.layout.simplified();
        out.pages = pdfPages(pdfPath);
    }
    return out;
}

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int count = 0;
};

ModalSteps::Step answerBox(SeenBox& seen)
{
    return {[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
            [&seen](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                seen.title = box->windowTitle();
                seen.text = box->text();
                seen.icon = box->icon();
                ++seen.count;
                box->button(QMessageBox::Ok)->click();
            }};
}

/// Another data set with the name of its first record replaced.
class RenamedFirst : public Tp07DataSet
{
public:
    RenamedFirst(Tp07DataSet& inner, QString name)
        : m_inner(inner), m_name(std::move(name)), m_nameField(inner.fieldIndex(QStringLiteral("Nazev")))
    {}

    int fieldCount() const override { return m_inner.fieldCount(); }
    QString fieldName(int field) const override { return m_inner.fieldName(field); }
    int fieldIndex(const QString& name) const override { return m_inner.fieldIndex(name); }
    int fieldType(int field) const override { return m_inner.fieldType(field); }
    int recordCount() const override { return m_inner.recordCount(); }
    int recNo() const override { return m_inner.recNo(); }
    void setRecNo(int recNo) override { m_inner.setRecNo(recNo); }
    QString text(int row, int field) const override
    {
        return row == 0 && field == m_nameField ? m_name : m_inner.text(row, field);
    }

private:
    Tp07DataSet& m_inner;
    QString m_name;
    int m_nameField;
};

/// A day for the program's clock: noon UTC is the same date in every time zone of Europe.
const QDateTime PrintDay(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);

QStringList namesInReportOrder()
{
    return {QStringLiteral("Počítač"),
            QStringLiteral("Vŕtačka príklepová"),
            QStringLiteral("Rýchlovarná kanvica"),
            QStringLiteral("Kopírka"),
            QStringLiteral("Predlžovací kábel"),
            QStringLiteral("Zváračka"),
            QStringLiteral("Uhlová brúska")};
}

/// Text without spaces: pdftotext guesses spaces from the gaps between glyphs and may miss a
/// narrow one ("5 m" comes out as "5m").
QString solid(QString text)
{
    return text.remove(u' ');
}

/// The line of the laid-out text that holds the record with that name.
QString lineOf(const QString& layout, const QString& name)
{
    for (const QString& line : layout.split(u'\n')) {
        if (line.contains(name))
            return line.simplified();
    }
    return QString();
}

bool unloaded(const char* file)
{
    void* still =
        dlopen(QFile::encodeName(binDir() + QString::fromUtf8(file)).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (still)
        dlclose(still);
    return still == nullptr;
}

} // namespace

class TestPrintModuleReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QApplication::setApplicationDisplayName(QStringLiteral("Omnira - kontrolník"));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
                     !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(),
                 "pdftotext and pdfinfo (poppler-utils) are needed");
        QVERIFY(m_dir.isValid());
    }

    void version()
    {
        const Module module("TP07_SLOV.so");
        QVERIFY(module.loaded());
        const auto version = module.entry<Tp07OznaceniVerzeDLL>("OznaceniVerzeDLL");
        QVERIFY(version);
        QCOMPARE(QString::fromLatin1(version()), QStringLiteral(TP07_EXPECTED_VERSION));
    }

    void templates_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("absent");

        const QStringList withoutNote = {QStringLiteral("Poznámka"), QStringLiteral("Kábel vymenený")};
        QTest::newRow("all appliances, grouped")
            << "Ses_SK/Sestava01.fr3" << 2 << Parameters << true
            << QStringList{u"Názov"_s,         u"Typ"_s,       u"Výrobca"_s, u"Inventárne číslo"_s,
                           u"Výrobné číslo"_s, u"Hodnotenie"_s}
            << withoutNote;
        QTest::newRow("all appliances, extended call without grouping")
            << u"Ses_SK/Sestava01.fr3"_s << 1 << Parameters << false
            << QStringList{u"Názov"_s, u"Hodnotenie"_s} << withoutNote;
        QTest::newRow("appliances due")
            << "Ses_SK/Sestava02.fr3" << 1 << Parameters << false
            << QStringList{u"Názov"_s,  u"Typ"_s,       u"Inventárne číslo"_s, u"Výrobné číslo"_s,
                           u"Budova"_s, u"Miestnosť"_s, u"Dátum revízie"_s,    u"Hodnotenie"_s}
            << withoutNote;
        QTest::newRow("all appliances with the note, grouped")
            << "Ses_SK/Sestava04.fr3" << 2 << Parameters << true
            << QStringList{u"Názov"_s, u"Hodnotenie"_s, u"Poznámka"_s} << QStringList{};
        QTest::newRow("appliances due with the note")
            << "Ses_SK/Sestava05.fr3" << 1 << Parameters << false
            << QStringList{u"Názov"_s, u"Miestnosť"_s, u"Poznámka"_s} << QStringList{};
        QTest::newRow("the browser's table print")
            << "Ses/Sestava02.fr3" << 1 << QString() << false << QStringList{u"Název"_s,
                                                                             u"Výrobce"_s,
                                                                             u"Inventární číslo"_s,
                                                                             u"Místnost"_s,
                                                                             u"Hmotná odpovědnost"_s,
                                                                             u"Hodnocení"_s,
                                                                             u"Poznámka"_s}
            << QStringList{u"Dátum exportu databázy:"_s, u"Majiteľ spotrebičov:"_s, u"Revíziu vykonal:"_s};
    }

    // Every record in the data set's order, with its values on its line, the header values by
    // name, the groups where asked for, and the footer.
    void templates()
    {
        QFETCH(QString, templateFile);
        QFETCH(int, variant);
        QFETCH(QString, parameters);
        QFETCH(bool, grouped);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, absent);

        const PinnedClock clock(PrintDay);
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        const Module module("TP07_SLOV.so");
        const QString title = QStringLiteral("Celkový prehľad spotrebičov");
        const Rendered pdf = renderPdf(module, binDir() + templateFile, title, parameters, variant, adapter,
                                       m_dir.filePath(QStringLiteral("report.pdf")));
        QCOMPARE(pdf.result, Tp07Result::Ok);
        QVERIFY(pdf.error.isEmpty());
        QCOMPARE(pdf.pages, 1);

        QString missing;
        QVERIFY2(inOrder(pdf.text, {title}), "no title");
        if (!parameters.isEmpty()) {
            QVERIFY2(inOrder(pdf.text,
                             {QStringLiteral("Dátum exportu databázy: 12.01.2024 09:30"),
                              QStringLiteral("Majiteľ spotrebičov: Nemocnica Šaľa"),
                              QStringLiteral("Revíziu vykonal: ELEKTRO Žilina s.r.o.")},
                             &missing),
                     qPrintable(missing));
        }
        // A caption may wrap onto two lines in a narrow column.
        for (const QString& caption : captions) {
            for (const QString& word : caption.split(u' '))
                QVERIFY2(pdf.text.contains(word), qPrintable(caption));
        }
        for (const QString& text : absent)
            QVERIFY2(!pdf.text.contains(text), qPrintable(text));

        const QStringList names = namesInReportOrder();
        QVERIFY2(inOrder(pdf.text, names, &missing), qPrintable(missing));
        if (grouped) {
            QVERIFY2(inOrder(pdf.text,
                             {u"Budova: Administratíva"_s, u"Miestnosť: Kancelária 12"_s, u"Počítač"_s,
                              u"Vŕtačka príklepová"_s, u"Miestnosť: Kuchynka"_s, u"Rýchlovarná kanvica"_s,
                              u"Kopírka"_s, u"Budova: Dielňa"_s, u"Miestnosť: Hala"_s, u"Predlžovací kábel"_s,
                              u"Zváračka"_s, u"Miestnosť: Sklad"_s, u"Uhlová brúska"_s},
                             &missing),
                     qPrintable(missing));
            QCOMPARE(pdf.text.count(QStringLiteral("Budova: ")), 2);
            QCOMPARE(pdf.text.count(QStringLiteral("Miestnosť: ")), 4);
        } else {
            QVERIFY(!pdf.text.contains(QStringLiteral("Budova: ")));
        }

        // Each record's own values stand on its line; the evaluation is printed in words.
        const int typ = adapter.fieldIndex(QStringLiteral("Typ"));
        const int next = adapter.fieldIndex(QStringLiteral("TerminPristiRev"));
        for (int row = 0; row < adapter.recordCount(); ++row) {
            const QString name = adapter.text(row, adapter.fieldIndex(QStringLiteral("Nazev")));
            const QString line = lineOf(pdf.layout, name);
            QVERIFY2(solid(line).contains(solid(adapter.text(row, typ))), qPrintable(line));
            QVERIFY2(solid(line).contains(solid(adapter.text(row, next))), qPrintable(line));
            const bool passes = adapter.text(row, adapter.fieldIndex(QStringLiteral("CelkoveHodnoceni"))) ==
                                QStringLiteral("True");
            QVERIFY2(line.contains(passes ? QStringLiteral(" vyhovuje") : QStringLiteral("nevyhovuje")),
                     qPrintable(name));
        }
        if (captions.contains(QStringLiteral("Poznámka")))
            QVERIFY(lineOf(pdf.layout, QStringLiteral("Vŕtačka príklepová"))
                        .contains(QStringLiteral("Kábel vymenený")));

        QVERIFY(pdf.text.contains(QStringLiteral("Počet záznamov: 7")));
        QVERIFY(pdf.text.contains(QStringLiteral("Strana 1 z 1")));
        // Dated by the program's clock, which the module takes through its interface.
        QVERIFY(pdf.text.contains(QStringLiteral("Vytlačené: 5.3.2024")));
        QFile file(m_dir.filePath(QStringLiteral("report.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("/CreationDate (D:20240305120000Z)"));
    }

    // The same report written twice is the same file: dated by the program's clock, identified by
    // what it holds, its font subsets named after their contents.
    void sameReportSameBytes()
    {
        PinnedClock clock(PrintDay);
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        const Module module("TP07_SLOV.so");
        const auto write = [&](Tp07DataSet& dataSet, const QString& name) {
            const QString path = m_dir.filePath(name);
            const Rendered pdf = renderPdf(module, binDir() + QStringLiteral("Ses_SK/Sestava01.fr3"),
                                           QStringLiteral("Celkový prehľad"), Parameters, 2, dataSet, path);
            QFile file(path);
            return pdf.result == Tp07Result::Ok && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                                  : QByteArray();
        };
        const auto matches = [](const QByteArray& pdf, const QString& pattern) {
            QStringList found;
            QRegularExpressionMatchIterator it =
                QRegularExpression(pattern).globalMatch(QString::fromLatin1(pdf));
            while (it.hasNext())
                found << it.next().captured(1);
            found.removeDuplicates();
            return found;
        };
        const auto tags = [&](const QByteArray& pdf) {
            return matches(pdf, QStringLiteral("/BaseFont /([A-Z]{6})\\+"));
        };
        const auto id = [&](const QByteArray& pdf) {
            return matches(pdf, QStringLiteral("/ID \\[<([0-9A-F]{32})> <\\1>\\]"));
        };

        const QByteArray first = write(adapter, QStringLiteral("first.pdf"));
        QVERIFY(!first.isEmpty());
        QCOMPARE(write(adapter, QStringLiteral("second.pdf")), first);
        QCOMPARE(tags(first).size(), 2); // regular and bold
        QCOMPARE(id(first).size(), 1);

        // A second later: another date and identifier, nothing else.
        clock.advance(1000);
        const QByteArray later = write(adapter, QStringLiteral("later.pdf"));
        QVERIFY(later.contains("/CreationDate (D:20240305120001Z)"));
        QCOMPARE(later.size(), first.size());
        QCOMPARE(tags(later), tags(first));
        QVERIFY(id(later) != id(first));

        // Other letters in the regular face: another subset, another tag; the bold one stays.
        RenamedFirst renamed(adapter, QStringLiteral("Ωμέγα"));
        const QStringList firstTags = tags(first);
        const QStringList otherTags = tags(write(renamed, QStringLiteral("other.pdf")));
        QCOMPARE(otherTags.size(), 2);
        QCOMPARE(QSet<QString>(otherTags.begin(), otherTags.end())
                     .intersect(QSet<QString>(firstTags.begin(), firstTags.end()))
                     .size(),
                 1);
    }

    void unusualCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");

        QTest::newRow("Greek and Cyrillic") << u"Ωμέγα Жук"_s << u"Ωμέγα Жук"_s;
        QTest::newRow("a sign from a fallback font") << u"Ohrievač ☃ 2 kW"_s << u"Ohrievač ☃ 2 kW"_s;
        QTest::newRow("shortened with an ellipsis") << QString(200, u'Ž') << u"ŽŽŽŽŽŽŽŽ…"_s;
        QTest::newRow("a character no font has") << u"Pec \uE000 X"_s << u"Pec"_s;
        QTest::newRow("a value on three lines") << u"Kábel\r\nvymenený\nnový"_s << u"Kábel vymenený nový"_s;
        QTest::newRow("signs a PDF string escapes") << u"Pec (2 kW) \\ A"_s << u"Pec (2 kW) \\ A"_s;
    }

    // Texts with characters outside the report's font come out in the PDF as text that can be
    // found again, drawn from a fallback font where the report's font has no glyph.
    void unusualCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        RenamedFirst renamed(adapter, name);
        const Module module("TP07_SLOV.so");
        const Rendered pdf =
            renderPdf(module, binDir() + QStringLiteral("Ses_SK/Sestava02.fr3"), QStringLiteral("X"),
                      QString(), 1, renamed, m_dir.filePath(QStringLiteral("unusual.pdf")));
        QCOMPARE(pdf.result, Tp07Result::Ok);
        QVERIFY2(pdf.text.contains(shown), qPrintable(pdf.text.left(400)));
        const QString secondName = adapter.text(1, adapter.fieldIndex(QStringLiteral("Nazev")));
        QVERIFY2(pdf.text.contains(secondName), qPrintable(secondName));
        QVERIFY(pdf.text.contains(QStringLiteral("Strana 1 z 1")));
    }

    // Paths and texts cross the interface as UTF-8: a template in a folder named in Cyrillic, a
    // title and header values outside Windows-1250, and a PDF written into that folder.
    void textsKeepEveryCharacter()
    {
        const QString folder = m_dir.filePath(u"Программа Ωμέγα/"_s);
        QVERIFY(QDir().mkpath(folder + u"Ses_SK"_s));
        QVERIFY(QFile::copy(binDir() + u"Ses_SK/Sestava02.fr3"_s, folder + u"Ses_SK/Sestava02.fr3"_s));
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        const Module module("TP07_SLOV.so");
        const QString title = u"Отчёт – prehľad"_s;
        const Rendered pdf = renderPdf(
            module, folder + u"Ses_SK/Sestava02.fr3"_s, title,
            u"DatumExportuDatabaze|1.2.2024|MajitelSpotrebicu|ООО «Электро» & <b>syn</b>|ReviziProvedl|Ωμέγα"_s,
            1, adapter, folder + u"Отчёт.pdf"_s);
        QCOMPARE(pdf.error, QString());
        QCOMPARE(pdf.result, Tp07Result::Ok);
        QString missing;
        QVERIFY2(inOrder(pdf.text,
                         {title, u"Majiteľ spotrebičov: ООО «Электро» & <b>syn</b>"_s,
                          u"Revíziu vykonal: Ωμέγα"_s},
                         &missing),
                 qPrintable(missing + u"\n"_s + pdf.text.left(400)));

        // An error text too long for the caller's buffer is cut between characters: a missing
        // template's message names its Cyrillic path.
        const auto render = module.entry<Tp07SestavaDoPdf>("SestavaDoPdf");
        const QByteArray missingTemplate = (folder + u"Ses_SK/Нет.fr3"_s).toUtf8();
        const QByteArray output = (folder + u"x.pdf"_s).toUtf8();
        const auto errorFor = [&](int size) {
            QByteArray error(size, 'x');
            const int result = render(missingTemplate.constData(), "X", nullptr, 1, &adapter,
                                      output.constData(), error.data(), size);
            return result == Tp07Result::TemplateError ? QByteArray(error.constData()) : QByteArray();
        };
        const QByteArray whole = errorFor(1000);
        QVERIFY2(QString::fromUtf8(whole).contains(u"Нет.fr3"_s), whole.constData());
        // Buffers ending at each byte of the folder's first (two-byte) letters.
        const int letters = int(whole.indexOf(u"Программа"_s.toUtf8()));
        QVERIFY(letters > 0);
        for (int size = letters + 1; size <= letters + 5; ++size) {
            const QByteArray cut = errorFor(size);
            QVERIFY2(whole.startsWith(cut) && cut.size() >= size - 2 && cut.size() < size, cut.constData());
            QVERIFY2(!QString::fromUtf8(cut).contains(QChar::ReplacementCharacter), cut.toHex().constData());
            QCOMPARE(cut.size() % 2, letters % 2); // whole letters only
        }
    }

    void czechModuleSpeaksCzech()
    {
        const PinnedClock clock(PrintDay);
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        const Module module("TP07.so");
        const Rendered pdf = renderPdf(module, binDir() + QStringLiteral("Ses/Sestava02.fr3"),
                                       QStringLiteral("Přehled spotřebičů"), Parameters, 1, adapter,
                                       m_dir.filePath(QStringLiteral("czech.pdf")));
        QCOMPARE(pdf.result, Tp07Result::Ok);
        QString missing;
        QVERIFY2(inOrder(pdf.text,
                         {QStringLiteral("Přehled spotřebičů"),
                          QStringLiteral("Datum exportu databáze: 12.01.2024 09:30"),
                          QStringLiteral("Majitel spotřebičů: Nemocnica Šaľa"),
                          QStringLiteral("Revizi provedl: ELEKTRO Žilina s.r.o."),
                          QStringLiteral("Počet záznamů: 7"), QStringLiteral("Vytištěno: 5.3.2024"),
                          QStringLiteral("Strana 1 z 1")},
                         &missing),
                 qPrintable(missing));
    }

    void emptyDataSet()
    {
        OpenData data(fixture("print_basic"),
                      QStringLiteral("SELECT * FROM TerminyMereni WHERE TerminPristiRev < #1900-01-01#"));
        Tp07DataSetAdapter adapter(data.dataSet);
        QCOMPARE(adapter.recordCount(), 0);
        const Module module("TP07_SLOV.so");
        const Rendered pdf =
            renderPdf(module, binDir() + QStringLiteral("Ses_SK/Sestava01.fr3"), QStringLiteral("Prázdny"),
                      Parameters, 2, adapter, m_dir.filePath(QStringLiteral("empty.pdf")));
        QCOMPARE(pdf.result, Tp07Result::Ok);
        QCOMPARE(pdf.pages, 1);
        QVERIFY(pdf.text.contains(QStringLiteral("Počet záznamov: 0")));
        QVERIFY(!pdf.text.contains(QStringLiteral("Budova: ")));
    }

    // A report over many pages: the pages are numbered n of m, a room that runs over a page
    // repeats its headers, and every record is printed once.
    void manyPagesGrouped()
    {
        const QString database = m_dir.filePath(QStringLiteral("demo.mdb"));
        QCOMPARE(QProcess::execute(QStringLiteral(MDBGEN_EXECUTABLE),
                                   {QStringLiteral("--demo"), database, QStringLiteral("--rows"),
                                    QStringLiteral("1500"), QStringLiteral("--seed"), QStringLiteral("11"),
                                    QStringLiteral("--today"), QStringLiteral("2024-01-15")}),
                 0);
        OpenData data(database, QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        const Module module("TP07_SLOV.so");
        const Rendered pdf = renderPdf(module, binDir() + QStringLiteral("Ses_SK/Sestava01.fr3"),
                                       QStringLiteral("Celkový prehľad spotrebičov"), Parameters, 2, adapter,
                                       m_dir.filePath(QStringLiteral("demo.pdf")));
        QCOMPARE(pdf.result, Tp07Result::Ok);
        QVERIFY(pdf.pages > 10);
        for (int page = 1; page <= pdf.pages; ++page) {
            const QString footer = QStringLiteral("Strana %1 z %2").arg(page).arg(pdf.pages);
            QVERIFY2(pdf.text.contains(footer), qPrintable(footer));
        }
        // What every page repeats (drawn once and shown on each page) is on every page.
        for (const QString& repeated :
             {u"Celkový prehľad spotrebičov"_s, u"Revíziu vykonal: ELEKTRO Žilina s.r.o."_s,
              u"Inventárne číslo"_s, u"Vytlačené: "_s})
            QVERIFY2(pdf.text.count(repeated) == pdf.pages, qPrintable(repeated));
        QVERIFY(!pdf.text.contains(QStringLiteral("Strana %1 z").arg(pdf.pages + 1)));
        QVERIFY(pdf.text.contains(QStringLiteral("Počet záznamov: 1500")));

        static const QRegularExpression evaluation(QStringLiteral("\\b(?:ne)?vyhovuje\\b"));
        QCOMPARE(int(pdf.text.count(evaluation)), 1500);

        // The buildings in the data set's order, each introduced once and continued on later pages.
        const int building = adapter.fieldIndex(QStringLiteral("Budova"));
        QStringList buildings;
        for (int row = 0; row < adapter.recordCount(); ++row) {
            const QString name = adapter.text(row, building);
            if (buildings.isEmpty() || buildings.constLast() != name)
                buildings << name;
        }
        QStringList headers;
        for (const QString& b : buildings)
            headers << QStringLiteral("Budova: ") + b;
        QString missing;
        QVERIFY2(inOrder(pdf.text, headers, &missing), qPrintable(missing));
        int continued = 0;
        for (const QString& b : buildings)
            continued +=
                int(pdf.text.count(QStringLiteral("Budova: ") + b + QStringLiteral(" (pokračovanie)")));
        QVERIFY(continued > 0);
        const int plain = int(pdf.text.count(QStringLiteral("Budova: "))) - continued;
        QCOMPARE(plain, int(buildings.size()));
    }

    // Records sorted against the order of the file's pages: the report reads no page more than
    // twice, and prints what reading every value on its own prints; also where its records'
    // texts come from a temporary file in buckets (read aside, more than a batch of them).
    void sortedRecordsReadInPageOrder_data()
    {
        QTest::addColumn<bool>("aside");
        QTest::addColumn<int>("budget"); // KiB, 0: as the program has it
        QTest::newRow("on the program's connection") << false << 0;
        QTest::newRow("aside, in buckets") << true << 128;
    }

    void sortedRecordsReadInPageOrder()
    {
        QFETCH(bool, aside);
        QFETCH(int, budget);
        ResultRows::setBatchBudget(std::size_t(budget) << 10);
        const auto usualBudget = qScopeGuard([] { ResultRows::setBatchBudget(0); });
        const QString database = m_dir.filePath(u"sorted.mdb"_s);
        QCOMPARE(QProcess::execute(QStringLiteral(MDBGEN_EXECUTABLE),
                                   {u"--demo"_s, database, u"--rows"_s, u"20000"_s, u"--seed"_s, u"5"_s,
                                    u"--today"_s, u"2024-01-15"_s}),
                 0);
        {
            // Each room's records follow the file's order; the next room starts again near its start.
            // (Looked at on a connection of its own, whose cache keeps the pages it read.)
            OpenData sorted(database, QueryAll);
            const int id = sorted.dataSet.fieldIndex(u"Id"_s);
            int backwards = 0;
            for (int row = 1; row < sorted.dataSet.recordCount(); ++row)
                backwards += int(std::get<long long>(sorted.dataSet.valueAt(row, id)) <
                                 std::get<long long>(sorted.dataSet.valueAt(row - 1, id)));
            QVERIFY2(backwards > 20, qPrintable(QString::number(backwards)));
        }
        OpenData data(database, QueryAll, aside);
        Tp07DataSetAdapter adapter(data.dataSet);

        const Module module("TP07_SLOV.so");
        const QString templatePath = binDir() + u"Ses_SK/Sestava01.fr3"_s;
        data.dataSet.readingConnection()->resetPageReads();
        const Rendered pdf =
            renderPdf(module, templatePath, u"X"_s, Parameters, 2, adapter, m_dir.filePath(u"sorted.pdf"_s));
        QCOMPARE(pdf.result, Tp07Result::Ok);
        const PageReads reads = data.dataSet.readingConnection()->pageReads();
        QVERIFY(reads.pages > 0);
        QVERIFY2(reads.most <= 2, qPrintable(QString::number(reads.most)));

        // The same data set read value by value (texts() as the interface makes it over text()).
        WatchedDataSet oneByOne(adapter);
        const Rendered plain =
            renderPdf(module, templatePath, u"X"_s, Parameters, 2, oneByOne, m_dir.filePath(u"plain.pdf"_s));
        QCOMPARE(plain.result, Tp07Result::Ok);
        QVERIFY(oneByOne.reads() >= qint64(adapter.recordCount()) * 11);
        QVERIFY(!pdf.layout.isEmpty());
        QCOMPARE(pdf.layout, plain.layout);
    }

    void templateErrors_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("reason");

        QTest::newRow("no template file") << QByteArray() << QStringLiteral("súbor neexistuje.");
        QTest::newRow("not a template")
            << QByteArray("<html><body/></html>") << QStringLiteral("súbor nie je predlohou zostavy.");
        QTest::newRow("broken XML") << QByteArray("<report>\n<column field='Nazev'>\n</report>\n")
                                    << QStringLiteral("chybný zápis na riadku 3, stĺpci *.");
        QTest::newRow("a column the data lacks")
            << QByteArray("<report><column field='Nazev'/><column field='Farba'/></report>")
            << QStringLiteral("údaje neobsahujú stĺpec \"Farba\", ktorý predloha používa.");
    }

    // The module says what is wrong in its own box and shows no preview; the windowless entry
    // gives the same message with its code.
    void templateErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(QStringLiteral("Zlá predloha.fr3"));
        QFile::remove(path);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // "*" in the reason stands for a number the XML parser decides (the column of an error).
        const QRegularExpression message(
            QStringLiteral("^") +
            QRegularExpression::escape(
                QStringLiteral("Predlohu zostavy \"%1\" nie je možné načítať: %2").arg(path, reason))
                .replace(QStringLiteral("\\*"), QStringLiteral("\\d+")) +
            QStringLiteral("$"));

        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        const Module module("TP07_SLOV.so");
        const Rendered pdf = renderPdf(module, path, QStringLiteral("X"), Parameters, 1, adapter,
                                       m_dir.filePath(QStringLiteral("bad.pdf")));
        QCOMPARE(pdf.result, Tp07Result::TemplateError);
        QVERIFY2(message.match(pdf.error).hasMatch(), qPrintable(pdf.error));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("bad.pdf"))));

        SeenBox seen;
        ModalSteps steps({answerBox(seen)});
        const auto report = module.entry<Tp07SestavaStandard>("SestavaStandard");
        const QByteArray encoded = path.toUtf8();
        report(qApp, encoded.constData(), "X", nullptr, 1, &adapter);
        QVERIFY(steps.allDone());
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.title, QStringLiteral("Tlačový modul"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.text, pdf.error);
    }

    void dataReadErrors_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("failAfter");

        QTest::newRow("while grouping, before the preview") << 2 << 5;
        QTest::newRow("while painting a page in the preview") << 1 << 20;
    }

    // A data set that fails as a damaged file does: the module's own box names the error, the
    // preview (if it opened) closes, and the call returns normally.
    void dataReadErrors()
    {
        QFETCH(int, variant);
        QFETCH(int, failAfter);
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        WatchedDataSet failing(adapter, failAfter);
        const Module module("TP07_SLOV.so");
        const QString message =
            QStringLiteral("Pri čítaní údajov nastala chyba: Stránka 7 súboru je poškodená.");

        SeenBox seen;
        ModalSteps steps({answerBox(seen)});
        const QByteArray path = (binDir() + QStringLiteral("Ses_SK/Sestava01.fr3")).toUtf8();
        module.entry<Tp07SestavaRozsirena>("SestavaRozsirena")(qApp, path.constData(), "X", nullptr, variant,
                                                               1, &failing);
        QVERIFY(steps.allDone());
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.text, message);
        QVERIFY(!QApplication::activeModalWidget());

        failing.resetReads();
        const Rendered pdf =
            renderPdf(module, binDir() + QStringLiteral("Ses_SK/Sestava01.fr3"), QStringLiteral("X"),
                      Parameters, variant, failing, m_dir.filePath(QStringLiteral("damaged.pdf")));
        QCOMPARE(pdf.result, Tp07Result::DataError);
        QCOMPARE(pdf.error, message);
    }

    void noDataSet()
    {
        const Module module("TP07_SLOV.so");
        SeenBox seen;
        ModalSteps steps({answerBox(seen)});
        const QByteArray path = (binDir() + QStringLiteral("Ses_SK/Sestava02.fr3")).toUtf8();
        module.entry<Tp07SestavaStandard>("SestavaStandard")(qApp, path.constData(), "X", nullptr, 1,
                                                             nullptr);
        QVERIFY(steps.allDone());
        QCOMPARE(seen.text, QStringLiteral("Zostave neboli odovzdané žiadne údaje."));
    }

    // The preview of a large report opens having read only what its first pages show, pages
    // through, and saves the same report as a PDF (waiting, the windows painting, for records not
    // read yet).
    void preview()
    {
        const QString database = m_dir.filePath(QStringLiteral("preview.mdb"));
        QCOMPARE(makeDemo(database, 4000, 5), 0);
        OpenData data(database, QStringLiteral("SELECT * FROM TerminyMereni"));
        Tp07DataSetAdapter adapter(data.dataSet);
        WatchedDataSet watched(adapter);
        // Each page's records as if still read ahead: the saving waits for them, the windows painting.
        watched.setNotReadyAsks(2);
        const int columns = 9; // of Sestava02.fr3
        QString saved;
        const QString title = QStringLiteral("Spotrebiče s končiacou platnosťou revízie do 1 mesiaca");

        QString windowTitle, firstLabel, secondLabel;
        qint64 readsWhenShown = -1;
        bool pageHasInk = false;
        bool savedWhileOpen = false;
        ModalSteps steps({
            {named(QStringLiteral("Tp07_Nahled")),
             [&](QWidget* preview) {
                 windowTitle = preview->windowTitle();
                 firstLabel = preview->findChild<QLabel*>(QStringLiteral("La_Strana"))->text();
                 const QImage shot = preview->grab().toImage();
                 readsWhenShown = watched.reads();
                 for (int y = shot.height() / 4; y < shot.height() * 3 / 4 && !pageHasInk; y += 2) {
                     for (int x = shot.width() / 4; x < shot.width() * 3 / 4; x += 2) {
                         if (qGray(shot.pixel(x, y)) < 60) {
                             pageHasInk = true;
                             break;
                         }
                     }
                 }
                 preview->findChild<QAction*>(QStringLiteral("Akce_DalsiStrana"))->trigger();
                 secondLabel = preview->findChild<QLabel*>(QStringLiteral("La_Strana"))->text();
                 QAction* save = preview->findChild<QAction*>(QStringLiteral("Akce_UlozitPdf"));
                 QTimer::singleShot(0, save, &QAction::trigger);
             }},
            saveInFileDialog(m_dir.filePath(QStringLiteral("náhľad")), QStringLiteral("náhľad.pdf"), &saved),
            // The windows repaint while the file is written (timers too): the preview is back once
            // the file is there.
            {[&](QWidget* w) {
                 return w->objectName() == QStringLiteral("Tp07_Nahled") && QFile::exists(saved);
             },
             [&](QWidget* preview) {
                 savedWhileOpen = true;
                 preview->findChild<QAction*>(QStringLiteral("Akce_Zavrit"))->trigger();
             }},
        });
        const Module module("TP07_SLOV.so");
        const QByteArray path = (binDir() + QStringLiteral("Ses_SK/Sestava02.fr3")).toUtf8();
        const QByteArray caption = title.toUtf8();
        module.entry<Tp07SestavaStandard>("SestavaStandard")(qApp, path.constData(), caption.constData(),
                                                             nullptr, 1, &watched);
        QVERIFY(steps.allDone());
        QVERIFY(!steps.timedOut());

        QCOMPARE(windowTitle, QStringLiteral("Náhľad zostavy - ") + title);
        static const QRegularExpression pageOf(QStringLiteral("^Strana 1 z (\\d+)$"));
        const QRegularExpressionMatch match = pageOf.match(firstLabel);
        QVERIFY2(match.hasMatch(), qPrintable(firstLabel));
        const int pages = match.captured(1).toInt();
        QVERIFY(pages > 50);
        QCOMPARE(secondLabel, QStringLiteral("Strana 2 z %1").arg(pages));
        QVERIFY(pageHasInk);
        QVERIFY2(readsWhenShown >= columns && readsWhenShown < 5 * 40 * columns,
                 qPrintable(QString::number(readsWhenShown)));

        QVERIFY(savedWhileOpen);
        QVERIFY2(watched.readyAsks() >= 3 * qint64(pages), qPrintable(QString::number(watched.readyAsks())));
        QCOMPARE(pdfPages(saved), pages);
        const QString text = pdfText(saved).simplified();
        QVERIFY(text.contains(QStringLiteral("Strana %1 z %1").arg(pages)));
        QVERIFY(text.contains(QStringLiteral("Počet záznamov: 4000")));
    }

    // A grouped report must read every record to count its pages: the preview shows the first
    // page before that, with the total to come, and starts counting once the pages in sight are
    // painted; it counts the rest in steps while it is open (each read takes a millisecond on the
    // program's clock, so a step is a few reads), and fills the total in once it has counted,
    // agreeing with the PDF of the same report.
    void previewCountsPagesAfterShowing()
    {
        const QString database = m_dir.filePath(QStringLiteral("counting.mdb"));
        QCOMPARE(makeDemo(database, 3000, 3), 0);
        OpenData data(database,
                      QStringLiteral("SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id"));
        Tp07DataSetAdapter adapter(data.dataSet);
        PinnedClock clock(PrintDay);
        WatchedDataSet watched(adapter);
        watched.setReadTime(&clock, 1);
        const QString templatePath = binDir() + QStringLiteral("Ses_SK/Sestava01.fr3");

        const auto label = [](QWidget* preview) {
            return preview->findChild<QLabel*>(QStringLiteral("La_Strana"))->text();
        };
        // What the window shows the moment it appears.
        QString firstLabel;
        qint64 readsWhenShown = -1;
        EventWatch shown(QEvent::Show, named(QStringLiteral("Tp07_Nahled")), [&](QWidget* preview) {
            if (readsWhenShown < 0) {
                firstLabel = label(preview);
                readsWhenShown = watched.reads();
            }
        });
        // Reads as the pages are painted for the first time.
        qint64 readsWhenPainted = -1;
        EventWatch painted(
            QEvent::Paint,
            [](QWidget* w) {
                return w->parentWidget() && w->parentWidget()->objectName() == u"Tp07_Strany"_s;
            },
            [&](QWidget*) {
                if (readsWhenPainted < 0)
                    readsWhenPainted = watched.reads();
            });
        // Between the steps the window handles its events: no turn of the event loop reads more
        // than a small part of the records.
        qint64 readsBefore = 0;
        qint64 longestTurn = 0;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, [&] {
            longestTurn = std::max(longestTurn, watched.reads() - readsBefore);
            readsBefore = watched.reads();
        });
        turns.start();
        QString countedLabel;
        static const QRegularExpression counted(QStringLiteral("^Strana 1 z (\\d+)$"));
        ModalSteps steps({
            {[&](QWidget* w) {
                 return w->objectName() == QStringLiteral("Tp07_Nahled") &&
                        counted.match(label(w)).hasMatch();
             },
             [&](QWidget* preview) {
                 countedLabel = label(preview);
                 QTimer::singleShot(0, preview->findChild<QAction*>(QStringLiteral("Akce_Zavrit")),
                                    &QAction::trigger);
             }},
        });
        const Module module("TP07_SLOV.so");
        const QByteArray path = templatePath.toUtf8();
        module.entry<Tp07SestavaRozsirena>("SestavaRozsirena")(qApp, path.constData(), "Prehlad", nullptr, 2,
                                                               1, &watched);
        QVERIFY(steps.allDone());
        QVERIFY(!steps.timedOut());

        QCOMPARE(firstLabel, QStringLiteral("Strana 1 z …"));
        QVERIFY2(readsWhenShown > 0 && readsWhenShown < 3000, qPrintable(QString::number(readsWhenShown)));
        // Nothing is counted before the first page is on the screen.
        QCOMPARE(readsWhenPainted, readsWhenShown);
        const int pages = counted.match(countedLabel).captured(1).toInt();
        QVERIFY2(pages > 10, qPrintable(countedLabel));
        turns.stop();
        QVERIFY2(longestTurn > 0 && longestTurn < watched.reads() / 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(longestTurn).arg(watched.reads())));

        watched.setReadTime(nullptr, 0);
        const Rendered pdf = renderPdf(module, templatePath, QStringLiteral("Prehlad"), QString(), 2, watched,
                                       m_dir.filePath(QStringLiteral("counting.pdf")));
        QCOMPARE(pdf.result, Tp07Result::Ok);
        QCOMPARE(pdf.pages, pages);
        QVERIFY(pdf.text.contains(QStringLiteral("Strana %1 z %1").arg(pages)));
    }

    // The module is unloaded as soon as the call returns: a preview closed at once, before it has
    // started counting its pages, leaves nothing for the event loop that would call into it later.
    void previewClosedAtOnce()
    {
        const QString database = m_dir.filePath(QStringLiteral("closed.mdb"));
        QCOMPARE(makeDemo(database, 3000, 3), 0);
        OpenData data(database,
                      QStringLiteral("SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id"));
        Tp07DataSetAdapter adapter(data.dataSet);
        QString label;
        EventWatch shown(QEvent::Show, named(QStringLiteral("Tp07_Nahled")), [&](QWidget* preview) {
            label = preview->findChild<QLabel*>(QStringLiteral("La_Strana"))->text();
            QMetaObject::invokeMethod(qobject_cast<QDialog*>(preview), &QDialog::reject,
                                      Qt::QueuedConnection);
        });
        {
            const Module module("TP07_SLOV.so");
            const QByteArray path = (binDir() + QStringLiteral("Ses_SK/Sestava01.fr3")).toUtf8();
            module.entry<Tp07SestavaRozsirena>("SestavaRozsirena")(qApp, path.constData(), "Prehlad", nullptr,
                                                                   2, 1, &adapter);
        }
        QCOMPARE(label, QStringLiteral("Strana 1 z …"));
        QTest::qWait(500);
    }

    // The preview opened while the application still reads the report's data: shown at once, with
    // no page and only its closing tool working; the call of the same report shows its pages in
    // that window. One opened for another report, or for a report not called, closes at that
    // call or when the module is unloaded.
    void preparedPreview()
    {
        const QString database = m_dir.filePath(QStringLiteral("prepared.mdb"));
        QCOMPARE(makeDemo(database, 500, 9), 0);
        OpenData data(database, QStringLiteral("SELECT * FROM TerminyMereni"));
        Tp07DataSetAdapter adapter(data.dataSet);
        const QByteArray path = (binDir() + QStringLiteral("Ses_SK/Sestava02.fr3")).toUtf8();
        const auto previews = [] {
            QList<QWidget*> found;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == u"Tp07_Nahled"_s && w->isVisible())
                    found << w;
            }
            return found;
        };
        const auto enabled = [](QWidget* preview, const char* action) {
            return preview->findChild<QAction*>(QString::fromLatin1(action))->isEnabled();
        };
        {
            const Module module("TP07_SLOV.so");
            const auto prepare = module.entry<Tp07PripravNahled>("PripravNahled");
            QVERIFY(prepare);
            prepare(path.constData(), "Prehlad", nullptr);
            QCOMPARE(previews().size(), 1);
            QPointer<QWidget> prepared = previews().constFirst();
            QCOMPARE(prepared->windowTitle(), u"Náhľad zostavy - Prehlad"_s);
            QVERIFY(prepared->isModal());
            QCOMPARE(prepared->findChild<QLabel*>(u"La_Strana"_s)->text(), QString());
            QVERIFY(!enabled(prepared, "Akce_Tisk") && !enabled(prepared, "Akce_DalsiStrana"));
            QVERIFY(enabled(prepared, "Akce_Zavrit"));
            QTest::qWait(50); // painted without a report

            bool sameWindow = false;
            QString label;
            bool tools = false;
            ModalSteps steps({{named(u"Tp07_Nahled"_s), [&](QWidget* preview) {
                                   sameWindow = preview == prepared.data();
                                   label = preview->findChild<QLabel*>(u"La_Strana"_s)->text();
                                   tools =
                                       enabled(preview, "Akce_Tisk") && enabled(preview, "Akce_DalsiStrana");
                                   preview->findChild<QAction*>(u"Akce_Zavrit"_s)->trigger();
                               }}});
            module.entry<Tp07SestavaStandard>("SestavaStandard")(qApp, path.constData(), "Prehlad", nullptr,
                                                                 1, &adapter);
            QVERIFY(steps.allDone());
            QVERIFY(sameWindow);
            QVERIFY2(label.startsWith(u"Strana 1 z "_s), qPrintable(label));
            QVERIFY(tools);
            QVERIFY(!prepared); // gone with the call

            // Opened for another report: this one closes, and that call shows its own window.
            prepare(path.constData(), "Iny", nullptr);
            prepared = previews().value(0);
            QVERIFY(prepared);
            bool preparedGone = false;
            ModalSteps other({{named(u"Tp07_Nahled"_s), [&](QWidget* preview) {
                                   preparedGone = !prepared;
                                   label = preview->windowTitle();
                                   preview->findChild<QAction*>(u"Akce_Zavrit"_s)->trigger();
                               }}});
            module.entry<Tp07SestavaStandard>("SestavaStandard")(qApp, path.constData(), "Prehlad", nullptr,
                                                                 1, &adapter);
            QVERIFY(other.allDone());
            QVERIFY(preparedGone);
            QCOMPARE(label, u"Náhľad zostavy - Prehlad"_s);
            QVERIFY(!prepared);

            // A template that cannot be read opens none: the report's call tells.
            const QString broken = m_dir.filePath(u"broken.fr3"_s);
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<?xml version=\"1.0\"?><TfrxReport><nothing");
            file.close();
            prepare(broken.toUtf8().constData(), "Prehlad", nullptr);
            QVERIFY(previews().isEmpty());

            // Opened, and the report not called (its query failed, say).
            prepare(path.constData(), "Prehlad", nullptr);
            QCOMPARE(previews().size(), 1);
        }
        QVERIFY(previews().isEmpty());
        QTest::qWait(100); // nothing left that calls into the unloaded module
    }

    // Zoomed out, many pages are in sight. The view paints one it has not painted before per turn
    // and shows the others as blank sheets meanwhile: soon each of them has its content, and
    // then the view rests (it repaints nothing while nothing changes).
    void previewPaintsEveryPageInSight()
    {
        const QString database = m_dir.filePath(QStringLiteral("insight.mdb"));
        QCOMPARE(makeDemo(database, 1000, 7), 0);
        OpenData data(database, QStringLiteral("SELECT * FROM TerminyMereni"));
        Tp07DataSetAdapter adapter(data.dataSet);
        const auto isViewport = [](QWidget* w) {
            return w->parentWidget() && w->parentWidget()->objectName() == u"Tp07_Strany"_s;
        };
        int paints = 0;
        EventWatch painted(QEvent::Paint, isViewport, [&](QWidget*) { ++paints; });
        int paintsWhileResting = -1;
        int pageHeight = 0;
        int longestBlank = -1;
        ModalSteps steps({
            {named(QStringLiteral("Tp07_Nahled")),
             [&](QWidget* preview) {
                 for (int i = 0; i < 12; ++i)
                     preview->findChild<QAction*>(QStringLiteral("Akce_Zmensit"))->trigger();
                 QTimer::singleShot(400, preview, [&, preview] {
                     const int before = paints;
                     QTimer::singleShot(300, preview, [&, preview, before] {
                         paintsWhileResting = paints - before;
                         auto* pages =
                             preview->findChild<QAbstractScrollArea*>(QStringLiteral("Tp07_Strany"));
                         // Down the middle of the view: a page is what is not the background
                         // (as at the view's left edge); one with content is crossed by its lines
                         // and texts, a blank sheet is white from top to bottom.
                         const QImage shot = pages->viewport()->grab().toImage();
                         const QRgb background = shot.pixel(1, 1);
                         const int x = shot.width() / 2;
                         int blank = 0;
                         int page = 0;
                         longestBlank = 0;
                         for (int y = 0; y < shot.height(); ++y) {
                             const QRgb pixel = shot.pixel(x, y);
                             blank = pixel == qRgb(255, 255, 255) ? blank + 1 : 0;
                             page = pixel != background ? page + 1 : 0;
                             longestBlank = std::max(longestBlank, blank);
                             pageHeight = std::max(pageHeight, page);
                         }
                         preview->findChild<QAction*>(QStringLiteral("Akce_Zavrit"))->trigger();
                     });
                 });
             }},
        });
        const Module module("TP07_SLOV.so");
        const QByteArray path = (binDir() + QStringLiteral("Ses_SK/Sestava02.fr3")).toUtf8();
        module.entry<Tp07SestavaStandard>("SestavaStandard")(qApp, path.constData(), "Prehlad", nullptr, 1,
                                                             &adapter);
        QVERIFY(steps.allDone());
        QVERIFY(!steps.timedOut());
        QVERIFY2(paintsWhileResting == 0, qPrintable(QString::number(paintsWhileResting)));
        QVERIFY2(pageHeight > 60, qPrintable(QString::number(pageHeight)));
        QVERIFY2(longestBlank >= 0 && longestBlank < pageHeight / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(longestBlank).arg(pageHeight)));
    }

    // Printing from the preview goes through the print dialog and paints the same pages; here
    // the printer writes to a file, as "Print to File" does.
    void printing()
    {
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        const QString printed = m_dir.filePath(QStringLiteral("vytlacene.pdf"));
        QFile::remove(printed);
        bool dialogSeen = false;
        ModalSteps steps({
            {named(QStringLiteral("Tp07_Nahled")),
             [](QWidget* preview) {
                 QTimer::singleShot(0, preview, [preview] {
                     preview->findChild<QAction*>(QStringLiteral("Akce_Tisk"))->trigger();
                 });
             }},
            {[](QWidget* w) { return qobject_cast<QPrintDialog*>(w) != nullptr; },
             [&](QWidget* w) {
                 dialogSeen = true;
                 auto* dialog = qobject_cast<QPrintDialog*>(w);
                 // Qt's own print dialog: its printer list ends with the file printer.
                 auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                 auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                 if (printers && file) {
                     printers->setCurrentIndex(printers->count() - 1);
                     file->setText(printed);
                 }
                 dialog->accept();
             }},
            {named(QStringLiteral("Tp07_Nahled")),
             [](QWidget* preview) {
                 preview->findChild<QAction*>(QStringLiteral("Akce_Zavrit"))->trigger();
             }},
        });
        const Module module("TP07_SLOV.so");
        const QByteArray path = (binDir() + QStringLiteral("Ses_SK/Sestava01.fr3")).toUtf8();
        module.entry<Tp07SestavaRozsirena>("SestavaRozsirena")(qApp, path.constData(), "Tla\xc4\x8d", nullptr,
                                                               2, 1, &adapter);
        QVERIFY(steps.allDone());
        QVERIFY(dialogSeen);
        QCOMPARE(pdfPages(printed), 1);
        const QString text = pdfText(printed).simplified();
        QString missing;
        QVERIFY2(inOrder(text,
                         QStringList{QStringLiteral("Tlač"), QStringLiteral("Budova: Administratíva")} +
                             namesInReportOrder() + QStringList{QStringLiteral("Strana 1 z 1")},
                         &missing),
                 qPrintable(missing));
    }

    // Loaded, called and unloaded again and again, with the preview and the search opened and
    // closed each time: the library really goes away and Qt works on without it.
    void repeatedLoading()
    {
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        const QByteArray path = (binDir() + QStringLiteral("Ses_SK/Sestava01.fr3")).toUtf8();
        for (int round = 0; round < 4; ++round) {
            for (const char* file : {"TP07_SLOV.so", "TP07.so"}) {
                {
                    const Module module(file);
                    QVERIFY(module.loaded());
                    QCOMPARE(QString::fromLatin1(module.entry<Tp07OznaceniVerzeDLL>("OznaceniVerzeDLL")()),
                             QStringLiteral(TP07_EXPECTED_VERSION));
                    const Rendered pdf = renderPdf(module, binDir() + QStringLiteral("Ses_SK/Sestava01.fr3"),
                                                   QStringLiteral("Kolo"), Parameters, 2, adapter,
                                                   m_dir.filePath(QStringLiteral("round.pdf")));
                    QCOMPARE(pdf.result, Tp07Result::Ok);

                    ModalSteps steps(
                        {{named(QStringLiteral("Tp07_Nahled")),
                          [](QWidget* w) {
                              QTimer::singleShot(0, w, [w] {
                                  w->findChild<QAction*>(QStringLiteral("Akce_Zvetsit"))->trigger();
                                  w->findChild<QAction*>(QStringLiteral("Akce_Zavrit"))->trigger();
                              });
                          }},
                         {named(QStringLiteral("Tp07_Hledani")), [](QWidget* w) { w->close(); }}});
                    module.entry<Tp07SestavaRozsirena>("SestavaRozsirena")(qApp, path.constData(), "Kolo",
                                                                           nullptr, 2, 1, &adapter);
                    module.entry<Tp07Hledat>("Hledat")(qApp, &adapter);
                    QVERIFY(steps.allDone());
                }
                QVERIFY2(unloaded(file), file);
                // Qt goes on with its caches and windows after the module's code is gone.
                QApplication::processEvents();
                QWidget window;
                window.setWindowTitle(QStringLiteral("Po module"));
                window.show();
                QImage image(200, 50, QImage::Format_RGB32);
                QPainter painter(&image);
                QFont font;
                font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
                font.setPixelSize(20);
                painter.setFont(font);
                painter.drawText(QPointF(5, 30), QStringLiteral("Vŕtačka"));
                QApplication::processEvents();
            }
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPrintModuleReports)
#include "TestPrintModuleReports.moc"
