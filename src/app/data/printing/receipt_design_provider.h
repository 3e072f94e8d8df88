#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "data/printing/receipt_design.h"
#include "state/state.h"

namespace tillora {

struct ReceiptDesignState {
    ReceiptDesign design;
    // False until the stored design (or a change made since) is held; the
    // receipt designer edits only from then on, so it never shows the
    // defaults as if they were the device's design.
    bool held = false;
    friend bool operator==(const ReceiptDesignState&, const ReceiptDesignState&) = default;
};

// The device's receipt design for the whole run. The first read gives the
// defaults at once and starts reading the file; the stored design replaces
// them when it arrives, unless an update came first: the cashier's change
// wins over the late read.
class ReceiptDesignNotifier : public state::Notifier<ReceiptDesignState>,
                              public std::enable_shared_from_this<ReceiptDesignNotifier> {
public:
    ReceiptDesignState build(state::Ref& ref) override;

    // Readers see `design` at once; then it is written to the file.
    QCoro::Task<> update(ReceiptDesign design);

private:
    static QCoro::Task<> loadStored(std::weak_ptr<ReceiptDesignNotifier> self);

    bool updated_ = false;
};

inline const state::NotifierProvider<ReceiptDesignNotifier> receiptDesignProvider({},
                                                                                  {.name = "receiptDesignProvider"});

}  // namespace tillora
