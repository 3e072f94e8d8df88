#pragma once

#include <QPushButton>

#include "state/state.h"

namespace tillora {

// The language bar's button: the current language by its own name; pressing
// it opens the language dialog.
class LanguageToggle : public QPushButton {
    Q_OBJECT
public:
    explicit LanguageToggle(state::Container& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    state::Container& container_;
    state::Subscription localeSubscription_;
};

}  // namespace tillora
