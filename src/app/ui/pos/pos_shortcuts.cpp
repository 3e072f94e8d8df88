#include "ui/pos/pos_shortcuts.h"

#include <QVBoxLayout>

namespace tillora {

PosShortcutHost::PosShortcutHost(QWidget* content, QWidget* parent) : QWidget(parent), content_(content)
{
    setObjectName(QStringLiteral("pos_shortcut_host"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

}  // namespace tillora
