#pragma once

#include <QWidget>

#include "json/json.h"
#include "state/state.h"

class QLabel;
class QVBoxLayout;

namespace tillora {

class OverlayHost;

// Asks the signed-in cashier which branch the till works for. A tap on a
// branch saves it; the root then moves on by itself, so the list is all the
// screen offers.
class BranchPickerScreen : public QWidget {
    Q_OBJECT
public:
    // `branches`: the branch objects as the till configuration lists them.
    BranchPickerScreen(state::Container& container, OverlayHost& overlays, Json branches, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void choose(const Json& branch);
    void retranslate();
    void rebuildRows();

    state::Container& container_;
    Json branches_;
    QLabel* title_;
    QLabel* subtitle_;
    QVBoxLayout* rows_;
};

}  // namespace tillora
