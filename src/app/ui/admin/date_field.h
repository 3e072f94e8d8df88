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

// A date without a time as the back office's forms take it: a caption over
// a field with a calendar icon that shows "—" or the date as the cloud gets
// it (2025-03-05, left to right). A click, unless busy, opens the picker
// from 2000-01-01 to 2100-01-01 at the field's date (today when none); a
// picked date replaces it, a cancelled picker changes nothing, and a date
// once chosen can be changed but not removed. The field is "<name>".
class DateField : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(QDate)>;

    // `caption` is shown as given (translated by the caller).
    DateField(const QString& name, std::optional<QDate> date, OnChange onChange, QWidget* parent = nullptr);

    std::optional<QDate> date() const { return date_; }
    void setCaption(const QString& caption);
    void setBusy(bool busy);
    QPushButton* button() const { return button_; }

    static const QDate& firstDate();
    static const QDate& lastDate();

private:
    void pick();
    static QCoro::Task<> runPick(QPointer<DateField> self);
    void showDate();

    std::optional<QDate> date_;
    OnChange onChange_;
    bool busy_ = false;
    bool picking_ = false;
    QLabel* caption_;
    QPushButton* button_;
};

}  // namespace tillora
