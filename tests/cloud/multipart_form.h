#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

namespace tillora::cloud {

// One part of a multipart/form-data body.
struct FormPart {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray data;
};

// Splits a multipart/form-data body by the boundary named in `contentType`;
// nothing when the type or the framing is wrong.
std::optional<QList<FormPart>> parseMultipartForm(const QByteArray& contentType, const QByteArray& body);

}  // namespace tillora::cloud
