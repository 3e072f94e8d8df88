#pragma once

#include <QStringList>

#include "ui/overlay/overlay_panel.h"

namespace tillora {

// A titled list of options, one tap each; ends with the index of the option
// tapped. A click beside it or Escape ends it without one.
class ChoiceDialog : public Overlay<int> {
    Q_OBJECT
public:
    // `title` and `labels` are shown as given (already translated).
    ChoiceDialog(const QString& title, const QStringList& labels, QWidget* parent = nullptr);
};

}  // namespace tillora
