#include "ui/pos/pos_actions.h"

#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_selected_table.h"
#include "ui/app_keys.h"
#include "ui/cart/cart_controller.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/customer_picker_dialog.h"
#include "ui/widgets/confirm_dialog.h"

namespace tillora {

PosActions::PosActions(state::Container& container, QWidget* context)
    : container_(&container), weak_(container.weak()), context_(context)
{
}

void PosActions::snack(const QString& text, NoticeTone tone) const
{
    if (!context_ || !context_->isVisible())
        return;
    if (OverlayHost* host = overlayHostFor(context_))
        host->notices()->showNotice({text, tone});
}

QCoro::Task<bool> PosActions::hold() const
{
    return runHold(*this);
}

QCoro::Task<bool> PosActions::runHold(PosActions self)
{
    const PosState* state = self.container_->read(posControllerProvider).dataOrNull();
    if (!state || !state->cartMap().hasLines())
        co_return false;
    const AppLocalizations l10n = l10nOf(self.context_);
    const std::optional<Json> table = self.container_->read(posSelectedTableProvider);
    QString name;
    if (const Json* customer = state->customer(); customer && !jsonText(jsonMember(*customer, "name")).isEmpty())
        name = jsonText(jsonMember(*customer, "name"));
    else if (table)
        name = l10n.t(QStringLiteral("Table")) + QLatin1Char(' ') + jsonText(jsonMember(*table, "name"));
    else
        name = l10n.t(QStringLiteral("Walk-in"));
    const QString orderType = self.container_->read(posOrderTypeProvider);
    QCoro::Task<bool> parking = self.container_->notifier(posControllerProvider)->hold(name, orderType, table);
    const bool parked = co_await std::move(parking);
    // The register says "held" only for a cart that really was parked.
    if (!parked || !self.weak_)
        co_return false;
    self.container_->notifier(posOrderTypeProvider)->set(QStringLiteral("takeaway"));
    self.container_->notifier(posSelectedTableProvider)->clear();
    self.snack(QStringLiteral("Order held \u2014 resume it from \u201CHeld Orders\u201D"), NoticeTone::neutral);
    co_return true;
}

QCoro::Task<> PosActions::clearCart() const
{
    return runClear(*this);
}

QCoro::Task<> PosActions::runClear(PosActions self)
{
    const PosState* state = self.container_->read(posControllerProvider).dataOrNull();
    if (state && state->cartMap().hasLines()) {
        OverlayHost* host = self.context_ ? overlayHostFor(self.context_) : nullptr;
        if (!host)
            co_return;
        const AppLocalizations l10n = l10nOf(self.context_);
        QCoro::Task<bool> asking = confirm(*host, {.title = l10n.t(QStringLiteral("Clear this order?")),
                                                   .message = l10n.t(QStringLiteral("Everything rung up so far will be removed.")),
                                                   .cancel = l10n.t(QStringLiteral("Cancel")),
                                                   .confirm = l10n.t(QStringLiteral("Clear the order")),
                                                   .objectName = QStringLiteral("clear_order_confirm"),
                                                   .destructive = true});
        const bool yes = co_await std::move(asking);
        if (!yes || !self.weak_)
            co_return;
    }
    QCoro::Task<> clearing = self.container_->notifier(posControllerProvider)->clearCart();
    co_await std::move(clearing);
}

QCoro::Task<> PosActions::setOrderType(QString type) const
{
    return runSetOrderType(*this, std::move(type));
}

QCoro::Task<> PosActions::runSetOrderType(PosActions self, QString type)
{
    // Dine-in would ask for a table here; until the table picker comes with
    // the checkout it is chosen without one, as offline after a cancelled pick.
    self.container_->notifier(posSelectedTableProvider)->clear();
    self.container_->notifier(posOrderTypeProvider)->set(type);
    QCoro::Task<> setting = self.container_->notifier(posControllerProvider)->setOrderType(type);
    co_await std::move(setting);
}

void PosActions::cancelEdit() const
{
    container_->notifier(posControllerProvider)->cancelEdit();
    container_->notifier(posOrderTypeProvider)->set(QStringLiteral("takeaway"));
    container_->notifier(posSelectedTableProvider)->clear();
}

QCoro::Task<std::optional<Json>> PosActions::selectCustomer(bool requireCustomer) const
{
    return runSelectCustomer(*this, requireCustomer);
}

QCoro::Task<std::optional<Json>> PosActions::runSelectCustomer(PosActions self, bool requireCustomer)
{
    if (!self.context_ || !self.weak_)
        co_return std::nullopt;
    const PosState* state = self.container_->read(posControllerProvider).valueOrNull();
    const QString countryCode =
        state && state->config ? jsonText(jsonMember(*state->config, "country_code")) : QString();
    QCoro::Task<std::optional<Json>> picking =
        showCustomerPicker(*self.container_, self.context_, countryCode, requireCustomer);
    co_return co_await std::move(picking);
}

// The checkout fills these: the tables and orders pages, the drawer kick.
QCoro::Task<> PosActions::openTables() const
{
    co_return;
}

QCoro::Task<> PosActions::openOrders() const
{
    co_return;
}

QCoro::Task<> PosActions::openDrawer() const
{
    co_return;
}

}  // namespace tillora
