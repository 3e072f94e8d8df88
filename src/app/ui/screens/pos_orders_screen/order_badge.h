#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

#include "json/json.h"

namespace tillora {

// A small coloured label of an order's type, status or payment status: a
// dot and the text in the tone colour on a pale fill (the tone at 12 %
// unless given). Takes no room while its text is empty.
class OrderBadge : public QWidget {
    Q_OBJECT
public:
    OrderBadge(const Json& labelValue, std::optional<QColor> toneColor, std::optional<QColor> fillColor = std::nullopt,
               QWidget* parent = nullptr);
    // A badge of a cloud object {name, color}: its name in its colour.
    static OrderBadge* of(const Json& object);

    const QString& text() const { return text_; }
    QColor tone() const { return tone_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString text_;
    QColor tone_;
    QColor fill_;
};

}  // namespace tillora
