#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "ui/overlay/overlay_panel.h"

namespace tillora {

class OverlayHost;

// The texts of a yes-or-no question, already translated.
struct ConfirmTexts {
    QString title;
    QString message;
    QString cancel;
    QString confirm;
    QString objectName = QStringLiteral("confirm_dialog");
    // The confirming action destroys something: a filled red button.
    bool destructive = false;
};

// A question with two actions: closes with true for the confirming one and
// false for the other.
class ConfirmDialog : public Overlay<bool> {
    Q_OBJECT
public:
    explicit ConfirmDialog(const ConfirmTexts& texts, QWidget* parent = nullptr);
};

// Asks on `overlays`; true only when the user confirmed (a dismissal is no).
QCoro::Task<bool> confirm(OverlayHost& overlays, ConfirmTexts texts);

}  // namespace tillora
