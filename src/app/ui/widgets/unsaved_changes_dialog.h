#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;

namespace tillora {

// What the user answered when leaving an editor with unsaved edits. No
// answer (Cancel, a click beside the dialog, Escape) means: stay.
enum class UnsavedDecision {
    save,     // save the edits, then leave
    discard,  // leave without saving
};

// The one leave question of every editor: Cancel, "Discard changes" and
// "Save changes", in that order at the end of the row. It saves and closes
// nothing but itself; the editor acts on the answer.
class UnsavedChangesDialog : public Overlay<UnsavedDecision> {
    Q_OBJECT
public:
    explicit UnsavedChangesDialog(QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* discardButton() const { return discard_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* title_;
    QLabel* body_;
    QPushButton* cancel_;
    QPushButton* discard_;
    QPushButton* save_;
};

// Asks on the overlay host that holds `context` (the root one when none
// does). Gives nothing for Cancel or a dismissal, and also when there is no
// host to ask on: it never fails on its own account.
//
// An editor that asks keeps a "leaving" flag: set before asking, so a second
// leave request opens no second dialog; after the answer it first checks
// that it is still shown, and clears the flag however the answer is handled.
QCoro::Task<std::optional<UnsavedDecision>> showUnsavedChangesDialog(QWidget* context);

}  // namespace tillora
