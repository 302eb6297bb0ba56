// mdbgen: writes Jet 4 databases for the tests, the benchmarks and the demo.
//   mdbgen --from SPEC.json OUT.mdb
//   mdbgen --demo OUT.mdb [--rows N] [--seed S] [--today YYYY-MM-DD] [--layout compact|access]
// Bad input gets a one-line message and exit status 2, and no output file.

#include "DemoDatabase.h"
#include "JsonInput.h"
#include "MdbgenError.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Returned for bad arguments and for every MdbgenError whose kind is not Io; Io errors give 1.
constexpr int ExitBadInput = 2;
constexpr int ExitFailure = 1;

const char* const usage = "usage: mdbgen --from SPEC.json OUT.mdb\n"
                          "       mdbgen --demo OUT.mdb [--rows N] [--seed S] [--today YYYY-MM-DD]\n"
                          "                             [--layout compact|access]\n";

// Ends the process on the spot. Callers rely on this: they index args or use parsed values right
// after a failed check, with no return of their own.
[[noreturn]] void badUsage(const QString& message)
{
    std::fprintf(stderr, "mdbgen: %s (mdbgen --help shows the usage)\n", qUtf8Printable(message));
    std::exit(ExitBadInput);
}

void runFrom(const QStringList& args)
{
    // The count includes the command itself, which is still args[0].
    if (args.size() != 3)
        badUsage(u"--from takes a spec and an output file"_s);
    QFile spec(args[1]);
    if (!spec.open(QIODevice::ReadOnly))
        throw MdbgenError(u"cannot read %1: %2"_s.arg(args[1], spec.errorString()));
    jsonspec::write(spec.readAll(), args[1], args[2]);
}

void runDemo(const QStringList& args)
{
    // Refusing a leading "--" catches a forgotten file name: in "--demo --rows 5" the option would
    // otherwise be taken as the output path.
    if (args.size() < 2 || args[1].startsWith(u"--"))
        badUsage(u"--demo takes an output file"_s);
    DemoDatabase::Options options;
    // This default moves with the calendar; a run that must not depend on the current day has to
    // pass --today.
    options.today = QDate::currentDate();
    // Options come as name and value pairs from index 2, and a repeated option overrides the
    // earlier one. The whole list is parsed before anything is written.
    for (qsizetype i = 2; i < args.size(); i += 2) {
        const QString& option = args[i];
        // This comes before the name is looked at, so an unknown option in last place is reported
        // as needing a value.
        if (i + 1 >= args.size())
            badUsage(u"%1 needs a value"_s.arg(option));
        const QString& value = args[i + 1];
        bool ok = false;
        if (option == u"--rows") {
            const qlonglong rows = value.toLongLong(&ok);
            // The range is checked on the 64-bit value, before the cast to int could change it.
            if (!ok || rows < 0 || rows > DemoDatabase::MaxRows)
                badUsage(u"--rows takes a number from 0 to %1, not \"%2\""_s.arg(
                    QString::number(DemoDatabase::MaxRows), value));
            options.rows = static_cast<int>(rows);
        } else if (option == u"--seed") {
            options.seed = value.toULongLong(&ok);
            if (!ok)
                badUsage(u"--seed takes a whole number from 0, not \"%1\""_s.arg(value));
        } else if (option == u"--today") {
            options.today = QDate::fromString(value, Qt::ISODate);
            // The length check refuses text after the date, such as a time of day, which ISO
            // parsing can let through.
            if (!options.today.isValid() || value.size() != 10)
                badUsage(u"--today takes a date as YYYY-MM-DD, not \"%1\""_s.arg(value));
        } else if (option == u"--layout") {
            if (value == u"compact")
                options.layout = DemoDatabase::Layout::Compact;
            else if (value == u"access")
                options.layout = DemoDatabase::Layout::Access;
            else
                badUsage(u"--layout takes compact or access, not \"%1\""_s.arg(value));
        } else {
            badUsage(u"unknown option \"%1\""_s.arg(option));
        }
    }
    // Reached only when every option has passed its check, as badUsage does not return.
    DemoDatabase::write(args[1], options);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    // Starts at 1 to leave out the program name, so args[0] is the command.
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.isEmpty())
        badUsage(u"nothing to do"_s);
    if (args[0] == u"--help" || args[0] == u"-h") {
        // Requested help goes to stdout with status 0, unlike the usage errors, which go to
        // stderr.
        std::fputs(usage, stdout);
        return 0;
    }
    try {
        if (args[0] == u"--from")
            runFrom(args);
        else if (args[0] == u"--demo")
            runDemo(args);
        else
            badUsage(u"unknown command \"%1\""_s.arg(args[0]));
    } catch (const MdbgenError& e) {
        // One line, whatever the JSON spec's strings hold.
        QString message = e.message();
        message.replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s);
        std::fprintf(stderr, "mdbgen: %s\n", qUtf8Printable(message));
        // The kind separates trouble with files from trouble with the input, so a calling script
        // can tell them apart by status.
        return e.kind() == MdbgenError::Kind::Io ? ExitFailure : ExitBadInput;
    }
    return 0;
}
