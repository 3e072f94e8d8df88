#include "edge/edge_json_file.h"

#include <QFile>

#include "files/atomic_file.h"
#include "files/file_error.h"

namespace tillora {

EdgeJsonFile EdgeJsonFile::read(const QString& path)
{
    EdgeJsonFile file;
    QFile source(path);
    if (!source.exists())
        return file;
    file.exists = true;
    if (!source.open(QIODevice::ReadOnly)) {
        file.problem = source.errorString();
        return file;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        file.problem = source.errorString();
        return file;
    }
    // The parser refuses bytes that are not UTF-8 inside strings, and any
    // byte above ASCII outside them is not JSON anyway.
    file.value = parseJson(bytes);
    if (!file.value)
        file.problem = QStringLiteral("not JSON text");
    return file;
}

void writeEdgeJsonFile(const QString& path, const Json& value)
{
    if (!writeFileAtomically(path, edgeJsonText(value)))
        throw FileError(path, QStringLiteral("could not be written"));
}

QByteArray edgeJsonText(const Json& value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace tillora
