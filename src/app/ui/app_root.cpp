#include "ui/app_root.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/app_keys.h"

namespace tillora {

AppRoot::AppRoot(std::vector<state::Override> overrides, QWidget* parent)
    : QWidget(parent),
      container_(std::make_unique<state::Container>(std::move(overrides))),
      overlays_(new OverlayHost(this))
{
    setObjectName(QStringLiteral("app_root"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(overlays_);

    auto* label = new QLabel(QStringLiteral("Tillora"));
    label->setAlignment(Qt::AlignCenter);
    overlays_->setPage(label);

    tilloraNavigatorKey.bind(overlays_, overlays_);
    tilloraMessengerKey.bind(overlays_->notices(), overlays_->notices());
}

AppRoot::~AppRoot()
{
    tilloraNavigatorKey.unbind(overlays_);
    tilloraMessengerKey.unbind(overlays_->notices());
    // Screens watch the container: they go before it does.
    delete overlays_;
    container_.reset();
}

}  // namespace tillora
