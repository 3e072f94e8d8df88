#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/pos/pos_session_status.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class OpenSessionForm;
class SessionSectionRows;

// The open session's figures, as the cloud shows them, with "Close session"
// for a user allowed to close it online.
class OpenSessionDetail : public QWidget {
    Q_OBJECT
public:
    explicit OpenSessionDetail(state::Container& container, QWidget* parent = nullptr);

    QLabel* heading() const { return heading_; }
    SessionSectionRows* rows() const { return rows_; }
    QWidget* note() const { return note_; }
    QWidget* ring() const { return ring_; }
    QPushButton* closeButton() const { return close_; }
    // Whether the closing preview is watched (it syncs and asks the cloud).
    bool watchesPreview() const { return previewSession_.has_value(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    state::Container& container_;
    state::Subscription registerWatch_;
    state::Subscription permissionsWatch_;
    state::Subscription detailWatch_;
    state::Subscription previewWatch_;
    std::optional<QString> previewSession_;
    QVBoxLayout* column_;
    QLabel* heading_ = nullptr;
    SessionSectionRows* rows_ = nullptr;
    QWidget* note_ = nullptr;
    QWidget* ring_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The session sheet: how the register stands with its cash session, the
// open session's detail, or the open-session form.
class SessionSheet : public Overlay<bool> {
    Q_OBJECT
public:
    explicit SessionSheet(state::Container& container, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    // The body shown now: a note's text, the detail or the form.
    QString noteText() const;
    OpenSessionDetail* detail() const { return detail_; }
    OpenSessionForm* form() const { return form_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild(bool force = false);

    state::Container& container_;
    state::Subscription statusWatch_;
    state::Subscription permissionsWatch_;
    std::optional<std::pair<PosSessionStatus, bool>> shown_;
    QLabel* lock_;
    QLabel* title_;
    QVBoxLayout* body_;
    QWidget* note_ = nullptr;
    OpenSessionDetail* detail_ = nullptr;
    OpenSessionForm* form_ = nullptr;
};

// Opens the session sheet over the window of `context`; ends when it closes.
QCoro::Task<> showPosSessionSheet(state::WeakContainer container, QPointer<QWidget> context);

}  // namespace tillora
