/*
 * Shows a title and a detail on a plain page inside a widget that owns its own state container,
 * and takes the two down in a fixed order.
 */
#include "ui/role_page.h"

#include <QVBoxLayout>

#include "ui/widgets/plain_page.h"

namespace tillora {

RolePage::RolePage(const QString& role, const QString& detail, std::vector<state::Override> overrides,
                   QWidget* parent)
    : QWidget(parent), container_(std::make_unique<state::Container>(std::move(overrides)))
{
    setObjectName(QStringLiteral("role_page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlainPage(role, detail));
}

// Left to the base class, the children would be deleted after the member container_ was already
// gone.
RolePage::~RolePage()
{
    // Pages watch the container: children go before it does.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    container_.reset();
}

}  // namespace tillora
