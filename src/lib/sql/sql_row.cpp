/*
 * Looks up a row's values by column name, and copies a column out of SQLite's buffer so that it
 * outlives the current row.
 */
#include "sql/sql_row.h"

#include "sql/sql_error.h"

namespace tillora::sql {

const SqlValue& SqlRow::value(const QString& column) const
{
    const auto found = columns_->index.constFind(column);
    if (found == columns_->index.cend())
        throw SqlReadError(QStringLiteral("the result has no column \"%1\"").arg(column));
    return values_[static_cast<std::size_t>(*found)];
}

SqlValue SqlColumnView::toValue() const
{
    switch (kind) {
    case Kind::integer: return integer;
    case Kind::real: return real;
    // The explicit size keeps zero bytes inside a text or blob from cutting it short.
    case Kind::text: return QString::fromUtf8(data, size);
    case Kind::blob: return QByteArray(data, size);
    case Kind::null: break;
    }
    return std::monostate{};
}

}  // namespace tillora::sql
