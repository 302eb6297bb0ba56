#pragma once

#include <QChartView>

/// The chart view of the year's plan, usable from the keyboard: the arrow keys move the chosen
/// bar (left and right through the periods, up and down through the buildings of a bar split by
/// building), Enter or Space opens it. It draws a focus frame while it has the focus.
class PlanGraf : public QChartView
{
    Q_OBJECT
public:
    explicit PlanGraf(QWidget* parent = nullptr);

signals:
    void posun(int doprava, int nahor);
    void potvrdenie();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
