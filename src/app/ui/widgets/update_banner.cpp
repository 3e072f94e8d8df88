/*
 * Shows an available or required update as a tappable strip, with a dialog for the details. The
 * update decision in the state container drives both: the banner listens to it, turns it into a
 * look (glyph, colours, texts) through updateBannerLook, and hides itself when there is none. Size
 * and painting work from that stored look. A tap opens the dialog, which is built from the
 * decision as it stands at that moment.
 */
#include "ui/widgets/update_banner.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/app_version.h"
#include "data/updates/update_manager.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kPaddingX = 16;
constexpr int kPaddingY = 9;
constexpr int kIconSize = 22;
constexpr int kChevronSize = 20;
constexpr int kGap = 12;
constexpr int kLineGap = 1;

// sizeHint and paintEvent both take their fonts from here and from secondFont, so the height asked
// for matches the text drawn.
QFont titleFont(const QFont& base)
{
    return TilloraType::brand(14, {.weight = 600}).font(base);
}
QFont secondFont(const QFont& base)
{
    return TilloraType::text({.size = 12.5}).font(base);
}

// Tells the dialog which title and opening line to use; a status not listed here reads as an
// optional update.
bool isMandatory(UpdateStatus status)
{
    return status == UpdateStatus::mandatoryUnverified || status == UpdateStatus::mandatoryWithinGrace ||
           status == UpdateStatus::mandatoryGraceExpired;
}

QLabel* plainLabel(const QString& text, const TextStyle& style)
{
    auto* label = new QLabel(text);
    // Release notes come from outside: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

// One row of the details: the label on the start side, the value on the
// end side in semi-bold, always laid out left to right (a version number).
QWidget* detailLine(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    // texts() finds the row and its two labels by these object names, so they must change
    // together.
    row->setObjectName(QStringLiteral("update_detail_line"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    auto* name = plainLabel(label, TilloraType::text({.color = colors::color(colors::muted), .size = 14}));
    name->setObjectName(QStringLiteral("update_detail_label"));
    auto* shown = plainLabel(value, TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}));
    shown->setObjectName(QStringLiteral("update_detail_value"));
    // The value stays on one line while the label takes the spare width and wraps.
    shown->setWordWrap(false);
    shown->setLayoutDirection(Qt::LeftToRight);
    // A left-to-right embedding: "71 ساعات" keeps its order in an Arabic window.
    shown->setText(QChar(0x202A) + value + QChar(0x202C));
    // The value without the two direction marks, for texts() to read back.
    shown->setProperty("plainValue", value);
    layout->addWidget(name, 1);
    layout->addWidget(shown, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

// Counts whole hours, rounded down: 71 h 59 min gives 71, and 59 min gives 0, which reads as "less
// than an hour". A missing or negative remainder ends in that wording too.
QString updateRemainingText(const UpdateGateDecision& decision, const AppLocalizations& l10n)
{
    const auto remaining = decision.remainingGrace();
    const auto hours = remaining ? std::chrono::duration_cast<std::chrono::hours>(*remaining).count() : 0;
    if (hours > 0)
        return QString::number(hours) + u' ' + l10n.t(QStringLiteral("hours"));
    return l10n.t(QStringLiteral("less than an hour"));
}

// nullopt means there is nothing to show, and refresh hides the banner on it. The switch has no
// default, so a compiler that checks enum switches can point out a status added later.
std::optional<UpdateBannerLook> updateBannerLook(const UpdateGateDecision& decision, const AppLocalizations& l10n)
{
    const QColor white = colors::color(colors::white);
    const QColor ink = colors::color(colors::ink);
    const QColor amber = QColor::fromRgb(0xFFF5A800);
    switch (decision.status) {
    case UpdateStatus::unknown:
    case UpdateStatus::upToDate: return std::nullopt;
    case UpdateStatus::optional: {
        UpdateBannerLook look{glyphs::systemUpdate, QColor::fromRgb(0xFF3E4766), white,
                              l10n.t(QStringLiteral("Update available")), std::nullopt};
        // Without a known latest version the banner has its title alone, and sizeHint then makes
        // it one line high.
        if (decision.latest) {
            look.secondLine = l10n.t(QStringLiteral("New version")) + QStringLiteral(": ") + decision.latest->full();
            // Names the part of the second line that paintEvent must keep in left-to-right order
            // inside right-to-left text.
            look.leftToRight = decision.latest->full();
        }
        return look;
    }
    case UpdateStatus::mandatoryUnverified:
        return UpdateBannerLook{glyphs::cloudOff, amber, ink, l10n.t(QStringLiteral("Update required")),
                                l10n.t(QStringLiteral("Connect to the internet to check again"))};
    case UpdateStatus::mandatoryWithinGrace:
        return UpdateBannerLook{glyphs::schedule, amber, ink, l10n.t(QStringLiteral("Update required")),
                                l10n.t(QStringLiteral("Time remaining to update")) + QStringLiteral(": ") +
                                    updateRemainingText(decision, l10n)};
    case UpdateStatus::mandatoryGraceExpired:
        return UpdateBannerLook{
            glyphs::lockClock, colors::color(colors::error), white,
            l10n.t(QStringLiteral("New sales are unavailable until Tillora is updated")),
            l10n.t(QStringLiteral("You can still complete open orders, take payment, print, sync and close the session"))};
    }
    return std::nullopt;
}

// ---- UpdateBanner ----

UpdateBanner::UpdateBanner(state::Container& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("update_banner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Listening covers later changes; the refresh after it shows the decision that already stands.
    subscription_ = container_.listen(updateDecisionProvider, [this](const auto&, const auto&) { refresh(); });
    refresh();
}

// Rebuilds the look from the current decision and language. Whatever changes either of them must
// come through here, since painting and sizing read only the stored look.
void UpdateBanner::refresh()
{
    look_ = updateBannerLook(container_.read(updateDecisionProvider), l10nOf(this));
    // The texts are painted rather than held in labels, so a screen reader needs the title given
    // to it here.
    setAccessibleName(look_ ? look_->title : QString());
    setVisible(look_.has_value());
    // A second line may have come or gone, so the layout has to ask for the height again.
    updateGeometry();
    update();
}

QSize UpdateBanner::sizeHint() const
{
    // With a 20 px title and a 17 px second line this is 20 + 1 + 17 = 38, and 56 with the
    // padding. A 20 px title alone is lower than the 22 px icon, so the icon decides: 22 + 18 =
    // 40.
    const int lines = QFontMetrics(titleFont(font())).height() +
                      (look_ && look_->secondLine ? kLineGap + QFontMetrics(secondFont(font())).height() : 0);
    return QSize(QWidget::sizeHint().width(), qMax(kIconSize, lines) + 2 * kPaddingY);
}

QSize UpdateBanner::minimumSizeHint() const
{
    // Room for the icon, the chevron and the padding, 86 px wide, with none for text; the texts
    // are elided, so they do not hold the window wide.
    return QSize(2 * kPaddingX + kIconSize + kGap + kChevronSize, sizeHint().height());
}

void UpdateBanner::paintEvent(QPaintEvent*)
{
    if (!look_)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), look_->background);
    const qreal ratio = devicePixelRatioF();
    // Positions are worked out from the start edge and mirrored here. In a banner 400 px wide the
    // icon starts at 16 left to right, and at 400 - 16 - 22 = 362 right to left.
    const auto place = [&](int start, int size) { return rtl ? width() - start - size : start; };

    const QPixmap icon = glyphIcon(look_->glyph, look_->foreground).pixmap(QSize(kIconSize, kIconSize), ratio);
    painter.drawPixmap(place(kPaddingX, kIconSize), (height() - kIconSize) / 2, icon);
    // The chevron points to the end side.
    const QPixmap chevron =
        glyphIcon(glyphs::chevronRight, look_->foreground, rtl).pixmap(QSize(kChevronSize, kChevronSize), ratio);
    painter.drawPixmap(place(width() - kPaddingX - kChevronSize, kChevronSize), (height() - kChevronSize) / 2, chevron);

    const int textStart = kPaddingX + kIconSize + kGap;
    // What is left between icon and chevron: 400 px gives 400 - 50 - 12 - 20 - 16 = 302. At the
    // minimum width of 86 the sum is -12, hence the floor of 0.
    const int textWidth = qMax(0, width() - textStart - kGap - kChevronSize - kPaddingX);
    const QFont title = titleFont(font());
    const QFont second = secondFont(font());
    const int titleHeight = QFontMetrics(title).height();
    const int secondHeight = look_->secondLine ? kLineGap + QFontMetrics(second).height() : 0;
    // Centres both lines as one block; secondHeight already includes the gap between them, and is
    // 0 without a second line.
    int y = (height() - titleHeight - secondHeight) / 2;
    // The side is already chosen by `rtl`; AlignAbsolute keeps Qt from swapping left and right
    // once more for right-to-left text.
    QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    const int x = place(textStart, textWidth);
    painter.setPen(look_->foreground);
    painter.setFont(title);
    painter.drawText(QRectF(x, y, textWidth, titleHeight),
                     QFontMetrics(title).elidedText(look_->title, Qt::ElideRight, textWidth), option);
    if (look_->secondLine) {
        y += titleHeight + kLineGap;
        QColor faded = look_->foreground;
        faded.setAlphaF(0.85);
        painter.setPen(faded);
        painter.setFont(second);
        QString line = *look_->secondLine;
        // Embedding marks around the version keep its parts in order within an Arabic line. They
        // go in before the eliding, so that the text measured is the text drawn.
        if (rtl && !look_->leftToRight.isEmpty())
            line.replace(look_->leftToRight, QChar(0x202A) + look_->leftToRight + QChar(0x202C));
        painter.drawText(QRectF(x, y, textWidth, secondHeight - kLineGap),
                         QFontMetrics(second).elidedText(line, Qt::ElideRight, textWidth), option);
    }
}

void UpdateBanner::mousePressEvent(QMouseEvent* event)
{
    // Each press overwrites the flag, so pressing another button in the meantime cancels a tap
    // begun with the left one.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void UpdateBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap is a left press and a left release inside the banner; dragging off before letting go
    // cancels it.
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (!tap)
        return;
    // The dialog runs as a detached task, so tapped() goes out without waiting for it to close.
    runDetached(showUpdateDetailsDialog(this, container_), QStringLiteral("update-details"));
    emit tapped();
}

void UpdateBanner::changeEvent(QEvent* event)
{
    // The look holds translated strings, so a new language needs them built again, not just
    // repainted.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
    QWidget::changeEvent(event);
}

// ---- UpdateDetailsDialog ----

UpdateDetailsDialog::UpdateDetailsDialog(const UpdateGateDecision& decision, const AppLocalizations& l10n,
                                         QWidget* parent)
    : Overlay<bool>(parent), title_(new QLabel), content_(new QWidget)
{
    // Every text below is set once, from the decision and the language passed in.
    setObjectName(QStringLiteral("update_details_dialog"));
    setMinimumWidth(380);
    setMaximumWidth(480);
    const bool mandatory = isMandatory(decision.status);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(12);
    title_->setText(l10n.t(mandatory ? QStringLiteral("Update required") : QStringLiteral("Update available")));
    title_->setObjectName(QStringLiteral("update_details_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    layout->addWidget(title_);

    content_->setObjectName(QStringLiteral("update_details_content"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const TextStyle body = TilloraType::text({.color = colors::color(colors::ink), .size = 14});
    const TextStyle small = TilloraType::text({.color = colors::color(colors::muted), .size = 13});
    column->addWidget(plainLabel(l10n.t(mandatory ? QStringLiteral("This version is no longer supported")
                                                  : QStringLiteral("A newer version of Tillora is available")),
                                 body));
    column->addWidget(detailLine(l10n.t(QStringLiteral("Installed version")), appVersion()));
    // The latest version may be unknown; its row and the release notes are then left out.
    if (decision.latest)
        column->addWidget(detailLine(l10n.t(QStringLiteral("New version")), decision.latest->full()));
    if (decision.status == UpdateStatus::mandatoryWithinGrace) {
        column->addWidget(
            detailLine(l10n.t(QStringLiteral("Time remaining to update")), updateRemainingText(decision, l10n)));
        column->addWidget(plainLabel(l10n.t(QStringLiteral("You can keep working normally until then")), small));
    }
    if (decision.status == UpdateStatus::mandatoryGraceExpired) {
        column->addWidget(plainLabel(
            l10n.t(QStringLiteral("You can still complete open orders, take payment, print, sync and close the session")),
            small));
    }
    // Notes in the user's language come first, then the English ones. If neither exists the string
    // stays empty and the "What's new" part is skipped, as it is for notes of nothing but spaces.
    QString notes;
    if (decision.latest) {
        const auto& all = decision.latest->releaseNotes;
        if (auto found = all.find(l10n.lang()); found != all.end())
            notes = found->second;
        else if (auto english = all.find(QStringLiteral("en")); english != all.end())
            notes = english->second;
    }
    if (!notes.trimmed().isEmpty()) {
        column->addWidget(plainLabel(l10n.t(QStringLiteral("What's new")),
                                     TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600})));
        auto* shown = plainLabel(notes, body);
        shown->setObjectName(QStringLiteral("update_release_notes"));
        column->addWidget(shown);
    }
    // Added for every status, mandatory or not.
    auto* notice = new QFrame;
    notice->setObjectName(QStringLiteral("update_install_notice"));
    notice->setProperty("tilloraRole", QStringLiteral("tinted"));
    auto* noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(12, 10, 12, 10);
    noticeRow->setSpacing(10);
    QLabel* info = glyphLabel(glyphs::infoOutline, 20, colors::color(colors::primary));
    info->setObjectName(QStringLiteral("update_notice_icon"));
    noticeRow->addWidget(info, 0, Qt::AlignTop);
    auto* noticeTexts = new QVBoxLayout;
    noticeTexts->setSpacing(2);
    noticeTexts->addWidget(plainLabel(l10n.t(QStringLiteral("Installing updates is not available in this version yet")),
                                      TilloraType::text({.color = colors::color(colors::ink), .size = 13, .weight = 700})));
    noticeTexts->addWidget(plainLabel(l10n.t(QStringLiteral("Ask your administrator to install the update")), small));
    noticeRow->addLayout(noticeTexts, 1);
    column->addWidget(notice);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("update_details_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Comes after the rows are added, as QScrollArea wants the widget's layout in place first. The
    // scroll area takes ownership of content_.
    scroll->setWidget(content_);
    // setWidget turns the content's background fill on, so it has to be switched off after that
    // call, not before.
    content_->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setMaximumHeight(460);
    // Short content shows whole and long content scrolls: a hint of 300 px gives a minimum of 300,
    // one of 600 gives 460. The hint is right only once all rows are in.
    scroll->setMinimumHeight(qMin(460, content_->sizeHint().height()));
    layout->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* close = new QPushButton(l10n.t(QStringLiteral("Close")));
    close->setObjectName(QStringLiteral("update_details_close"));
    close->setProperty("variant", QStringLiteral("text"));
    // The value carries no meaning: showUpdateDetailsDialog waits for the end and drops the
    // result.
    connect(close, &QPushButton::clicked, this, [this] { accept(true); });
    actions->addWidget(close);
    layout->addLayout(actions);
}

QString UpdateDetailsDialog::title() const
{
    return title_->text();
}

// Collects the content's texts from top to bottom by walking its layouts. The dialog title and the
// Close button lie outside content_, so they are not in the list.
QStringList UpdateDetailsDialog::texts() const
{
    QStringList texts;
    // A lambda with an `auto` parameter cannot name itself, so it is handed to itself as `self` in
    // order to recurse.
    const auto collect = [&texts](QLayout* layout, auto& self) -> void {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QLayout* inner = item->layout()) {
                self(inner, self);
                continue;
            }
            QWidget* widget = item->widget();
            // Spacer items have neither a layout nor a widget.
            if (!widget)
                continue;
            // Tested before the general layout case, which would list label and value as two
            // texts, the value with its direction marks. Here they become one, such as "New
            // version: 2.0".
            if (widget->objectName() == QLatin1String("update_detail_line")) {
                const auto* label = widget->findChild<QLabel*>(QStringLiteral("update_detail_label"));
                const auto* value = widget->findChild<QLabel*>(QStringLiteral("update_detail_value"));
                texts << label->text() + QStringLiteral(": ") + value->property("plainValue").toString();
            } else if (auto* label = qobject_cast<QLabel*>(widget);
                       label && !label->text().isEmpty() && label->objectName() != QLatin1String("update_notice_icon")) {
                // Empty labels and the notice's icon are passed over by the condition above.
                texts << label->text();
            } else if (widget->layout()) {
                self(widget->layout(), self);
            }
        }
    };
    collect(content_->layout(), collect);
    return texts;
}

QCoro::Task<> showUpdateDetailsDialog(QWidget* context, state::Container& container)
{
    OverlayHost* host = overlayHostFor(context);
    // With no host to show it on, the task ends quietly and no dialog is created.
    if (!host)
        co_return;
    // `context` and `container` are used before the first suspension and not after it, so the
    // banner may go away while the dialog is open.
    auto* dialog = new UpdateDetailsDialog(container.read(updateDecisionProvider), l10nOf(context));
    QCoro::Task<std::optional<bool>> showing = host->showDialog(dialog);
    (void)co_await std::move(showing);
}

}  // namespace tillora
