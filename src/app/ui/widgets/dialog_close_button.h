#pragma once

#include <QString>

class QToolButton;

namespace tillora {

class OverlayPanel;

// The close button of a dialog's header: a 44 px target with the tinted
// close icon that dismisses `panel` without a result.
QToolButton* makeDialogCloseButton(OverlayPanel& panel, const QString& objectName);

}  // namespace tillora
