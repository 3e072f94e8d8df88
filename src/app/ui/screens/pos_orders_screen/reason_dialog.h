#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tillora {

class PosController;

// What the cashier chose in the reason dialog: the reason, the note as
// typed, and for a refund how the money goes back.
struct ReasonChoice {
    std::optional<QString> method;
    QString note;
    qint64 reasonId = 0;
    bool operator==(const ReasonChoice&) const = default;
};

// "Cancel order" / "Refund order": the cloud's reasons of that type, asked
// for once when the dialog opens; for a refund the method (cash, card, bank
// transfer; cash at start); an optional note. Until the reasons have come
// (and when they cannot) it shows a progress indicator and only "Close"
// works. The confirm button waits for a chosen reason.
class ReasonDialog : public Overlay<ReasonChoice> {
    Q_OBJECT
public:
    // `reasonType` is "cancellation" or "refund".
    ReasonDialog(state::Container& container, QString reasonType, QWidget* parent = nullptr);

    bool isRefund() const { return isRefund_; }
    QComboBox* reasonField() const { return reason_; }
    QComboBox* methodField() const { return method_; }
    QLineEdit* noteField() const { return note_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* closeButton() const { return close_; }
    bool isWaiting() const;

    QSize sizeHint() const override;

private:
    static QCoro::Task<> loadReasons(QPointer<ReasonDialog> self, std::shared_ptr<PosController> controller);
    void showReasons(const std::vector<Json>& reasons);
    void confirm();

    QString reasonType_;
    bool isRefund_;
    QStackedWidget* body_;
    QComboBox* reason_;
    QComboBox* method_;
    QLineEdit* note_;
    QPushButton* close_;
    QPushButton* confirm_;
};

}  // namespace tillora
