#pragma once

#include <QWidget>

#include "state/state.h"

class QFrame;
class QLabel;

namespace tillora {

class OpenSessionForm;

// The register closed to selling: a lock, "Register closed", and for a
// user allowed to open a session the open-session form in a card.
class PosSessionScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosSessionScreen(state::Container& container, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    // The form, or nullptr while the user may not open a session.
    OpenSessionForm* form() const { return form_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    state::Container& container_;
    state::Subscription permissionsWatch_;
    QLabel* title_;
    QLabel* subtitle_;
    QFrame* card_;
    OpenSessionForm* form_ = nullptr;
};

}  // namespace tillora
