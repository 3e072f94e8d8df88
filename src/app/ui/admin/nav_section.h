#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "state/state.h"

class QWidget;

namespace tillora {

// One entry of the back-office menu table. Immutable once built; the shell
// and the home tiles tell entries apart by identity, so entries are shared.
struct NavItem {
    // The English source text shown through the localisation lookup; also the
    // key by which home tiles find the entry, so unique within the table.
    QString label;
    char16_t icon = 0;  // a glyph of the icon font (ui/widgets/material_icon.h)
    // Makes a new instance of the entry's page each time it is called.
    std::function<QWidget*(state::Container&)> builder;
    bool isHome = false;
    // The key the user must hold to see the entry; none = every signed-in user.
    // A key ending in "." is a prefix key: any held key that begins with it
    // satisfies it.
    std::optional<QString> permission;
};

using NavItemRef = std::shared_ptr<const NavItem>;

// One titled group of entries, in menu order.
struct NavSection {
    QString title;  // English source text, shown through the localisation lookup
    std::vector<NavItemRef> items;
};

// A list of sections, shared so that "the same list" can be told apart from
// an equal new one (the shell's scope redraws its pages only on a new list).
using NavSections = std::shared_ptr<const std::vector<NavSection>>;

// Whether a user holding `keys` may see an entry that asks for `permission`.
bool navPermissionPasses(const std::optional<QString>& permission, const QSet<QString>& keys);

// The sections an entry filter leaves: with no key set (every permission)
// the very list given; with a set, new sections holding only the entries
// that pass, in their order and as the same objects, and no section left
// empty. The input is not changed.
NavSections filterNavSections(const NavSections& sections, const std::optional<QSet<QString>>& permissions);

// The entry labelled exactly `label`, section by section; null when none.
NavItemRef navItemFor(const NavSections& sections, const QString& label);

// Whether `entry` (by identity) is in one of the sections.
bool navSectionsContain(const NavSections& sections, const NavItemRef& entry);

}  // namespace tillora
