#pragma once

#include <functional>
#include <map>
#include <stdexcept>

#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"

namespace tillora {

struct MethodCall {
    QString method;
    Json arguments;
};

// One answer to a call: a value, an error (code, message, details), or "not
// implemented" for a method the other side does not know.
class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(Json value = nullptr);
    static MethodResult error(QString code, QString message = {}, Json details = nullptr);
    static MethodResult notImplemented();

    Kind kind() const { return kind_; }
    const Json& value() const { return value_; }
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    const Json& details() const { return details_; }

private:
    Kind kind_ = Kind::NotImplemented;
    Json value_;
    QString code_;
    QString message_;
    Json details_;
};

// The error answer of a call, as the calling side sees it.
class PlatformException : public std::runtime_error {
public:
    PlatformException(QString code, QString message, Json details);
    QString code;
    QString message;
    Json details;
};

// The other side has no handler for this channel or method.
class MissingPluginException : public std::runtime_error {
public:
    MissingPluginException(const QString& channel, const QString& method);
};

// Carries calls between the host process side and the application in one
// process. The host makes it and hands it to the application; each side
// answers the channels it owns.
class Messenger {
public:
    using Handler = std::function<MethodResult(const MethodCall&)>;

    void setHandler(const QString& channel, Handler handler);
    // Not implemented when nothing handles the channel.
    MethodResult send(const QString& channel, const MethodCall& call) const;

private:
    std::map<QString, Handler> handlers_;
};

// A named channel on a messenger.
class MethodChannel {
public:
    MethodChannel(Messenger& messenger, QString name);

    const QString& name() const { return name_; }
    void setMethodCallHandler(Messenger::Handler handler);

    // The success value; throws PlatformException or MissingPluginException.
    QCoro::Task<Json> invokeMethod(QString method, Json arguments = nullptr) const;
    MethodResult call(const QString& method, Json arguments = nullptr) const;

private:
    Messenger& messenger_;
    QString name_;
};

}  // namespace tillora
