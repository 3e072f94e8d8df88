/*
 * Keeps an optional day, shows it on a button and lets the user replace it through a picker
 * dialog. A click goes through pick, which refuses a second picker, to the coroutine runPick,
 * which waits for the dialog, stores the day, redraws the text and then tells the owner through
 * the callback. The flags busy_ and picking_ are separate: the owner sets the first, the running
 * coroutine the second.
 */
#include "ui/admin/date_field.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/clock.h"
#include "async/detached_task.h"
#include "data/admin/iso_date.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/date_picker_dialog.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

// Needs first <= last, as std::clamp does. With backOfficeDates, 1999-12-31 becomes 2000-01-01 and
// a day inside the range comes back unchanged.
QDate DateRange::clamp(const QDate& day) const
{
    return std::clamp(day, first, last);
}

DateRange backOfficeDates()
{
    return {QDate(2000, 1, 1), QDate(2100, 1, 1)};
}

// The starting date is stored as given, neither clamped to the range nor reported through
// onChange. The caption stays empty until setCaption is called.
DateField::DateField(const QString& name, std::optional<QDate> date, OnChange onChange, DateRange range,
                     QWidget* parent)
    : QWidget(parent),
      date_(date),
      onChange_(std::move(onChange)),
      range_(range),
      caption_(new QLabel),
      button_(new QPushButton)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    caption_->setTextFormat(Qt::PlainText);
    TilloraType::brand(13, {.color = colors::color(colors::muted), .weight = 500}).applyTo(caption_);
    button_->setObjectName(name);
    button_->setProperty("variant", QStringLiteral("outlined"));
    button_->setIcon(glyphIcon(glyphs::calendarToday, colors::color(colors::muted)));
    button_->setIconSize(QSize(20, 20));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setMinimumHeight(44);
    // From the start edge, mirrored in Arabic; the date's digits and dashes
    // read left to right in either direction.
    button_->setProperty("tilloraAlign", QStringLiteral("start"));
    button_->setStyleSheet(QStringLiteral("background: white;"));
    layout->addWidget(caption_);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, &DateField::pick);
    showDate();
}

void DateField::setCaption(const QString& caption)
{
    caption_->setText(caption);
    button_->setAccessibleName(caption);
}

// Blocks new clicks only; a picker that is already open still delivers its day.
void DateField::setBusy(bool busy)
{
    busy_ = busy;
    button_->setEnabled(!busy);
}

void DateField::pick()
{
    if (busy_ || picking_)
        return;
    runDetached(runPick(QPointer<DateField>(this)), QStringLiteral("date-field:pick"));
}

// Static and given a QPointer because the field can be destroyed while the dialog is open; after
// the co_await, members are reached only once self has been checked.
QCoro::Task<> DateField::runPick(QPointer<DateField> self)
{
    self->picking_ = true;
    const QDate initial = self->range_.clamp(self->date_.value_or(Clock::current().now().date()));
    QCoro::Task<std::optional<QDate>> asking = showDatePicker(self, initial, self->range_.first, self->range_.last);
    const std::optional<QDate> picked = co_await std::move(asking);
    if (!self)
        co_return;
    // Cleared before the cancel check, or a cancelled picker would leave the button dead.
    self->picking_ = false;
    if (!picked)
        co_return;
    self->date_ = *picked;
    self->showDate();
    // Called last, when date() and the button already show the new day, so the callback may read
    // the field.
    if (self->onChange_)
        self->onChange_(*picked);
}

void DateField::showDate()
{
    button_->setText(date_ ? _iso(*date_) : QStringLiteral("—"));
}

}  // namespace tillora
