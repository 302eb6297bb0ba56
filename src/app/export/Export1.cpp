#include "Export1.h"

#include "BusyCursor.h"
#include "DataError.h"
#include "DelimitedWriter.h"
#include "Dialogy.h"
#include "EventPump.h"
#include "ExportError.h"
#include "ExportFile.h"
#include "IcsWriter.h"
#include "XlsxWriter.h"
#include "XmlElement.h"
#include "XmlWriter.h"

#include <QFileInfo>
#include <exception>
#include <optional>

namespace {

/// Writes a whole file through a writer that streams to a device: atomically, the windows
/// repainting between records (or batches of records) while no user command runs that could move,
/// change or close the data set under the writer.
template <class Writer> void writeThrough(Writer& writer, const QString& fileName)
{
    ExportFile file(fileName);
    if (!file.open())
        throw ExportError(file.errorString());
    std::optional<EventPump> events;
    if constexpr (requires { writer.setBetweenBatches([] {}); }) {
        events.emplace(1u);
        writer.setBetweenBatches([&events] { events->step(); });
    } else {
        events.emplace();
        writer.setAfterRecord([&events] { events->step(); });
    }
    if (!writer.write(file.device())) {
        file.setWriteError(writer.errorString());
        throw ExportError(file.errorString());
    }
    if (!file.commit())
        throw ExportError(file.errorString());
}

} // namespace

void ExportDoCSV(DataSet& dataSet, bool header, bool trailingSeparator, char separator,
                 const QString& fileName)
{
    BusyCursor busy;
    DelimitedWriter writer(dataSet, header, trailingSeparator, separator);
    writeThrough(writer, fileName);
}

void ExportDoICS(DataSet& dataSet, const QString& fileName, const QDateTime& stamp, const QString& uidScope)
{
    BusyCursor busy;
    IcsWriter writer(dataSet, stamp, uidScope);
    writeThrough(writer, fileName);
}

void ExportDoXLSX(DataSet& dataSet, const QString& fileName)
{
    BusyCursor busy;
    ExportFile file(fileName);
    if (!file.openPath())
        throw ExportError(file.errorString());

    XlsxWriter writer(dataSet);
    EventPump events;
    writer.setAfterRecord([&events] { events.step(); });
    // The sheet's rows wait in the target's folder, where the finished file will be anyway,
    // rather than in a temporary folder that may be small or in memory.
    if (!writer.write(file.path(), QFileInfo(file.path()).absolutePath())) {
        file.setWriteError(writer.errorString());
        throw ExportError(file.errorString());
    }
    if (!file.commit())
        throw ExportError(file.errorString());
}

bool ExportDoXML(DataSet& dataSet, const QString& fileName, const QString& rootName,
                 const QStringList* attributes)
{
    QString failure;
    try {
        // A large export takes seconds: the cursor says why, and the windows repaint meanwhile,
        // while no user command can run and move or close the data set. The cursor is restored
        // before any message is shown.
        BusyCursor busy;
        XmlElement root(rootName);
        if (attributes) {
            for (qsizetype i = 0; i + 1 < attributes->size(); i += 2)
                PridejAtribut(root, attributes->at(i), attributes->at(i + 1));
        }
        XmlWriter writer(dataSet, std::move(root));
        if (!writer.check())
            throw ExportError(writer.errorString());
        writeThrough(writer, fileName);
        return true;
    } catch (const ExportError& e) {
        failure = e.message();
    } catch (const DataError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("neznáma chyba");
    }
    ZobrazInfo(QStringLiteral("XML dokument se nepodařilo vytvořit: \r\n") + failure);
    return false;
}

void PridejAtribut(XmlElement& element, const QString& name, const QString& value)
{
    if (!XmlElement::isValidName(name))
        throw ExportError(QStringLiteral("Atribút „%1“ nie je platný názov XML.").arg(name));
    element.setAttribute(name, value);
}
