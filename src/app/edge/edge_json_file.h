#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// One of the edge's JSON files as read: missing, there but not readable as
// JSON text (the reason says why), or its value.
struct EdgeJsonFile {
    bool exists = false;
    std::optional<Json> value;
    QString problem;

    static EdgeJsonFile read(const QString& path);
};

// `value` as compact JSON text in UTF-8, written whole through a temporary
// file and a rename. Throws FileError when the file cannot be written.
void writeEdgeJsonFile(const QString& path, const Json& value);

// JSON text for the edge's files and replies; text that is not UTF-8 is
// written with replacement characters rather than failing the write.
QByteArray edgeJsonText(const Json& value);

}  // namespace tillora
