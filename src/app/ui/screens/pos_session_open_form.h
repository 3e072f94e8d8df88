#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tillora {

class OverlayHost;
class PosController;
class ProgressRing;
class SessionErrorLine;

// The form that opens the register's cash session: the register when the
// branch has several, the opening float typed or carried forward from that
// register's last close, notes, and "Open session". `onOpened` runs after a
// session was opened or taken over.
class OpenSessionForm : public QWidget {
    Q_OBJECT
public:
    explicit OpenSessionForm(state::Container& container, std::function<void()> onOpened = {},
                             QWidget* parent = nullptr);

    // The register the form opens on, and the carried cash that applies to it.
    std::optional<Json> registerInEffect() const;
    const std::optional<Json>& carryForward() const { return carryForward_; }
    bool isBusy() const { return busy_; }

    QComboBox* registerChoice() const { return registers_; }
    QLineEdit* floatField() const { return float_; }
    QFrame* carriedBox() const { return carried_; }
    QLabel* carriedAmount() const { return carriedAmount_; }
    QLineEdit* notesField() const { return notes_; }
    SessionErrorLine* errorLine() const { return error_; }
    QPushButton* openButton() const { return open_; }

    // What "Open session" does.
    void open();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void retranslate();
    void setBusy(bool busy);
    void fillRegisters(const Json& registers);
    static QCoro::Task<> run(QPointer<OpenSessionForm> self, QPointer<OverlayHost> host,
                             std::shared_ptr<PosController> controller, QString notes,
                             std::optional<double> openingFloat, std::optional<Json> registerId);

    state::Container& container_;
    std::function<void()> onOpened_;
    state::Subscription registerWatch_;
    state::Subscription metaWatch_;

    std::optional<Json> chosenRegisterId_;
    std::optional<Json> carryForward_;
    std::optional<QString> errorText_;
    bool busy_ = false;
    bool focused_ = false;
    Json shownRegisters_;

    QLabel* registersLabel_;
    QComboBox* registers_;
    QWidget* floatBox_;
    QLabel* floatLabel_;
    QLabel* currency_;
    QLineEdit* float_;
    QLabel* floatHelp_;
    QFrame* carried_;
    QLabel* carriedLabel_;
    QLabel* carriedAmount_;
    QLabel* carriedFrom_;
    QLabel* notesLabel_;
    QLineEdit* notes_;
    SessionErrorLine* error_;
    QPushButton* open_;
    ProgressRing* ring_;
};

}  // namespace tillora
