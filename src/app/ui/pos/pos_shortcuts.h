#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "data/shortcuts/key_combination.h"
#include "state/state.h"

class QKeyEvent;

namespace tillora {

// What a register key asks for.
enum class PosIntent {
    payment,   // "payment.open": the pay button's handler
    drawer,    // "drawer.open"
    tables,    // "tables.open"
    customer,  // "customer.add": the customer picker, a customer optional
    kitchen,   // "kitchen.send": the send button's handler
};

// The intent of a shortcut action id; none for ids the register has no use
// for ("receipt.print").
std::optional<PosIntent> posIntentOf(const QString& actionId);

// Key combination → intent, in the bindings' order.
using PosShortcutMap = std::vector<std::pair<KeyCombination, PosIntent>>;

namespace detail {
PosShortcutMap readPosShortcutMap(state::Ref& ref);
}  // namespace detail

// The register's keys, made again whenever the bindings change.
inline const state::Provider<PosShortcutMap> posShortcutMapProvider(detail::readPosShortcutMap,
                                                                    {.name = "posShortcutMapProvider"});

// Whether the keyboard is typing into a text: the focused widget is an
// editable text field or lies inside one. No focus is no.
bool posTextInputHasFocus();

// One intent's action: its resolver gives, at the moment of use, what to run
// now, or nothing (the matching button is off).
class PosShortcutAction {
public:
    using Callback = std::function<void()>;
    using Resolver = std::function<Callback()>;

    explicit PosShortcutAction(Resolver resolver) : resolver_(std::move(resolver)) {}

    // Off while a text field has the focus, else exactly when there is something to run.
    bool isEnabled() const;
    // Resolves again and runs it (not awaited); false when there was nothing.
    bool invoke() const;

private:
    Resolver resolver_;
};

// The actions of each intent for the register in `context`: pay and send
// read the totals panel's published handlers, the others make their own
// PosActions.
std::map<PosIntent, PosShortcutAction> posShortcutActions(state::Container& container, QWidget* context);

// The register's keyboard shortcut host around the selling layout: the
// focus scope "POS shortcuts" (it takes the focus when first shown and is
// passed over by Tab). A key pressed while the focus is within it, that its
// map binds and whose action is on, runs that action; any other key goes
// on to the rest of the screen.
class PosShortcutHost : public QWidget {
    Q_OBJECT
public:
    PosShortcutHost(state::Container& container, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    const PosShortcutMap& shortcutMap() const { return map_; }
    const PosShortcutAction& action(PosIntent intent) const { return actions_.at(intent); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The action a key asks for, when its binding is in the map and its action is on.
    const PosShortcutAction* enabledActionFor(const QKeyEvent& event) const;

    QWidget* content_;
    std::map<PosIntent, PosShortcutAction> actions_;
    PosShortcutMap map_;
    state::Subscription mapSubscription_;
    bool focused_ = false;
};

}  // namespace tillora
