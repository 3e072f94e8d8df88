/*
 * Keeps the last published pair of handlers; the owner pointer is only compared, never
 * dereferenced, so it serves purely as an identity.
 */
#include "ui/pos/pos_register_handlers.h"

namespace tillora {

void PosRegisterHandlers::publish(const void* owner, Handler pay, Handler kitchen)
{
    owner_ = owner;
    pay_ = std::move(pay);
    kitchen_ = std::move(kitchen);
}

void PosRegisterHandlers::release(const void* owner)
{
    if (owner != owner_)
        return;
    owner_ = nullptr;
    pay_ = nullptr;
    kitchen_ = nullptr;
}

}  // namespace tillora
