/*
 * Shows the current interface language on a text button and opens the language dialog on a click.
 * The dialog's result is not read here: the label follows the locale subscription, which calls
 * refresh(). A locale change event of the widget takes the same path, so text and tooltip are set
 * in one place.
 */
#include "ui/widgets/language_toggle.h"

#include <algorithm>

#include <QEvent>
#include <QPointer>

#include "async/detached_task.h"
#include "data/locale_store.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/language_dialog.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

QCoro::Task<> openLanguageDialog(state::Container* container, QPointer<QWidget> context)
{
    // The button is held weakly, so one destroyed before the task starts ends it here.
    if (!context)
        co_return;
    // The choice itself is applied by the dialog; nothing to do with it here.
    co_await showLanguageDialog(*container, context);
}

}  // namespace

LanguageToggle::LanguageToggle(state::Container& container, QWidget* parent)
    : QPushButton(parent), container_(container)
{
    setObjectName(QStringLiteral("language_toggle"));
    setProperty("variant", QStringLiteral("text"));
    setProperty("tone", QStringLiteral("ink"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    setIcon(QIcon(tintedIcon(assetIcon(QStringLiteral("translate")), 17, colors::color(colors::ink), 2.0)));
    setIconSize(QSize(17, 17));
    TilloraType::brand(14, {.color = colors::color(colors::ink), .weight = 500}).applyTo(this);
    connect(this, &QPushButton::clicked, this, [this] {
        runDetached(openLanguageDialog(&container_, QPointer<QWidget>(this)), QStringLiteral("language-dialog"));
    });
    localeSubscription_ = container_.listen(localeProvider, [this](const QString*, const QString&) {
        refresh();
    });
    refresh();
}

void LanguageToggle::refresh()
{
    const QString current = interfaceLanguageCode(container_);
    const auto& options = languageOptions();
    auto shown = std::find_if(options.begin(), options.end(), [&](const LanguageOption& o) { return o.code == current; });
    // A code outside the table, say "fr", takes the first entry; the table must not be empty,
    // because the iterator is dereferenced below.
    if (shown == options.end())
        shown = options.begin();  // English
    setText(shown->native);
    setToolTip(l10nOf(this).t(QStringLiteral("Language")));
}

void LanguageToggle::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        refresh();
    QPushButton::changeEvent(event);
}

}  // namespace tillora
