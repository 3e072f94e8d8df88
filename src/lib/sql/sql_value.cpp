/*
 * Gives a readable text for an SQL value by visiting the variant; a blob shows only its size, so
 * its content stays out of the text.
 */
#include "sql/sql_value.h"

namespace tillora::sql {

QString describeValue(const SqlValue& value)
{
    struct Describe {
        QString operator()(std::monostate) const { return QStringLiteral("NULL"); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return QString::number(v, 'g', 17); }
        QString operator()(const QString& v) const { return u'\'' + v + u'\''; }
        QString operator()(const QByteArray& v) const { return QStringLiteral("<%1 bytes>").arg(v.size()); }
    };
    return std::visit(Describe{}, value);
}

}  // namespace tillora::sql
