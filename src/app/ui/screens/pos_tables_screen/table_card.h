#pragma once

#include <QAbstractButton>
#include <QColor>

#include "json/json.h"

class QLabel;

namespace tillora {

class ElidedLabel;

// One table of the plan, tinted in its status colour: the shape, the name
// and a merge mark at the top; the status, then the seats, the zone and the
// open order's total at the bottom. A tap is the plan's to decide.
class TableCard : public QAbstractButton {
    Q_OBJECT
public:
    TableCard(Json table, double textScale, QWidget* parent = nullptr);

    const Json& table() const { return table_; }
    QColor color() const { return color_; }

    // What the card shows, for tests: empty where a part is left out.
    QString nameText() const;
    QString statusText() const;
    QString seatsText() const;
    QString zoneText() const;
    QString totalText() const;
    bool showsMerge() const;
    char16_t shapeGlyph() const { return shapeGlyph_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Json table_;
    QColor color_;
    char16_t shapeGlyph_;
    QLabel* shape_ = nullptr;
    ElidedLabel* name_;
    QLabel* merge_ = nullptr;
    QLabel* status_;
    QLabel* seats_ = nullptr;
    QLabel* zone_ = nullptr;
    QLabel* total_ = nullptr;
    bool hovered_ = false;
};

// A grey card in the plan's grid while the tables load; takes no tap.
class TableCardPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit TableCardPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tillora
