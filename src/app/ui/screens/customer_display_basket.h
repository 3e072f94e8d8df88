#pragma once

#include <map>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "async/clock.h"
#include "data/pos/customer_display_view.h"
#include "json/json.h"
#include "ui/widgets/tween.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class CustomerDisplayLine;

// The live basket the customer sees ("cd_basket"): who and what kind of
// order, the lines (the one that just grew highlighted for 2 s and scrolled
// into view), and the totals.
class CustomerDisplayBasket : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayBasket(const Json& snapshot, QWidget* parent = nullptr);

    // A newer snapshot of the same basket.
    void setSnapshot(const Json& snapshot);

    const std::optional<QString>& highlightedLine() const { return highlighted_; }
    QScrollArea* lineList() const { return scroll_; }
    // The scroll position the list is moving to (or stands at).
    int scrollTarget() const { return int(scrollTween_.target()); }

    static constexpr Clock::Duration kHighlight{2000};
    static constexpr Clock::Duration kMove{350};

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void renderHeader();
    void renderLines();
    void renderTotals();
    void flash(const QString& lineId);
    void scrollTo(const QString& lineId);

    Json snapshot_;
    BasketIndex seen_;
    std::optional<QString> highlighted_;
    Timer highlightTimer_;

    QVBoxLayout* header_;
    QScrollArea* scroll_;
    QVBoxLayout* lines_;
    QVBoxLayout* totals_;
    std::map<QString, QPointer<CustomerDisplayLine>> rows_;
    Tween scrollTween_;
};

// One line of the basket ("cd_line_" + its id).
class CustomerDisplayLine : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayLine(QWidget* parent = nullptr);

    void setLine(const BasketLineView& line);
    void setHighlighted(bool highlighted);
    // 0 plain … 1 highlighted, as drawn now.
    double highlightLevel() const { return highlight_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* quantity_;
    QLabel* name_;
    QLabel* options_;
    QLabel* takeaway_;
    QLabel* note_;
    QLabel* price_;
    Tween highlight_;
};

}  // namespace tillora
