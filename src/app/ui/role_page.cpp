#include "ui/role_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/tillora_type.h"

namespace tillora {

RolePage::RolePage(const QString& role, const QString& detail, std::vector<state::Override> overrides,
                   QWidget* parent)
    : QWidget(parent), container_(std::make_unique<state::Container>(std::move(overrides)))
{
    setObjectName(QStringLiteral("role_page"));
    setProperty("tilloraRole", QStringLiteral("page"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* title = new QLabel(role);
    title->setObjectName(QStringLiteral("role_page_title"));
    title->setAlignment(Qt::AlignCenter);
    TilloraType::brand(22).applyTo(title);
    layout->addWidget(title);
    auto* line = new QLabel(detail);
    line->setObjectName(QStringLiteral("role_page_detail"));
    line->setAlignment(Qt::AlignCenter);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(line);
    layout->addStretch();
}

RolePage::~RolePage()
{
    // Pages watch the container: children go before it does.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    container_.reset();
}

}  // namespace tillora
