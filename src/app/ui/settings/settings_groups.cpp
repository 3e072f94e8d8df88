/*
 * Decides which cards a settings tab shows and which keys go on each. A fixed table holds the
 * known groups of each tab. planSettingsCards compares it with the values received, keeps the keys
 * that are present and gathers the remaining ones in a last card, so every key received has a
 * place. The resulting plan carries each group's condition along, and dimmedFor tests it against
 * whatever values it is given.
 */
#include "ui/settings/settings_groups.h"

#include <map>
#include <set>

#include "ui/settings/settings_rules.h"
#include "ui/settings/settings_tabs.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {


QStringList keys(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

// Built on the first call and kept until the program ends, so settingsGroupsOf can hand out
// references into it.
const std::map<QString, std::vector<SettingsGroup>>& groupTable()
{
    // An entry lists title, description, rows, glyph, then switch key, condition key and condition
    // value; trailing ones left out stay unset. Each keys(...) is one row. "Automatic updates"
    // names the same key as switch and condition, so its own switch governs its rows. "SMTP
    // server" has no switch and depends on mail_mailer being "smtp".
    static const std::map<QString, std::vector<SettingsGroup>> table{
        {QStringLiteral("general"),
         {
             {QStringLiteral("Region & country"),
              QStringLiteral("Where this business operates, and the country used by default."),
              {keys({"supported_countries"}), keys({"default_country"})}, glyphs::publicGlobe},
             {QStringLiteral("Language"),
              QStringLiteral("The languages staff can switch between, and the one the app opens in."),
              {keys({"supported_locales"}), keys({"default_locale"})}, glyphs::translate},
             {QStringLiteral("Date & time"),
              QStringLiteral("Timezone, how dates and times are written, and where the week starts."),
              {keys({"default_timezone"}), keys({"default_date_format", "default_time_format"}),
               keys({"start_of_week", "end_of_week"})},
              glyphs::schedule},
         }},
        {QStringLiteral("application"),
         {
             {QStringLiteral("Application name"),
              QStringLiteral("Shown in the app header, on receipts and in email sent to customers."),
              {keys({"app_name"})}, glyphs::badge},
         }},
        {QStringLiteral("currency"),
         {
             {QStringLiteral("Currency"), QStringLiteral("The currencies you accept and how money is written."),
              {keys({"supported_currencies"}), keys({"default_currency", "currency_precision"})}, glyphs::payments},
             {QStringLiteral("Exchange rate service"),
              QStringLiteral("The provider used to convert between currencies. Keys are stored on the server."),
              {keys({"currency_rate_exchange_service"}), keys({"fixer_access_key"}), keys({"forge_api_key"}),
               keys({"currency_data_feed_api_key"})},
              glyphs::swapHoriz},
             {QStringLiteral("Automatic updates"), QStringLiteral("Refresh exchange rates on a schedule instead of by hand."),
              {keys({"auto_refresh_currency_rate_frequency"})}, glyphs::autorenew,
              QStringLiteral("auto_refresh_currency_rates"), QStringLiteral("auto_refresh_currency_rates")},
         }},
        {QStringLiteral("kitchen"),
         {
             {QStringLiteral("Automatic refresh"),
              QStringLiteral("How the kitchen screen picks up new orders without anyone touching it."),
              {keys({"auto_refresh_mode", "auto_refresh_interval"})}, glyphs::autorenew,
              QStringLiteral("auto_refresh_enabled"), QStringLiteral("auto_refresh_enabled")},
             {QStringLiteral("Pause when idle"),
              QStringLiteral("Stop refreshing when nobody has touched the kitchen screen for a while."),
              {keys({"auto_refresh_idle_timeout"})}, glyphs::bedtime, QStringLiteral("auto_refresh_pause_on_idle"),
              QStringLiteral("auto_refresh_pause_on_idle")},
         }},
        {QStringLiteral("logo"),
         {
             {QStringLiteral("Branding"), QStringLiteral("The marks used across the app, the web admin and the browser tab."),
              {keys({"logo"}), keys({"favicon"})}, glyphs::image},
         }},
        {QStringLiteral("mail"),
         {
             {QStringLiteral("Transport"), QStringLiteral("How outgoing email leaves the server."), {keys({"mail_mailer"})},
              glyphs::altRoute},
             {QStringLiteral("Sender identity"),
              QStringLiteral("The name and address customers see on email from this restaurant."),
              {keys({"mail_from_name", "mail_from_address"})}, glyphs::person},
             {QStringLiteral("SMTP server"), QStringLiteral("Connection details, used when the transport is SMTP."),
              {keys({"mail_host", "mail_port"}), keys({"mail_username", "mail_password"}), keys({"mail_encryption"})},
              glyphs::dns, std::nullopt, QStringLiteral("mail_mailer"), QStringLiteral("smtp")},
         }},
    };
    return table;
}

}  // namespace

const std::vector<SettingsGroup>& settingsGroupsOf(const QString& tabId)
{
    // An unknown tab needs something lasting to refer to, hence a static empty list.
    static const std::vector<SettingsGroup> none;
    const auto& table = groupTable();
    const auto found = table.find(tabId);
    return found == table.end() ? none : found->second;
}

bool SettingsCardPlan::dimmedFor(const Json& settings) const
{
    // A condition that cannot be judged does not dim: there is none, the settings are no object,
    // or the key was not sent.
    if (!conditionKey || !settings.is_object() || !settings.contains(toUtf8(*conditionKey)))
        return false;
    return !isSettingOn(settings, *conditionKey, conditionValue);
}

std::vector<SettingsCardPlan> planSettingsCards(const QString& tabId, const Json& settings)
{
    // Presence is what counts, not the value: a key sent as null is still held. Settings that are
    // not an object hold nothing.
    const auto holds = [&settings](const QString& key) { return settings.is_object() && settings.contains(toUtf8(key)); };
    std::vector<SettingsCardPlan> cards;
    std::set<QString> placed;
    for (const SettingsGroup& group : settingsGroupsOf(tabId)) {
        SettingsCardPlan card{.title = group.title, .description = group.description, .glyph = group.glyph};
        if (group.switchKey && holds(*group.switchKey))
            card.switchKey = group.switchKey;
        // Absent keys drop out of their row and the others keep their order. If only mail_port was
        // sent, the row of mail_host and mail_port becomes mail_port alone, and a row with no key
        // left is dropped.
        for (const QStringList& row : group.rows) {
            QStringList kept;
            for (const QString& key : row) {
                if (holds(key))
                    kept << key;
            }
            if (!kept.isEmpty())
                card.rows.push_back(kept);
        }
        if (!card.switchKey && card.rows.empty())
            continue;
        // Keys shown on this card are marked so that the left-over card does not repeat them. A
        // condition key is not marked for being one; it has to be a switch or stand in a row
        // somewhere.
        if (card.switchKey)
            placed.insert(*card.switchKey);
        for (const QStringList& row : card.rows)
            placed.insert(row.begin(), row.end());
        card.conditionKey = group.conditionKey;
        card.conditionValue = group.conditionValue;
        cards.push_back(std::move(card));
    }

    SettingsCardPlan leftOver{.kind = SettingsCardPlan::Kind::leftOver};
    if (settings.is_object()) {
        for (const auto& [name, value] : settings.items()) {
            const QString key = fromUtf8(name);
            // Each left-over key gets a row of its own. In the "general" tab, an unknown key "foo"
            // lands here while default_locale stays on the Language card.
            if (!placed.contains(key))
                leftOver.rows.push_back(QStringList{key});
        }
    }
    const SettingsTab& tab = settingsTabById(tabId);
    if (!leftOver.rows.empty()) {
        // Beside group cards this is an extra and is named so. With none it is the whole tab, so
        // it takes the tab's title and icon.
        if (!cards.empty()) {
            leftOver.title = QStringLiteral("Other settings");
            leftOver.description =
                QStringLiteral("Sent by the server and saved with the rest, but not grouped by this version of the app.");
            leftOver.glyph = glyphs::moreHoriz;
        } else {
            leftOver.title = tab.title;
            leftOver.description = settingsSyncedText();
            leftOver.glyph = tab.glyph;
        }
        cards.push_back(std::move(leftOver));
    }
    // This happens only when the settings hold no keys or are no object, since any key would have
    // made a card above. The result therefore has at least one card.
    if (cards.empty())
        cards.push_back({.kind = SettingsCardPlan::Kind::none, .title = tab.title});
    return cards;
}

}  // namespace tillora
