/*
 * Shows a folder path as a row of crumbs and turns clicks on them into signals; it does not change
 * the path itself. Each setPath call builds a fresh row, repoints the members that refer to
 * crumbs, swaps the row into the scroll area and then scrolls to its end. Until the first call
 * there is no home crumb and the trail is empty.
 */
#include "ui/pos/breadcrumb.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "data/l10n/app_localizations.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// The button is made without a parent; the layout it is added to gives it one.
QPushButton* crumbButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty("variant", "text");
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    return button;
}

QLabel* chevron(bool rtl)
{
    QLabel* label = glyphLabel(glyphs::chevronRight, 18, colors::color(colors::hint));
    if (rtl) {
        // The chevron points along the reading direction.
        label->setPixmap(glyphIcon(glyphs::chevronRight, colors::color(colors::hint), true).pixmap(18, 18));
    }
    return label;
}

}  // namespace

Breadcrumb::Breadcrumb(QWidget* parent)
    : QWidget(parent), back_(new QToolButton), trail_(new QScrollArea)
{
    setObjectName(QStringLiteral("pos_breadcrumb"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    back_->setObjectName(QStringLiteral("breadcrumb_back"));
    back_->setAutoRaise(true);
    back_->setFixedSize(40, 40);
    back_->setIconSize(QSize(22, 22));
    back_->setCursor(Qt::PointingHandCursor);
    connect(back_, &QToolButton::clicked, this, &Breadcrumb::backRequested);
    row->addWidget(back_);

    trail_->setObjectName(QStringLiteral("breadcrumb_trail"));
    trail_->setFrameShape(QFrame::NoFrame);
    // Hiding the bars does not stop scrolling: setPath still moves the trail through the
    // horizontal bar's value.
    trail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trail_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is stretched to the viewport when it is short, and scrolls when its minimum width is
    // larger.
    trail_->setWidgetResizable(true);
    trail_->setFixedHeight(44);
    trail_->viewport()->setAutoFillBackground(false);
    row->addWidget(trail_, 1);
}

void Breadcrumb::setPath(const QStringList& names, const AppLocalizations& l10n)
{
    const bool rtl = l10n.isRtl();
    back_->setIcon(glyphIcon(glyphs::arrowBack, colors::color(colors::ink), rtl));
    back_->setToolTip(l10n.t(QStringLiteral("Back")));

    auto* crumbs = new QWidget;
    crumbs->setAutoFillBackground(false);
    crumbsRow_ = new QHBoxLayout(crumbs);
    crumbsRow_->setContentsMargins(0, 0, 0, 0);
    crumbsRow_->setSpacing(2);
    // These pointers refer to the old row, which is about to be deleted, so the list is emptied
    // before the new crumbs go in.
    crumbs_.clear();
    home_ = crumbButton(l10n.t(QStringLiteral("All")), QStringLiteral("breadcrumb_home"));
    connect(home_, &QPushButton::clicked, this, &Breadcrumb::homeRequested);
    crumbsRow_->addWidget(home_);
    for (int i = 0; i < names.size(); ++i) {
        crumbsRow_->addWidget(chevron(rtl));
        // For three names, the first two become buttons that ask for lengths 1 and 2, and the
        // third becomes the label.
        if (i + 1 == names.size()) {
            auto* current = new QLabel(names[i]);
            current->setObjectName(QStringLiteral("breadcrumb_current"));
            // QLabel would otherwise guess the format and could render a folder name that looks
            // like markup.
            current->setTextFormat(Qt::PlainText);
            TilloraType::text({.color = colors::color(colors::primary), .size = 14, .weight = 700}).applyTo(current);
            current->setContentsMargins(8, 0, 8, 0);
            crumbsRow_->addWidget(current);
            current_ = names[i];
        } else {
            QPushButton* crumb = crumbButton(names[i], QStringLiteral("breadcrumb_crumb_%1").arg(i));
            connect(crumb, &QPushButton::clicked, this, [this, i] { emit jumpRequested(i + 1); });
            crumbsRow_->addWidget(crumb);
            crumbs_.push_back(crumb);
        }
    }
    // The stretch takes the spare width, so a short trail stays at the reading side's start.
    crumbsRow_->addStretch(1);
    if (names.isEmpty())
        current_.clear();
    // The old crumbs may hold the button whose tap led here: they go on the
    // next turn, with this widget at the latest.
    if (QWidget* old = trail_->takeWidget()) {
        old->hide();
        old->setParent(this);
        old->deleteLater();
    }
    // setWidget deletes the widget the area still holds at once, so the old row has to be taken
    // out before this.
    trail_->setWidget(crumbs);
    // The current folder stays in view. Scroll values follow the reading
    // direction, so the trail's end is the maximum in either.
    QTimer::singleShot(0, this, [self = QPointer<Breadcrumb>(this)] {
        // The scroll waits for the event loop because the bar's maximum fits the new row only
        // after it has been laid out.
        if (self)
            self->trail_->horizontalScrollBar()->setValue(self->trail_->horizontalScrollBar()->maximum());
    });
}

QString Breadcrumb::currentText() const
{
    return current_;
}

}  // namespace tillora
