#pragma once

// Shared by the print module's tests and the reports' tests: test databases opened through the
// real data layer, PDF text, and a driver for the modal windows a call opens one after another.

#include "Clock.h"
#include "DataError.h"
#include "DataSet.h"
#include "Database.h"
#include "Tp07.h"
#include "Tp07DataSetAdapter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace printtest {

inline QString fixture(const char* name)
{
    return QStringLiteral(KONTROLNIK_FIXTURE_DIR "/") + QString::fromUtf8(name) + QStringLiteral(".mdb");
}

inline QString binDir()
{
    return QStringLiteral(KONTROLNIK_BIN_DIR "/");
}

/// A database file with one data set open on it.
struct OpenData
{
    Database database;
    DataSet dataSet;

    /// Aside: as the program opens a report's data, on a connection of its own.
    OpenData(const QString& path, const QString& sql, bool aside = false)
    {
        database.open(path);
        dataSet.setConnection(&database);
        dataSet.setCommandText(sql);
        if (aside)
            dataSet.openAside();
        else
            dataSet.open();
    }
};

inline const QString QueryAll =
    QStringLiteral("SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id");

/// The text pdftotext finds in a PDF, laid out as on the page; empty when it cannot run.
inline QString pdfText(const QString& pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

/// The page count pdfinfo reports, -1 when it cannot run.
inline int pdfPages(const QString& pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

/// True when the texts occur in the text in this order (each after the one before).
inline bool inOrder(const QString& text, const QStringList& parts, QString* missing = nullptr)
{
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0) {
            if (missing)
                *missing = part;
            return false;
        }
        from = at + part.size();
    }
    return true;
}

/// A data set that passes everything to another and counts the texts read; from a given read
/// on it fails as a damaged file does. Each read can take time on a pinned clock and be watched,
/// so what depends on how long the reading takes happens at a known read.
class WatchedDataSet : public Tp07DataSet
{
public:
    explicit WatchedDataSet(Tp07DataSet& inner, qint64 failAfter = -1)
        : m_inner(inner), m_failAfter(failAfter)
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
        if (m_failAfter >= 0 && m_reads >= m_failAfter)
            throw DataError(QStringLiteral("Stránka 7 súboru je poškodená."));
        ++m_reads;
        if (m_clock)
            m_clock->advance(m_readMs);
        if (m_watch)
            m_watch(m_reads);
        return m_inner.text(row, field);
    }

    bool textsReady(int first, int end, std::span<const int> fields) const override
    {
        ++m_readyAsks;
        if (m_notReadyAsks > 0 && first != m_notReadyFirst) {
            m_notReadyFirst = first;
            m_notReadyLeft = m_notReadyAsks;
        }
        if (m_notReadyLeft > 0) {
            --m_notReadyLeft;
            return false;
        }
        return m_inner.textsReady(first, end, fields);
    }

    /// Has the records from each first record asked about be not ready the first `asks` times, as
    /// records still being read ahead are.
    void setNotReadyAsks(int asks) { m_notReadyAsks = asks; }
    qint64 readyAsks() const { return m_readyAsks; }

    /// Makes every read take this long on the clock, as on a slow disk or a very large file.
    void setReadTime(PinnedClock* clock, qint64 milliseconds)
    {
        m_clock = clock;
        m_readMs = milliseconds;
    }
    /// Called after each read with the number of reads so far.
    void setWatch(std::function<void(qint64 reads)> watch) { m_watch = std::move(watch); }
    qint64 reads() const { return m_reads; }
    void resetReads() { m_reads = 0; }

private:
    Tp07DataSet& m_inner;
    qint64 m_failAfter;
    PinnedClock* m_clock = nullptr;
    qint64 m_readMs = 0;
    std::function<void(qint64)> m_watch;
    mutable qint64 m_reads = 0;
    int m_notReadyAsks = 0;
    mutable int m_notReadyFirst = -1;
    mutable int m_notReadyLeft = 0;
    mutable qint64 m_readyAsks = 0;
};

/// Calls back whenever a widget that matches receives an event of that type, while it lives.
class EventWatch : public QObject
{
public:
    EventWatch(QEvent::Type type, std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> seen)
        : m_type(type), m_matches(std::move(matches)), m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type && watched->isWidgetType() && m_matches(static_cast<QWidget*>(watched)))
            m_seen(static_cast<QWidget*>(watched));
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<bool(QWidget*)> m_matches;
    std::function<void(QWidget*)> m_seen;
};

/// The visible window of that name, nullptr when there is none.
inline QWidget* visibleWindow(const QString& objectName)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == objectName && window->isVisible())
            return window;
    }
    return nullptr;
}

/// Acts on the modal windows a call opens, one step after another: each step waits until the
/// active modal window satisfies its test, then runs once. Steps should only look and then close
/// or trigger something later (QTimer::singleShot), since a window they open runs its own loop.
/// Whatever is still open when the time is up is closed so the test cannot hang.
class ModalSteps
{
public:
    struct Step
    {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    explicit ModalSteps(std::vector<Step> steps, int limitMs = 30000) : m_steps(std::move(steps))
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, limitMs] {
            QWidget* modal = QApplication::activeModalWidget();
            if (m_done < m_steps.size() && modal && modal->isVisible() && m_steps[m_done].matches(modal)) {
                auto& step = m_steps[m_done++];
                step.act(modal);
                return;
            }
            if (m_clock.elapsed() > limitMs && modal) {
                m_timedOut = true;
                modal->close();
            }
        });
        m_timer.start();
    }

    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    std::size_t done() const { return m_done; }
    bool allDone() const { return m_done == m_steps.size(); }
    bool timedOut() const { return m_timedOut; }

private:
    std::vector<Step> m_steps;
    std::size_t m_done = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_timedOut = false;
};

inline std::function<bool(QWidget*)> named(const QString& objectName)
{
    return [objectName](QWidget* widget) { return widget->objectName() == objectName; };
}

/// A step that saves in the file dialog: a folder of its own (so no question about replacing a
/// file comes up), the file name typed in, and what the dialog finally chose put in *written. The
/// dialog may still apply its own proposal of a name while it loads the folder; the file written
/// is whatever it reports.
inline ModalSteps::Step saveInFileDialog(const QString& directory, const QString& fileName, QString* written)
{
    return {[](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
            [directory, fileName, written](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                QDir().mkpath(directory);
                dialog->setDirectory(directory);
                dialog->selectFile(fileName);
                static_cast<QDialog*>(dialog)->accept();
                *written = dialog->selectedFiles().value(0);
            }};
}

} // namespace printtest
