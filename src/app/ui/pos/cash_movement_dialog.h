#pragma once

#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/l10n/app_localizations.h"
#include "json/json.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class BusyButton;
class FlowLayout;

// What the cash movement dialog closes with. Notes and reference trimmed;
// blank ones are none.
struct CashMovement {
    double amount = 0.0;
    QString direction;
    std::optional<QString> notes;
    QString reason;
    std::optional<QString> reference;

    bool operator==(const CashMovement&) const = default;
};

// A direction or a reason of the register's configuration: its id as text,
// the name it shows ("name", else the id) and its own colour, if any.
struct CashChoice {
    QString id;
    QString name;
    std::optional<QColor> color;

    bool operator==(const CashChoice&) const = default;
};

// The configuration's "directions", else exactly Cash Out then Cash In.
std::vector<CashChoice> cashDirections(const Json& configuration);
// The configuration's "reasons" of one direction; none when it has none.
std::vector<CashChoice> cashReasons(const Json& configuration, const QString& directionId);
// A direction's own colour, else green for "in" and red for any other.
QColor cashDirectionColor(const CashChoice& direction);
// The amount as typed, trimmed, with "." as the only decimal point; nothing
// when it is no number.
std::optional<double> cashAmountOf(const QString& text);
// The amount's error as an English source text: none while it is blank.
std::optional<QString> cashAmountError(const QString& text);

// A direction of the dialog: its arrow, name, what it does to the drawer,
// and a check when it is the chosen one, tinted in its colour.
class CashDirectionCard : public QAbstractButton {
    Q_OBJECT
public:
    CashDirectionCard(const CashChoice& direction, const AppLocalizations& l10n, QWidget* parent = nullptr);

    const CashChoice& direction() const { return direction_; }
    QColor color() const { return color_; }
    QString nameText() const;
    // "Into the drawer", "Out of the drawer", or empty for other directions.
    QString lineText() const;
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CashChoice direction_;
    QColor color_;
    bool selected_ = false;
    QLabel* mark_;
    QLabel* name_;
    QLabel* line_;
};

// A reason of the chosen direction, in its colour; chosen, it shows a check
// and bold text.
class CashReasonChip : public QAbstractButton {
    Q_OBJECT
public:
    CashReasonChip(const CashChoice& reason, QColor color, QWidget* parent = nullptr);

    const CashChoice& reason() const { return reason_; }
    QColor color() const { return color_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont chipFont() const;

    CashChoice reason_;
    QColor color_;
    bool selected_ = false;
};

// Money into or out of the drawer outside a sale: a direction, a reason, an
// amount and optional reference and notes from the register's configuration.
// It only collects and checks the entry; cash out is confirmed first. It
// closes with the movement, or with nothing on Cancel or a tap outside.
class CashMovementDialog : public Overlay<CashMovement> {
    Q_OBJECT
public:
    CashMovementDialog(const Json& configuration, const AppLocalizations& l10n, QWidget* parent = nullptr);

    const QString& direction() const { return direction_; }
    const std::optional<QString>& reason() const { return reason_; }
    bool isSubmitting() const { return submitting_; }
    // A reason is chosen and the amount reads as at least 1.
    bool isValid() const;
    QColor accentColor() const;
    // The amount's error as shown; empty when none shows.
    QString amountErrorText() const;
    QString currency() const { return currency_; }

    // Chooses a direction: its reasons, no reason chosen.
    void selectDirection(const QString& id);
    void selectReason(const QString& id);
    // Submit: cash out asks first; then the dialog closes with the movement.
    QCoro::Task<> submit();

    const std::vector<CashDirectionCard*>& directionCards() const { return cards_; }
    const std::vector<CashReasonChip*>& reasonChips() const { return chips_; }
    QLabel* noReasonsText() const { return noReasons_; }
    QLineEdit* amountField() const { return amount_; }
    QLineEdit* referenceField() const { return reference_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPushButton* cancelButton() const { return cancel_; }
    BusyButton* submitButton() const { return submit_; }

    bool mayDismiss() const override { return !submitting_; }
    // The window's width less 64, kept between 280 and 440.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showReasons();
    void redraw();
    void refit();
    void setSubmitting(bool submitting);
    CashMovement result() const;
    static QCoro::Task<> runSubmit(QPointer<CashMovementDialog> self);

    Json configuration_;
    AppLocalizations l10n_;
    QString currency_;
    std::vector<CashChoice> directions_;
    QString direction_;
    std::optional<QString> reason_;
    bool submitting_ = false;
    QScrollArea* scroll_;
    QWidget* body_;
    QLabel* wallet_;
    std::vector<CashDirectionCard*> cards_;
    QWidget* chipBox_;
    FlowLayout* chipFlow_;
    std::vector<CashReasonChip*> chips_;
    QLabel* noReasons_;
    QLabel* prefix_;
    QLineEdit* amount_;
    QLabel* amountError_;
    QLineEdit* reference_;
    QPlainTextEdit* notes_;
    QPushButton* cancel_;
    BusyButton* submit_;
};

}  // namespace tillora
