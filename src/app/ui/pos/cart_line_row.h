#pragma once

#include <optional>

#include <QPointF>
#include <QWidget>

#include "json/json.h"
#include "state/state.h"

class QAbstractButton;
class QLabel;

namespace tillora {

class ClampedText;
class ElidedLabel;
class FittedText;

// One cart line on the order panel: name, options and unit price (a tap
// there opens the line editor), the quantity stepper, the line total ("…"
// while its quantity is unsent), and marks for takeaway, a custom price and
// the note. A sideways swipe past 40 % of its width removes the line and
// offers "Undo". It keeps no cart state: each new cart draws it again.
class CartLineRow : public QWidget {
    Q_OBJECT
public:
    CartLineRow(state::Container& container, const Json& line, QWidget* parent = nullptr);

    // Draws the row for the line as it now stands; nothing when unchanged.
    void setLine(const Json& line);
    const Json& line() const { return line_; }
    QString lineId() const;
    // "qty" as a whole number (cut toward zero); 1 when absent.
    qint64 quantity() const;

    QString nameText() const;
    QString optionsText() const;
    QString unitPriceText() const;
    QString totalText() const;
    QString quantityText() const;
    // The marks shown, in order: "Takeaway", "Custom price", the note.
    QStringList marks() const;
    QAbstractButton* minusButton() const { return minus_; }
    QAbstractButton* plusButton() const { return plus_; }
    QWidget* textColumn() const { return text_; }
    // How far the row is dragged sideways now.
    double swipeOffset() const { return offset_; }

    // The swipe's end: the line goes, with "Undo" when it has a product.
    void removeBySwipe();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    void placeCard();
    void stepBy(qint64 delta);
    void openEditor();

    state::Container& container_;
    Json line_;
    QWidget* card_;
    QWidget* text_;
    ElidedLabel* name_;
    ClampedText* options_;
    FittedText* unit_;
    QAbstractButton* minus_;
    QLabel* qty_;
    QAbstractButton* plus_;
    FittedText* total_;
    QWidget* marksRow_;
    QLabel* takeaway_;
    QLabel* customPrice_;
    QWidget* note_;
    ClampedText* noteText_;
    // The drag under way.
    std::optional<QPointF> pressedAt_;
    bool swiping_ = false;
    double offset_ = 0;
};

}  // namespace tillora
