#pragma once

// An icon drawn from a shape in the text colour of the application's palette for buttons, at the
// moment it is shown: it reads on a light and on a dark theme alike, and at any size and scale.
// Header-only, shared by the program and the print modules.

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <functional>
#include <utility>

class GlyphIconEngine : public QIconEngine
{
public:
    /// Draws the shape on its grid (16 x 16 unless given) with the painter's brush set to the
    /// colour and no pen.
    using Shape = std::function<void(QPainter&, const QColor&)>;

    /// A shape that grows with the size asked for, or one drawn at most at its grid's size (a
    /// marker in a narrow column).
    explicit GlyphIconEngine(Shape shape, QSize grid = QSize(16, 16), bool grows = true)
        : m_shape(std::move(shape)), m_grid(grid), m_grows(grows)
    {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize fitted = m_grid.scaled(size, Qt::KeepAspectRatio);
        return m_grows ? fitted : fitted.boundedTo(m_grid);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QColor colour = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                            QPalette::ButtonText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centred in rect, as large as rect allows (and no larger than the grid unless it grows).
        QSize drawn = actualSize(rect.size(), mode, QIcon::Off);
        painter->translate(rect.x() + (rect.width() - drawn.width()) / 2.0,
                           rect.y() + (rect.height() - drawn.height()) / 2.0);
        painter->scale(drawn.width() / qreal(m_grid.width()), drawn.height() / qreal(m_grid.height()));
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        m_shape(*painter, colour);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(actualSize(size, mode, state) * scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(), pixmap.size()), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_shape, m_grid, m_grows); }
    QString key() const override { return QStringLiteral("GlyphIconEngine"); }

private:
    Shape m_shape;
    QSize m_grid;
    bool m_grows;
};

inline QIcon glyphIcon(GlyphIconEngine::Shape shape, QSize grid = QSize(16, 16), bool grows = true)
{
    return QIcon(new GlyphIconEngine(std::move(shape), grid, grows));
}
