/*
 * Holds the menu and the select callback for the widgets below it, which reach it by walking up
 * their parents, and hosts one page at a time in a layout without margins.
 */
#include "ui/screens/shell_scope.h"

#include <QVBoxLayout>

namespace tillora {

ShellScope::ShellScope(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shell_scope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

ShellScope* ShellScope::maybeOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<ShellScope*>(const_cast<QWidget*>(w)))
            return scope;
    }
    return nullptr;
}

NavItemRef ShellScope::itemFor(const QString& label) const
{
    return navItemFor(sections_, label);
}

void ShellScope::select(const NavItemRef& entry) const
{
    if (select_ && entry)
        select_(entry);
}

void ShellScope::setSections(NavSections sections)
{
    if (sections == sections_)
        return;
    sections_ = std::move(sections);
    emit changed();
}

void ShellScope::setSelect(Select select)
{
    select_ = std::move(select);
    emit changed();
}

// The same page again must return early, or it would be deleted and then shown. The old page is
// deleted at once, so don't call this from code still running in it. Null leaves the scope empty.
void ShellScope::setPage(QWidget* page)
{
    if (page == page_)
        return;
    if (page_) {
        layout()->removeWidget(page_);
        delete page_;
    }
    page_ = page;
    if (page_)
        layout()->addWidget(page_);
}

}  // namespace tillora
