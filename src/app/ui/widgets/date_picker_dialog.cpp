/*
 * Wraps a calendar and two buttons in an overlay that ends with a date or with nothing. OK accepts
 * the selected day, activating a day accepts that day directly, and Cancel dismisses.
 * showDatePicker() finds the host, hands it a new dialog and waits for its result.
 */
#include "ui/widgets/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app_keys.h"
#include "ui/localization.h"

namespace tillora {

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent)
    : Overlay<QDate>(parent), calendar_(new QCalendarWidget), ok_(new QPushButton), cancel_(new QPushButton)
{
    setObjectName(QStringLiteral("date_picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->setSpacing(12);
    calendar_->setObjectName(QStringLiteral("date_picker_calendar"));
    // QCalendarWidget keeps its selection within a valid range, so the day that OK reads lies
    // between these two dates.
    calendar_->setDateRange(first, last);
    calendar_->setSelectedDate(initial);
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setMinimumSize(320, 260);
    layout->addWidget(calendar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_->setObjectName(QStringLiteral("date_picker_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setProperty("tone", QStringLiteral("ink"));
    ok_->setObjectName(QStringLiteral("date_picker_ok"));
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    connect(ok_, &QPushButton::clicked, this, [this] { accept(calendar_->selectedDate()); });
    // Activation is more than selection: a single click only moves the selection and leaves the
    // dialog open for OK.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) { accept(day); });
    // The buttons were created without text and get their first labels here.
    retranslate();
}

void DatePickerDialog::changeEvent(QEvent* event)
{
    Overlay<QDate>::changeEvent(event);
    // Qt passes the new locale on to the calendar as a child widget, so only the button texts are
    // renewed by hand.
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void DatePickerDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    ok_->setText(l10n.t(QStringLiteral("OK")));
}

// The dates are taken by value because the coroutine stays suspended while the dialog is open and
// references could outlive the caller's objects.
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget* context, QDate initial, QDate first, QDate last)
{
    // Looked up before the dialog is created, so nothing is allocated when there is no host to
    // show it.
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return std::nullopt;
    auto* dialog = new DatePickerDialog(initial, first, last);
    co_return co_await host->showDialog(dialog);
}

}  // namespace tillora
