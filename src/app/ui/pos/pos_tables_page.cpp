/*
 * Shows whatever state posTablesProvider is in on one TablePlanView: the failure's text, the plan
 * or the loading ring. The refresh button never touches the view; it invalidates the provider, and
 * new values come back through the subscription made in the constructor.
 */
#include "ui/pos/pos_tables_page.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/pos/pos_tables.h"
#include "ui/admin/list_parts.h"
#include "ui/localization.h"
#include "ui/pos/pos_table_picker.h"
#include "ui/pos/register_error_text.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

QWidget* framed(TablePlanView* plan)
{
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(24, 20, 24, 20);
    column->addWidget(plan);
    return frame;
}

}  // namespace

PosTablesPage::PosTablesPage(state::Container& container, QWidget* parent)
    : PageOverlay(QStringLiteral("Table Viewer"), framed(new TablePlanView), parent), container_(container),
      refresh_(barIconButton(QStringLiteral("pos_tables_refresh"), glyphs::refresh))
{
    setObjectName(QStringLiteral("pos_tables_page"));
    // The framed view was built inside the base class call, before plan_ existed, so it is found
    // again here. This must come before listen(), whose callback draws into it.
    plan_ = content()->findChild<TablePlanView*>();
    refresh_->setToolTip(l10nOf(parent).t(QStringLiteral("Refresh")));
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(posTablesProvider); });
    addBarAction(refresh_);
    tables_ = container_.listen(
        posTablesProvider,
        [self = QPointer<PosTablesPage>(this)](const state::AsyncValue<Json>*, const state::AsyncValue<Json>& next) {
            if (self)
                self->showValue(next);
        },
        true);
}

void PosTablesPage::showValue(const state::AsyncValue<Json>& value)
{
    // Tested first, so an error hides any data the value might also hold.
    if (value.isError()) {
        plan_->showFailure(registerErrorText(value.error(), QStringLiteral("tables page")));
        return;
    }
    if (const Json* plan = value.dataOrNull())
        plan_->showPlan(*plan, {});
    else
        plan_->showLoading();
}

}  // namespace tillora
