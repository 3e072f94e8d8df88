#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class QAbstractButton;

namespace tillora {

// The digit pad of the sign-in PIN stage: "1 2 3 / 4 5 6 / 7 8 9 /
// backspace 0 enter", always left to right, keys sharing the row width. The
// keys never take the keyboard focus.
class PosKeypad : public QWidget {
    Q_OBJECT
public:
    PosKeypad(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace,
        std::function<void()> onEnter, QWidget* parent = nullptr);

    void setEnterEnabled(bool enabled);
    // Key height 56 instead of 60 and gaps of 8 instead of 10.
    void setCompact(bool compact);
    void setTooltips(const QString& enter, const QString& backspace);

    QAbstractButton* enterKey() const { return enter_; }

private:
    QAbstractButton* enter_;
    QAbstractButton* backspace_;
};

}  // namespace tillora
