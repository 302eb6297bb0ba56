/*
 * Exports tables to XML in a temporary directory and compares the files byte for byte with
 * expected text. Most tests go through exportTable(), which opens the table, runs ExportDoXML
 * under a ModalDriver and reads the file back; an unexpected message makes the result empty, so
 * the caller's comparison fails. Expected files are put together by lines(), which ends each line
 * with CR LF. Other tests call ExportDoXML, XmlWriter, XmlElement or PridejAtribut directly to
 * check error messages, the data set's position and attribute replacement. initTestCase() sets the
 * locale that the expected number texts depend on.
 */
#include "Export1.h"
#include "ExportError.h"
#include "ExportTestSupport.h"
#include "FailingDevice.h"
#include "ValueText.h"
#include "XmlElement.h"
#include "XmlWriter.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// The XML writer, through ExportDoXML as the export command calls it, on the tables of
// export_cases.json.
class TestXmlExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workedExample();
    void emptyDataSet_data();
    void emptyDataSet();
    void valuesKeepEveryCharacter();
    void valuesReadBackUnchanged();
    void charactersAreEncoded();
    void everyTypeGivesItsValueText();
    void attributes_data();
    void attributes();
    void replacedAttributeKeepsItsPlace();
    void invalidNamesWriteNothing_data();
    void invalidNamesWriteNothing();
    void xmlNames_data();
    void xmlNames();
    void walkKeepsPositionWhileWindowsRepaint();
    void deviceFailureIsReported();

private:
    // The file is named by the caller; a second export of the same table through exportTable()
    // overwrites the first.
    QString target(const QString& name) const { return m_dir.filePath(name); }
    /// Exports table with ExportDoXML and returns the file; fails the test on any message.
    QByteArray exportTable(const QString& table, const QStringList* attributes = nullptr);
    // Lives as long as the test object and is deleted with its contents; initTestCase() checks
    // that it could be created.
    QTemporaryDir m_dir;
};

namespace {

// The last entry gets its CR LF too: {"a", "b"} gives "a\r\nb\r\n". A file without a final line
// end would therefore not match.
QByteArray lines(std::initializer_list<QByteArray> list)
{
    QByteArray out;
    for (const QByteArray& line : list)
        out += line + "\r\n";
    return out;
}

// Holds no line end, since lines() adds it. deviceFailureIsReported() also compares its first 20
// bytes with a partial write.
const QByteArray Declaration = R"(<?xml version="1.0" encoding="utf-8"?>)";

} // namespace

void TestXmlExport::initTestCase()
{
    // Slovak writes decimals with a comma, as in the 12,3456 expected by
    // everyTypeGivesItsValueText(). Fixing the default keeps the results independent of the
    // machine's own locale.
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QVERIFY(m_dir.isValid());
    // Qt Test skips the test functions when initTestCase() fails, so a missing table file gives
    // one message with its path instead of a failure in each test.
    QVERIFY2(QFile::exists(exportCasesPath()), qPrintable(exportCasesPath()));
}

QByteArray TestXmlExport::exportTable(const QString& table, const QStringList* attributes)
{
    // Opened anew for each call, so no export depends on the record position left by an earlier
    // one.
    OpenTable open(table);
    const QString file = target(table + QStringLiteral(".xml"));
    // Must exist before the export starts, because a message would appear while ExportDoXML is
    // still running.
    ModalDriver driver;
    // The pointer is passed on as it is, so a test can tell no list (null) from an empty list.
    ExportDoXML(open.dataSet(), file, QStringLiteral("data"), attributes);
    if (!driver.unexpected.isEmpty())
        qWarning("unexpected message: %s", qPrintable(driver.messages.join(u'|')));
    // QVERIFY cannot be used here, as it returns without a value. The empty array does its work:
    // each expected file holds at least the declaration and the root, so the comparison fails.
    return driver.unexpected.isEmpty() ? readFile(file) : QByteArray();
}

void TestXmlExport::workedExample()
{
    // Each level is indented by two spaces. Record 1 keeps the "|" in its note, record 2 shows an
    // empty note as a self-closing element, and booleans are written as True and False whatever
    // the locale.
    QCOMPARE(
        exportTable(QStringLiteral("PrikladXml")),
        lines({Declaration, "<data>", "  <zaznam>", "    <Id>1</Id>", "    <Nazev>Vŕtačka</Nazev>",
               "    <Poznamka>Kábel|poškodený</Poznamka>", "    <CelkoveHodnoceni>True</CelkoveHodnoceni>",
               "  </zaznam>", "  <zaznam>", "    <Id>2</Id>", "    <Nazev>Lampa</Nazev>", "    <Poznamka/>",
               "    <CelkoveHodnoceni>False</CelkoveHodnoceni>", "  </zaznam>", "</data>"}));
}

void TestXmlExport::emptyDataSet_data()
{
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QByteArray>("expected");

    // With no records the root itself becomes self-closing, rather than an opening and a closing
    // tag on two lines.
    QTest::newRow("no attributes") << QStringList() << lines({Declaration, "<data/>"});
    QTest::newRow("an attribute") << QStringList{QStringLiteral("verze"), QStringLiteral("2")}
                                  << lines({Declaration, R"(<data verze="2"/>)"});
}

void TestXmlExport::emptyDataSet()
{
    QFETCH(QStringList, attributes);
    QFETCH(QByteArray, expected);
    QCOMPARE(exportTable(QStringLiteral("Prazdna"), &attributes), expected);
}

void TestXmlExport::valuesKeepEveryCharacter()
{
    // Separators stay, line breaks of any kind become CR LF with the next line at the left
    // margin, characters outside Windows-1250 are kept, white space alone is an empty element,
    // markup is escaped, a control character that XML cannot carry becomes U+FFFD.
    const auto record = [](const QByteArray& id, const QByteArray& value) {
        // The value comes as a whole indented line, so that a case can pass either a filled
        // element or the self-closing form. The final CR LF is left to lines().
        return "  <zaznam>\r\n    <Id>" + id + "</Id>\r\n" + value + "\r\n  </zaznam>";
    };
    // Record 8 keeps the two spaces stored before riadok3: they are data, not indentation. Record
    // 10 keeps its outer spaces, so only values that are blank as a whole are emptied. Quotes stay
    // plain in element text. In record 11 the bytes EF BF BD are U+FFFD in UTF-8.
    QCOMPARE(exportTable(QStringLiteral("Hodnoty")),
             lines({Declaration, "<data>", record("1", "    <Hodnota>a|b|c</Hodnota>"),
                    record("2", "    <Hodnota/>"), record("3", "    <Hodnota>x\r\ny\r\nz</Hodnota>"),
                    record("4", "    <Hodnota>Ωmega € 😀</Hodnota>"), record("5", "    <Hodnota/>"),
                    record("6", "    <Hodnota>&lt;a &amp; b&gt; \"q\" 'x'</Hodnota>"),
                    record("7", "    <Hodnota/>"),
                    record("8", "    <Hodnota>riadok1\r\nriadok2\r\n  riadok3</Hodnota>"),
                    record("9", "    <Hodnota/>"), record("10", "    <Hodnota> x </Hodnota>"),
                    record("11", "    <Hodnota>\xEF\xBF\xBDx</Hodnota>"), "</data>"}));
}

void TestXmlExport::valuesReadBackUnchanged()
{
    // Gives the record count to compare with; exportTable() opens the table again for itself.
    OpenTable table(QStringLiteral("Hodnoty"));
    DataSet& dataSet = table.dataSet();
    QXmlStreamReader reader(exportTable(QStringLiteral("Hodnoty")));
    QStringList values;
    while (!reader.atEnd()) {
        // readElementText() returns an empty string for a self-closing element, so blank values
        // are counted too and the list stays in step with the records.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Hodnota")
            values.append(reader.readElementText());
    }
    // The loop also ends on malformed XML, because atEnd() is true after an error; only this check
    // tells that from the end of the document.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // Has to come before the at() calls below, which need the index to exist.
    QCOMPARE(values.size(), dataSet.recordCount());
    // A parser gives line breaks back as LF; everything else, markup included, comes back as
    // stored (except the blank values, written empty, and the control character).
    QCOMPARE(values.at(0), QStringLiteral("a|b|c"));
    // Indexes start at 0 and record ids at 1, so at(3) is record 4.
    QCOMPARE(values.at(3), QStringLiteral("Ωmega € 😀"));
    QCOMPARE(values.at(5), QStringLiteral("<a & b> \"q\" 'x'"));
    QCOMPARE(values.at(7), QStringLiteral("riadok1\nriadok2\n  riadok3"));
    QCOMPARE(values.at(9), QStringLiteral(" x "));
}

void TestXmlExport::charactersAreEncoded()
{
    // Markup alone, a quote and a tab (as they are in element text), Slovak letters, the edges
    // of Latin-1 and Latin Extended-A (U+0080, U+00A0, U+00FF, U+0100, U+017F, U+0180), a CR at
    // the end, a control character.
    const auto record = [](const QByteArray& id, const QByteArray& value) {
        // Here the value is only the text between the tags, unlike the helper in
        // valuesKeepEveryCharacter(), since no record of this table is blank.
        return "  <zaznam>\r\n    <Id>" + id + "</Id>\r\n    <Text>" + value + "</Text>\r\n  </zaznam>";
    };
    // Record 4 is spelled in UTF-8 bytes because some of its characters are invisible: C2 80 is
    // U+0080, C3 BF is U+00FF, C4 80 is U+0100. In record 5 the CR at the end becomes CR LF before
    // the closing tag instead of being trimmed away.
    QCOMPARE(exportTable(QStringLiteral("Znaky")),
             lines({Declaration, "<data>", record("1", "a &gt; b"), record("2", "\"q\"\tx"),
                    record("3", "ľščťžýáíé ôň ĽŠČŤŽ"),
                    record("4", "\xC2\x80\xC2\xA0\xC3\xBF\xC4\x80\xC5\xBF\xC6\x80"), record("5", "Ā ſ\r\n"),
                    record("6", "z\xEF\xBF\xBDz"), "</data>"}));
}

void TestXmlExport::everyTypeGivesItsValueText()
{
    OpenTable table(QStringLiteral("Typy"));
    DataSet& dataSet = table.dataSet();
    // The expected file is built from fieldValueText(), so the test shows that the writer uses
    // that text for each field type in the table.
    QByteArray expected = lines({Declaration, "<data>"});
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        expected += "  <zaznam>\r\n";
        for (int field = 0; field < dataSet.fieldCount(); ++field) {
            const QByteArray name = dataSet.fieldDef(field).name.toUtf8();
            const QString text = fieldValueText(dataSet.valueAt(row, field), dataSet.fieldDef(field));
            // Trimming only decides whether the value is blank; the text itself is written
            // untrimmed. It is not escaped here, so the table's values must not contain markup or
            // line breaks that the writer would change.
            expected += text.trimmed().isEmpty()
                            ? "    <" + name + "/>\r\n"
                            : "    <" + name + '>' + text.toUtf8() + "</" + name + ">\r\n";
        }
        expected += "  </zaznam>\r\n";
    }
    expected += "</data>\r\n";
    const QByteArray file = exportTable(QStringLiteral("Typy"));
    QCOMPARE(file, expected);
    // A change in fieldValueText() would alter both sides of the comparison above alike. These two
    // literals pin actual results: a currency with four decimals and a comma, and the smallest
    // 32-bit integer.
    QVERIFY(file.contains("<Mena>12,3456</Mena>"));
    QVERIFY(file.contains("<Dlhe>-2147483648</Dlhe>"));
}

void TestXmlExport::attributes_data()
{
    // False passes a null pointer instead of the list, which is then ignored.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QByteArray>("rootLine");

    using L = QStringList;
    QTest::newRow("absent list") << false << L() << QByteArray("<data>");
    QTest::newRow("empty list") << true << L() << QByteArray("<data>");
    // Entries are read in pairs of name and value, so a single name makes no attribute.
    QTest::newRow("name without value") << true << L{QStringLiteral("verze")} << QByteArray("<data>");
    QTest::newRow("one pair") << true << L{QStringLiteral("verze"), QStringLiteral("2")}
                              << QByteArray(R"(<data verze="2">)");
    // Three entries make one pair; name2 has no value and is dropped without an error.
    QTest::newRow("odd entry ignored")
        << true << L{QStringLiteral("name1"), QStringLiteral("value1"), QStringLiteral("name2")}
        << QByteArray(R"(<data name1="value1">)");
    // The names are out of alphabetical order on purpose of the check: a writer that sorted them
    // would give a before b.
    QTest::newRow("two pairs in order")
        << true << L{QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("2")}
        << QByteArray(R"(<data b="1" a="2">)");
    // Attribute values escape the double quote but leave ">" alone, the reverse of element text,
    // where ">" is escaped and quotes are not.
    QTest::newRow("escaped value") << true << L{QStringLiteral("q"), QStringLiteral("<\"&'>")}
                                   << QByteArray(R"(<data q="&lt;&quot;&amp;'>">)");
    // An XML parser turns a raw line break or tab in an attribute into a space. Written as
    // character references they survive, which the read-back in attributes() confirms.
    QTest::newRow("line break and tab in value")
        << true << L{QStringLiteral("q"), QStringLiteral("a\r\nb\tč")}
        << QByteArray("<data q=\"a&#13;&#10;b&#9;č\">");
    // A null string still writes the attribute, with an empty value.
    QTest::newRow("empty value") << true << L{QStringLiteral("q"), QString()} << QByteArray(R"(<data q="">)");
}

void TestXmlExport::attributes()
{
    QFETCH(bool, present);
    QFETCH(QStringList, attributes);
    QFETCH(QByteArray, rootLine);

    // Both exports use the same path, but the first file is already in memory when the second
    // overwrites it.
    const QByteArray plain = exportTable(QStringLiteral("Priklad"));
    const QByteArray withAttributes = exportTable(QStringLiteral("Priklad"), present ? &attributes : nullptr);
    // Splitting at LF leaves the CR at the end of each piece, which is why the root line is
    // compared and replaced with "\r" added.
    QList<QByteArray> expected = plain.split('\n');
    // value() gives an empty array if the export failed, so the test stops here before expected[1]
    // is used.
    QCOMPARE(expected.value(1), QByteArray("<data>\r"));
    expected[1] = rootLine + '\r';
    // Attributes may change the root line alone; the rest of the file has to stay the same.
    QCOMPARE(withAttributes, expected.join('\n'));

    // Read back, the root carries what was given.
    QXmlStreamReader reader(withAttributes);
    QVERIFY(reader.readNextStartElement());
    // Shorter lists hold no complete pair, and at(1) would be out of range. Only the first pair is
    // read back.
    if (present && attributes.size() >= 2)
        QCOMPARE(reader.attributes().value(attributes.at(0)).toString(), attributes.at(1));
}

void TestXmlExport::replacedAttributeKeepsItsPlace()
{
    // The second "a" replaces the value of the first but not its position: a=1, b=2, a=3 ends as
    // a="3" b="2".
    const QStringList attributes{QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("b"),
                                 QStringLiteral("2"), QStringLiteral("a"), QStringLiteral("3")};
    const QByteArray file = exportTable(QStringLiteral("Prazdna"), &attributes);
    QCOMPARE(file, lines({Declaration, R"(<data a="3" b="2"/>)"}));

    XmlElement element(QStringLiteral("data"));
    PridejAtribut(element, QStringLiteral("x"), QStringLiteral("1"));
    // Names are case-sensitive, so X is added beside x rather than replacing it.
    PridejAtribut(element, QStringLiteral("X"), QStringLiteral("2"));
    PridejAtribut(element, QStringLiteral("x"), QStringLiteral("3"));
    // The outer parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    QCOMPARE(element.attributes(),
             (std::vector<XmlElement::Attribute>{{QStringLiteral("x"), QStringLiteral("3")},
                                                 {QStringLiteral("X"), QStringLiteral("2")}}));
    QVERIFY_THROWS_EXCEPTION(ExportError, PridejAtribut(element, QStringLiteral("a b"), QStringLiteral("1")));
    // The refused name must leave the list as it was.
    QCOMPARE(element.attributes().size(), std::size_t(2));
}

void TestXmlExport::invalidNamesWriteNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QString>("badName");

    QTest::newRow("field name with a separator")
        << QStringLiteral("MenaPoli") << QStringLiteral("data") << QStringList() << QStringLiteral("A|B");
    QTest::newRow("root name starting with a digit")
        << QStringLiteral("Priklad") << QStringLiteral("1data") << QStringList() << QStringLiteral("1data");
    // The valid pair comes first, so the check has to reach the later names as well.
    QTest::newRow("attribute name with a space")
        << QStringLiteral("Priklad") << QStringLiteral("data")
        << QStringList{QStringLiteral("ok"), QStringLiteral("1"), QStringLiteral("zlé meno"),
                       QStringLiteral("2")}
        << QStringLiteral("zlé meno");
}

void TestXmlExport::invalidNamesWriteNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, rootName);
    QFETCH(QStringList, attributes);
    QFETCH(QString, badName);

    // A directory of its own for each data row, because the folder listing below must show only
    // what this test put there.
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.xml"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.xml"));
    QVERIFY(writeFile(existing, "previous contents"));

    OpenTable open(table);
    DataSet& dataSet = open.dataSet();
    // Created after the table is opened, so that signals from opening are not counted.
    QSignalSpy changes(&dataSet, &DataSet::dataChange);
    // The existing file shows that old contents are kept, the fresh name that no file is created.
    for (const QString& file : {existing, fresh}) {
        ModalDriver driver;
        // Prepared before the export, which does not return until its message box is closed.
        driver.answerMessageBox();
        ExportDoXML(dataSet, file, rootName, &attributes);
        // Nothing left pending means the prepared answer was used, so the message box did appear.
        QCOMPARE(driver.pending(), 0);
        QVERIFY(driver.unexpected.isEmpty());
        // value(0) gives an empty string when there was no message, so the check fails instead of
        // reading past the list.
        QVERIFY2(
            driver.messages.value(0).startsWith(QStringLiteral("XML dokument se nepodařilo vytvořit: \n")),
            qPrintable(driver.messages.value(0)));
        // The message must quote the offending name itself, not just report a failure.
        QVERIFY2(driver.messages.value(0).contains(QStringLiteral("„") + badName + QStringLiteral("“")),
                 qPrintable(driver.messages.value(0)));
        QCOMPARE(driver.titles.value(0), QGuiApplication::applicationDisplayName());
    }
    QCOMPARE(readFile(existing), QByteArray("previous contents"));
    // A leftover temporary file would show up in this listing too.
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("existing.xml")});
    // The names are checked before the walk: the data set was not touched.
    QCOMPARE(changes.count(), 0);
}

void TestXmlExport::xmlNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ascii") << QStringLiteral("TerminPristiRev") << true;
    QTest::newRow("underscore first") << QStringLiteral("_x") << true;
    QTest::newRow("slovak letters") << QStringLiteral("Dátum_revízie") << true;
    QTest::newRow("greek") << QStringLiteral("Ωmega") << true;
    // The same kinds of characters are refused in first place by the rows below.
    QTest::newRow("digits, dot, hyphen after the first") << QStringLiteral("a1.b-c") << true;
    QTest::newRow("colon") << QStringLiteral("a:b") << true;
    // U+10000 takes two UTF-16 units, so the check has to join a surrogate pair before it judges
    // the character.
    QTest::newRow("supplementary letter") << QString::fromUcs4(U"\U00010000x") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("digit first") << QStringLiteral("1st") << false;
    QTest::newRow("hyphen first") << QStringLiteral("-a") << false;
    QTest::newRow("dot first") << QStringLiteral(".a") << false;
    QTest::newRow("space") << QStringLiteral("Dátum revízie") << false;
    QTest::newRow("separator") << QStringLiteral("A|B") << false;
    QTest::newRow("markup") << QStringLiteral("a<b") << false;
    QTest::newRow("ampersand") << QStringLiteral("a&b") << false;
    // U+00D7 stands in the middle of the accented Latin-1 letters, so a check by one broad range
    // would let it through.
    QTest::newRow("multiplication sign") << QStringLiteral("a×b") << false;
    // A high surrogate followed by "a" instead of a low surrogate is not a character at all.
    QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) + QStringLiteral("a") << false;
}

void TestXmlExport::xmlNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(XmlElement::isValidName(name), valid);
}

void TestXmlExport::walkKeepsPositionWhileWindowsRepaint()
{
    OpenTable table(QStringLiteral("Hodnoty"));
    DataSet& dataSet = table.dataSet();
    // A position inside the table, so that a walk that ended at the first or last record without
    // going back would be noticed.
    dataSet.setRecNo(4);
    // Connected after setRecNo(), so only signals caused by the export are counted.
    QSignalSpy changes(&dataSet, &DataSet::dataChange);

    // A timer stands for the window system's paint requests: a long export must let them run,
    // with the views suspended and the data set held still.
    bool exporting = false;
    bool ranDuringExport = false;
    bool viewsSuspended = false;
    int recNoDuringExport = 0;
    // A zero timer runs the next time events are processed. Nothing here processes them before the
    // export, so ranDuringExport becomes true only if ExportDoXML does so itself.
    QTimer::singleShot(0, this, [&] {
        ranDuringExport = exporting;
        viewsSuspended = dataSet.controlsDisabled();
        recNoDuringExport = dataSet.recNo();
    });

    exporting = true;
    ExportDoXML(dataSet, target(QStringLiteral("poloha.xml")), QStringLiteral("data"), nullptr);
    exporting = false;

    QVERIFY(ranDuringExport);
    QVERIFY(viewsSuspended);
    // What the views would see in the middle of the walk is still record 4, not the record being
    // written.
    QCOMPARE(recNoDuringExport, 4);
    QCOMPARE(dataSet.recNo(), 4);
    QVERIFY(!dataSet.controlsDisabled());
    // One notification for the whole export, not one for each record.
    QCOMPARE(changes.count(), 1);
    // Null means that no override cursor is left set after the export.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestXmlExport::deviceFailureIsReported()
{
    OpenTable table(QStringLiteral("PrikladXml"));
    DataSet& dataSet = table.dataSet();
    dataSet.setRecNo(2);

    // Takes 20 bytes and then fails, so the error comes within the declaration, before any record
    // is written.
    FailingDevice device(20);
    device.open(QIODevice::WriteOnly);
    // The writer is called directly on the device, without ExportDoXML and its message box, so the
    // result and errorString() can be checked.
    XmlWriter writer(dataSet, XmlElement(QStringLiteral("data")));
    QVERIFY(!writer.write(device));
    QCOMPARE(writer.errorString(), QStringLiteral("No space left on device"));
    // What was written before the failure is exactly the start of the file, up to and including
    // the space after version="1.0".
    QCOMPARE(device.written, Declaration.left(20));
    // Position and views have to be restored when writing fails, just as after a complete export.
    QCOMPARE(dataSet.recNo(), 2);
    QVERIFY(!dataSet.controlsDisabled());
}

// Creates a GUI application object, which the checks of the override cursor and the display name
// need.
QTEST_MAIN(TestXmlExport)
#include "TestXmlExport.moc"
