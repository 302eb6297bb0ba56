#include "ProgramSteps.h"

#include "DataSet.h"
#include "EventLoopWatch.h"
#include "ProcessMemory.h"
#include "Stopwatch.h"
#include "THlavni.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

/// Notes which widgets have been painted since a moment: a widget counts as painted once its
/// paint event has been delivered and the event loop has gone on to the next event.
class PaintSpy : public QObject
{
public:
    PaintSpy() { qApp->installEventFilter(this); }
    ~PaintSpy() override { qApp->removeEventFilter(this); }

    void forget() { m_painted.clear(); }
    bool painted(const QWidget* widget) const { return m_painted.count(widget) > 0; }
    /// From now on, a paint counts only where this holds of the widget as it is painted.
    void countOnlyWhere(std::function<bool(const QWidget*)> counts) { m_counts = std::move(counts); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_painting) {
            // A window whose children cover it all gets no paint event of its own.
            m_painted.insert(m_painting);
            m_painted.insert(m_painting->window());
            m_painting = nullptr;
        }
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (!m_counts || m_counts(static_cast<QWidget*>(watched))))
            m_painting = static_cast<QWidget*>(watched);
        return false;
    }

private:
    std::set<const QWidget*> m_painted;
    const QWidget* m_painting = nullptr;
    std::function<bool(const QWidget*)> m_counts;
};

/// Makes a window the program's main window for as long as it lives, as the program's entry does.
struct MainWindowSet
{
    explicit MainWindowSet(THlavni& hlavni) { Hlavni = &hlavni; }
    ~MainWindowSet() { Hlavni = nullptr; }
    MainWindowSet(const MainWindowSet&) = delete;
    MainWindowSet& operator=(const MainWindowSet&) = delete;
};

template <typename T = QWidget> T* child(QObject* parent, const char* name)
{
    T* found = parent ? parent->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no ") + name);
    return found;
}

/// Types a file name into a save dialog, as a user does. (selectFile() leaves the name alone
/// while the name field has the focus.)
void name(QFileDialog& dialog, const QString& path)
{
    dialog.setDirectory(QFileInfo(path).absolutePath());
    child<QLineEdit>(&dialog, "fileNameEdit")->setText(QFileInfo(path).fileName());
    if (dialog.selectedFiles().value(0) != path)
        throw std::runtime_error("the save dialog did not take " + path.toStdString());
}

QWidget* activeModal(const char* name)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == QString::fromUtf8(name) ? modal : nullptr;
}

/// A program folder as an installation has it: the print modules and their templates beside the
/// database, all linked from where they are.
QString programFolder(const QString& database, const QString& outputFolder)
{
    const QString folder = outputFolder + QStringLiteral("/program/");
    QDir().mkpath(folder);
    const QString modules = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const std::pair<QString, QString> links[] = {
        {QFileInfo(database).absoluteFilePath(), QStringLiteral("Kontrolnik.mdb")},
        {modules + QStringLiteral("TP07_SLOV.so"), QStringLiteral("TP07_SLOV.so")},
        {modules + QStringLiteral("TP07.so"), QStringLiteral("TP07.so")},
        {modules + QStringLiteral("Ses"), QStringLiteral("Ses")},
        {modules + QStringLiteral("Ses_SK"), QStringLiteral("Ses_SK")},
    };
    for (const auto& [target, name] : links) {
        QFile::remove(folder + name);
        if (!QFile::link(target, folder + name))
            throw std::runtime_error("cannot link " + name.toStdString());
    }
    return folder;
}

class Driver
{
public:
    Driver(const QString& database, const QString& outputFolder)
        : m_folder(programFolder(database, outputFolder)), m_output(outputFolder)
    {}

    std::vector<StepFigure> run()
    {
        // A message box nobody expects (a failure, a search that found nothing) would wait for
        // a click for ever: it is closed and its text goes with the step's figures.
        QTimer boxes;
        boxes.setInterval(20);
        QObject::connect(&boxes, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_messages << box->text().simplified();
                box->done(QMessageBox::Ok);
            }
        });
        boxes.start();

        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            std::fprintf(stderr, "kontrolnik_bench steps: no progress for ten minutes\n");
            std::_Exit(1);
        });
        watchdog.start(600'000);

        begin(QStringLiteral("startup"));
        THlavni hlavni(m_folder);
        const MainWindowSet mainWindow(hlavni);
        m_hlavni = &hlavni;
        // As the program's main() does: shown before its figures are read.
        QObject::connect(&hlavni, &THlavni::pripravenaNaZobrazenie, &hlavni, [&hlavni] { hlavni.show(); });
        hlavni.FormCreate();
        if (hlavni.UkonceniPozadovane())
            throw std::runtime_error("start-up failed");
        hlavni.show();
        // Painted once more with its figures: what the window showed while it counted is not
        // the end of the step.
        m_spy.forget();
        QEventLoop loop;
        when([&] { return m_spy.painted(&hlavni); },
             [&] {
                 end(hlavni.La_Spotreb_Celkem->text() + QStringLiteral(" records"));
                 browser();
                 preview();
                 loop.quit();
             });
        loop.exec();
        if (m_failure)
            std::rethrow_exception(m_failure);
        return m_steps;
    }

private:
    void begin(const QString& name)
    {
        m_name = name;
        m_messages.clear();
        m_spy.forget();
        ProcessMemory::resetPeak();
        m_watch.mark();
        m_timer.start();
    }

    void end(QString note = {})
    {
        m_watch.close();
        StepFigure step;
        step.name = m_name;
        step.seconds = m_timer.seconds();
        step.cpuSeconds = m_timer.cpuSeconds();
        step.stall = m_watch.longestSeconds();
        step.stallCpu = m_watch.longestCpuSeconds();
        step.beats = m_watch.beats();
        step.peakKiB = ProcessMemory::peakResidentKiB();
        if (!m_messages.isEmpty())
            note += QStringLiteral(" message: ") + m_messages.join(QStringLiteral(" / "));
        step.note = note.trimmed().replace(QLatin1Char(' '), QLatin1Char('_'));
        m_steps.push_back(step);
    }

    /// Calls then() on the first turn of the event loop on which ready() holds. An exception
    /// from either ends the run.
    void when(std::function<bool()> ready, std::function<void()> then)
    {
        auto* poll = new QTimer;
        poll->setInterval(1);
        QObject::connect(poll, &QTimer::timeout, [this, poll, ready, then] {
            try {
                if (!ready())
                    return;
                poll->stop();
                poll->deleteLater();
                then();
            } catch (...) {
                poll->stop();
                poll->deleteLater();
                if (!m_failure)
                    m_failure = std::current_exception();
                if (QWidget* modal = QApplication::activeModalWidget())
                    if (auto* dialog = qobject_cast<QDialog*>(modal))
                        dialog->reject();
            }
        });
        poll->start();
    }

    void browser()
    {
        begin(QStringLiteral("browser"));
        when([this] { return activeModal("ZobrazeniDat") && m_spy.painted(activeModal("ZobrazeniDat")); },
             [this] {
                 auto* window = qobject_cast<QDialog*>(activeModal("ZobrazeniDat"));
                 end();
                 search(*window);
                 exportTo(*window, QStringLiteral("csv"), 2);
                 exportTo(*window, QStringLiteral("xml"), 1);
                 window->reject();
             });
        m_hlavni->Akce_ZobrazeniDat->trigger();
    }

    /// A value of the last record that no other record is likely to hold: the longest of its codes.
    static QString lastRecordsValue(const DataSet& data)
    {
        const int last = data.recordCount() - 1;
        for (const char* field : {"KodRFID", "CarovyKod", "VyrobniCislo", "Spotrebic_id"}) {
            const int f = data.fieldIndex(QString::fromUtf8(field));
            if (f < 0)
                continue;
            const QString text = data.displayTextAt(last, f);
            if (!text.isEmpty())
                return text;
        }
        throw std::runtime_error("the last record has no value to look for");
    }

    void search(QDialog& window)
    {
        const QString needle = lastRecordsValue(*child<DataSet>(&window, "ADODataSet1"));
        when([] { return activeModal("Tp07_Hledani") != nullptr; },
             [this, needle] {
                 QWidget* dialog = activeModal("Tp07_Hledani");
                 child<QLineEdit>(dialog, "Ed_HledanyText")->setText(needle);
                 begin(QStringLiteral("search"));
                 child<QAbstractButton>(dialog, "Tl_OdZacatku")->click();
                 end(child<QLabel>(dialog, "La_Vysledek")->text());
                 qobject_cast<QDialog*>(dialog)->reject();
             });
        child<QAction>(&window, "Akce_Hledat")->trigger();
    }

    void exportTo(QDialog& window, const QString& suffix, int type)
    {
        const QString path = m_output + QStringLiteral("/export.") + suffix;
        QFile::remove(path);
        when([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
             [this, path, suffix, type] {
                 auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                 dialog->selectNameFilter(dialog->nameFilters().value(type - 1));
                 name(*dialog, path);
                 begin(suffix);
                 static_cast<QDialog*>(dialog)->accept(); // as the dialog's Save button does
             });
        child<QAction>(&window, "Akce_Export")->trigger();
        end(QStringLiteral("%1 bytes").arg(QFileInfo(path).size()));
    }

    void preview()
    {
        // The preview may open before its pages are there (while the records are sorted): what
        // counts is a paint of its pages, once the page label tells which page is shown.
        m_spy.countOnlyWhere([](const QWidget* widget) {
            const QLabel* label = widget->window()->findChild<QLabel*>(QStringLiteral("La_Strana"));
            return !label || !label->text().isEmpty();
        });
        begin(QStringLiteral("preview"));
        when(
            [this] {
                QWidget* preview = activeModal("Tp07_Nahled");
                QWidget* pages =
                    preview ? preview->findChild<QWidget*>(QStringLiteral("Tp07_Strany")) : nullptr;
                return pages && m_spy.painted(static_cast<QAbstractScrollArea*>(pages)->viewport());
            },
            [this] {
                QWidget* preview = activeModal("Tp07_Nahled");
                end(child<QLabel>(preview, "La_Strana")->text());
                savePdf(*preview);
                qobject_cast<QDialog*>(preview)->reject();
            });
        m_hlavni->Akce_Sestava01->trigger();
    }

    void savePdf(QWidget& preview)
    {
        const QString path = m_output + QStringLiteral("/report.pdf");
        QFile::remove(path);
        when([] { return activeModal("Tp07_UlozitDialog") != nullptr; },
             [this, path] {
                 auto* dialog = qobject_cast<QFileDialog*>(activeModal("Tp07_UlozitDialog"));
                 name(*dialog, path);
                 begin(QStringLiteral("pdf"));
                 static_cast<QDialog*>(dialog)->accept(); // as the dialog's Save button does
             });
        child<QAction>(&preview, "Akce_UlozitPdf")->trigger();
        end(QStringLiteral("%1 bytes").arg(QFileInfo(path).size()));
    }

    QString m_folder;
    QString m_output;
    THlavni* m_hlavni = nullptr;
    EventLoopWatch m_watch;
    PaintSpy m_spy;
    Stopwatch m_timer;
    QString m_name;
    QStringList m_messages;
    std::vector<StepFigure> m_steps;
    std::exception_ptr m_failure;
};

} // namespace

std::vector<StepFigure> ProgramSteps::run(const QString& database, const QString& outputFolder)
{
    Driver driver(database, outputFolder);
    return driver.run();
}
