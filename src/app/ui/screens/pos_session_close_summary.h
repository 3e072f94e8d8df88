#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QPushButton;

namespace tillora {

class SessionSectionRows;

// The closed session's figures as the cloud answered the close, with
// "Print report" (the session report on the cashier printers) and "Close".
class CloseSummaryDialog : public Overlay<bool> {
    Q_OBJECT
public:
    CloseSummaryDialog(state::Container& container, Json detail, QWidget* parent = nullptr);

    SessionSectionRows* rows() const { return rows_; }
    QWidget* note() const { return note_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* closeButton() const { return close_; }
    bool isBusy() const { return busy_; }

    void printReport();

private:
    void setBusy(bool busy);
    static QCoro::Task<> run(QPointer<CloseSummaryDialog> self, state::WeakContainer container, Json detail);

    state::Container& container_;
    Json detail_;
    bool busy_ = false;
    SessionSectionRows* rows_;
    QWidget* note_ = nullptr;
    QPushButton* print_;
    QPushButton* close_;
};

}  // namespace tillora
