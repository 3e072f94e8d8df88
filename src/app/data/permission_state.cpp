/*
 * Builds permission states and answers whether one grants an action on a resource. A question goes
 * through allowed, which makes the key with permissionKey and hands it to holds; there the form
 * decides first, and the key set is searched only for the keys form.
 */
#include "data/permission_state.h"

namespace tillora {

PermissionState PermissionState::ofKeys(const QStringList& keys)
{
    PermissionState state;
    state.form_ = Form::keys;
    for (const auto& key : keys) {
        if (!state.lookup_.contains(key)) {
            state.lookup_.insert(key);
            state.keys_.append(key);
        }
    }
    return state;
}

PermissionState PermissionState::everything()
{
    PermissionState state;
    state.form_ = Form::everything;
    return state;
}

bool PermissionState::holds(const QString& key) const
{
    switch (form_) {
    case Form::everything:
        return true;
    case Form::keys:
        return lookup_.contains(key);
    case Form::none:
        return false;
    }
    return false;
}

bool PermissionState::operator==(const PermissionState& other) const
{
    // The lists are compared in order, so the same keys listed differently make unequal states.
    // lookup_ needs no comparing, as ofKeys fills it with just the keys in keys_.
    return form_ == other.form_ && keys_ == other.keys_;
}

QString permissionKey(const QString& resource, const QString& action)
{
    // Only the resource is rewritten; a "-" in the action stays: "menu-items" and "view" give
    // "admin.menu_items.view".
    QString name = resource;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QStringLiteral("admin.") + name + QLatin1Char('.') + action;
}

bool allowed(const PermissionState& state, const QString& resource, const QString& action)
{
    return state.holds(permissionKey(resource, action));
}

}  // namespace tillora
