#pragma once

#include <QAbstractButton>

#include "data/pos/pos_session_status.h"
#include "state/state.h"
#include "ui/widgets/tilo_tone.h"

namespace tillora {

// The app bar's pill of the register's cash session: offline, open, closed
// or not answered, each in its tone; nothing while the register has not
// loaded. A tap opens the session sheet.
class PosSessionIndicator : public QAbstractButton {
    Q_OBJECT
public:
    explicit PosSessionIndicator(state::Container& container, QWidget* parent = nullptr);

    PosSessionStatus status() const { return status_; }
    QString label() const { return label_; }
    TiloTone tone() const { return tone_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    QFont labelFont() const;

    state::Container& container_;
    state::Subscription statusWatch_;
    PosSessionStatus status_ = PosSessionStatus::notLoaded;
    QString label_;
    TiloTone tone_ = TiloTone::neutral;
    char16_t icon_ = 0;
};

}  // namespace tillora
