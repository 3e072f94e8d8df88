/*
 * Shows the shop's figures: a row of counters and below it the latest entries of the orders list.
 * A counter and the orders block each listen to page 1 of a collection and, on any change or
 * failure, read its present state again and choose what to display. The Orders counter and the
 * orders block use the same provider key, so one load serves both and Retry in the block reloads
 * the counter too. Texts are set apart from the data and set again when the language changes.
 */
#include "ui/admin/dashboard_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "data/admin/resource_page.h"
#include "data/admin/row_text.h"
#include "data/remote/api_exception.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kCardWidth = 168;
constexpr int kCardGap = 12;
// An upper limit; a page with fewer orders shows as many lines as it has.
constexpr size_t kRecentOrders = 8;

// `path` names both the collection to load and the card's object name. `label` is the English
// text, translated when it is displayed, so the table can stay constant.
struct Counter {
    const char* path;
    const char* label;
    char16_t icon;
};

constexpr Counter kCounters[] = {
    {"orders", "Orders", glyphs::receipt},
    {"products", "Products", glyphs::inventory2},
    {"customers", "Customers", glyphs::people},
    {"ingredients", "Ingredients", glyphs::egg},
    {"users", "Users", glyphs::badge},
};

// Page 1 of a collection without a search: what the list of that path shows
// first, so the two share one request.
std::shared_ptr<const state::FutureProvider<Page<Json>>> firstPage(const char* path)
{
    return resourcePageProvider(ResourcePageKey(QString::fromLatin1(path)));
}

// What a block shows of its page: while it reloads, the last result stays.
enum class Shown { loading, failed, page };

// Failure is tested before the value. A first load gives `loading`; a reload over a good result
// gives `page`, so the old figures stay; a reload after an error stays `failed` until the answer
// comes.
Shown shownOf(const state::AsyncValue<Page<Json>>& value)
{
    if (value.isError() || (value.isLoading() && value.hasError()))
        return Shown::failed;
    return value.hasValue() ? Shown::page : Shown::loading;
}

// Returned without text or parent: retranslateDashboard() writes the text, and the layout it is
// added to gives it a parent.
QLabel* heading(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    TilloraType::brand(18, {.color = colors::color(colors::ink)}).applyTo(label);
    return label;
}

// One counter: its glyph in a round badge, the page's total, its label.
class StatCard : public QFrame {
public:
    // Builds the card, subscribes, then draws once by hand, so a page that is already loaded shows
    // without waiting for a change.
    StatCard(state::Container& container, const Counter& counter)
        : container_(container),
          counter_(counter),
          value_(new QStackedWidget),
          ring_(new ProgressRing(colors::color(colors::primary), 20, 2.4)),
          number_(new QLabel),
          label_(new QLabel)
    {
        const QString name = QStringLiteral("dashboard_stat.") + QString::fromLatin1(counter.path);
        setObjectName(name);
        setProperty("tilloraRole", QStringLiteral("card"));
        setFixedWidth(kCardWidth);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(8);
        QLabel* badge = glyphLabel(counter.icon, 22, colors::color(colors::primary));
        badge->setFixedSize(40, 40);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;")
                                 .arg(colors::color(colors::primaryContainer).name()));
        layout->addWidget(badge, 0, Qt::AlignLeading);
        ring_->setObjectName(name + QStringLiteral(".loading"));
        // The box keeps the ring at its own size on the side where the label starts; as a direct
        // page of the stack it would be stretched to the full width.
        auto* ringBox = new QWidget;
        auto* ringLayout = new QHBoxLayout(ringBox);
        ringLayout->setContentsMargins(0, 0, 0, 0);
        ringLayout->addWidget(ring_, 0, Qt::AlignLeading | Qt::AlignVCenter);
        ringLayout->addStretch(1);
        number_->setObjectName(name + QStringLiteral(".value"));
        TilloraType::brand(26, {.color = colors::color(colors::ink)}).applyTo(number_);
        // The order fixes the indexes show() uses: 0 is the ring, 1 the number.
        value_->addWidget(ringBox);
        value_->addWidget(number_);
        // A fixed height keeps the label below from moving when the ring gives way to the number.
        value_->setFixedHeight(36);
        layout->addWidget(value_);
        label_->setObjectName(name + QStringLiteral(".label"));
        TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(label_);
        layout->addWidget(label_);

        // Any failure, a refused list as much as a lost link, shows the dash.
        member_ = container_.listen(
            firstPage(counter.path), [this](const auto*, const auto&) { show(); }, false,
            [this](std::exception_ptr) { show(); });
        show();
        retranslate();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QFrame::changeEvent(event);
        if (event->type() == QEvent::LocaleChange)
            retranslate();
    }

private:
    void retranslate()
    {
        const AppLocalizations l10n = l10nOf(this);
        label_->setText(l10n.t(QString::fromLatin1(counter_.label)));
        // Digits have no direction of their own: the figure starts where its label does.
        number_->setAlignment((l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    }

    // Reads the state afresh and ignores what the listener was told, so the change, the failure
    // and the constructor go through the same code.
    void show()
    {
        const state::AsyncValue<Page<Json>> value = container_.read(firstPage(counter_.path));
        switch (shownOf(value)) {
        case Shown::loading:
            value_->setCurrentIndex(0);
            // Leaves before the number is brought to the front; the two other cases fall through
            // to that line.
            return;
        case Shown::failed:
            number_->setText(QStringLiteral("—"));
            break;
        case Shown::page:
            // The collection's total as the reply gives it, not the number of items on this page.
            // The pointer can't be null here: shownOf() answers `page` only when there is a value.
            number_->setText(QString::number(value.valueOrNull()->total));
            break;
        }
        value_->setCurrentIndex(1);
    }

    state::Container& container_;
    Counter counter_;
    QStackedWidget* value_;
    ProgressRing* ring_;
    QLabel* number_;
    QLabel* label_;
    // Declared last and so destroyed first, before the base class deletes the labels its callbacks
    // write to.
    state::Subscription member_;
};

// The first eight orders of page 1 of "orders", in the cloud's order.
class RecentOrders : public QStackedWidget {
public:
    // Builds the four states as pages of the stack and subscribes; the first drawing comes from
    // retranslate() at the end. `lines_` is created on `card_`, so `card_` has to stay declared
    // before it.
    explicit RecentOrders(state::Container& container)
        : container_(container),
          failureText_(new QLabel),
          retry_(new QPushButton),
          emptyText_(new QLabel),
          card_(new QFrame),
          lines_(new QVBoxLayout(card_))
    {
        setObjectName(QStringLiteral("dashboard_recent_orders"));
        auto* loading = new QWidget;
        auto* loadingLayout = new QVBoxLayout(loading);
        loadingLayout->setContentsMargins(0, 24, 0, 24);
        auto* ring = new ProgressRing(colors::color(colors::primary), 28, 3.0);
        ring->setObjectName(QStringLiteral("dashboard_recent_orders_loading"));
        loadingLayout->addWidget(ring, 0, Qt::AlignCenter);

        auto* failed = new QWidget;
        auto* failedLayout = new QVBoxLayout(failed);
        failedLayout->setContentsMargins(0, 16, 0, 16);
        failedLayout->setSpacing(10);
        failureText_->setObjectName(QStringLiteral("dashboard_recent_orders_error"));
        // The message may come from the cloud; as plain text, any markup in it is shown as it is
        // and not interpreted.
        failureText_->setTextFormat(Qt::PlainText);
        failureText_->setAlignment(Qt::AlignCenter);
        failureText_->setWordWrap(true);
        TilloraType::text({.color = colors::color(colors::error), .size = 14}).applyTo(failureText_);
        retry_->setObjectName(QStringLiteral("dashboard_recent_orders_retry"));
        retry_->setProperty("variant", QStringLiteral("outlined"));
        retry_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::ink)));
        retry_->setIconSize(QSize(20, 20));
        // The "orders" page, and with it the Orders counter.
        connect(retry_, &QPushButton::clicked, this,
                [this] { container_.invalidate(firstPage("orders")); });
        failedLayout->addWidget(failureText_);
        failedLayout->addWidget(retry_, 0, Qt::AlignHCenter);

        auto* empty = new QWidget;
        auto* emptyLayout = new QVBoxLayout(empty);
        emptyLayout->setContentsMargins(0, 16, 0, 16);
        emptyText_->setObjectName(QStringLiteral("dashboard_recent_orders_empty"));
        TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(emptyText_);
        emptyLayout->addWidget(emptyText_);

        card_->setObjectName(QStringLiteral("dashboard_recent_orders_card"));
        card_->setProperty("tilloraRole", QStringLiteral("card"));
        lines_->setContentsMargins(0, 6, 0, 6);
        lines_->setSpacing(0);

        // The order fixes the indexes show() uses: 0 loading, 1 failed, 2 empty, 3 the orders.
        addWidget(loading);
        addWidget(failed);
        addWidget(empty);
        addWidget(card_);

        member_ = container_.listen(
            firstPage("orders"), [this](const auto*, const auto&) { show(); }, false,
            [this](std::exception_ptr) { show(); });
        retranslate();
    }

    // A stacked widget asks for the room of its largest page. Taking the current page instead lets
    // the block shrink to a single line of text when there are no orders or the load failed.
    QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QStackedWidget::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return currentWidget() ? currentWidget()->minimumSizeHint() : QStackedWidget::minimumSizeHint();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QStackedWidget::changeEvent(event);
        if (event->type() == QEvent::LocaleChange)
            retranslate();
    }

private:
    void retranslate()
    {
        const AppLocalizations l10n = l10nOf(this);
        retry_->setText(l10n.t(QStringLiteral("Retry")));
        emptyText_->setText(l10n.t(QStringLiteral("No orders yet.")));
        // Drawn again because the failure text may be a translated one and is written in show(),
        // not here.
        show();
    }

    // Chooses the page for the present state. An empty list is a success with its own text, not a
    // failure, so it is told apart only after shownOf() has answered `page`.
    void show()
    {
        const state::AsyncValue<Page<Json>> value = container_.read(firstPage("orders"));
        switch (shownOf(value)) {
        case Shown::loading:
            setCurrentIndex(0);
            break;
        case Shown::failed:
            failureText_->setText(failureMessage(value.error()));
            // Asked again: the failure stays until the answer, Retry rests.
            retry_->setEnabled(!value.isLoading());
            setCurrentIndex(1);
            break;
        case Shown::page:
            if (value.valueOrNull()->items.empty()) {
                setCurrentIndex(2);
            } else {
                // Passes the shared pointer, not just the page, because showOrders() recognises a
                // page it has already drawn by that pointer.
                showOrders(value.sharedValue());
                setCurrentIndex(3);
            }
            break;
        }
        // The size hints follow the current page, so the layout around has to be told that they
        // may have changed.
        updateGeometry();
    }

    // Throws the stored error again to learn its type: an ApiException carries its own message,
    // anything else gets the general text. `error` must not be null, since rethrowing a null
    // pointer is undefined; show() calls this just for the failed state.
    QString failureMessage(std::exception_ptr error) const
    {
        try {
            std::rethrow_exception(error);
        } catch (const ApiException& failed) {
            return failed.message();
        } catch (...) {
            // A reply of the wrong shape and any other failure read alike;
            // the block offers Retry either way.
            return l10nOf(this).t(QStringLiteral("Could not load recent orders"));
        }
    }

    void showOrders(const std::shared_ptr<const Page<Json>>& page)
    {
        // The same page object means the same orders, so a repeated notice or a change of language
        // builds nothing. As `drawn_` keeps the old page alive, a new one can't turn up at the
        // same address and be taken for it.
        if (drawn_ == page)
            return;
        drawn_ = page;
        // takeAt() hands the item over, and deleting an item doesn't delete its widget, so both
        // are deleted. The layouts and labels inside a line go with it.
        while (QLayoutItem* item = lines_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // With 20 orders on the page 8 lines are built, with 3 orders 3 lines.
        const size_t count = std::min(page->items.size(), kRecentOrders);
        for (size_t i = 0; i < count; ++i) {
            const Json& order = page->items[i];
            // A divider goes before each line but the first, so 8 lines have 7 dividers and none
            // stands at the edge of the card.
            if (i > 0)
                lines_->addWidget(makeDivider());
            // Named by position and not by the order's number: the top line is
            // "dashboard_order.0", whichever order it holds.
            const QString name = QStringLiteral("dashboard_order.%1").arg(i);
            auto* line = new QWidget;
            line->setObjectName(name);
            auto* layout = new QHBoxLayout(line);
            layout->setContentsMargins(16, 8, 16, 8);
            layout->setSpacing(14);
            layout->addWidget(glyphLabel(glyphs::receipt, 22, colors::color(colors::muted)));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            auto* title = new ElidedLabel;
            title->setObjectName(name + QStringLiteral(".title"));
            title->setText(fstr(order, "reference_no"));
            TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 500}).applyTo(title);
            auto* subtitle = new ElidedLabel;
            subtitle->setObjectName(name + QStringLiteral(".subtitle"));
            subtitle->setText(fnested(order, "type") + QStringLiteral(" · ") + fnested(order, "status"));
            TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(subtitle);
            texts->addWidget(title);
            texts->addWidget(subtitle);
            // The stretch gives the texts the width that is left, so a long title is shortened
            // while the total keeps its full width.
            layout->addLayout(texts, 1);
            auto* total = new QLabel(fmoney(order, "total"));
            total->setObjectName(name + QStringLiteral(".total"));
            total->setTextFormat(Qt::PlainText);
            TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 700}).applyTo(total);
            layout->addWidget(total);
            lines_->addWidget(line);
        }
    }

    state::Container& container_;
    QLabel* failureText_;
    QPushButton* retry_;
    QLabel* emptyText_;
    QFrame* card_;
    QVBoxLayout* lines_;
    // The page the lines were built from, null until orders are first shown. It isn't cleared by a
    // failure or an empty list, so the lines kept behind them still match it.
    std::shared_ptr<const Page<Json>> drawn_;
    state::Subscription member_;
};

}  // namespace

// Puts the headings, the counters and the orders into one scrolling column. The counters and the
// orders block keep a reference to `container`, which therefore has to outlive the screen.
DashboardScreen::DashboardScreen(state::Container& container, QWidget* parent)
    : QWidget(parent), overview_(heading("dashboard_overview")), recentHeading_(heading("dashboard_recent_heading"))
{
    setObjectName(QStringLiteral("dashboard"));
    setProperty("tilloraRole", QStringLiteral("page"));
    // A plain QWidget subclass needs this to paint the background its style sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    auto* scroll = new QScrollArea;
    // The column takes the viewport's width instead of its own, which lets the flow layout wrap
    // the fixed-width counters to the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 32);
    layout->setSpacing(16);
    layout->addWidget(overview_);
    auto* counters = new QWidget;
    counters->setObjectName(QStringLiteral("dashboard_counters"));
    auto* flow = new FlowLayout(counters, kCardGap);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Counter& counter : kCounters)
        flow->addWidget(new StatCard(container, counter));
    layout->addWidget(counters);
    layout->addSpacing(8);
    layout->addWidget(recentHeading_);
    layout->addWidget(new RecentOrders(container));
    // Takes up the spare height, so in a tall window the blocks stay together at the top.
    layout->addStretch(1);
    scroll->setWidget(column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // The headings were created without text and get it here; the counters and the orders block
    // have already set their own.
    retranslateDashboard();
}

DashboardScreen::~DashboardScreen() = default;

// Deals with the two headings alone; the counters and the orders block react to the language
// change in their own changeEvent().
void DashboardScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslateDashboard();
}

void DashboardScreen::retranslateDashboard()
{
    const AppLocalizations l10n = l10nOf(this);
    overview_->setText(l10n.t(QStringLiteral("Overview")));
    recentHeading_->setText(l10n.t(QStringLiteral("Recent orders")));
}

}  // namespace tillora
