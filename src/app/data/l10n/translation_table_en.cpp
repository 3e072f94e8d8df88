/*
 * Holds the English rows as compile-time string views and hands them out as a span, from which
 * translationsFor builds its English map once. That map serves the English interface and is also
 * the fallback for a key the Arabic map lacks. A key missing here as well is shown as it stands,
 * so without its row the user would read "edge.title" instead of "Tillora Edge". Lookups match the
 * whole key with its case: "price" finds a row, while "Price" finds none and is shown unchanged,
 * which here gives the same text.
 */
#include "data/l10n/translation_table.h"

namespace tillora {

namespace {

// Every key that is not itself its English text: the edge window's keys, the
// short keys of the catalog, product and first-download screens, and three
// English texts that show differently.
constexpr TranslationEntry kEnglish[] = {
    {u"edge.title", u"Tillora Edge"},
    {u"edge.subtitle", u"Restaurant connection point"},
    {u"edge.online", u"Running"},
    {u"edge.offline", u"Not running"},
    {u"edge.degraded", u"Needs attention"},
    {u"edge.online_hint", u"Tablets on this Wi-Fi can reach this computer."},
    {u"edge.offline_hint", u"This computer is not on a network yet, so a tablet cannot reach it. Connect it to the restaurant Wi-Fi and try again."},
    {u"edge.address", u"Address on this network"},
    {u"edge.address_hint", u"Tablets connect to this computer at this address."},
    {u"edge.address_changed", u"This computer's address changed"},
    {u"edge.address_changed_hint", u"Tablets paired before the change may need to be reconnected with a new pairing code. This computer is still the same one — its identity and security fingerprint have not changed."},
    {u"edge.refresh_address", u"Check this computer's address again"},
    {u"edge.pair_title", u"Connect a tablet"},
    {u"edge.pair_hint", u"Scan this from Plattiq"},
    {u"edge.pair_or_code", u"or enter this code"},
    {u"edge.pair_expiry", u"Works once, for a few minutes."},
    {u"edge.pair_button", u"Show pairing code"},
    {u"edge.pair_new", u"New code"},
    {u"edge.pair_copy", u"Copy connection details"},
    {u"edge.pair_copied", u"Copied"},
    {u"edge.devices", u"Connected tablets"},
    {u"edge.devices_none", u"No tablets connected yet."},
    {u"edge.devices_none_hint", u"Use the pairing code above to connect the first one."},
    {u"edge.device_paired", u"Connected"},
    {u"edge.device_revoked", u"Removed"},
    {u"edge.health", u"Status"},
    {u"edge.health_branch", u"Branch"},
    {u"edge.health_register", u"Till"},
    {u"edge.health_pending", u"Orders waiting to send"},
    {u"edge.health_store", u"Orders held here"},
    {u"edge.health_unknown", u"Not available"},
    {u"edge.advanced", u"Technical details"},
    {u"edge.edge_id", u"Edge ID"},
    {u"edge.port", u"Port"},
    {u"edge.fingerprint", u"Security fingerprint"},
    {u"edge.version", u"Version"},
    {u"edge.not_configured", u"Not set up yet"},
    {u"edge.not_configured_hint", u"Sign in on the till and choose a branch to finish setting this up."},
    {u"Dine-in (this item)", u"Dine-in"},
    {u"language", u"Language"},
    {u"english", u"English"},
    {u"arabic", u"العربية"},
    {u"catalog", u"Catalog"},
    {u"products", u"Products"},
    {u"no_products", u"No products yet — sync to load the catalog."},
    {u"add_product", u"Add product"},
    {u"edit_product", u"Edit product"},
    {u"delete_product", u"Delete product"},
    {u"delete_product_confirm", u"Delete this product? It will be removed from the menu."},
    {u"name_en", u"Name (English)"},
    {u"name_ar", u"Name (Arabic)"},
    {u"price", u"Price"},
    {u"Reset price", u"Reset price"},
    {u"Custom price", u"Custom price"},
    {u"sku", u"SKU"},
    {u"optional", u"optional"},
    {u"active", u"Active"},
    {u"save", u"Save"},
    {u"cancel", u"Cancel"},
    {u"preparing_your_pos", u"Preparing your POS"},
    {u"downloading_for_offline", u"Downloading your data so the register works even without internet."},
    {u"step_configuration", u"Configuration"},
    {u"step_menu", u"Menu"},
    {u"step_products", u"Products"},
    {u"step_photos", u"Photos"},
    {u"step_tables", u"Tables"},
    {u"download_complete", u"Done"},
    {u"download_failed", u"Couldn't download your data"},
    {u"download_offline_hint", u"Check your connection and try again. You can continue and it will keep syncing in the background."},
    {u"retry", u"Retry"},
    {u"continue_anyway", u"Continue anyway"},
    {u"delete", u"Delete"},
    {u"add", u"Add"},
    {u"edit", u"Edit"},
    {u"required", u"Required"},
    {u"saved", u"Saved"},
    {u"deleted", u"Deleted"},
    {u"sign_out", u"Sign out"},
    {u"sync_now", u"Sync now"},
    {u"name_en_required", u"English name is required"},
    {u"price_invalid", u"Enter a valid price"},
};

}  // namespace

// The one way to reach the rows from outside, since the array has internal linkage. The span and
// the views in it point to static data, so they stay valid for the whole run and nobody has to
// free them. Each key should appear once: the map keeps only the last of two equal keys, and the
// earlier text would silently be lost.
std::span<const TranslationEntry> englishTranslations()
{
    // The span takes its length from the array type, so a new row needs no count changed
    // elsewhere. It is seen by lookups only from the next build on, because the rows are
    // constants.
    return kEnglish;
}

}  // namespace tillora
