#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "ui/overlay/overlay_panel.h"

class QLabel;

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

    // Puts `body` (taken over) under the message, above the actions, for a
    // question that shows what it is about (an amount); an empty message
    // then shows nothing.
    void setBody(QWidget* body);

private:
    QLabel* message_;
};

// Asks on `overlays`; true only when the user confirmed (a dismissal is no).
QCoro::Task<bool> confirm(OverlayHost& overlays, ConfirmTexts texts);

}  // namespace tillora
