/*
 * Checks the plain functions behind the settings pages, which need no widgets: choosing an editor
 * for a key and its JSON value, turning typed text into JSON, reading option lists, labels,
 * conditions, colours and images, and planning the cards of a tab. Most tests run a table of small
 * cases and name the failing one in the message. Where several rules could apply, the tables hold
 * inputs that match two of them, which pins down the order of the rules. The card test comes last
 * and combines grouping with the on and off conditions.
 */
#include "ui/settings/settings_rules.h"

#include <gtest/gtest.h>

#include "ui/settings/settings_groups.h"

namespace tillora {
namespace {

// Lets the tables write JSON as text, so that null, the number 12 and the string "12" remain three
// different inputs.
Json parse(const char* text)
{
    return Json::parse(text);
}

// Keeps a missing text apart from an empty one: nullopt stays nullopt, while "" becomes a present,
// empty string. The image cases depend on that difference.
std::optional<QString> text(std::optional<const char*> latin1)
{
    if (!latin1)
        return std::nullopt;
    return QString::fromLatin1(*latin1);
}

TEST(SettingsRulesTest, TheFirstRuleThatAppliesChoosesTheEditor)
{
    using K = SettingEditorKind;
    // The order of the rules is what these cases protect. For example, mail_password holding true
    // gets a toggle, and only with null does its name make it a secret; forge_api_key holding 12
    // stays a secret although its value is a number. With a null value the name alone decides, and
    // text is the fallback.
    const struct {
        const char* key;
        const char* value;
        K kind;
    } cases[] = {
        {"logo", "true", K::image},  // the image keys before anything else
        {"favicon", "null", K::image},
        {"mail_password", "true", K::toggle},  // a truth value before the key's name
        {"default_currency", "[\"SAR\"]", K::dropDown},
        {"start_of_week", "0", K::dropDown},
        {"supported_locales", "null", K::multiSelect},
        {"table_tags", "[]", K::multiSelect},
        {"app_tagline", "{\"en\":\"a\"}", K::translated},
        {"brand_color", "{\"en\":\"a\"}", K::translated},  // an object before the colour name
        {"brand_color", "\"#fff\"", K::colour},
        {"forge_api_key_color", "null", K::colour},  // "_color" before the secret names
        {"mail_password", "null", K::secret},
        {"forge_api_key", "12", K::secret},
        {"fixer_access_key", "\"x\"", K::secret},
        {"mail_port", "\"587\"", K::number},
        {"auto_refresh_interval", "null", K::number},
        {"idle_timeout", "null", K::number},
        {"currency_precision", "null", K::number},
        {"max_guests", "4.5", K::number},
        {"app_name", "null", K::text},
        {"footer_description", "\"x\"", K::text},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settingEditorKind(QString::fromLatin1(c.key), parse(c.value)), c.kind) << c.key << " = " << c.value;
    }
    // The word has to be in the right place: a key ending in description counts as long text, one
    // that merely starts with it does not.
    EXPECT_TRUE(isLongTextSettingKey(QStringLiteral("footer_description")));
    EXPECT_FALSE(isLongTextSettingKey(QStringLiteral("description_text")));
}

TEST(SettingsRulesTest, TypedTextsFollowTheTextAndNumberRules)
{
    // Blank text means no value and is written as null, not as an empty string. Text with other
    // content keeps its outer spaces.
    EXPECT_EQ(settingTextValue(QStringLiteral("   ")), Json(nullptr));
    EXPECT_EQ(settingTextValue(QString()), Json(nullptr));
    EXPECT_EQ(settingTextValue(QStringLiteral(" smtp.demo ")), Json(" smtp.demo ")) << "written as typed";

    // For blank input the key decides between null and 0. Otherwise the text is trimmed and read
    // as a number: 007 gives the integer 7, and "12." gives the real 12.0. Text that is no number
    // is kept as a string instead of being lost.
    const struct {
        const char* key;
        const char* typed;
        const char* written;
    } cases[] = {
        {"currency_precision", "", "null"},  // numeric by name: the currency default
        {"mail_port", "  ", "null"},
        {"max_guests", "", "0"},  // a number under any other key
        {"mail_port", " 465 ", "465"},
        {"auto_refresh_interval", "1500.5", "1500.5"},
        {"max_guests", "1.2.3", "\"1.2.3\""},  // two decimal points: the text itself
        {"max_guests", "007", "7"},
        {"max_guests", " 12. ", "12.0"},
    };
    for (const auto& c : cases) {
        const Json written = settingNumberValue(QString::fromLatin1(c.key), QString::fromLatin1(c.typed));
        // Comparing the dumped text tells 12 from 12.0 and a number from a quoted string, which a
        // comparison by value could blur.
        EXPECT_EQ(written.dump(), c.written) << c.key << " typed \"" << c.typed << "\"";
    }
    EXPECT_TRUE(settingNumberValue(QStringLiteral("x"), QStringLiteral("7")).is_number_integer());
}

TEST(SettingsRulesTest, OptionListsTakeEveryShapeTheCloudSends)
{
    // The id is taken first, then value, so the entry with a null id and value 2 becomes option 2.
    // An entry without a name is labelled with its id. Plain texts, numbers and truth values serve
    // as both id and label. An empty id, a missing id and null are skipped, so ten entries give
    // seven options.
    const Json meta = parse(R"({
        "days": [{"id": 0, "name": "Sunday"}, {"value": "mon", "label": "Monday"}, {"id": null, "value": 2, "name": "Tue"},
                 {"id": "wed"}, {"id": "", "name": "skipped"}, {"name": "no id"}, null, "Thu", 5, true],
        "broken": {"a": 1}
    })");
    const std::vector<SettingOption> expected{{"0", "Sunday"}, {"mon", "Monday"}, {"2", "Tue"},
                                              {"wed", "wed"},  {"Thu", "Thu"},    {"5", "5"}, {"true", "true"}};
    EXPECT_EQ(settingOptions(meta, QStringLiteral("days")), expected);
    EXPECT_TRUE(settingOptions(meta, QStringLiteral("broken")).empty()) << "not a list: nothing to offer";
    EXPECT_TRUE(settingOptions(meta, QStringLiteral("missing")).empty());
    EXPECT_TRUE(settingOptions(Json(nullptr), QStringLiteral("days")).empty());
}

TEST(SettingsRulesTest, LabelsComeFromTheKey)
{
    // Underscores become spaces, runs of them count once and the outer ones go, so
    // _leading__double_ reads Leading double. A key of underscores only would leave nothing, so it
    // is shown unchanged. Capitals already in the key are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"mail_from_address", "Mail from address"},
        {"logo", "Logo"},
        {"_leading__double_", "Leading double"},
        {"___", "___"},
        {"", ""},
        {"API_key", "API key"},
    };
    for (const auto& [key, label] : cases)
        EXPECT_EQ(humanizeSettingKey(QString::fromLatin1(key)), QString::fromLatin1(label)) << key;
}

TEST(SettingsRulesTest, TheConditionTestReadsOnAndOff)
{
    // On means true, 1 or 1.0, or the texts true and 1, with case ignored for true. Other values
    // are off, including 2 and yes, and so is a key that is not there.
    const Json settings = parse(R"({"t": true, "one": 1, "oneReal": 1.0, "text": "TRUE", "textOne": "1",
        "f": false, "zero": 0, "null": null, "no": "false", "yes": "yes", "two": 2, "mailer": "smtp"})");
    for (const char* on : {"t", "one", "oneReal", "text", "textOne"})
        EXPECT_TRUE(isSettingOn(settings, QString::fromLatin1(on))) << on;
    for (const char* off : {"f", "zero", "null", "no", "yes", "two", "missing"})
        EXPECT_FALSE(isSettingOn(settings, QString::fromLatin1(off))) << off;
    // With a third argument the setting is compared with that text instead. Case matters here, and
    // the number 1 matches the text 1.
    EXPECT_TRUE(isSettingOn(settings, QStringLiteral("mailer"), QStringLiteral("smtp")));
    EXPECT_FALSE(isSettingOn(settings, QStringLiteral("mailer"), QStringLiteral("SMTP")));
    EXPECT_TRUE(isSettingOn(settings, QStringLiteral("one"), QStringLiteral("1")));
    EXPECT_FALSE(isSettingOn(settings, QStringLiteral("missing"), QStringLiteral("smtp")));
}

TEST(SettingsRulesTest, ColourTextsNameAColourOrNone)
{
    // Hash signs are dropped wherever they stand and outer spaces are trimmed. Six digits then get
    // full opacity, FF; with eight, the first two are the opacity, so 803D4EF5 has 80. Other
    // lengths name no colour, not even the short form #fff, and neither does text with a sign or
    // an inner space.
    const struct {
        const char* text;
        std::optional<QRgb> colour;
    } cases[] = {
        {"#3D4EF5", 0xFF3D4EF5}, {"3d4ef5", 0xFF3D4EF5}, {" #3D4EF5 ", 0xFF3D4EF5}, {"##3D#4EF5", 0xFF3D4EF5},
        {"803D4EF5", 0x803D4EF5}, {"#fff", std::nullopt},  {"", std::nullopt},        {"#3D4EF", std::nullopt},
        {"GG4EF5", std::nullopt}, {"+3D4EF5", std::nullopt}, {"3D 4EF5", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QColor> colour = parseSettingColour(QString::fromLatin1(c.text));
        EXPECT_EQ(colour.has_value(), c.colour.has_value()) << c.text;
        // Both sides must hold a colour before they are dereferenced; a mismatch was already
        // reported by the line above.
        if (colour && c.colour)
            EXPECT_EQ(colour->rgba(), *c.colour) << c.text;
    }
}

TEST(SettingsRulesTest, ImageValuesGiveTheirPreviewAndId)
{
    // url comes before preview_image_url, which is used when url is null. A bare text is an
    // address if it begins with http and an id otherwise, so "12" and 12 both give the id 12. An
    // empty id is still returned as an empty text but does not count as an image.
    const struct {
        const char* value;
        std::optional<const char*> preview;
        std::optional<const char*> id;
        bool hasImage;
    } cases[] = {
        {R"({"id": 7, "url": "https://cdn.test/a.png", "preview_image_url": "https://cdn.test/b.png"})",
         "https://cdn.test/a.png", "7", true},
        {R"({"id": 7, "url": null, "preview_image_url": "https://cdn.test/b.png"})", "https://cdn.test/b.png", "7", true},
        {R"({"id": 7, "url": ""})", std::nullopt, "7", true},
        {R"({"url": ""})", std::nullopt, std::nullopt, false},
        {R"({"id": ""})", std::nullopt, "", false},
        {R"("https://cdn.test/logo.svg")", "https://cdn.test/logo.svg", std::nullopt, true},
        {R"("httpish")", "httpish", std::nullopt, true},  // begins "http": an address for the loader to judge
        {R"("12")", std::nullopt, "12", true},
        {"12", std::nullopt, "12", true},
        {R"("")", std::nullopt, std::nullopt, false},
        {"null", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const SettingImage image = settingImageOf(parse(c.value));
        EXPECT_EQ(image.previewUrl, text(c.preview)) << c.value;
        EXPECT_EQ(image.imageId, text(c.id)) << c.value;
        EXPECT_EQ(image.hasImage(), c.hasImage) << c.value;
    }
}

TEST(SettingsCardsTest, GroupsKeepTheKeysSentAndTheRestGoesToOtherSettings)
{
    // Expected to give three cards: the refresh interval under its switch, the idle timeout in a
    // card of its own, and the accent colour, which belongs to no group sent here, among the
    // left-over settings.
    const Json kitchen = parse(R"({"ticket_accent_color": "FFAA00", "auto_refresh_interval": 100,
        "auto_refresh_enabled": null, "auto_refresh_idle_timeout": 300})");
    const auto cards = planSettingsCards(QStringLiteral("kitchen"), kitchen);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].title, QStringLiteral("Automatic refresh"));
    EXPECT_EQ(cards[0].switchKey, QStringLiteral("auto_refresh_enabled")) << "a null switch value still counts";
    ASSERT_EQ(cards[0].rows.size(), 1u);
    EXPECT_EQ(cards[0].rows[0], QStringList{QStringLiteral("auto_refresh_interval")}) << "the mode was not sent";
    // The switch value is null, which reads as off, so the card is dimmed even though its switch
    // is present.
    EXPECT_TRUE(cards[0].dimmedFor(kitchen));
    EXPECT_EQ(cards[1].title, QStringLiteral("Pause when idle"));
    EXPECT_FALSE(cards[1].switchKey);
    EXPECT_FALSE(cards[1].dimmedFor(kitchen)) << "a condition key that is not sent dims nothing";
    EXPECT_EQ(cards[2].kind, SettingsCardPlan::Kind::leftOver);
    EXPECT_EQ(cards[2].title, QStringLiteral("Other settings"));

    // No key of any group: one card titled as the tab, in the reply's order.
    const auto loose = planSettingsCards(QStringLiteral("mail"), parse(R"({"z_key": 1, "a_key": 2})"));
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0].title, QStringLiteral("Mail"));
    EXPECT_EQ(loose[0].description, QStringLiteral("Synced with the server — changes apply to the web admin too."));
    EXPECT_EQ(loose[0].rows, (std::vector<QStringList>{{QStringLiteral("z_key")}, {QStringLiteral("a_key")}}));

    // Even an empty reply produces one card, so the caller has a title to show.
    const auto none = planSettingsCards(QStringLiteral("nowhere"), Json::object());
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].kind, SettingsCardPlan::Kind::none);
    EXPECT_EQ(none[0].title, QStringLiteral("General")) << "an unknown tab stands as the general one";

    const Json mail = parse(R"({"mail_mailer": "log", "mail_host": "h", "mail_port": 25})");
    const auto smtp = planSettingsCards(QStringLiteral("mail"), mail);
    // The mailer is log, so the second card, with host and port sharing one row, is dimmed but
    // still planned. dimmedFor() judges the settings passed to it, not those the plan was made
    // from, so an edit to the mailer can lift the dimming without planning again.
    ASSERT_EQ(smtp.size(), 2u);
    EXPECT_EQ(smtp[1].rows, (std::vector<QStringList>{{QStringLiteral("mail_host"), QStringLiteral("mail_port")}}));
    EXPECT_TRUE(smtp[1].dimmedFor(mail));
    EXPECT_FALSE(smtp[1].dimmedFor(parse(R"({"mail_mailer": "smtp"})")));
}

}  // namespace
}  // namespace tillora
