#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QStringList>
#include <QString>
#include <QWidget>

#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;

namespace tillora {

class AppLocalizations;

// What has been typed on the price keypad: digits and at most one point.
// It starts with the opening amount, "fresh": the next digit or point
// replaces it and the next backspace empties it. No bound on the length.
class PriceKeypadBuffer {
public:
    PriceKeypadBuffer(QString opening, int precision);

    void append(QChar character);  // a digit or "."
    void backspace();
    void clear();

    const QString& text() const { return text_; }
    bool isFresh() const { return fresh_; }
    // Nothing while empty; else the text, a trailing point dropped, as a number.
    std::optional<double> value() const;

private:
    QString text_;
    int precision_;
    bool fresh_ = true;
};

// The register's number keys, always left to right: 1 2 3 / 4 5 6 / 7 8 9 /
// C 0 . backspace ("." only when asked). Keys never take the focus; each
// press reports its key: "0"–"9", ".", "00", "C" or "backspace".
class PriceKeyGrid : public QWidget {
    Q_OBJECT
public:
    PriceKeyGrid(bool withPoint, const AppLocalizations& l10n, QWidget* parent = nullptr);
    // The same digits over another last row (of "C", "0", ".", "00",
    // "backspace"), keys `keyHeight` high.
    PriceKeyGrid(const QStringList& lastRow, int keyHeight, const AppLocalizations& l10n, QWidget* parent = nullptr);

    // The key labelled `key` ("7", ".", "C", "backspace"); null when not shown.
    QAbstractButton* key(const QString& key) const;

signals:
    void pressed(const QString& key);
};

// The sheet on which the cashier types a custom unit price. It ends with
// the typed amount on "Done" or Enter, as typed (shown rounded under the
// buffer), or with nothing on Escape or a tap outside.
class PriceKeypadSheet : public Overlay<double> {
    Q_OBJECT
public:
    using Format = std::function<QString(double)>;

    PriceKeypadSheet(double initialAmount, int precision, Format formatMoney, Format plainNumber,
                     const AppLocalizations& l10n, QWidget* parent = nullptr);

    const PriceKeypadBuffer& buffer() const { return buffer_; }
    QLabel* bufferLabel() const { return shown_; }
    QLabel* moneyLabel() const { return money_; }
    QPushButton* doneButton() const { return done_; }
    PriceKeyGrid* keys() const { return grid_; }

    void press(const QString& key);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void commit();
    void redraw();

    PriceKeypadBuffer buffer_;
    int precision_;
    Format formatMoney_;
    QLabel* shown_;
    QLabel* money_;
    PriceKeyGrid* grid_;
    QPushButton* done_;
};

}  // namespace tillora
