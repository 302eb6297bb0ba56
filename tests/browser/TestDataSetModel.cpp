/*
 * Checks the table model over a data set against a real fixture database. Each test gets a fresh
 * connection, data set and data source from init(), still closed, then builds its own model and
 * opens the set, so the model is watched through the change from closed to open. The expected rows
 * count from 0, while the data set's record numbers count from 1.
 */
#include "DataSet.h"
#include "DataSetModel.h"
#include "DataSource.h"
#include "Database.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(KONTROLNIK_FIXTURE_DIR "/") + QLatin1String(name) + QStringLiteral(".mdb");
}

} // namespace

class TestDataSetModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyFieldThroughItsLife();
    void boundColumns_data();
    void boundColumns();
    void indicatorFollowsCurrentRecord();
    void closedDataSet();

private:
    Database m_db;
    DataSet* m_ds = nullptr;
    DataSource* m_source = nullptr;
};

void TestDataSetModel::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
}

void TestDataSetModel::init()
{
    m_db.open(fixture("browser_many"));
    m_ds = new DataSet(this);
    m_ds->setConnection(&m_db);
    m_ds->setCommandText(QStringLiteral("SELECT * FROM TerminyMereni"));
    m_source = new DataSource(this);
    m_source->setDataSet(m_ds);
}

void TestDataSetModel::cleanup()
{
    // Taken down in reverse order of init(): the source refers to the data set, and the data set
    // to the connection, which is closed last.
    delete m_source;
    delete m_ds;
    m_db.close();
}

// The tester checks the model's consistency at every signal while the data set opens, moves,
// closes and opens again.
void TestDataSetModel::everyFieldThroughItsLife()
{
    DataSetModel model(m_source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);

    // The spy is attached while the set is still closed, so the reset caused by open() is the
    // first one it counts.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    m_ds->open();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), m_ds->fieldCount());
    for (int c = 0; c < model.columnCount(); ++c) {
        QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), m_ds->fieldDef(c).name);
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.index(r, c).data().toString(), m_ds->displayTextAt(r, c));
    }
    // Row 2 is the third record and column 1 its name; the accented letters also show that the
    // text was decoded correctly.
    QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("Predlžovací kábel"));
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    // Numbers align right, as in the grids of the platform the program comes from.
    const int rok = m_ds->fieldIndex(QStringLiteral("RokVyroby"));
    QVERIFY(model.index(0, rok).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QVERIFY(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);

    m_ds->last();
    m_ds->prior();
    m_ds->close();
    // One reset came from open() and one from close(); the moves by last() and prior() in between
    // must not add any.
    QCOMPARE(resets.size(), 2);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    m_ds->open();
    QCOMPARE(model.rowCount(), 5);
}

void TestDataSetModel::boundColumns_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("hodnota");

    // The value is read from row 3, the fourth record: Monitor, made by Dell.
    QTest::newRow("a field of the data set") << "Nazev"
                                             << "Monitor";
    QTest::newRow("letter case ignored") << "vyrobce"
                                         << "Dell";
    QTest::newRow("a field it lacks stays empty") << "Neexistuje"
                                                  << "";
}

void TestDataSetModel::boundColumns()
{
    QFETCH(QString, pole);
    QFETCH(QString, hodnota);

    // A column list replaces the default of one column per field: each entry pairs a field name
    // with the caption shown in the header.
    DataSetModel model(m_source, {{pole, QStringLiteral("Titulok")}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_ds->open();
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Titulok"));
    QCOMPARE(model.index(3, 0).data().toString(), hodnota);
}

void TestDataSetModel::indicatorFollowsCurrentRecord()
{
    DataSetModel model(m_source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_ds->open();
    QCOMPARE(model.currentRow(), 0);

    QSignalSpy hlavicky(&model, &QAbstractItemModel::headerDataChanged);
    QSignalSpy radky(&model, &DataSetModel::currentRowChanged);
    // Record 4 is row 3. The move leaves row 0, so two header changes are expected but only one
    // currentRowChanged.
    m_ds->setRecNo(4);
    QCOMPARE(model.currentRow(), 3);
    QCOMPARE(radky.size(), 1);
    QCOMPARE(radky.at(0).at(0).toInt(), 3);
    // The old and the new row's indicator are repainted, nothing else.
    QCOMPARE(hlavicky.size(), 2);
    for (int r = 0; r < model.rowCount(); ++r) {
        QCOMPARE(!model.headerData(r, Qt::Vertical, Qt::DecorationRole).isNull(), r == 3);
        QVERIFY(model.headerData(r, Qt::Vertical, Qt::DisplayRole).isNull());
    }

    // Going to the record that is already current must stay silent, so the count remains 1.
    m_ds->setRecNo(4);
    QCOMPARE(radky.size(), 1);
}

void TestDataSetModel::closedDataSet()
{
    DataSetModel model(m_source, {{QStringLiteral("Nazev"), QStringLiteral("Název")}});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // A listed column exists even while the set is closed, unlike the default columns, which
    // number 0 until it opens. Its field is resolved only on opening, hence fieldOf() gives -1
    // before that.
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.currentRow(), -1);
    QCOMPARE(model.fieldOf(0), -1);
    m_ds->open();
    QCOMPARE(model.fieldOf(0), m_ds->fieldIndex(QStringLiteral("Nazev")));
    m_ds->close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.currentRow(), -1);
}

// QTEST_MAIN creates the QApplication and runs the private slots; the moc include is needed
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestDataSetModel)
#include "TestDataSetModel.moc"
