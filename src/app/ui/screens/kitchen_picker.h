#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "data/printing/kitchen.h"
#include "state/state.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace tillora {

class ProgressRing;

// The printer editor's choice of the back-office kitchen a kitchen printer
// serves. It watches the kitchens (loaded on first show, kept after): a
// spinner while they load, a message and a refresh when they fail or there
// are none, else a drop-down of them by name with a refresh beside it and a
// line on what the choice prints. The refresh fetches them again.
class KitchenPicker : public QWidget {
    Q_OBJECT
public:
    enum class Look { loading, failed, empty, loaded };

    KitchenPicker(state::Container& container, std::function<void(const Kitchen&)> onChoose,
                  QWidget* parent = nullptr);

    // The editor's kitchen and whether it holds categories.
    void setSelection(std::optional<QString> kitchenId, bool hasCategories);

    Look look() const { return look_; }
    QComboBox* combo() const { return combo_; }
    QToolButton* refreshButton() const { return refresh_; }
    // The line shown now under the drop-down, or beside the refresh for a
    // failure or no kitchens; empty when none shows.
    QString noteText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();

    state::Container& container_;
    std::function<void(const Kitchen&)> onChoose_;
    state::Subscription subscription_;
    std::vector<Kitchen> kitchens_;
    std::optional<QString> kitchenId_;
    bool hasCategories_ = false;
    Look look_ = Look::loading;

    ProgressRing* spinner_;
    QComboBox* combo_;
    QToolButton* refresh_;
    QLabel* problem_;      // failed, none configured
    QLabel* allItems_;     // chosen, without categories
    QWidget* warning_;     // none chosen
    QLabel* warningText_;
};

}  // namespace tillora
