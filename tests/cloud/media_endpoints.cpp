// The media library: file uploads as multipart form data.
#include "cloud/cloud_endpoints.h"
#include "cloud/multipart_form.h"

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
            if (part.name == QStringLiteral("file") && part.fileName)
                file = &part;
        }
    }
    if (!file) {
        return CloudReply::json(422, Json{{"message", "The file field is required."},
                                          {"errors", {{"file", Json::array({"The file field is required."})}}}});
    }
    const qint64 id = call.state.nextId("media");
    Json media{{"id", id},
               {"file_name", file->fileName->toStdString()},
               {"mime_type", file->contentType.toStdString()},
               {"size", file->data.size()},
               {"url", "/storage/media/" + std::to_string(id) + "/" + file->fileName->toStdString()}};
    call.state.data["media"].push_back(media);
    return CloudReply::json(201, Json{{"body", media}});
}

}  // namespace

void registerMediaEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("POST"), QStringLiteral("media"), uploadMedia);
}

}  // namespace tillora::cloud
