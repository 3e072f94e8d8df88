#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "data/call/call_relay_store.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tillora {

class ProgressRing;

// What to enter in the phone companion app so calls ring on this till: the
// computer's addresses, the relay's port and PIN, each with a copy button,
// and a test call to this computer's relay. A test call answered 200 closes
// the dialog (the call then shows); no answer, or any other answer (a PIN
// changed by hand in the file, say), leaves it open.
class CallRelaySettingsDialog : public Overlay<bool> {
    Q_OBJECT
public:
    explicit CallRelaySettingsDialog(QWidget* parent = nullptr);

    bool isLoaded() const { return config_.has_value(); }
    // "Desktop IP", "Port", "PIN" as shown (and copied).
    QStringList values() const;
    void copy(int row);
    void sendTestCall();
    // A test call is on its way.
    bool isTesting() const { return testing_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> load(QPointer<CallRelaySettingsDialog> self);
    static QCoro::Task<> test(QPointer<CallRelaySettingsDialog> self, CallRelayConfig config);
    void showLoaded(CallRelayConfig config, QStringList addresses);
    void retranslate();

    std::optional<CallRelayConfig> config_;
    QStringList addresses_;
    bool testing_ = false;

    QLabel* title_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* intro_ = nullptr;
    std::vector<QLabel*> rowLabels_;
    std::vector<QLabel*> rowValues_;
    std::vector<QToolButton*> copyButtons_;
    QLabel* hint_ = nullptr;
    QPushButton* test_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tillora
