/*
 * Shows the branches it was given as clickable rows and stores the id of the clicked one through
 * selectedBranchProvider's notifier. The constructor builds the fixed frame once, while
 * retranslate() fills in the texts and has rebuildRows() replace the rows. That happens at
 * construction, on a locale change and at each show, so rows are short-lived and read their data
 * from branches_. A click hands a copy of the branch's JSON to choose(), which checks the id
 * before selecting. Malformed entries still get a row, and the check happens only on the click.
 */
#include "ui/screens/branch_picker_screen.h"

#include <stdexcept>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "data/branch_store.h"
#include "data/diagnostics.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/centred_column.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

// Turns a JSON value into display text without throwing on an unexpected type: null gives an empty
// string, and a number such as 12 gives "12".
QString textOf(const Json& value)
{
    if (value.is_null())
        return {};
    // Strings are taken out directly because dump() would keep the JSON quotes around them.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// One branch as a list row in a card: shop icon, name, and the currency
// under it when there is one.
class BranchRow : public QAbstractButton {
public:
    BranchRow(QString name, QString currency, QWidget* parent = nullptr)
        : QAbstractButton(parent), currency_(std::move(currency))
    {
        setObjectName(QStringLiteral("branch_row"));
        setText(name);
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The height is fixed here from whether there is a second line, and both sizeHint() and
        // paintEvent() work from it.
        setFixedHeight(currency_.isEmpty() ? 60 : 70);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    const QString& currency() const { return currency_; }
    QSize sizeHint() const override { return {360, height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keyboard focus lights the border just as hovering does, so the row can be followed
        // without a mouse.
        const bool lit = underMouse() || hasFocus();
        painter.setPen(QPen(colors::color(lit ? colors::primary : colors::outlineVariant), 1));
        painter.setBrush(colors::color(isDown() ? colors::surfaceContainer : colors::white));
        // The half-pixel inset puts the centre of the 1-pixel outline on pixel centres and keeps
        // all of it inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int icon = 22;
        // Painting by hand gets no mirroring from Qt, so both directions are worked out here. In a
        // row 360 wide the icon starts at 16 left to right, and at 360 - 16 - 22 = 322 right to
        // left.
        const int iconX = rtl ? width() - 16 - icon : 16;
        painter.drawPixmap(iconX, (height() - icon) / 2,
            tintedIcon(assetIcon(QStringLiteral("store")), icon, colors::color(colors::muted), devicePixelRatioF()));
        // The text takes what is left after the icon and three gaps of 16. At a width of 360 that
        // is 290, running from 54 to 344, or from 16 to 306 when mirrored.
        const QRect texts = rtl ? QRect(16, 0, width() - 48 - icon, height()) : QRect(16 + icon + 16, 0, width() - 48 - icon, height());
        const Qt::Alignment across = rtl ? Qt::AlignRight : Qt::AlignLeft;
        const QFont nameFont = TilloraType::text({.size = 15, .weight = 600}).font(font());
        const QFontMetrics metrics(nameFont);
        painter.setFont(nameFont);
        painter.setPen(colors::color(colors::ink));
        if (currency_.isEmpty()) {
            painter.drawText(texts, across | Qt::AlignVCenter, metrics.elidedText(text(), Qt::ElideRight, texts.width()));
            return;
        }
        // The two lines meet around the middle: in a 70-high row the name's box ends at 35 and the
        // currency's starts at 37.
        const QRect top(texts.left(), height() / 2 - metrics.height(), texts.width(), metrics.height());
        painter.drawText(top, across | Qt::AlignBottom, metrics.elidedText(text(), Qt::ElideRight, texts.width()));
        painter.setFont(TilloraType::text({.size = 13}).font(font()));
        painter.setPen(colors::color(colors::muted));
        painter.drawText(QRect(texts.left(), height() / 2 + 2, texts.width(), metrics.height()), across | Qt::AlignTop,
            currency_);
    }
    // The border colour depends on underMouse(), so entering and leaving must each ask for a
    // repaint. update() only schedules it, so the painting comes after the event is handled.
    void enterEvent(QEnterEvent* e) override { update(); QAbstractButton::enterEvent(e); }
    void leaveEvent(QEvent* e) override { update(); QAbstractButton::leaveEvent(e); }

private:
    QString currency_;
};

}  // namespace

// Anything but a JSON array becomes an empty array, so rebuildRows() can loop over branches_
// without checking it again.
BranchPickerScreen::BranchPickerScreen(state::Container& container, OverlayHost& overlays, Json branches,
    QWidget* parent)
    : QWidget(parent), container_(container), branches_(branches.is_array() ? std::move(branches) : Json::array())
{
    Q_UNUSED(overlays);
    setObjectName(QStringLiteral("branch_picker_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QWidget;
    column->setMaximumWidth(420);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("branch_picker_icon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(tintedIcon(assetIcon(QStringLiteral("storefront")), 56, colors::color(colors::primary), 2.0));
    layout->addWidget(icon);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("branch_picker_title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);
    subtitle_ = new QLabel;
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    layout->addWidget(subtitle_);
    layout->addSpacing(14);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(10);
    layout->addLayout(rows_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(centredColumn(column, this));
    // Must come after the labels and rows_ are created, as it writes to all of them.
    retranslate();
}

void BranchPickerScreen::choose(const Json& branch)
{
    // find() is meant for objects, so other values get end() instead. The id has to be a JSON
    // integer: 7 passes, while "7" and 7.0 are refused.
    const auto id = branch.is_object() ? branch.find("id") : branch.end();
    if (!branch.is_object() || id == branch.end() || !id->is_number_integer()) {
        // Nothing is selected; the bad entry goes to the log.
        Diagnostics::record(QStringLiteral("branch without a whole-number id: %1")
                                .arg(QString::fromStdString(branch.dump())),
            std::nullopt, QStringLiteral("platform"));
        return;
    }
    container_.notifier(selectedBranchProvider)->select(id->get<qint64>());
}

void BranchPickerScreen::rebuildRows()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted here. It returns
    // null once the layout is empty, which ends the loop.
    while (auto* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppLocalizations l10n = l10nOf(this);
    for (const Json& branch : branches_) {
        // value() throws on anything but an object, hence the check first. An entry that isn't an
        // object still gets a row, with its name made from an empty string.
        const QString name = l10n.name(branch.is_object() ? textOf(branch.value("name", Json())) : QString());
        QString currency;
        // The key must be known to exist, since operator[] on a const JSON object can't add a
        // missing one.
        if (branch.is_object() && branch.contains("currency"))
            currency = textOf(branch["currency"]);
        auto* row = new BranchRow(name, currency);
        // The lambda keeps its own copy of the branch, so the click doesn't depend on a reference
        // into branches_.
        connect(row, &QAbstractButton::clicked, this, [this, branch] { choose(branch); });
        rows_->addWidget(row);
    }
}

void BranchPickerScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Choose your branch")));
    TilloraType::brand(24, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title_);
    subtitle_->setText(l10n.t(QStringLiteral("Select the branch you’ll be working in.")));
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(subtitle_);
    // Rows take their localized names when they are built, so a new language needs new rows.
    rebuildRows();
}

void BranchPickerScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Each show replaces the rows, so a pointer to a row must not be kept across hiding and showing
// the page.
void BranchPickerScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    retranslate();
}

}  // namespace tillora
