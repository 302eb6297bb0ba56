/*
 * Runs external programs and turns their output into values that tests can compare. run() starts a
 * program and collects its exit code and output; the other functions build on it, to create a
 * database with mdbgen or to read one back through the node script or mdb-export. Failures are
 * recorded with QTest::qFail, which does not leave the calling test, so callers get an empty value
 * or exit code -1 and go on.
 */
#include "ReaderTools.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

namespace readertools {

Result run(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    process.setProcessEnvironment(env);
    process.start(program, args);
    Result result;
    if (!process.waitForStarted()) {
        // The untouched result keeps exitCode -1, which no caller can take for success.
        QTest::qFail(qPrintable(u"cannot start %1"_s.arg(program)), __FILE__, __LINE__);
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        QTest::qFail(qPrintable(u"%1 did not finish"_s.arg(program)), __FILE__, __LINE__);
        return result;
    }
    // exitCode() means nothing after a crash, so a crash is given as -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

Result mdbgen(const QStringList& args)
{
    return run(QStringLiteral(MDBGEN_EXECUTABLE), args);
}

QString writeSpec(const QString& dir, const QString& name, const QByteArray& json)
{
    const QString spec = QDir(dir).filePath(name + u".json"_s);
    const QString out = QDir(dir).filePath(name + u".mdb"_s);
    QFile file(spec);
    // A short write counts as a failure too, as mdbgen would read a cut-off spec.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) {
        QTest::qFail("cannot write the JSON spec", __FILE__, __LINE__);
        return {};
    }
    // Flushes the buffered bytes to disk before mdbgen opens the file.
    file.close();
    const Result r = mdbgen({u"--from"_s, spec, out});
    if (r.exitCode != 0) {
        QTest::qFail(qPrintable(u"mdbgen failed: %1"_s.arg(QString::fromUtf8(r.err))), __FILE__, __LINE__);
        return {};
    }
    return out;
}

QJsonObject dump(const QString& file, const QStringList& options)
{
    const Result r = run(u"node"_s, QStringList{QStringLiteral(MDBGEN_DUMP_SCRIPT), file} + options);
    if (r.exitCode != 0) {
        QTest::qFail(qPrintable(u"mdb-reader failed: %1"_s.arg(QString::fromUtf8(r.err))), __FILE__,
                     __LINE__);
        return {};
    }
    // Qt's JSON parser drops a U+FEFF that stands as raw UTF-8 inside a string; escaped, it stays.
    QByteArray json = r.out;
    json.replace(QByteArrayLiteral("\xEF\xBB\xBF"), QByteArrayLiteral("\\ufeff"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // After a parse error the document is null, so the object returned below is empty.
    if (error.error != QJsonParseError::NoError)
        QTest::qFail("mdb-reader's output is not JSON", __FILE__, __LINE__);
    return doc.object();
}

std::vector<QStringList> exportRows(const QString& file, const QString& table)
{
    // -H leaves out the header line, so each line of output is a table row.
    const Result r = run(u"mdb-export"_s, {u"-H"_s, u"-e"_s, u"-T"_s, u"%Y-%m-%d %H:%M:%S"_s, file, table});
    if (r.exitCode != 0) {
        QTest::qFail(qPrintable(u"mdb-export failed: %1"_s.arg(QString::fromUtf8(r.err))), __FILE__,
                     __LINE__);
        return {};
    }
    // With -e no value spans lines; quoted values double their quotes; NULL is an empty,
    // unquoted field.
    std::vector<QStringList> rows;
    const QString text = QString::fromUtf8(r.out);
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        QStringList fields;
        QString field;
        bool quoted = false;
        bool wasQuoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else if (c == u'"') {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == u'"') {
                quoted = true;
                // Remembered after the closing quote, as it alone tells an empty string ("") from
                // NULL.
                wasQuoted = true;
            } else if (c == u',') {
                fields.append(field.isEmpty() && !wasQuoted ? Null : field);
                field.clear();
                wasQuoted = false;
            } else {
                field += c;
            }
        }
        // The last field has no comma after it, so it is added here.
        fields.append(field.isEmpty() && !wasQuoted ? Null : field);
        rows.push_back(fields);
    }
    return rows;
}

} // namespace readertools
