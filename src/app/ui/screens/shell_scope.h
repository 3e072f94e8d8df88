#pragma once

#include <functional>

#include <QWidget>

#include "ui/admin/nav_section.h"

namespace tillora {

// The shell's scope around its page: it carries the filtered menu and the
// shell's select operation to every widget below it. Pages find it with
// maybeOf and follow `changed`, which fires when the filtered list object or
// the select operation is replaced.
class ShellScope : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(const NavItemRef&)>;

    explicit ShellScope(QWidget* parent = nullptr);

    // The nearest scope at or above `widget`; null outside a shell.
    static ShellScope* maybeOf(const QWidget* widget);

    const NavSections& sections() const { return sections_; }
    // The first entry labelled exactly `label`, section by section; null when none.
    NavItemRef itemFor(const QString& label) const;
    void select(const NavItemRef& entry) const;

    // Each fires `changed` when it replaces what the scope held.
    void setSections(NavSections sections);
    void setSelect(Select select);

    // The page shown inside the scope; the scope owns it and deletes the one it replaces.
    void setPage(QWidget* page);
    QWidget* page() const { return page_; }

signals:
    void changed();

private:
    NavSections sections_;
    Select select_;
    QWidget* page_ = nullptr;
};

}  // namespace tillora
