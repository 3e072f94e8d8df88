/*
 * Carries method calls by channel name to handlers in the same process. A MethodChannel passes its
 * name and the call to the Messenger, which looks up the handler and returns its result directly.
 * invokeMethod() turns that result into a value or an exception, while call() hands it back as it
 * is.
 */
#include "channel/method_channel.h"

namespace tillora {

MethodResult MethodResult::success(Json value)
{
    MethodResult result;
    result.kind_ = Kind::Success;
    result.value_ = std::move(value);
    return result;
}

MethodResult MethodResult::error(QString code, QString message, Json details)
{
    MethodResult result;
    result.kind_ = Kind::Error;
    result.code_ = std::move(code);
    result.message_ = std::move(message);
    result.details_ = std::move(details);
    return result;
}

MethodResult MethodResult::notImplemented()
{
    // A default-constructed result already stands for this kind.
    return MethodResult();
}

// The base class is initialised first, so the what() text is built from the code and message
// before they are moved into the members.
PlatformException::PlatformException(QString code_, QString message_, Json details_)
    : std::runtime_error(("PlatformException(" + code_ + ", " + message_ + ")").toStdString()),
      code(std::move(code_)),
      message(std::move(message_)),
      details(std::move(details_))
{
}

MissingPluginException::MissingPluginException(const QString& channel, const QString& method)
    : std::runtime_error(("No implementation found for method " + method + " on channel " + channel).toStdString())
{
}

void Messenger::setHandler(const QString& channel, Handler handler)
{
    // A channel has one handler: a new one replaces the old, and an empty one removes the
    // registration.
    if (handler)
        handlers_[channel] = std::move(handler);
    else
        handlers_.erase(channel);
}

MethodResult Messenger::send(const QString& channel, const MethodCall& call) const
{
    auto found = handlers_.find(channel);
    // A channel without a handler answers just as a handler that does not know the method can.
    if (found == handlers_.end())
        return MethodResult::notImplemented();
    return found->second(call);
}

MethodChannel::MethodChannel(Messenger& messenger, QString name) : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::setMethodCallHandler(Messenger::Handler handler)
{
    messenger_.setHandler(name_, std::move(handler));
}

MethodResult MethodChannel::call(const QString& method, Json arguments) const
{
    return messenger_.send(name_, MethodCall{method, std::move(arguments)});
}

QCoro::Task<Json> MethodChannel::invokeMethod(QString method, Json arguments) const
{
    // The handler runs to its end here, before invokeMethod() returns, as the task starts at once
    // and nothing in it suspends. A failure is kept in the task and thrown when that is awaited.
    const auto result = call(method, std::move(arguments));
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        co_return result.value();
    case MethodResult::Kind::Error:
        throw PlatformException(result.code(), result.message(), result.details());
    case MethodResult::Kind::NotImplemented:
        break;
    }
    throw MissingPluginException(name_, method);
}

}  // namespace tillora
