/*
 * Draws icon font glyphs as text, through an icon engine or a plain label. The engine keeps only
 * glyph, colour and mirroring and asks for the font family at each paint, while a label asks once,
 * when it is built. Both share one cached family name.
 */
#include "ui/widgets/material_icon.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "assets/asset_path.h"

namespace tillora {

namespace {

class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(char16_t glyph, QColor color, bool mirrored) : glyph_(glyph), color_(color), mirrored_(mirrored) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QString family = iconFontFamily();
        if (family.isEmpty())
            return;
        // The shorter side sets the size: 24 by 16 gives 16 pixels. An empty rectangle gives 1,
        // since Qt rejects a pixel size of zero.
        QFont font(family);
        // The glyphs fill their em square.
        font.setPixelSize(qMax(1, qMin(rect.width(), rect.height())));
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(font);
        QColor color = color_;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38);
        painter->setPen(color);
        if (mirrored_) {
            // Scaling by -1 flips around x = 0, so the shift is needed to bring the glyph back
            // over the rectangle.
            painter->translate(rect.center().x() * 2 + 1, 0);
            painter->scale(-1, 1);
        }
        painter->drawText(rect, Qt::AlignCenter, QString(QChar(glyph_)));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Size 17 by 17 at scale 2 gives 34 by 34 pixels. The ratio is set after painting, so the
        // painter works in raw pixels. The fill is needed because a new pixmap's content is
        // undefined.
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(0, 0), size * scale), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, color_, mirrored_); }

private:
    char16_t glyph_;
    QColor color_;
    bool mirrored_;
};

}  // namespace

QString iconFontFamily()
{
    // Runs once per process, so a failed load is remembered too and not tried again.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(assetPath(QStringLiteral("fonts/MaterialIcons-Regular.ttf")));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QIcon glyphIcon(char16_t glyph, const QColor& color, bool mirrored)
{
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(glyph, color, mirrored));
}

QLabel* glyphLabel(char16_t glyph, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(QString(QChar(glyph)), parent);
    QFont font(iconFontFamily());
    font.setPixelSize(size);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace tillora
