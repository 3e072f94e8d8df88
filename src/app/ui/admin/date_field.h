#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace tillora {

// The days a date picker offers, both ends included.
struct DateRange {
    QDate first;
    QDate last;

    QDate clamp(const QDate& day) const;
};

// 2000-01-01 to 2100-01-01: the back office's forms.
DateRange backOfficeDates();

// A date without a time as the back office's forms take it: a caption over
// a field with a calendar icon that shows "—" or the date as the cloud gets
// it (2025-03-05, left to right). A click, unless busy, opens the picker
// over `range` at the field's date (today when none, brought into the
// range); a picked date replaces it, a cancelled picker changes nothing, and
// a date once chosen can be changed but not removed. The field is "<name>".
class DateField : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(QDate)>;

    DateField(const QString& name, std::optional<QDate> date, OnChange onChange, DateRange range = backOfficeDates(),
              QWidget* parent = nullptr);

    std::optional<QDate> date() const { return date_; }
    const DateRange& range() const { return range_; }
    // `caption` is shown as given (translated by the caller).
    void setCaption(const QString& caption);
    void setBusy(bool busy);
    QPushButton* button() const { return button_; }

private:
    void pick();
    static QCoro::Task<> runPick(QPointer<DateField> self);
    void showDate();

    std::optional<QDate> date_;
    OnChange onChange_;
    DateRange range_;
    bool busy_ = false;
    bool picking_ = false;
    QLabel* caption_;
    QPushButton* button_;
};

}  // namespace tillora
