#pragma once

#include <vector>

#include <QWidget>

#include "async/clock.h"
#include "data/pos/customer_display_view.h"
#include "json/json.h"
#include "state/state.h"

class QLabel;

namespace tillora {

class CrossFade;

// What the customer sees while the basket is empty ("cd_idle"): the welcome
// texts and the token's promotion slides, one at a time, the next every 6 s.
class CustomerDisplayIdle : public QWidget {
    Q_OBJECT
public:
    CustomerDisplayIdle(state::Container& container, const QString& cartToken, QWidget* parent = nullptr);

    static constexpr Clock::Duration kSlideTime{6000};
    static constexpr Clock::Duration kSlideFade{400};

    // The slide shown, if any: its id.
    std::optional<QString> shownSlide() const;
    int counter() const { return counter_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showSlide();

    QLabel* welcome_;
    QLabel* hint_;
    CrossFade* slide_;
    std::vector<Json> slides_;
    std::optional<QString> shownId_;
    int counter_ = 0;
    Timer rotation_;
    state::Subscription promotions_;
};

// One promotion: its picture (when it loads), name and price; 420 wide.
class CustomerDisplaySlideCard : public QWidget {
    Q_OBJECT
public:
    CustomerDisplaySlideCard(const SlideView& slide, QWidget* parent = nullptr);
    const SlideView& slide() const { return slide_; }

private:
    SlideView slide_;
};

}  // namespace tillora
