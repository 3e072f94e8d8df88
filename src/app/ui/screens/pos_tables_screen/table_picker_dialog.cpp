/*
 * Wraps the table plan in a dialog that ends with a JSON result. The dialog passes itself to the
 * view as picker and as parent, so the view can end it with the chosen table, while the code here
 * builds the header and keeps its texts in the current language. showTablePicker creates the
 * dialog, gives it to the overlay host and returns the host's task.
 */
#include "ui/screens/pos_tables_screen/table_picker_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/pos/pos_tables.h"
#include "ui/admin/list_parts.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/pos_tables_screen/tables_view.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

TablePickerDialog::TablePickerDialog(state::Container& container, QWidget* parent)
    : Overlay<Json>(parent),
      title_(new QLabel),
      refresh_(barIconButton(QStringLiteral("table_picker_refresh"), glyphs::refresh)),
      view_(new TablesView(container, this, this))
{
    setObjectName(QStringLiteral("table_picker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 8);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 0, 8, 0);
    header->setSpacing(10);
    header->addWidget(glyphLabel(glyphs::tableRestaurant, 24, colors::color(colors::primary)));
    title_->setObjectName(QStringLiteral("table_picker_title"));
    TilloraType::brand(20, {.color = colors::color(colors::ink), .weight = 700}).applyTo(title_);
    header->addWidget(title_, 1);
    // Only invalidates the provider; the view listens to it and redraws itself. The container is
    // captured by reference, so it must outlive the dialog.
    connect(refresh_, &QToolButton::clicked, this, [&container] { container.invalidate(posTablesProvider); });
    header->addWidget(refresh_);
    header->addWidget(makeDialogCloseButton(*this, QStringLiteral("table_picker_close")));
    column->addLayout(header);
    column->addWidget(view_, 1);
    retranslate();
}

QSize TablePickerDialog::sizeHint() const
{
    return {760, 600};
}

void TablePickerDialog::changeEvent(QEvent* event)
{
    Overlay<Json>::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void TablePickerDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Select a table")));
    refresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
}

QCoro::Task<std::optional<Json>> showTablePicker(state::Container& container, QWidget* context)
{
    OverlayHost* host = context ? overlayHostFor(context) : nullptr;
    // Without a host the caller gets a task that ends with nullopt, the same result as closing the
    // picker.
    if (!host)
        return []() -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; }();
    auto* dialog = new TablePickerDialog(container, host);
    // The host was the parent during construction only; showDialog receives a widget without a
    // parent.
    dialog->setParent(nullptr);
    return host->showDialog(dialog);
}

}  // namespace tillora
