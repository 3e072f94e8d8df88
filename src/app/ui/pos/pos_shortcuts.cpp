/*
 * Turns key presses on the register into its commands. readPosShortcutMap reduces the shortcut
 * bindings to the intents known here; PosShortcutHost keeps the latest map and, for a key that
 * reaches it, looks for a bound action that is on. Actions hold resolvers instead of fixed
 * callbacks, so payment and kitchen follow whatever handlers are published at that moment, while
 * the other three start a detached PosActions task. The container is held by plain pointer and has
 * to outlive the actions; the widget is tracked and may go first.
 */
#include "ui/pos/pos_shortcuts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/shortcuts/shortcut_providers.h"
#include "ui/pos/pos_actions.h"
#include "ui/pos/pos_register_handlers.h"

namespace tillora {

std::optional<PosIntent> posIntentOf(const QString& actionId)
{
    static const std::pair<const char*, PosIntent> kTable[] = {
        {"payment.open", PosIntent::payment}, {"drawer.open", PosIntent::drawer},   {"tables.open", PosIntent::tables},
        {"customer.add", PosIntent::customer}, {"kitchen.send", PosIntent::kitchen},
    };
    // The id has to match exactly, case included: "Payment.open" gives no intent.
    for (const auto& [id, intent] : kTable) {
        if (actionId == QLatin1String(id))
            return intent;
    }
    return std::nullopt;
}

namespace detail {

PosShortcutMap readPosShortcutMap(state::Ref& ref)
{
    PosShortcutMap map;
    // Watching, not just reading, is what gets the map rebuilt after a change of bindings. Two
    // combinations for one intent both stay in the list.
    for (const auto& [actionId, combination] : ref.watch(shortcutBindingsProvider).entries()) {
        if (const std::optional<PosIntent> intent = posIntentOf(actionId))
            map.emplace_back(combination, *intent);
    }
    return map;
}

}  // namespace detail

bool posTextInputHasFocus()
{
    // The nearest text field going up from the focused widget decides, so a read-only one answers
    // no without a look at its parents. Spin boxes and editable combo boxes need their own tests
    // because they hold the focus on behalf of their inner line edit.
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            return !line->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
            return !plain->isReadOnly();
        if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
            return !rich->isReadOnly();
        if (qobject_cast<const QAbstractSpinBox*>(widget))
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(widget); combo && combo->isEditable())
            return true;
    }
    return false;
}

bool PosShortcutAction::isEnabled() const
{
    if (posTextInputHasFocus())
        return false;
    return static_cast<bool>(resolver_());
}

bool PosShortcutAction::invoke() const
{
    // A local copy, so the function stays alive while it runs even if the panel publishes a
    // replacement meanwhile.
    const Callback run = resolver_();
    if (!run)
        return false;
    run();
    return true;
}

std::map<PosIntent, PosShortcutAction> posShortcutActions(state::Container& container, QWidget* context)
{
    const std::shared_ptr<PosRegisterHandlers> handlers = container.read(posRegisterHandlersProvider);
    state::Container* app = &container;
    const QPointer<QWidget> owner(context);
    // Each use makes its own PosActions, as a button would.
    const auto command = [app, owner](auto run, const char* tag) -> PosShortcutAction::Resolver {
        // This resolver always yields a callback, so such an action is off only while a text field
        // has the focus. Once the widget is gone, running it does nothing.
        return [app, owner, run, tag]() -> PosShortcutAction::Callback {
            return [app, owner, run, tag] {
                if (owner)
                    runDetached(run(PosActions(*app, owner)), QString::fromLatin1(tag));
            };
        };
    };
    std::map<PosIntent, PosShortcutAction> actions;
    // The published handler is empty while its button is off, which makes the action off too.
    actions.emplace(PosIntent::payment, PosShortcutAction([handlers] { return handlers->pay(); }));
    actions.emplace(PosIntent::kitchen, PosShortcutAction([handlers] { return handlers->kitchen(); }));
    actions.emplace(PosIntent::drawer,
                    command([](const PosActions& actions) { return actions.openDrawer(); }, "register drawer key"));
    actions.emplace(PosIntent::tables,
                    command([](const PosActions& actions) { return actions.openTables(); }, "register tables key"));
    actions.emplace(PosIntent::customer, command([](const PosActions& actions) { return actions.selectCustomer(); },
                                                 "register customer key"));
    return actions;
}

PosShortcutHost::PosShortcutHost(state::Container& container, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), actions_(posShortcutActions(container, this))
{
    setObjectName(QStringLiteral("pos_shortcut_host"));
    setAccessibleName(QStringLiteral("POS shortcuts"));
    // A scope the mouse may put the focus in, which Tab passes over.
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    mapSubscription_ = container.listen(
        posShortcutMapProvider,
        [self = QPointer<PosShortcutHost>(this)](const PosShortcutMap*, const PosShortcutMap& next) {
            if (self)
                self->map_ = next;
        },
        true);
}

const PosShortcutAction* PosShortcutHost::enabledActionFor(const QKeyEvent& event) const
{
    // The first match that is on wins, in binding order. A match that is off does not end the
    // search, so another binding of the same key can still act.
    for (const auto& [combination, intent] : map_) {
        if (!combination.matches(event))
            continue;
        const PosShortcutAction& action = actions_.at(intent);
        if (action.isEnabled())
            return &action;
    }
    return nullptr;
}

void PosShortcutHost::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused part of the register left alone arrive here.
    if (const PosShortcutAction* action = enabledActionFor(*event)) {
        event->accept();
        action->invoke();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PosShortcutHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show takes the focus; showing the host again leaves it where it is.
    if (focused_)
        return;
    focused_ = true;
    setFocus(Qt::OtherFocusReason);
}

}  // namespace tillora
