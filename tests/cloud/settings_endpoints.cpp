// The restaurant's server-synced settings: six tabs of values with the option
// lists their editors need, written back whole. A save copies what the rest
// of the till reads into the app settings.
#include "cloud/settings_endpoints.h"

#include "cloud/account_endpoints.h"
#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

namespace {

// Asked for when reading a tab as well as when saving one, since both handlers go through
// refused().
constexpr auto kEditPermission = "admin.settings.edit";

// Values of every kind, option lists in each shape the cloud uses (id or
// value, name or label, bare texts and numbers, entries to skip), and keys
// that no group of the till knows.
Json seededTabs()
{
    // The raw literal ends at the first closing bracket followed by a double quote, so no value
    // may contain that pair. Malformed text makes parse() throw when the tabs are first used.
    Json tabs = Json::parse(R"({
  "general": {
    "settings": {
      "supported_countries": ["SA", "AE"],
      "default_country": "SA",
      "supported_locales": ["en", "ar"],
      "default_locale": "en",
      "default_timezone": "Asia/Riyadh",
      "default_date_format": "Y-m-d",
      "default_time_format": "H:i",
      "start_of_week": 0,
      "end_of_week": 6,
      "business_description": "Family restaurant since 1998.",
      "brand_color": "#3D4EF5",
      "table_tags": ["patio", "window", "bar"]
    },
    "meta": {
      "countries": [{"id": "SA", "name": "Saudi Arabia"}, {"id": "AE", "name": "United Arab Emirates"},
                    {"id": "EG", "name": "Egypt"}, {"id": "JO", "name": "Jordan"}, {"id": "KW", "name": "Kuwait"}],
      "locales": [{"value": "en", "label": "English"}, {"value": "ar", "label": "العربية"}, {"value": "fr", "label": "Français"}],
      "timezones": ["Asia/Riyadh", "Asia/Dubai", "Africa/Cairo", "Europe/London"],
      "date_formats": [{"id": "Y-m-d", "name": "2026-03-05"}, {"id": "d/m/Y", "name": "05/03/2026"}],
      "time_formats": [{"value": "H:i", "label": "14:05"}, {"value": "h:i A", "label": "02:05 PM"}],
      "days": [{"id": 0, "name": "Sunday"}, {"id": 1, "name": "Monday"}, {"id": 2, "name": "Tuesday"},
               {"id": 3, "name": "Wednesday"}, {"id": 4, "name": "Thursday"}, {"id": 5, "name": "Friday"},
               {"id": 6, "name": "Saturday"}]
    }
  },
  "application": {
    "settings": {
      "app_name": "Demo Bistro",
      "app_tagline": {"en": "Fresh every day", "ar": "طازج كل يوم"},
      "footer_description": null
    },
    "meta": {}
  },
  "currency": {
    "settings": {
      "supported_currencies": ["SAR", "USD"],
      "default_currency": "SAR",
      "currency_precision": 2,
      "currency_rate_exchange_service": "fixer",
      "fixer_access_key": "",
      "forge_api_key": null,
      "currency_data_feed_api_key": "",
      "auto_refresh_currency_rates": false,
      "auto_refresh_currency_rate_frequency": "daily"
    },
    "meta": {
      "currencies": [{"id": "SAR", "name": "Saudi Riyal"}, {"id": "USD", "name": "US Dollar"},
                     {"id": "EUR", "name": "Euro"}, {"id": "AED", "name": "UAE Dirham"}],
      "exchange_services": ["fixer", "forge", "currency_data_feed"],
      "frequencies": [{"value": "hourly", "label": "Every hour"}, {"value": "daily", "label": "Every day"},
                      {"value": "weekly", "label": "Every week"}]
    }
  },
  "kitchen": {
    "settings": {
      "auto_refresh_enabled": false,
      "auto_refresh_mode": "poll",
      "auto_refresh_interval": 15000,
      "auto_refresh_pause_on_idle": 1,
      "auto_refresh_idle_timeout": 300,
      "ticket_accent_color": "FFAA00"
    },
    "meta": {
      "modes": [{"id": "poll", "name": "Polling"}, {"id": "push", "name": "Live push"}, null, {"id": null, "name": "Broken"}]
    }
  },
  "logo": {
    "settings": {
      "logo": {"id": 7, "url": null, "preview_image_url": "/photos/logo.png"},
      "favicon": "12"
    },
    "meta": {}
  },
  "mail": {
    "settings": {
      "mail_mailer": "smtp",
      "mail_from_name": "Demo Bistro",
      "mail_from_address": "hello@demo.test",
      "mail_host": "smtp.demo.test",
      "mail_port": 587,
      "mail_username": "mailer",
      "mail_password": "",
      "mail_encryption": "tls"
    },
    "meta": {
      "mailers": ["smtp", "sendmail", "log"],
      "encryption_protocols": [{"value": "tls", "label": "TLS"}, {"value": "ssl", "label": "SSL"}, 1]
    }
  }
})");
    // Fills the empty places left in the text above from the header's constants, so that a test
    // compares against the same values the cloud serves.
    tabs["currency"]["settings"]["fixer_access_key"] = settings_state::kFixerKey;
    tabs["mail"]["settings"]["mail_password"] = settings_state::kMailPassword;
    return tabs;
}

// A picture's address as the request reached this cloud, so that the till
// can load it ("/photos/…" from the register's photo server).
std::string absolute(const CloudCall& call, const std::string& path)
{
    // Only a path from the root is completed; a full address or an empty text comes back
    // unchanged. The empty check has to come first, as front() needs at least one character.
    if (path.empty() || path.front() != '/')
        return path;
    const QString host = call.request.header("Host").value_or(QStringLiteral("127.0.0.1"));
    return "http://" + toUtf8(host) + path;
}

// The address the app settings carry for an image setting: an object's
// "url" (or "preview_image_url"), an uploaded file's by its id.
Json imageAddress(CloudCall& call, const Json& value)
{
    if (value.is_object()) {
        // The order is the preference. A null "url" is not a string, so the seeded logo falls
        // through to its preview picture.
        for (const char* key : {"url", "preview_image_url"}) {
            const Json& url = jsonMember(value, key);
            if (url.is_string())
                return absolute(call, url.get<std::string>());
        }
        // An object with neither address is looked up once more by its id alone, as if that had
        // been sent as the value.
        return imageAddress(call, jsonMember(value, "id"));
    }
    // Matches only at the very start of the text, so a full address is kept as it was sent.
    if (value.is_string() && value.get<std::string>().rfind("http", 0) == 0)
        return value;
    // Both ids are compared as text, because an id may be held as one, like the seeded favicon
    // "12". Each media entry needs an "id" and a "url", since they are read without a check.
    for (const Json& media : call.state.data.value("media", Json::array())) {
        if (!value.is_null() && jsonText(media["id"]) == jsonText(value))
            return media["url"];
    }
    // An id that matches no upload, like a null value, gives null, and updateTab stores that in
    // place of the earlier address.
    return nullptr;
}

// The checks both handlers share, in this order: signed in (401), permitted (403), known tab
// (404). An empty result means go on, and the handlers may then index the tabs by this id without
// adding a new one.
std::optional<CloudReply> refused(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    if (!holdsPermission(call.state, *user, kEditPermission))
        return CloudReply::json(403, Json{{"message", "This action is unauthorized."}});
    if (!settings_state::tabs(call.state).contains(toUtf8(call.param(QStringLiteral("tab")))))
        return CloudReply::json(404, Json{{"message", "Unknown settings group."}});
    return std::nullopt;
}

CloudReply readTab(CloudCall& call)
{
    if (auto refusal = refused(call))
        return *refusal;
    const std::string id = toUtf8(call.param(QStringLiteral("tab")));
    // A copy, so the address completed below goes into this reply only. The stored path stays
    // relative and fits the host of the next request too.
    Json tab = settings_state::tabs(call.state)[id];
    Json& settings = tab["settings"];
    // Looks before indexing, because indexing a missing key would add a null "logo" to the reply.
    if (id == "logo" && settings.is_object() && settings.contains("logo")) {
        Json& logo = settings["logo"];
        if (logo.is_object() && jsonMember(logo, "preview_image_url").is_string())
            logo["preview_image_url"] = absolute(call, logo["preview_image_url"].get<std::string>());
    }
    return CloudReply::json(200, Json{{"body", tab}});
}

CloudReply updateTab(CloudCall& call)
{
    if (auto refusal = refused(call))
        return *refusal;
    const Json values = call.body();
    // Checked before anything is stored, so a refused body leaves both the tab and the app
    // settings as they were.
    if (!values.is_object())
        return CloudReply::json(422, Json{{"message", "The settings must be an object."}});
    const std::string id = toUtf8(call.param(QStringLiteral("tab")));
    // Replaces the settings without merging: a key left out of the body is gone from the tab
    // afterwards. The "meta" beside it is untouched.
    settings_state::tabs(call.state)[id]["settings"] = values;
    Json& app = call.state.data["app_settings"];
    // Looked for in whichever tab is saved, not just the one that usually holds them. A key
    // missing from the body leaves the app setting as it was.
    for (const char* key : {"currency_precision", "app_name"}) {
        if (values.contains(key))
            app[key] = values[key];
    }
    // The tab keeps the value as it was sent, while the app settings get the address it leads to.
    for (const char* key : {"logo", "favicon"}) {
        if (values.contains(key))
            app[key] = imageAddress(call, values[key]);
    }
    return CloudReply::json(200, Json{{"message", "Settings updated."}, {"body", {{"settings", values}}}});
}

}  // namespace

namespace settings_state {

// Gives a reference into the state, so edits last. Any object already there is kept, even an empty
// one; anything else is replaced by the seeds.
Json& tabs(CloudState& state)
{
    Json& tabs = state.data["settings_tabs"];
    if (!tabs.is_object())
        tabs = seededTabs();
    return tabs;
}

// An id that is not there yet is added as null, and the endpoints would from then on count it as a
// known tab.
Json& tab(CloudState& state, const char* id)
{
    return tabs(state)[id];
}

}  // namespace settings_state

void registerSettingsEndpoints(CloudRoutes& routes)
{
    // The name in braces must stay "tab", as the handlers ask for the parameter by that name.
    routes.api(QStringLiteral("GET"), QStringLiteral("settings/{tab}"), readTab);
    routes.api(QStringLiteral("PUT"), QStringLiteral("settings/{tab}/update"), updateTab);
}

}  // namespace tillora::cloud
