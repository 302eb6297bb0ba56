// The module's entry points. Nothing may leave them by an exception: the application calls them
// through plain C function pointers, so every failure ends here in the module's own message box
// (or, for the windowless entry points, in the result code).

#include "Clock.h"
#include "ErrorText.h"
#include "ModuleError.h"
#include "ModuleMessage.h"
#include "ModuleString.h"
#include "ModuleTexts.h"
#include "PageView.h"
#include "PreviewDialog.h"
#include "Report.h"
#include "ReportOutput.h"
#include "SearchDialog.h"
#include "Tp07.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <memory>

#define TP07_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const ModuleTexts& texts()
{
#if defined(TP07_CZECH)
    return czechTexts();
#else
    return slovakTexts();
#endif
}

/// A text from the application: zero-terminated UTF-8, a null pointer for the empty text.
QString fromApplication(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void report(QMessageBox::Icon icon, const QString& text) noexcept
{
    try {
        showModuleMessage(moduleParentWindow(), icon, text, texts());
    } catch (...) {
        // Nothing more can be said; the call still returns normally.
    }
}

void reportCurrentException() noexcept
{
    try {
        throw;
    } catch (const ModuleError& error) {
        report(QMessageBox::Warning, error.message());
    } catch (const std::exception& error) {
        report(QMessageBox::Critical, errorText(error, texts()));
    } catch (...) {
        report(QMessageBox::Critical, qs(texts().dataReadError).arg(QString()));
    }
}

std::unique_ptr<Report> buildReport(const char* templatePath, const char* title, const char* parameters,
                                    bool grouped, const Tp07DataSet& data)
{
    ReportTemplate reportTemplate = ReportTemplate::load(fromApplication(templatePath), texts());
    return std::make_unique<Report>(std::move(reportTemplate), data, fromApplication(title),
                                    ReportParameters::parse(fromApplication(parameters)), grouped,
                                    Clock::currentDate(), texts());
}

/// The preview opened by PripravNahled while the application still reads the report's data, for
/// the call of that report that follows. It goes with the module when the module is unloaded.
class PreparedPreview
{
public:
    ~PreparedPreview()
    {
        // Where the application has ended first, its windows are gone with it.
        if (!QCoreApplication::instance())
            (void)m_dialog.release();
    }

    void set(std::unique_ptr<PreviewDialog> dialog, QString key)
    {
        m_dialog = std::move(dialog);
        m_key = std::move(key);
    }

    /// The preview opened for this report, if one is, and still open.
    std::unique_ptr<PreviewDialog> take(const QString& key)
    {
        std::unique_ptr<PreviewDialog> dialog = std::move(m_dialog);
        if (dialog && (m_key != key || !dialog->isVisible()))
            dialog.reset();
        return dialog;
    }

private:
    std::unique_ptr<PreviewDialog> m_dialog;
    QString m_key;
};

PreparedPreview& preparedPreview()
{
    static PreparedPreview prepared;
    return prepared;
}

/// Loads the fonts of a report of that template and those parameters (Report::loadFonts); throws
/// where the template cannot be read.
void loadReportFonts(const char* templatePath, const char* parameters)
{
    Report::loadFonts(ReportTemplate::load(fromApplication(templatePath), texts()),
                      ReportParameters::parse(fromApplication(parameters)));
}

QString previewKey(const char* templatePath, const char* title, const char* parameters)
{
    return fromApplication(templatePath) + QChar(0) + fromApplication(title) + QChar(0) +
           fromApplication(parameters);
}

void showReport(const char* templatePath, const char* title, const char* parameters, bool grouped,
                Tp07DataSet* data) noexcept
{
    if (!haveWidgets())
        return;
    try {
        std::unique_ptr<PreviewDialog> prepared =
            preparedPreview().take(previewKey(templatePath, title, parameters));
        if (!data) {
            prepared.reset();
            report(QMessageBox::Warning, qs(texts().noDataSet));
            return;
        }
        std::unique_ptr<Report> built;
        {
            WaitCursor busy;
            built = buildReport(templatePath, title, parameters, grouped, *data);
        }
        QString failure;
        {
            std::unique_ptr<PreviewDialog> preview = std::move(prepared);
            if (preview)
                preview->setReport(*built);
            else
                preview = std::make_unique<PreviewDialog>(*built, texts(), moduleParentWindow());
            preview->exec();
            failure = preview->failure();
        }
        if (!failure.isEmpty())
            report(QMessageBox::Critical, failure);
    } catch (...) {
        reportCurrentException();
    }
}

int fail(int code, const QString& message, char* errorText, std::int32_t errorTextSize) noexcept
{
    if (errorText && errorTextSize > 0) {
        const QByteArray bytes = message.toUtf8();
        std::size_t length = std::min<std::size_t>(std::size_t(bytes.size()), std::size_t(errorTextSize - 1));
        // Cut before a character's first byte, never between its bytes.
        if (length < std::size_t(bytes.size()))
            while (length > 0 && (static_cast<unsigned char>(bytes[qsizetype(length)]) & 0xC0) == 0x80)
                --length;
        std::memcpy(errorText, bytes.constData(), length);
        errorText[length] = '\0';
    }
    return code;
}

int failCurrentException(char* errorText, std::int32_t errorTextSize) noexcept
{
    try {
        throw;
    } catch (const ModuleError& error) {
        return fail(Tp07Result::TemplateError, error.message(), errorText, errorTextSize);
    } catch (const std::exception& error) {
        return fail(Tp07Result::DataError, ::errorText(error, texts()), errorText, errorTextSize);
    } catch (...) {
        return fail(Tp07Result::DataError, QString(), errorText, errorTextSize);
    }
}

/// The application's clock, read through the functions it handed over.
class ApplicationClock : public Clock
{
public:
    explicit ApplicationClock(const Tp07Clock& clock) : m_clock(clock) {}

protected:
    QDateTime utcNow() const override { return QDateTime::fromMSecsSinceEpoch(m_clock.utcMSecs(), Qt::UTC); }
    qint64 steadyNow() const override { return m_clock.steadyMSecs(); }

private:
    Tp07Clock m_clock;
};

} // namespace

TP07_EXPORT const char* OznaceniVerzeDLL()
{
    return TP07_VERSION;
}

TP07_EXPORT void PripravSestavu(const char* templatePath, const char* parameters)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    try {
        // What the call of the report finds ready: only the fonts stay loaded. Whatever fails
        // here fails again there, where it is reported.
        loadReportFonts(templatePath, parameters);
    } catch (...) {
    }
}

TP07_EXPORT void PripravNahled(const char* templatePath, const char* title, const char* parameters)
{
    if (!haveWidgets())
        return;
    try {
        // The fonts loaded, as PripravSestavu loads them, and the preview shown now, modal from the
        // start as the call of the report shows it. A template that cannot be read opens none: the
        // call reports it, with no window shown before.
        loadReportFonts(templatePath, parameters);
        auto dialog = std::make_unique<PreviewDialog>(texts(), fromApplication(title), moduleParentWindow());
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        preparedPreview().set(std::move(dialog), previewKey(templatePath, title, parameters));
    } catch (...) {
        preparedPreview().set(nullptr, QString());
    }
}

TP07_EXPORT void SestavaStandard(void*, const char* templatePath, const char* title, const char* parameters,
                                 std::int32_t, Tp07DataSet* dataSet)
{
    showReport(templatePath, title, parameters, false, dataSet);
}

TP07_EXPORT void SestavaRozsirena(void*, const char* templatePath, const char* title, const char* parameters,
                                  std::int32_t variant, std::int32_t, Tp07DataSet* dataSet)
{
    showReport(templatePath, title, parameters, variant == 2, dataSet);
}

TP07_EXPORT void Hledat(void*, Tp07DataSet* dataSet)
{
    if (!haveWidgets())
        return;
    try {
        if (!dataSet) {
            report(QMessageBox::Warning, qs(texts().noDataSet));
            return;
        }
        SearchDialog dialog(*dataSet, texts(), moduleParentWindow());
        dialog.exec();
    } catch (...) {
        reportCurrentException();
    }
}

TP07_EXPORT int SestavaDoPdf(const char* templatePath, const char* title, const char* parameters,
                             std::int32_t variant, Tp07DataSet* dataSet, const char* pdfPath, char* errorText,
                             std::int32_t errorTextSize)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !dataSet || !pdfPath)
        return fail(Tp07Result::InvalidArgument, QString(), errorText, errorTextSize);
    try {
        const auto built = buildReport(templatePath, title, parameters, variant == 2, *dataSet);
        const QString message = writeReportPdf(*built, fromApplication(pdfPath), texts());
        if (!message.isEmpty())
            return fail(Tp07Result::WriteError, message, errorText, errorTextSize);
        return fail(Tp07Result::Ok, QString(), errorText, errorTextSize);
    } catch (...) {
        return failCurrentException(errorText, errorTextSize);
    }
}

TP07_EXPORT int StranaDoObrazku(const char* templatePath, const char* title, const char* parameters,
                                std::int32_t variant, Tp07DataSet* dataSet, std::int32_t page,
                                std::int32_t widthPixels, const char* pngPath, char* errorText,
                                std::int32_t errorTextSize)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !dataSet || !pngPath ||
        widthPixels <= 0 || widthPixels > 20000)
        return fail(Tp07Result::InvalidArgument, QString(), errorText, errorTextSize);
    try {
        const auto built = buildReport(templatePath, title, parameters, variant == 2, *dataSet);
        if (page >= 1)
            built->layOutPage(page - 1);
        if (page < 1 || page > built->readyPages())
            return fail(Tp07Result::InvalidArgument, QString(), errorText, errorTextSize);
        const double scale = widthPixels / built->pageSize().width();
        QImage image(widthPixels, int(built->pageSize().height() * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            built->paintPage(painter, page - 1);
        }
        const QString path = fromApplication(pngPath);
        // The fastest compression: the image is a look at the page, and the larger file is written
        // in a fraction of the time.
        constexpr int FastestPngQuality = 80; // Qt's quality 80 is zlib's level 1
        if (!image.save(path, "PNG", FastestPngQuality))
            return fail(Tp07Result::WriteError, path, errorText, errorTextSize);
        return fail(Tp07Result::Ok, QString(), errorText, errorTextSize);
    } catch (...) {
        return failCurrentException(errorText, errorTextSize);
    }
}

TP07_EXPORT void NastavHodiny(const Tp07Clock* clock)
{
    try {
        Clock::install(clock && clock->utcMSecs && clock->steadyMSecs
                           ? std::make_unique<ApplicationClock>(*clock)
                           : nullptr);
    } catch (...) {
        Clock::install(nullptr); // out of memory: the system's clocks are still right
    }
}
