/*
 * Wraps the tables view in a titled page and adds a refresh button whose click invalidates the
 * plan's provider; the screen itself keeps no table data.
 */
#include "ui/screens/pos_tables_screen/pos_tables_screen.h"

#include <QEvent>
#include <QToolButton>

#include "data/l10n/app_localizations.h"
#include "data/pos/pos_tables.h"
#include "ui/admin/list_parts.h"
#include "ui/localization.h"
#include "ui/screens/pos_tables_screen/tables_view.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

// The base class is built first, so content() can already hand back the TablesView made in its
// arguments.
PosTablesScreen::PosTablesScreen(state::Container& container, QWidget* parent)
    : PageOverlay(QStringLiteral("Table Viewer"), new TablesView(container, nullptr), parent),
      view_(qobject_cast<TablesView*>(content())),
      refresh_(barIconButton(QStringLiteral("pos_tables_refresh"), glyphs::refresh))
{
    setObjectName(QStringLiteral("pos_tables_screen"));
    refresh_->setToolTip(l10nOf(parent).t(QStringLiteral("Refresh")));
    connect(refresh_, &QToolButton::clicked, this, [&container] { container.invalidate(posTablesProvider); });
    addBarAction(refresh_);
}

void PosTablesScreen::changeEvent(QEvent* event)
{
    // The base class handles the event first; the tooltip is plain translated text, so a new
    // language needs it set again.
    PageOverlay::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        refresh_->setToolTip(l10nOf(this).t(QStringLiteral("Refresh")));
}

}  // namespace tillora
