#pragma once

#include <memory>

#include <QAbstractButton>

#include "ui/widgets/connection_source.h"

namespace tillora {

class ProgressRing;

// The app bar's pill that tells in one word how the till stands with the
// cloud, with the number of sales waiting to be pushed in a badge. Pressing
// it opens the connection panel.
class ConnectivityChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ConnectivityChip(state::Container& container, QWidget* parent = nullptr);

    const LinkStatus& status() const { return status_; }
    // The badge's number, 0 when no badge is shown.
    qint64 badgeCount() const { return pending_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    void placeSpinner();
    QFont titleFont() const;
    QFont badgeFont() const;
    double contentWidth() const;

    std::shared_ptr<ConnectionSource> source_;
    LinkStatus status_;
    qint64 pending_ = 0;
    bool keyboardFocus_ = false;  // the ring shows only for focus reached by keys
    ProgressRing* spinner_;
};

}  // namespace tillora
