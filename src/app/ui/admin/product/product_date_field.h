#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QFrame>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "ui/overlay/overlay_panel.h"

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace tillora {

// A month calendar from 1 January 2020 to 1 January 2100, starting at
// `initial`; ends with the day picked (OK, or a double click on a day), or
// without one (Cancel, Escape, a click beside it).
class ProductDatePicker : public Overlay<QDate> {
    Q_OBJECT
public:
    explicit ProductDatePicker(const QDate& initial, QWidget* parent = nullptr);

    static QDate firstDay() { return QDate(2020, 1, 1); }
    static QDate lastDay() { return QDate(2100, 1, 1); }
    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QCalendarWidget* calendar_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// A framed date of the product editor: its label and a calendar icon over
// the held day ("—" when none). A click opens the picker at the held day (at
// today when none); a picked day replaces it, cancelling keeps it. A day once
// set can be replaced but not cleared.
class ProductDateField : public QFrame {
    Q_OBJECT
public:
    using OnPick = std::function<void(QDate)>;

    ProductDateField(const QString& name, std::optional<QDate> date, OnPick onPick, QWidget* parent = nullptr);

    std::optional<QDate> date() const { return date_; }
    QLabel* caption() const { return caption_; }
    QString shownText() const;
    // Opens the picker; finished once it has closed.
    QCoro::Task<> pick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void alignValue();
    static QCoro::Task<> runPick(QPointer<ProductDateField> self);
    void show(std::optional<QDate> date);

    std::optional<QDate> date_;
    OnPick onPick_;
    QLabel* caption_;
    QLabel* value_;
    bool picking_ = false;
};

}  // namespace tillora
