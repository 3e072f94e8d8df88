#include "data/sync/connectivity.h"

#include <QMetaObject>
#include <QObject>

namespace tillora {

bool isOnline(const QStringList& kinds)
{
    for (const auto& kind : kinds) {
        if (kind != QStringLiteral("none"))
            return true;
    }
    return false;
}

namespace detail {

std::shared_ptr<platform::LinkState> systemLinkState(state::Ref&)
{
    return platform::makeSystemLinkState();
}

void connectLink(state::Ref& ref, state::StreamSink<bool> sink)
{
    auto link = ref.watch(linkStateProvider);
    auto context = std::make_shared<QObject>();
    QObject::connect(link.get(), &platform::LinkState::linksChanged, context.get(),
                     [sink](const QStringList& kinds) { sink.add(isOnline(kinds)); });
    // The first value comes on the next turn of the event loop, so that
    // listeners installed together with this holder see the loading → first
    // value change (the automatic sync relies on it).
    QMetaObject::invokeMethod(
        context.get(), [sink, link] { sink.add(isOnline(link->check())); }, Qt::QueuedConnection);
    ref.onDispose([context]() mutable { context.reset(); });
}

}  // namespace detail

}  // namespace tillora
