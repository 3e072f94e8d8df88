// The media library: file uploads as multipart form data.
#include "cloud/cloud_endpoints.h"
#include "cloud/multipart_form.h"

#include <QUrl>

namespace tillora::cloud {

namespace {

CloudReply uploadMedia(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto contentType = call.request.header("Content-Type").value_or(QString());
    const auto parts = parseMultipartForm(contentType.toUtf8(), call.request.body);
    const FormPart* file = nullptr;
    if (parts) {
        for (const auto& part : *parts) {
            // A "file" field sent without a file name does not count as an upload. The loop runs
            // on after a match, so the last of several files is the one kept.
            if (part.name == QStringLiteral("file") && part.fileName)
                file = &part;
        }
    }
    if (!file) {
        return CloudReply::json(422, Json{{"message", "The file field is required."},
                                          {"errors", {{"file", Json::array({"The file field is required."})}}}});
    }
    // The number is drawn only after the form has passed, so a refused upload uses none up.
    const qint64 id = call.state.nextId("media");
    // An absolute address on this cloud, as the real one gives its storage's.
    const std::string origin =
        "http://" + call.request.header("Host").value_or(QStringLiteral("127.0.0.1")).toStdString();
    // The file name is percent-encoded to stay one path segment: "a b.png" with id 7 ends the
    // address in "/storage/media/7/a%20b.png", and a slash in the name becomes "%2F".
    Json media{{"id", id},
               {"file_name", file->fileName->toStdString()},
               {"mime_type", file->contentType.toStdString()},
               {"size", file->data.size()},
               {"url", origin + "/storage/media/" + std::to_string(id) + "/" +
                           QString::fromUtf8(QUrl::toPercentEncoding(*file->fileName)).toStdString()}};
    call.state.data["media"].push_back(media);
    // The bytes are kept as base64 because a JSON string has to be valid text. The key is the id
    // in decimal, the form storedMedia gets from the path.
    call.state.data["media_files"][std::to_string(id)] = file->data.toBase64().toStdString();
    return CloudReply::json(201, Json{{"body", media}});
}

// The stored file of an upload, with the type it was sent as.
CloudReply storedMedia(CloudCall& call)
{
    const std::string id = call.param(QStringLiteral("id")).toStdString();
    const Json& files = jsonMember(call.state.data, "media_files");
    // The id alone picks the file; the name in the path is not compared with the stored one.
    if (!files.is_object() || !files.contains(id))
        return CloudReply::json(404, Json{{"message", "Not found."}});
    std::string type = "application/octet-stream";
    for (const auto& record : call.state.data.value("media", Json::array())) {
        // Dumping a numeric id gives bare digits, so 7 matches the path's "7". Without a matching
        // record the general binary type stands.
        if (record.value("id", Json()).dump() == id)
            type = record.value("mime_type", type);
    }
    return CloudReply::text(200, QByteArray::fromBase64(QByteArray::fromStdString(files[id].get<std::string>())),
                            QByteArray::fromStdString(type));
}

}  // namespace

void registerMediaEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("POST"), QStringLiteral("media"), uploadMedia);
    // This path has to keep the shape of the "url" that uploadMedia builds, or the addresses it
    // hands out lead nowhere.
    routes.add(QStringLiteral("GET"), QStringLiteral("/storage/media/{id}/{name}"), storedMedia);
}

}  // namespace tillora::cloud
