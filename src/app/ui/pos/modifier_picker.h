#pragma once

#include <map>
#include <vector>

#include <QAbstractButton>
#include <QString>

#include "json/json.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/widgets/tween.h"

class QPushButton;
class QToolButton;

namespace tillora {

class AppLocalizations;

// One value of an option in the modifier picker: its label and, when it
// costs extra, "+" and its price on a second line. Chosen, it is filled dark.
class ModifierChip : public QAbstractButton {
    Q_OBJECT
public:
    ModifierChip(const QString& label, const QString& priceLine, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    // "+" and the value's price text; empty when it shows none.
    const QString& priceLine() const { return priceLine_; }
    bool isChosen() const { return chosen_; }
    // The look follows over 120 ms.
    void setChosen(bool chosen);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString priceLine_;
    bool chosen_ = false;
    Tween look_;
};

// The modifier picker: every option of a product with its values as chips,
// one value per option. It ends with the choice (option id as text → value
// id) on "Add to order", which is enabled once every required option has a
// value; Cancel, the close button or a tap outside end it with nothing.
class ModifierPicker : public Overlay<Json> {
    Q_OBJECT
public:
    ModifierPicker(const Json& product, const Json& options, const AppLocalizations& l10n, QWidget* parent = nullptr);

    const std::map<QString, qint64>& selection() const { return selection_; }
    bool isComplete() const;
    // Sets the option's value, in place of any earlier one.
    void choose(const QString& optionId, qint64 valueId);

    QString title() const;
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }
    QToolButton* closeButton() const { return close_; }
    // The chip of a value; null when there is none.
    ModifierChip* chip(const QString& optionId, qint64 valueId) const;
    // The badge text under each option's name, in option order.
    QStringList badges() const;

    QSize sizeHint() const override;

private:
    struct Option {
        QString id;
        bool required = false;
        std::vector<std::pair<qint64, ModifierChip*>> chips;
    };

    void redraw();

    QString title_;
    std::vector<Option> options_;
    std::map<QString, qint64> selection_;
    QStringList badges_;
    QPushButton* add_;
    QPushButton* cancel_;
    QToolButton* close_;
    int bodyHeight_ = 0;
};

}  // namespace tillora
