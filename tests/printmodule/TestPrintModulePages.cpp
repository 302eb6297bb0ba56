// The print module's PDF pages looked at as pictures: a page full of Slovak diacritics, written
// as a PDF and rasterised by poppler, against the same page painted the way the preview paints it.
// Text extracted from a PDF says nothing about glyphs that are missing or broken on the page.
//
// Which fonts the module finds is pinned for each case: the test runs itself as a child process
// with a fontconfig configuration of its own that holds only the fonts of that case.

#include "Clock.h"
#include "TiskovyModul.h"
#include "Tp07.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr char RenderFlag[] = "--render-pages";
// 200 dpi across a landscape A4 page (842 points): accents are a few pixels wide.
constexpr int PageWidthPixels = 2339;

/// The Slovak pangram: every letter with a diacritic the language has.
const QString Pangram =
    u"Kŕdeľ šťastných ďatľov učí pri ústí Váhu mĺkveho koňa obhrýzať kôru a žrať čerstvé mäso."_s;

/// Letters of Latin Extended-A, Greek and Cyrillic, and the ASCII signs a literal string in a PDF
/// escapes: with the diacritics, far more than the 256 one-byte codes of a font.
QString manyLetters()
{
    QString letters = u"()\\"_s;
    for (char16_t c = 0x100; c < 0x180; ++c)
        letters += QChar(c);
    for (char16_t c = 0x391; c <= 0x3c9; ++c) {
        if (c != 0x3a2)
            letters += QChar(c);
    }
    for (char16_t c = 0x410; c < 0x450; ++c)
        letters += QChar(c);
    return letters;
}

/// A data set of the template's fields whose every text is full of diacritics, in capitals too;
/// or, with many letters, each text five letters of manyLetters(), all of them on the page.
class DiacriticsData : public Tp07DataSet
{
public:
    explicit DiacriticsData(bool many = false)
        : m_fields{u"Budova"_s,      u"Mistnost"_s,        u"Nazev"_s,           u"Typ"_s,
                   u"Vyrobce"_s,     u"InventarniCislo"_s, u"VyrobniCislo"_s,    u"RokVyroby"_s,
                   u"DatumRevize"_s, u"TerminPristiRev"_s, u"CelkoveHodnoceni"_s}
    {
        if (many) {
            const QString letters = manyLetters();
            qsizetype next = 0;
            for (int row = 0; row < 24; ++row) {
                QStringList record;
                for (int field = 0; field < int(m_fields.size()); ++field) {
                    record << (field < 2 ? u"Sieň"_s : letters.mid(next % letters.size(), 5));
                    if (field >= 2)
                        next += 5;
                }
                m_rows.push_back(record);
            }
            return;
        }
        const QStringList words = Pangram.split(u' ');
        for (int row = 0; row < 24; ++row) {
            QStringList record;
            for (int field = 0; field < int(m_fields.size()); ++field) {
                const QString word = words[(row + 3 * field) % words.size()];
                record << (field == 0    ? u"Budova Ďumbier"_s
                           : field == 1  ? (row < 12 ? u"Miestnosť Ľubochňa"_s : u"Sieň Žiar"_s)
                           : field == 10 ? (row % 3 ? u"True"_s : u"False"_s)
                           : row % 2     ? word.toUpper() + u' ' + words[(row + field) % words.size()]
                                         : word + u' ' + words[(row + field + 5) % words.size()].toUpper());
            }
            m_rows.push_back(record);
        }
    }

    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields[std::size_t(field)]; }
    int fieldIndex(const QString& name) const override
    {
        for (std::size_t field = 0; field < m_fields.size(); ++field) {
            if (m_fields[field].compare(name, Qt::CaseInsensitive) == 0)
                return int(field);
        }
        return -1;
    }
    int fieldType(int) const override { return 10; }
    int recordCount() const override { return int(m_rows.size()); }
    int recNo() const override { return 1; }
    void setRecNo(int) override {}
    QString text(int row, int field) const override { return m_rows[std::size_t(row)][field]; }

private:
    std::vector<QString> m_fields;
    std::vector<QStringList> m_rows;
};

/// The child's work: the first page of the grouped report as a PDF (twice) and as the preview
/// paints it, into the folder given. Returns the exit status.
int renderPages(const QString& folder)
{
    const PinnedClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));
    const TiskovyModul module(QStringLiteral(KONTROLNIK_BIN_DIR "/TP07_SLOV.so"));
    const auto pdf = module.entry<Tp07SestavaDoPdf>("SestavaDoPdf");
    const auto page = module.entry<Tp07StranaDoObrazku>("StranaDoObrazku");
    if (!pdf || !page) {
        std::fputs("the print module cannot be loaded\n", stderr);
        return 2;
    }
    DiacriticsData data;
    DiacriticsData many(true);
    const QByteArray templatePath = QStringLiteral(KONTROLNIK_BIN_DIR "/Ses_SK/Sestava01.fr3").toUtf8();
    const QByteArray title = Pangram.left(40).toUtf8();
    const QByteArray parameters = (u"DatumExportuDatabaze|5.3.2024 09:30|MajitelSpotrebicu|Ústav "
                                   u"ŠŤÚ Žďár|ReviziProvedl|Elektro Ďurčo ĽŠČŤŽÝÁÍÉ"_s)
                                      .toUtf8();
    char error[1000] = {};
    for (const char* file : {"page.pdf", "again.pdf"}) {
        const QByteArray path = (folder + u'/' + QString::fromLatin1(file)).toUtf8();
        if (pdf(templatePath.constData(), title.constData(), parameters.constData(), 2, &data,
                path.constData(), error, sizeof error) != Tp07Result::Ok) {
            std::fprintf(stderr, "SestavaDoPdf: %s\n", error);
            return 3;
        }
    }
    const QByteArray manyPath = (folder + u"/many.pdf"_s).toUtf8();
    if (pdf(templatePath.constData(), title.constData(), parameters.constData(), 2, &many,
            manyPath.constData(), error, sizeof error) != Tp07Result::Ok) {
        std::fprintf(stderr, "SestavaDoPdf: %s\n", error);
        return 3;
    }
    for (const auto& [set, file] : {std::pair{&data, "/preview.png"}, std::pair{&many, "/many.png"}}) {
        const QByteArray png = (folder + QString::fromLatin1(file)).toUtf8();
        if (page(templatePath.constData(), title.constData(), parameters.constData(), 2, set, 1,
                 PageWidthPixels, png.constData(), error, sizeof error) != Tp07Result::Ok) {
            std::fprintf(stderr, "StranaDoObrazku: %s\n", error);
            return 4;
        }
    }
    return 0;
}

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {},
            int* status = nullptr)
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    if (status)
        *status = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

/// Ink (0 none, 255 black) per pixel.
std::vector<uchar> inkOf(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<uchar> ink(std::size_t(grey.width()) * std::size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ink[std::size_t(y) * std::size_t(grey.width()) + std::size_t(x)] = uchar(255 - line[x]);
    }
    return ink;
}

/// Where there is at least faint ink within radius pixels.
std::vector<bool> inkNear(const std::vector<uchar>& ink, int width, int height, int radius)
{
    std::vector<bool> rows(ink.size(), false);
    for (int y = 0; y < height; ++y) {
        int last = -radius - 1; // the last inked column seen
        for (int x = 0; x < width + radius; ++x) {
            if (x < width && ink[std::size_t(y) * std::size_t(width) + std::size_t(x)] > 48)
                last = x;
            const int at = x - radius;
            if (at >= 0 && x - last <= 2 * radius)
                rows[std::size_t(y) * std::size_t(width) + std::size_t(at)] = true;
        }
    }
    std::vector<bool> near(ink.size(), false);
    for (int x = 0; x < width; ++x) {
        int last = -radius - 1;
        for (int y = 0; y < height + radius; ++y) {
            if (y < height && rows[std::size_t(y) * std::size_t(width) + std::size_t(x)])
                last = y;
            const int at = y - radius;
            if (at >= 0 && y - last <= 2 * radius)
                near[std::size_t(at) * std::size_t(width) + std::size_t(x)] = true;
        }
    }
    return near;
}

struct Difference
{
    qint64 dark = 0;      ///< dark pixels of both pictures together
    qint64 unmatched = 0; ///< dark pixels of one with no ink near them in the other
    double share() const { return dark > 0 ? double(unmatched) / double(dark) : 1.0; }
};

/// Compares two pictures of a page with the tolerance two rasterisers need: a dark pixel of either
/// matches any ink within a few pixels in the other. A missing accent or glyph leaves its pixels
/// unmatched.
Difference compare(const QImage& first, const QImage& second)
{
    const int width = std::min(first.width(), second.width());
    const int height = std::min(first.height(), second.height());
    const std::vector<uchar> a = inkOf(first.copy(0, 0, width, height));
    const std::vector<uchar> b = inkOf(second.copy(0, 0, width, height));
    constexpr int Radius = 3;
    const std::vector<bool> nearA = inkNear(a, width, height, Radius);
    const std::vector<bool> nearB = inkNear(b, width, height, Radius);
    Difference out;
    for (std::size_t at = 0; at < a.size(); ++at) {
        if (a[at] > 128) {
            ++out.dark;
            if (!nearB[at])
                ++out.unmatched;
        }
        if (b[at] > 128) {
            ++out.dark;
            if (!nearA[at])
                ++out.unmatched;
        }
    }
    return out;
}

} // namespace

class TestPrintModulePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char* tool : {"pdftoppm", "pdffonts", "pdfinfo", "pdftotext"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     "poppler-utils are needed");
        QVERIFY(m_dir.isValid());
    }

    void pagesMatchThePreview_data()
    {
        QTest::addColumn<QString>("fontFolder");
        QTest::addColumn<QString>("embedded"); ///< the font name the PDF must embed
        QTest::addColumn<bool>("throughQt");   ///< written by Qt's PDF engine, not the module's writer

        // The templates ask for Liberation Sans, then DejaVu Sans; a face without TrueType
        // outlines (here URW's CFF-based Nimbus Sans) makes the module write through Qt.
        QTest::newRow("Liberation Sans")
            << u"/usr/share/fonts/truetype/liberation"_s << u"LiberationSans"_s << false;
        QTest::newRow("DejaVu Sans, the second choice")
            << u"/usr/share/fonts/truetype/dejavu"_s << u"DejaVuSans"_s << false;
        QTest::newRow("Nimbus Sans, CFF outlines through Qt's PDF engine")
            << u"/usr/share/fonts/opentype/urw-base35"_s << u"NimbusSans"_s << true;
    }

    // The page as written to the PDF looks like the page the preview paints, diacritics and all,
    // and writing the same report twice gives the same file.
    void pagesMatchThePreview()
    {
        QFETCH(QString, fontFolder);
        QFETCH(QString, embedded);
        QFETCH(bool, throughQt);
        if (!QFileInfo(fontFolder).isDir())
            QFAIL(qPrintable(fontFolder + u" is missing: run scripts/install-deps.sh --tests"_s));

        const QString folder =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        QVERIFY(QDir().mkpath(folder + u"/cache"_s));
        QFile config(folder + u"/fonts.conf"_s);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            "  <dir>" +
            fontFolder.toUtf8() + "</dir>\n  <cachedir>" + folder.toUtf8() +
            "/cache</cachedir>\n"
            "  <alias><family>Liberation Sans</family><prefer><family>Nimbus Sans</family></prefer></alias>\n"
            "  <alias><family>sans-serif</family><prefer><family>Nimbus Sans</family></prefer></alias>\n"
            "</fontconfig>\n");
        config.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"FONTCONFIG_FILE"_s, config.fileName());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        int status = -1;
        const QString output = run(QCoreApplication::applicationFilePath(),
                                   {QString::fromLatin1(RenderFlag), folder}, environment, &status);
        QVERIFY2(status == 0, qPrintable(output));
        const QString pdf = folder + u"/page.pdf"_s;

        // The case's own font is the one on the page, by the path meant.
        const QString fonts = run(u"pdffonts"_s, {pdf});
        QVERIFY2(fonts.contains(embedded), qPrintable(fonts));
        const QString info = run(u"pdfinfo"_s, {pdf});
        QVERIFY2(info.contains(u"Producer:"_s) == throughQt, qPrintable(info));

        // Rasterised to the size of the preview's picture: the pangram's page, and the page of
        // more letters than one-byte codes.
        for (const auto& [file, picture] :
             {std::pair{pdf, u"/preview.png"_s}, std::pair{folder + u"/many.pdf"_s, u"/many.png"_s}}) {
            const QImage preview(folder + picture);
            QVERIFY(!preview.isNull());
            run(u"pdftoppm"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-gray"_s, u"-png"_s, u"-singlefile"_s,
                                u"-scale-to-x"_s, QString::number(preview.width()), u"-scale-to-y"_s,
                                QString::number(preview.height()), file, folder + u"/pdf"_s});
            const QImage page(folder + u"/pdf.png"_s);
            QVERIFY(!page.isNull());
            QCOMPARE(page.size(), preview.size());

            const Difference difference = compare(preview, page);
            QVERIFY2(difference.dark > 50000, qPrintable(QString::number(difference.dark)));
            QVERIFY2(difference.share() < 0.002, qPrintable(u"%1: %2 of %3 dark pixels differ"_s.arg(picture)
                                                                .arg(difference.unmatched)
                                                                .arg(difference.dark)));
        }
        // Every one of the many letters comes out of the PDF as text again; the signs a string
        // escapes (nowhere else on the page) as often as the records hold them.
        const QString many =
            run(u"pdftotext"_s, {folder + u"/many.pdf"_s, u"-"_s}).remove(u'\n').remove(u' ');
        const DiacriticsData records(true);
        for (const QChar sign : u"()\\"_s) {
            qsizetype held = 0;
            for (int row = 0; row < records.recordCount(); ++row)
                for (int field = 0; field < records.fieldCount(); ++field)
                    held += records.text(row, field).count(sign);
            QCOMPARE(many.count(sign), held);
        }
        for (const QChar letter : manyLetters())
            QVERIFY2(many.contains(letter),
                     qPrintable(QString(letter) + u" missing from "_s + many.left(300)));

        // Dated by the program's clock (the child pins it), with an identifier, the same bytes twice.
        QFile first(pdf), second(folder + u"/again.pdf"_s);
        QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
        const QByteArray bytes = first.readAll();
        QVERIFY(bytes.contains("/CreationDate (D:20240305120000Z)"));
        QVERIFY(bytes.contains("/ID [<"));
        QVERIFY2(bytes == second.readAll(), "the same report twice gave different files");
        QVERIFY2(info.contains(u"CreationDate:"_s), qPrintable(info));
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], RenderFlag) == 0) {
        QApplication application(argc, argv);
        return renderPages(QString::fromLocal8Bit(argv[2]));
    }
    QApplication application(argc, argv);
    TestPrintModulePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPrintModulePages.moc"
