/*
 * Holds one day and changes it through a calendar opened on the overlay host. A left click, Space
 * or Enter starts pick(), which waits until the calendar has closed; a picked day passes through
 * show() into date_ and the label, then to onPick_. The wait can outlast the field, so runPick()
 * is static, holds the field by QPointer and checks it again afterwards.
 */
#include "ui/admin/product/product_date_field.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/clock.h"
#include "async/detached_task.h"
#include "data/catalog/product_form.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

ProductDatePicker::ProductDatePicker(const QDate& initial, QWidget* parent) : Overlay<QDate>(parent)
{
    setObjectName(QStringLiteral("product_date_picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->setSpacing(10);
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QStringLiteral("product_date_calendar"));
    calendar_->setDateRange(firstDay(), lastDay());
    // A day out of range still opens on a selectable one: 15 May 2019 becomes 1 January 2020.
    calendar_->setSelectedDate(std::clamp(initial, firstDay(), lastDay()));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    layout->addWidget(calendar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton;
    cancel_->setObjectName(QStringLiteral("product_date_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    ok_ = new QPushButton;
    ok_->setObjectName(QStringLiteral("product_date_ok"));
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(calendar_->selectedDate()); });
    // Qt sends activated for a double click and for Enter on a day, so both end the dialog as OK
    // does.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) { accept(day); });
    retranslate();
}

void ProductDatePicker::changeEvent(QEvent* event)
{
    Overlay<QDate>::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void ProductDatePicker::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    cancel_->setText(l10n.t(QStringLiteral("cancel")));
    ok_->setText(l10n.t(QStringLiteral("Select")));
}

ProductDateField::ProductDateField(const QString& name, std::optional<QDate> date, OnPick onPick, QWidget* parent)
    : QFrame(parent), onPick_(std::move(onPick)), caption_(new QLabel), value_(new QLabel)
{
    setObjectName(name);
    setProperty("tilloraRole", QStringLiteral("rowCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    row->addWidget(glyphLabel(glyphs::calendarToday, 20, colors::color(colors::muted)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    caption_->setStyleSheet(QStringLiteral("color:#5B5D75;font-size:12px;"));
    value_->setObjectName(name + QStringLiteral(".value"));
    value_->setStyleSheet(QStringLiteral("color:#0E1030;font-size:15px;"));
    texts->addWidget(caption_);
    texts->addWidget(value_);
    row->addLayout(texts, 1);
    // Sets the first day without calling onPick_, which hears of picked days only.
    show(date);
    alignValue();
}

void ProductDateField::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignValue();
}

// AlignAbsolute stops Qt from mirroring the side again, so it is chosen by hand and must be set
// anew when the direction changes.
void ProductDateField::alignValue()
{
    // The digits read left to right, but the value starts where the caption does.
    value_->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
}

QString ProductDateField::shownText() const
{
    return value_->text();
}

// The one place that sets date_, so the held day and the shown text stay in step.
void ProductDateField::show(std::optional<QDate> date)
{
    date_ = date;
    value_->setText(date ? cloudDay(*date) : QStringLiteral("—"));
}

void ProductDateField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        runDetached(pick(), QStringLiteral("product-date"));
    event->accept();
}

void ProductDateField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        runDetached(pick(), QStringLiteral("product-date"));
        // Returning here keeps the key from the parent; the base class passes other keys on.
        return;
    }
    QFrame::keyPressEvent(event);
}

QCoro::Task<> ProductDateField::pick()
{
    return runPick(this);
}

QCoro::Task<> ProductDateField::runPick(QPointer<ProductDateField> self)
{
    // picking_ keeps a second click or key press from opening another calendar while one is up.
    if (!self || self->picking_ || !self->isEnabled())
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    self->picking_ = true;
    auto* picker = new ProductDatePicker(self->date_.value_or(Clock::current().now().date()));
    auto asking = host->showDialog(picker);
    const std::optional<QDate> day = co_await std::move(asking);
    // The field may have been deleted during the wait, so this comes before any use of it.
    if (!self)
        co_return;
    // Reset before the day is looked at, so the calendar can be opened again after a cancel.
    self->picking_ = false;
    if (!day)
        co_return;
    // Shown first, so a callback that reads date() finds the new day.
    self->show(*day);
    if (self->onPick_)
        self->onPick_(*day);
}

}  // namespace tillora
