#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tillora {

// What the signed-in user may do: a set of permission keys, every permission
// (a "super_admin" whose role lists no keys), or no set (still loading, or
// nothing known).
class PermissionState {
public:
    enum class Form { keys, everything, none };

    PermissionState() = default;  // no set
    // Keeps the first occurrence of each key, in the order given.
    static PermissionState ofKeys(const QStringList& keys);
    static PermissionState everything();
    static PermissionState none() { return {}; }

    Form form() const { return form_; }
    // In the order the cloud listed them, without repeats.
    const QStringList& keys() const { return keys_; }
    bool holds(const QString& key) const;

    bool operator==(const PermissionState& other) const;

private:
    Form form_ = Form::none;
    QStringList keys_;
    QSet<QString> lookup_;
};

// "admin." + resource with every "-" turned into "_" + "." + action.
QString permissionKey(const QString& resource, const QString& action);

// Whether the state grants `action` on `resource`; false while there is no set.
bool allowed(const PermissionState& state, const QString& resource, const QString& action);

}  // namespace tillora
