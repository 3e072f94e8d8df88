/*
 * Chooses the till's screen by a chain of early returns over watched providers. buildRootRoute
 * checks the restaurant, the token and the lock, then hands over to branchGate, which passes a
 * settled branch, or none, to downloadGate. A provider is watched only once the checks before it
 * have passed, so the order of the checks decides both which screen wins and what the route
 * depends on.
 */
#include "data/root_route.h"

#include "data/app_lock.h"
#include "data/available_branches.h"
#include "data/branch_store.h"
#include "data/sync/auth_token.h"
#include "data/sync/initial_download_store.h"
#include "data/tenant_store.h"

namespace tillora {

namespace {

RootRoute downloadGate(state::Ref& ref, std::optional<qint64> branchId)
{
    const auto done = ref.watch(initialDownloadDoneProvider(branchId));
    if (done.isLoading())
        return {RootPage::waiting};
    // The error test comes first, so the data is dereferenced only for a result that is neither
    // loading nor failed.
    if (done.isError() || *done.dataOrNull())
        return {RootPage::shell, branchId};
    return {RootPage::firstDownload, branchId};
}

RootRoute branchGate(state::Ref& ref)
{
    if (const auto branch = ref.watch(selectedBranchProvider))
        return downloadGate(ref, branch);
    const auto branches = ref.watch(availableBranchesProvider);
    if (branches.isLoading())
        return {RootPage::waiting};
    // A single branch is not chosen for the user, and a list that can't be
    // loaded lets the till go on without one.
    if (branches.isError() || branches.dataOrNull()->size() < 2)
        return downloadGate(ref, std::nullopt);
    return {RootPage::branchPicker, std::nullopt, *branches.dataOrNull()};
}

}  // namespace

QString rootPageName(RootPage page)
{
    switch (page) {
    case RootPage::tenantPicker:
        return QStringLiteral("tenantPicker");
    case RootPage::login:
        return QStringLiteral("login");
    case RootPage::lock:
        return QStringLiteral("lock");
    case RootPage::waiting:
        return QStringLiteral("waiting");
    case RootPage::branchPicker:
        return QStringLiteral("branchPicker");
    case RootPage::firstDownload:
        return QStringLiteral("firstDownload");
    case RootPage::shell:
        return QStringLiteral("shell");
    }
    // Reached only by a value outside the enumerators; without a default label a compiler can
    // still warn about a missing case.
    return {};
}

// Examples: the shell for branch 7 gives "shell(7)", the shell without a branch "shell(no
// branch)", and a picker over three branches "branchPicker(3 branches)".
QString RootRoute::toString() const
{
    QString text = rootPageName(page);
    if (page == RootPage::firstDownload || page == RootPage::shell)
        text += branchId ? QStringLiteral("(%1)").arg(*branchId) : QStringLiteral("(no branch)");
    if (page == RootPage::branchPicker)
        text += QStringLiteral("(%1 branches)").arg(branches.size());
    return text;
}

RootRoute buildRootRoute(state::Ref& ref)
{
    if (!ref.watch(tenantSlugProvider))
        return {RootPage::tenantPicker};
    if (!ref.watch(authTokenProvider))
        return {RootPage::login};
    if (ref.watch(appLockedProvider))
        return {RootPage::lock};
    return branchGate(ref);
}

}  // namespace tillora
