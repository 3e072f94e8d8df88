/*
 * Lists the products in conflict and lets the user settle each one for the local or the server
 * version. ConflictsScreen listens to productConflictsProvider, and each change makes refresh()
 * read the current value and rebuild the whole list. A ConflictTile shows both prices as they were
 * when it was built, and its buttons start settle() as a detached coroutine. settle() never
 * removes the tile itself: the repository call is expected to change the provider's value, and the
 * next refresh() drops the row. Tiles can therefore be deleted while a settlement is still under
 * way, which is why settle() is static and works from copies and a guarded pointer.
 */
#include "ui/screens/conflicts_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/notice.h"
#include "data/repositories/repository_providers.h"
#include "json/json.h"
#include "ui/app_keys.h"
#include "ui/formatting.h"
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/progress_ring.h"
#include "data/expected_failure.h"

namespace tillora {

namespace {

// Colours the server's price, while the local one uses the primary colour, so the two sides differ
// at a glance.
constexpr QRgb kSlate = 0xFF3E4766;

// Names and prices may be Latin text in an Arabic screen: they still start
// at the reading side of the screen, not of their own letters.
void alignToStart(QLabel* label, bool rtl)
{
    // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout. Without it,
    // the AlignRight chosen for Arabic would be mirrored back to the left.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
}

// Stacks a small caption over a value label made by the caller. The layout places that label under
// the returned box, which then owns it.
QWidget* side(const QString& label, QLabel* value, QRgb color, bool rtl)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label);
    tilloraTheme().text.labelSmall.applyTo(caption);
    // Copied after the text style is applied, so that only the text colour changes.
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, colors::color(colors::muted));
    caption->setPalette(palette);
    alignToStart(caption, rtl);
    column->addWidget(caption);
    TilloraType::brand(18, {.color = colors::color(color), .weight = 600}).applyTo(value);
    alignToStart(value, rtl);
    column->addWidget(value);
    return box;
}

}  // namespace

// Gives nothing when there is no stored data, it doesn't parse to an object, or its price is
// missing, null or unreadable. Callers can thus tell an unknown price from a price of 0.
std::optional<double> serverPriceOf(const Product& product)
{
    if (!product.conflictData)
        return std::nullopt;
    const auto item = parseJson(product.conflictData->toUtf8());
    if (!item || !item->is_object())
        return std::nullopt;
    const auto price = item->find("price");
    if (price == item->end())
        return std::nullopt;
    if (price->is_number())
        return price->get<double>();
    if (price->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(price->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

// ---- ConflictTile ----

ConflictTile::ConflictTile(state::Container& container, Product product, QWidget* parent)
    : QWidget(parent),
      container_(container),
      product_(std::move(product)),
      localPrice_(new QLabel),
      serverPrice_(new QLabel),
      keepMine_(new QPushButton),
      useServer_(new QPushButton)
{
    // Uses product_ from here on, because the parameter has already been moved from.
    setObjectName(QStringLiteral("conflict_tile_") + product_.uuid);
    const AppLocalizations l10n = l10nOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(10);

    auto* name = new QLabel(l10n.name(product_.name));
    name->setObjectName(QStringLiteral("conflict_name"));
    tilloraTheme().text.titleMedium.applyTo(name);
    alignToStart(name, l10n.isRtl());
    column->addWidget(name);

    localPrice_->setText(localPriceText());
    serverPrice_->setText(serverPriceText());
    auto* sides = new QHBoxLayout;
    sides->setSpacing(16);
    // Equal stretch gives both prices the same width, however long either one is.
    sides->addWidget(side(l10n.t(QStringLiteral("This device")), localPrice_, colors::primary, l10n.isRtl()), 1);
    sides->addWidget(side(l10n.t(QStringLiteral("Server")), serverPrice_, kSlate, l10n.isRtl()), 1);
    column->addLayout(sides);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    keepMine_->setObjectName(QStringLiteral("conflict_keep_mine"));
    keepMine_->setProperty("variant", QStringLiteral("outlined"));
    keepMine_->setText(l10n.t(QStringLiteral("Keep mine")));
    keepMine_->setCursor(Qt::PointingHandCursor);
    useServer_->setObjectName(QStringLiteral("conflict_use_server"));
    useServer_->setText(l10n.t(QStringLiteral("Use server")));
    useServer_->setCursor(Qt::PointingHandCursor);
    actions->addWidget(keepMine_);
    actions->addWidget(useServer_);
    column->addLayout(actions);

    // The uuid is passed by value and the tile as a QPointer, because refresh() may delete this
    // tile before the task ends.
    connect(keepMine_, &QPushButton::clicked, this, [this] {
        runDetached(settle(&container_, product_.uuid, Choice::keepMine, QPointer<QWidget>(this)),
                    QStringLiteral("conflict-keep-mine"));
    });
    connect(useServer_, &QPushButton::clicked, this, [this] {
        runDetached(settle(&container_, product_.uuid, Choice::useServer, QPointer<QWidget>(this)),
                    QStringLiteral("conflict-use-server"));
    });
}

QString ConflictTile::localPriceText() const
{
    return money(product_.price);
}

QString ConflictTile::serverPriceText() const
{
    const auto price = serverPriceOf(product_);
    // Tests whether a price is present, not its value, so a server price of 0 is shown as money
    // and only an unknown one as a dash.
    return price ? money(*price) : QStringLiteral("—");
}

// After a co_await the tile may be gone, so no member may be used here. The container is read
// once, before the first co_await, and not touched again; self is checked before each use.
QCoro::Task<> ConflictTile::settle(state::Container* container, QString uuid, Choice choice, QPointer<QWidget> self)
{
    const auto repository = container->read(productRepositoryProvider);
    try {
        if (choice == Choice::keepMine)
            co_await repository->resolveKeepLocal(uuid);
        else
            co_await repository->resolveKeepServer(uuid);
    } catch (...) {
        // The row stays in conflict; say why instead of doing nothing visible.
        recordUnexpected(std::current_exception(), QStringLiteral("conflicts"));
        const QString reason = describeError(std::current_exception());
        // The failure has been recorded by now either way; the notice needs both a living tile and
        // an overlay host found from it.
        if (self) {
            if (OverlayHost* host = overlayHostFor(self))
                host->notices()->showNotice(Notice{reason, NoticeTone::error});
        }
    }
    // The tile leaves the list when the conflict stream no longer holds it.
}

// ---- ConflictsScreen ----

ConflictsScreen::ConflictsScreen(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      scroll_(new QScrollArea),
      spinner_(new ProgressRing(colors::color(colors::primary), 28, 3.0)),
      message_(new QLabel)
{
    setObjectName(QStringLiteral("conflicts_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
    layout->addWidget(spinner_, 0, Qt::AlignCenter);
    message_->setObjectName(QStringLiteral("conflicts_message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(message_);
    layout->addWidget(message_, 1);
    // The callback ignores the values it is given, since refresh() reads the provider itself. That
    // lets the same method serve the first display and a locale change too.
    subscription_ = container_.listen(productConflictsProvider, [this](const auto&, const auto&) { refresh(); });
    // Fills the page from the current value right away, without waiting for a change.
    refresh();
}

// Leaves exactly one of the spinner, the message and the list visible. An error wins over products
// that may still be held, and loading means there is neither an error nor a value.
void ConflictsScreen::refresh()
{
    const auto value = container_.read(productConflictsProvider);
    // Points to data obtained from value, so value has to stay alive until the loop below is done.
    const std::vector<Product>* products = value.valueOrNull();
    const bool failed = value.isError();
    const bool loading = !failed && !products;
    spinner_->setVisible(loading);

    auto* list = new QWidget;
    list->setProperty("tilloraRole", QStringLiteral("page"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bool first = true;
    if (!failed && products) {
        for (const Product& product : *products) {
            // Dividers go only between tiles: three products get two.
            if (!first) {
                column->addWidget(makeDivider());
            }
            first = false;
            // Made under the screen for its language; the list's layout takes it over.
            column->addWidget(new ConflictTile(container_, product, this));
        }
    }
    // Takes up the spare height, so a few tiles stay at the top instead of spreading out.
    column->addStretch();
    // Done in every state, even with an empty list, so no outdated tile remains behind the spinner
    // or a message.
    scroll_->setWidget(list);  // deletes the previous list and its tiles

    QString text;
    if (failed)
        text = describeError(value.error());
    else if (products && products->empty())
        text = l10nOf(this).t(QStringLiteral("No conflicts 🎉"));
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    // Loading leaves the text empty, so the text alone can't decide whether the list is shown.
    scroll_->setVisible(!loading && text.isEmpty());
}

// The pointers hold only until the next refresh(), which deletes these tiles.
std::vector<ConflictTile*> ConflictsScreen::tiles() const
{
    const auto found = scroll_->widget() ? scroll_->widget()->findChildren<ConflictTile*>() : QList<ConflictTile*>();
    return {found.begin(), found.end()};
}

QString ConflictsScreen::message() const
{
    // isVisibleTo() asks whether the label would show if the screen did, so the answer is also
    // right before the screen is first shown. isVisible() would be false then.
    return message_->isVisibleTo(this) ? message_->text() : QString();
}

bool ConflictsScreen::isLoading() const
{
    return spinner_->isVisibleTo(this);
}

void ConflictsScreen::changeEvent(QEvent* event)
{
    // Tiles set their texts and alignment only when built, so a new language means rebuilding the
    // list.
    if (event->type() == QEvent::LocaleChange)
        refresh();
    QWidget::changeEvent(event);
}

}  // namespace tillora
