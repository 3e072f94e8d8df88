#pragma once

#include <QColor>
#include <QWidget>

namespace tillora {

// A small filled status circle; decoration only, so it takes no focus.
class TiloDot : public QWidget {
    Q_OBJECT
public:
    explicit TiloDot(const QColor& color, int size = 6, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    int dotSize() const { return size_; }

    // Paints a dot of `size` at `topLeft`; the chip draws its dot this way.
    static void paintDot(QPainter& painter, const QPointF& topLeft, const QColor& color, double size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    int size_;
};

}  // namespace tillora
