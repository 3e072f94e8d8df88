#include "ui/app_root.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tillora {

AppRoot::AppRoot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("app_root"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Tillora"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

}  // namespace tillora
