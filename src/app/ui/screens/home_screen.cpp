/*
 * Shows a scrolling page with a heading and a grid of cards, one for each listed tile whose menu
 * entry the surrounding scope offers. Being shown or reparented looks up the scope; a new scope,
 * or a change signalled by it, rebuilds the cards and then places them. Clicking a card selects
 * its entry in the scope. Resizes and direction changes only place the existing cards again. Each
 * card paints itself from two animated values, one for hover and one for press.
 */
#include "ui/screens/home_screen.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/screens/shell_scope.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// The title is both the translation key and the stem of the subtitle's key, while entryLabel must
// match the scope's label: "Point of Sale" opens "Register". Where primary and muted both apply to
// a colour, primary is tested first.
struct HomeTile {
    const char* title;
    const char* entryLabel;
    char16_t icon;
    bool primary;
    bool muted;
};

// The tiles in their order; each names the menu entry it opens by label.
constexpr HomeTile kTiles[] = {
    {"Point of Sale", "Register", glyphs::pointOfSale, true, false},
    {"Orders", "Orders", glyphs::receiptLong, false, false},
    {"Products", "Products", glyphs::inventory2, false, false},
    {"Categories", "Categories", glyphs::category, false, false},
    {"Customers", "Customers", glyphs::people, false, false},
    {"Printer Setup", "Printer setup", glyphs::print, false, false},
    {"Settings", "Settings", glyphs::settings, false, true},
    {"About", "About", glyphs::infoOutline, false, true},
};

constexpr int kGap = 18;
constexpr double kTileAspect = 1.45;  // width over height
constexpr int kPagePadding = 28;
constexpr Clock::Duration kTileAnimation{120};

// Blends each channel linearly, alpha included: t = 0 gives a, t = 1 gives b, and red 0.2 towards
// 1.0 at t = 0.5 gives 0.6.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace

// The animations only ask for a repaint; paintEvent reads their current values.
HomeTileCard::HomeTileCard(QString title, char16_t icon, bool primary, bool muted, NavItemRef entry, QWidget* parent)
    : QAbstractButton(parent),
      title_(std::move(title)),
      icon_(icon),
      primary_(primary),
      muted_(muted),
      entry_(std::move(entry)),
      hover_([this](double) { update(); }),
      press_([this](double) { update(); })
{
    setObjectName(QStringLiteral("home_tile"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title_);
}

// A lookup that gives back the key itself, such as "Orders subtitle", counts as having no
// subtitle, and the card then centres its content without that line.
QString HomeTileCard::subtitle() const
{
    const QString key = title_ + QStringLiteral(" subtitle");
    const QString text = l10nOf(this).t(key);
    return text == key ? QString() : text;
}

// The highlight is held by hovering or pressing, so it stays lit if the pointer leaves during a
// press.
void HomeTileCard::setHovered(bool hovered)
{
    hovered_ = hovered;
    hover_.animateTo(hovered_ || pressed_ ? 1.0 : 0.0, kTileAnimation, Tween::easeOut());
}

void HomeTileCard::setPressed(bool pressed)
{
    pressed_ = pressed;
    press_.animateTo(pressed_ ? 1.0 : 0.0, kTileAnimation, Tween::easeOut());
    // Hover is retargeted too, since its goal depends on both flags: a release outside the card
    // fades the highlight out.
    hover_.animateTo(hovered_ || pressed_ ? 1.0 : 0.0, kTileAnimation, Tween::easeOut());
}

void HomeTileCard::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void HomeTileCard::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void HomeTileCard::mousePressEvent(QMouseEvent* event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        setPressed(true);
}

// The pressed look ends before the base class handles the release, because that is where clicked
// is emitted and the entry gets selected. Releasing any button clears it.
void HomeTileCard::mouseReleaseEvent(QMouseEvent* event)
{
    setPressed(false);
    QAbstractButton::mouseReleaseEvent(event);
}

void HomeTileCard::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Title and subtitle are translated while painting, so a repaint is enough to change language.
    if (event->type() == QEvent::LocaleChange)
        update();
}

void HomeTileCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = hover_.value();
    const double press = press_.value();
    const QColor accent = colors::color(colors::primary);
    const QColor paleBlue = colors::color(colors::primaryContainer);
    const QColor white = colors::color(colors::white);

    // Pressing shrinks the card a little around its centre.
    const double scale = 1.0 - 0.025 * press;
    // At full press the scale is 0.975, so a card 200 wide is drawn 195 wide. Only the drawing
    // shrinks; the widget's geometry and click area stay as they are.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    // Hovering turns a primary card from pale blue to white, and pressing pulls any card towards
    // pale blue, which it reaches fully at press = 1 whatever the hover value.
    QColor ground = primary_ ? mix(paleBlue, white, hover) : white;
    ground = mix(ground, paleBlue, press);
    QColor restBorder = primary_ ? colors::color(colors::inversePrimary) : colors::color(colors::outlineVariant);
    const double restWidth = primary_ ? 1.5 : 1.0;
    const QColor activeBorder = muted_ ? colors::color(colors::outline) : accent;
    const QColor border = mix(restBorder, activeBorder, hover);
    // The border grows to 2 as hover reaches 1: a primary card goes from 1.5 through 1.75 at half
    // way. The card is inset by half the current width so the stroke is not cut off.
    const double borderWidth = restWidth + (2.0 - restWidth) * hover;

    const QRectF card = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(card, 20, 20);
    painter.fillPath(path, ground);
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(path);

    const AppLocalizations l10n = l10nOf(this);
    const QString title = l10n.t(title_);
    const QString sub = subtitle();
    const double square = primary_ ? 72 : 68;
    const double glyph = primary_ ? 40 : 37;
    const QFont titleFont = TilloraType::brand(18, {.weight = 600}).font();
    const QFont subFont = TilloraType::text({.size = 13.5}).font();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subMetrics(subFont);
    const double titleHeight = titleMetrics.height();
    // The extra 2 is the gap between title and subtitle, added again when y moves past the title;
    // both must change together. With a 72 square, a title of 24 and a subtitle of 18, the content
    // is 72 + 14 + 24 + 20 = 130 high and starts 65 above the card's centre.
    const double subHeight = sub.isEmpty() ? 0 : subMetrics.height() + 2;
    const double contentHeight = square + 14 + titleHeight + subHeight;
    double y = card.center().y() - contentHeight / 2;

    const QRectF squareRect(card.center().x() - square / 2, y, square, square);
    QPainterPath squarePath;
    squarePath.addRoundedRect(squareRect, 18, 18);
    QColor squareColor = primary_ ? accent : muted_ ? colors::color(colors::surfaceContainer) : paleBlue;
    QColor iconColor = primary_ ? white : muted_ ? colors::color(colors::ink) : accent;
    painter.fillPath(squarePath, squareColor);
    const QRectF iconRect(squareRect.center().x() - glyph / 2, squareRect.center().y() - glyph / 2, glyph, glyph);
    glyphIcon(icon_, iconColor).paint(&painter, iconRect.toRect());
    y += square + 14;

    // Leaves 12 free on each side; longer texts end in an ellipsis.
    const double textWidth = card.width() - 24;
    painter.setFont(titleFont);
    painter.setPen(colors::color(colors::ink));
    painter.drawText(QRectF(card.left() + 12, y, textWidth, titleHeight), Qt::AlignCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    y += titleHeight + 2;
    if (!sub.isEmpty()) {
        painter.setFont(subFont);
        painter.setPen(colors::color(colors::muted));
        painter.drawText(QRectF(card.left() + 12, y, textWidth, subMetrics.height()), Qt::AlignCenter,
                         subMetrics.elidedText(sub, Qt::ElideRight, textWidth));
    }
}

HomeScreen::HomeScreen(QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea), header_(new QLabel), subheader_(new QLabel), grid_(new QWidget)
{
    setObjectName(QStringLiteral("home_screen"));
    setProperty("tilloraRole", "page");
    setAttribute(Qt::WA_StyledBackground);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("home_content"));
    content->setProperty("tilloraRole", "page");
    content->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
    column->setSpacing(0);
    header_->setObjectName(QStringLiteral("home_header"));
    TextStyle headline = tilloraTheme().text.headlineMedium;
    headline.size = 24;
    headline.color = colors::color(colors::ink);
    headline.applyTo(header_);
    subheader_->setObjectName(QStringLiteral("home_subheader"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 14.5}).applyTo(subheader_);
    column->addWidget(header_);
    column->addSpacing(6);
    column->addWidget(subheader_);
    column->addSpacing(24);
    grid_->setObjectName(QStringLiteral("home_grid"));
    // The grid's width can change without the screen's, for instance when the vertical scroll bar
    // appears, so its own resizes are watched.
    grid_->installEventFilter(this);
    column->addWidget(grid_);
    column->addStretch();

    scroll_->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width, from which the grid gets its own.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    retranslate();
    rebuildTiles();
}

// The limits are inclusive: 759 gives 2 columns, 760 gives 3 and 1100 gives 4.
int HomeScreen::columnsFor(int width)
{
    if (width >= 1100)
        return 4;
    if (width >= 760)
        return 3;
    return 2;
}

// Counts from the screen's width, not the grid's, so a scroll bar coming or going cannot change
// the number of columns.
int HomeScreen::columns() const
{
    return columnsFor(width());
}

// ParentChange reaches only the widget that was itself moved; looking again on Show also covers an
// ancestor placed under a scope later.
bool HomeScreen::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        attachToScope();
    return QWidget::event(event);
}

void HomeScreen::attachToScope()
{
    ShellScope* scope = ShellScope::maybeOf(this);
    // Repeated shows under the same scope stop here, which keeps the cards and avoids connecting
    // the signal twice.
    if (scope == scope_)
        return;
    if (scope_)
        disconnect(scope_, nullptr, this, nullptr);
    scope_ = scope;
    if (scope_)
        connect(scope_, &ShellScope::changed, this, &HomeScreen::rebuildTiles);
    rebuildTiles();
}

void HomeScreen::rebuildTiles()
{
    // Deletion is deferred because a rebuild may be set off by a card's own click, while that card
    // is still handling the mouse event.
    for (HomeTileCard* tile : tiles_)
        tile->deleteLater();
    tiles_.clear();
    if (scope_) {
        for (const HomeTile& tile : kTiles) {
            NavItemRef entry = scope_->itemFor(QString::fromLatin1(tile.entryLabel));
            // An entry the scope does not offer gets no card, and the later ones move up to fill
            // the place.
            if (!entry)
                continue;
            auto* card = new HomeTileCard(QString::fromLatin1(tile.title), tile.icon, tile.primary, tile.muted, entry, grid_);
            connect(card, &QAbstractButton::clicked, this, [this, entry] {
                if (scope_)
                    scope_->select(entry);
            });
            // Qt does not show a child by itself when it is added to a parent that is already
            // visible.
            card->show();
            tiles_.push_back(card);
        }
    }
    layoutTiles();
}

// Sizes the cards from the grid's width and sets the grid's height to fit. For a screen 1000 wide
// and a grid of 944, there are 3 columns, each (944 - 36) / 3 = 302.7 wide and 208.7 high; eight
// cards take 3 rows and a height of 662.
void HomeScreen::layoutTiles()
{
    const int columns = this->columns();
    const int available = grid_->width();
    // A grid narrower than its gaps would give a negative width, hence the floor of 0.
    const double tileWidth = qMax(0.0, (available - kGap * (columns - 1)) / double(columns));
    const double tileHeight = tileWidth / kTileAspect;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int rows = 0;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const int row = int(i) / columns;
        const int col = int(i) % columns;
        const double x = col * (tileWidth + kGap);
        // Right to left, columns count from the right edge: in a 944 wide grid the first card,
        // 302.7 wide, starts at 641.
        const int left = rtl ? qRound(available - x - tileWidth) : qRound(x);
        tiles_[i]->setGeometry(left, qRound(row * (tileHeight + kGap)), qRound(tileWidth), qRound(tileHeight));
        rows = row + 1;
    }
    // Without cards the formula would give minus one gap, so no rows means height 0.
    const int height = rows == 0 ? 0 : qRound(rows * tileHeight + (rows - 1) * kGap);
    // A new height resizes the grid, which calls this method again through the event filter; at
    // the same width it finds the same height and the repetition ends.
    grid_->setFixedHeight(height);
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The column count may change here before the grid has its new width; the grid's own resize
    // then places the cards again.
    layoutTiles();
}

void HomeScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the two heading labels hold translated text; the cards repaint on their own locale
    // event.
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    if (event->type() == QEvent::LayoutDirectionChange)
        layoutTiles();
}

void HomeScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    header_->setText(l10n.t(QStringLiteral("Welcome to Tillora")));
    subheader_->setText(l10n.t(QStringLiteral("Choose a service to get started")));
}

}  // namespace tillora
