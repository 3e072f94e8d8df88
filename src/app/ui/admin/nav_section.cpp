/*
 * Filters and searches the shared menu table without changing it. Filtering copies pointers to the
 * entries, so navSectionsContain, which compares pointers, still finds a kept entry in the full
 * table.
 */
#include "ui/admin/nav_section.h"

namespace tillora {

bool navPermissionPasses(const std::optional<QString>& permission, const QSet<QString>& keys)
{
    if (!permission)
        return true;
    if (keys.contains(*permission))
        return true;
    // A permission "admin.dashboards." passes with a held "admin.dashboards.view"; without the
    // final dot only an exact match counts.
    if (!permission->endsWith(QLatin1Char('.')))
        return false;
    for (const QString& key : keys) {
        if (key.startsWith(*permission))
            return true;
    }
    return false;
}

NavSections filterNavSections(const NavSections& sections, const std::optional<QSet<QString>>& permissions)
{
    // With no filter or a null table the argument itself is returned, which keeps its identity.
    if (!permissions || !sections)
        return sections;
    auto filtered = std::make_shared<std::vector<NavSection>>();
    for (const NavSection& section : *sections) {
        NavSection kept{section.title, {}};
        for (const NavItemRef& item : section.items) {
            if (navPermissionPasses(item->permission, *permissions))
                kept.items.push_back(item);
        }
        // A section whose entries all failed is dropped, so no bare title is left.
        if (!kept.items.empty())
            filtered->push_back(std::move(kept));
    }
    return filtered;
}

NavItemRef navItemFor(const NavSections& sections, const QString& label)
{
    if (!sections)
        return nullptr;
    for (const NavSection& section : *sections) {
        for (const NavItemRef& item : section.items) {
            if (item->label == label)
                return item;
        }
    }
    return nullptr;
}

bool navSectionsContain(const NavSections& sections, const NavItemRef& entry)
{
    if (!sections || !entry)
        return false;
    for (const NavSection& section : *sections) {
        for (const NavItemRef& item : section.items) {
            if (item == entry)
                return true;
        }
    }
    return false;
}

}  // namespace tillora
