/*
 * Builds a line edit that reports its text trimmed and in lower case, and only when that form
 * differs from the last one reported.
 */
#include "ui/pos/product_search.h"

#include <QLineEdit>

#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

QLineEdit* makeProductSearch(const QString& objectName, QWidget* owner, std::function<void(const QString&)> changed)
{
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->addAction(glyphIcon(glyphs::search, colors::color(colors::muted)), QLineEdit::LeadingPosition);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
    field->setClearButtonEnabled(true);
    // With `owner` as context, the connection ends when the owner is destroyed. `last` starts
    // empty, so leading spaces alone report nothing, and going from "Tea" to "tea " is no new
    // query.
    QObject::connect(field, &QLineEdit::textChanged, owner,
                     [changed = std::move(changed), last = QString()](const QString& text) mutable {
                         const QString query = text.trimmed().toLower();
                         if (query == last)
                             return;
                         last = query;
                         changed(query);
                     });
    return field;
}

}  // namespace tillora
