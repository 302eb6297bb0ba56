#pragma once

#include "PreviewIcons.h"

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QStyle>
#include <exception>

class QLabel;
class QTimer;
class QToolBar;
class PageView;
class Report;
struct ModuleTexts;

/// The modal print preview: pages painted on demand, and from it printing (QPrintDialog) and
/// saving as PDF, both with the same page painter.
///
/// It may be made, and shown, before its report (while the report's data is still being read):
/// it shows no page, and only its closing tool works, until setReport().
class PreviewDialog : public QDialog
{
public:
    PreviewDialog(const ModuleTexts& texts, const QString& title, QWidget* parent);
    PreviewDialog(const Report& report, const ModuleTexts& texts, QWidget* parent);

    /// The report the preview shows from now on, once; it must outlive the preview.
    void setReport(const Report& report);

    /// Set when the preview closed because the data could not be read; the caller reports it
    /// once the preview is gone.
    const QString& failure() const { return m_failure; }
    PageView* pageView() const { return m_view; }

    void print();
    void savePdf();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* addToolAction(const char* objectName, const char* text, const char* themeIcon,
                           QStyle::StandardPixmap fallback, const QKeySequence& shortcut = {});
    QAction* addToolAction(const char* objectName, const char* text, const char* themeIcon,
                           PreviewGlyph fallback, const QKeySequence& shortcut = {});
    QAction* addToolAction(const char* objectName, const char* text, const QIcon& icon,
                           const QKeySequence& shortcut);
    /// Captions beside the icons where the tool bar has room for them, else the icons alone.
    void fitToolBar();
    void fail(const std::exception& error);
    void updatePageLabel(int page);
    /// One step of counting the pages in the background.
    void continueLayout();
    /// Lays out the rest of the report at once; false (and the error shown) when the data could
    /// not be read.
    bool completeLayout();

    const Report* m_report = nullptr;
    const ModuleTexts& m_texts;
    PageView* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolBar* m_toolBar = nullptr;
    /// The tools that show their caption beside the icon while the tool bar has room for it.
    QList<QAction*> m_captioned;
    QList<QAction*> m_needReport;
    int m_fittedLabelWidth = 0; ///< the page label's width when the tool bar was last fitted
    QTimer* m_layoutTimer = nullptr;
    QString m_failure;
};
