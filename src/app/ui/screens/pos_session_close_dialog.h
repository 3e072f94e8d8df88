#pragma once

#include <exception>
#include <optional>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/screens/pos_session_close_figures.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class ProgressRing;
class SessionErrorLine;

// Closes the register's cash session: the cloud's closing preview, the
// counted cash and its difference, a reason when it differs, the cash left
// for the next session, and "Confirm close". Ends with the cloud's close
// reply, or nothing when cancelled.
class CloseSessionDialog : public Overlay<Json> {
    Q_OBJECT
public:
    explicit CloseSessionDialog(state::Container& container, QWidget* parent = nullptr);

    // The session this dialog closes: the register's at the first moment it
    // had one, kept from then on.
    const std::optional<QString>& closingSessionId() const { return sessionId_; }
    CarryMode mode() const { return mode_; }
    bool isBusy() const { return busy_; }
    std::optional<double> counted() const;
    std::optional<double> differenceNow() const;

    QLineEdit* countedField() const { return counted_; }
    QLabel* countedError() const { return countedError_; }
    QLineEdit* reasonField() const { return reason_; }
    QLabel* reasonError() const { return reasonError_; }
    QLineEdit* carryField() const { return carry_; }
    QLabel* carryError() const { return carryError_; }
    QPushButton* modeChip(CarryMode mode) const;
    QWidget* differenceBox() const { return differenceBox_; }
    QLabel* differenceAmount() const { return differenceAmount_; }
    QLabel* differenceLabel() const { return differenceLabel_; }
    QLabel* removedValue() const { return removedValue_; }
    QWidget* removedRow() const { return removedRow_; }
    QWidget* previewRows() const { return rows_; }
    SessionErrorLine* previewError() const { return previewError_; }
    QPushButton* retryButton() const { return retry_; }
    SessionErrorLine* errorLine() const { return error_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }
    QWidget* loadingRing() const { return loading_; }

    // What "Confirm close" does.
    void confirmClose();
    void setMode(CarryMode mode);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void watchPreview();
    void previewChanged();
    void refresh();
    void rebuildRows();
    void setBusy(bool busy);
    void focusCountOnce();
    const Json* preview() const;
    bool alreadyClosed() const;
    QString money(double value) const;
    static QCoro::Task<> run(QPointer<CloseSessionDialog> self, state::WeakContainer container, QString sessionId,
                             double counted, std::optional<double> carry, std::optional<QString> reason);
    void failed(std::exception_ptr failure);

    state::Container& container_;
    state::Subscription registerWatch_;
    state::Subscription detailWatch_;
    state::Subscription previewWatch_;
    std::optional<QString> sessionId_;
    CarryMode mode_ = CarryMode::none;
    bool busy_ = false;
    bool focused_ = false;
    std::optional<QString> errorText_;
    std::optional<QString> countedErrorText_;
    std::optional<QString> reasonErrorText_;
    std::optional<QString> carryErrorText_;

    QLabel* title_;
    QLabel* number_;
    QWidget* body_;
    QScrollArea* scroll_;
    QWidget* loading_;
    SessionErrorLine* previewError_;
    QPushButton* retry_;
    QWidget* form_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QLabel* countedLabel_;
    QLabel* countedCurrency_;
    QLineEdit* counted_;
    QLabel* countedError_;
    QWidget* differenceBox_;
    QLabel* differenceIcon_;
    QLabel* differenceTitle_;
    QLabel* differenceAmount_;
    QLabel* differenceLabel_;
    QWidget* reasonBox_;
    QLabel* reasonLabel_;
    QLabel* reasonHelp_;
    QLineEdit* reason_;
    QLabel* reasonError_;
    QLabel* carryTitle_;
    QPushButton* chips_[3];
    QWidget* carryBox_;
    QLabel* carryLabel_;
    QLabel* carryCurrency_;
    QLineEdit* carry_;
    QLabel* carryError_;
    QWidget* removedRow_;
    QLabel* removedLabel_;
    QLabel* removedValue_;
    SessionErrorLine* error_;
    QPushButton* cancel_;
    QPushButton* confirm_;
    ProgressRing* ring_ = nullptr;
};

// Runs the close: the dialog (a click outside does not end it), then, when
// it closed the session and `context` is still there, the summary.
QCoro::Task<> showCloseSessionFlow(state::WeakContainer container, QPointer<QWidget> context);

}  // namespace tillora
