#pragma once

#include <optional>

#include <QDate>
#include <qcoro/qcorotask.h>

#include "ui/overlay/overlay_panel.h"

class QCalendarWidget;
class QPushButton;

namespace tillora {

// A month calendar to pick one day between `first` and `last`, with
// `initial` chosen at open; ends with the day picked ("OK", Enter, or a
// double click on a day), or without one (Cancel, Escape, a click beside it).
class DatePickerDialog : public Overlay<QDate> {
    Q_OBJECT
public:
    DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QCalendarWidget* calendar_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Asks on the overlay host that holds `context`; nothing when cancelled or
// when there is no host.
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget* context, QDate initial, QDate first, QDate last);

}  // namespace tillora
