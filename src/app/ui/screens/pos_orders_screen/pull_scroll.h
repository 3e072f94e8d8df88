#pragma once

#include <QScrollArea>

namespace tillora {

// A vertical scroll area that can be pulled down from its top, as a finger
// or a held mouse does: a drag of 64 px downwards that starts while the
// content is scrolled to the top asks to load it again.
class PullScroll : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kPullDistance = 64;

    explicit PullScroll(QWidget* parent = nullptr);

    void setPullEnabled(bool enabled) { pullEnabled_ = enabled; }
    bool pullEnabled() const { return pullEnabled_; }

signals:
    void pulled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pullEnabled_ = false;
    bool tracking_ = false;
    bool fired_ = false;
    int startY_ = 0;
};

}  // namespace tillora
