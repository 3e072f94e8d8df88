#include "data/printing/receipt_design_provider.h"

#include "async/detached_task.h"
#include "async/next_turn.h"
#include "data/printing/receipt_settings_store.h"

namespace tillora {

ReceiptDesignState ReceiptDesignNotifier::build(state::Ref&)
{
    runDetached(loadStored(weak_from_this()), QStringLiteral("receipt design load"));
    return {};
}

QCoro::Task<> ReceiptDesignNotifier::loadStored(std::weak_ptr<ReceiptDesignNotifier> self)
{
    // The read lands after the first readers have their state, as the build
    // promised; the holder may be gone by then.
    co_await nextTurn();
    const auto stored = co_await ReceiptSettingsStore().load();
    auto notifier = self.lock();
    if (!notifier || notifier->updated_)
        co_return;
    notifier->setState({stored, true});
}

QCoro::Task<> ReceiptDesignNotifier::update(ReceiptDesign design)
{
    updated_ = true;
    setState({design, true});
    co_await ReceiptSettingsStore().save(std::move(design));
}

}  // namespace tillora
