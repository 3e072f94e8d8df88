#pragma once

#include <functional>

#include <QString>
#include <QWidget>

namespace tillora {

// The round-key digit pad of every PIN entry: "1"–"9" in three rows, then an
// empty cell, "0" and backspace. Rows follow the reading direction. The keys
// never take the keyboard focus, so a PinKeyboardListener around the pad
// keeps it.
class PinPad : public QWidget {
    Q_OBJECT
public:
    // Gaps are the space on each side of every key (horizontal) and above and
    // below every row (vertical); `dark` styles the pad for a dark page.
    PinPad(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace, bool dark, int keyWidth,
        int keyHeight, int horizontalGap, int verticalGap, int glyphSize, QWidget* parent = nullptr);

    // The lock screen's pad and the one of the PIN dialogs.
    static PinPad* forLockScreen(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace,
        QWidget* parent = nullptr);
    static PinPad* forDialog(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace,
        QWidget* parent = nullptr);

    bool isDark() const { return dark_; }

    // Draws the pad at `scale` times its given sizes (a window too small for it).
    void setScale(double scale);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    struct Metrics {
        int keyWidth, keyHeight, horizontalGap, verticalGap, glyphSize;
    };

    bool dark_;
    Metrics metrics_;
    QWidget* backspace_ = nullptr;
};

}  // namespace tillora
