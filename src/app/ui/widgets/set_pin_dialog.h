#pragma once

#include <optional>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;

namespace tillora {

class OverlayHost;
class PinConfirmation;

// Sets the lock PIN of the signed-in account: typed twice, then stored.
// Closes with true once the PIN is stored, with false on "Cancel", and with
// no result when dismissed (a click outside, Escape).
class SetPinDialog : public Overlay<bool> {
    Q_OBJECT
public:
    explicit SetPinDialog(state::Container& container, QWidget* parent = nullptr);

    PinConfirmation* entry() const { return entry_; }
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> store(QPointer<SetPinDialog> self, state::Container* container, QString pin);
    void retranslate();

    state::Container& container_;
    QLabel* title_;
    PinConfirmation* entry_;
    QPushButton* cancel_;
};

// Opens the dialog on `overlays` and gives its result.
QCoro::Task<std::optional<bool>> showSetPinDialog(state::Container& container, OverlayHost& overlays);

}  // namespace tillora
