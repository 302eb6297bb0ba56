#pragma once

#include <QLabel>

/// A one-line label for a value from the database, shown as plain text. What does not fit is
/// shortened with "…" where it is drawn; text() stays the whole value (the reports read it back),
/// and line breaks are drawn as spaces.
class ValueLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ValueLabel(QWidget* parent = nullptr);

    /// The text as drawn in the label's present width.
    QString shownText() const;
    /// The value on one line: line breaks (CR LF, LF, CR) become spaces.
    static QString oneLine(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
