#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <QWidget>

class QVariantAnimation;

namespace tillora {

// The four circles that show how many PIN digits are typed. Each circle is
// its own child, keyed `keyPrefix` + its index, so tests and screen readers
// can tell them apart; the row is labelled "PIN" with the count as "n/4".
class PinDots : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int diameter;
        int gap;  // space on each side of every circle
        double ring;
        QColor filled;
        QColor filledRing;
        QColor emptyRing;
        QColor errorRing;  // every ring while an error shows
        QString keyPrefix;
    };

    explicit PinDots(Look look, QWidget* parent = nullptr);

    static Look lockScreen();
    static Look dialog();
    static Look signIn();

    // Fill changes fade over 80 ms.
    void setFilled(int count);
    int filled() const { return filled_; }
    void setError(bool error);
    bool hasError() const { return error_; }

    // Moves the row sideways by `offset` pixels (the shake of a wrong PIN).
    void setOffset(double offset);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Dot;
    void retranslate();

    Look look_;
    QVector<Dot*> dots_;
    int filled_ = 0;
    bool error_ = false;
    double offset_ = 0.0;
};

}  // namespace tillora
