/*
 * Holds the catalogue of admin resources against three references: a JSON description, the
 * navigation menu, and the rows a test cloud is seeded with. Definitions are turned back into the
 * description's form and compared by position, so everyResource() and the JSON must list resources
 * and fields in the same order. Functions cannot be compared that way: read rules are run on
 * seeded rows and checked against describedValue(), while titles, subtitles and trailing widgets
 * are reduced to text by summaryOf() and compared with a table of expected rows.
 */
#include "ui/admin/resource_catalogue.h"

#include <gtest/gtest.h>

#include <map>

#include <QFile>
#include <QLabel>
#include <QWidget>

#include "app/data/sync/cloud_client_test.h"
#include "data/admin/value_text.h"
#include "data/permission_state.h"
#include "support/run_task.h"
#include "support/test_source.h"
#include "ui/admin/nav_sections.h"
#include "ui/widgets/tilo_status_chip.h"

using namespace tillora;

namespace {

// Every resource: the menu's twenty-four, then the two screen-only ones.
std::vector<ResourceDefRef> everyResource()
{
    // The order counts: entry i is compared with entry i of the description, so a resource added
    // here needs its place there too.
    std::vector<ResourceDefRef> all = menuResources();
    all.push_back(categoriesResource());
    all.push_back(suppliersResource());
    return all;
}

// The catalogue as written down from its description (one JSON file).
const Json& described()
{
    // The file is read and parsed once, on the first call. If it cannot be opened, the EXPECT
    // reports that and parsing the empty text then throws.
    static const Json resources = [] {
        QFile file(test::testSourcePath(QStringLiteral("app/ui/admin/resource_catalogue/catalogue.json")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Json::parse(file.readAll().toStdString())["resources"];
    }();
    return resources;
}

// A built field in the fixture's form: only what differs from the defaults.
Json fieldShape(const FieldDef& field, const Json& describedRead)
{
    // Key, type and label are always written, the rest only when it departs from the default, so a
    // plain required field has just these three entries. When only one side has a read rule, a
    // short text takes the place of its array; the comparison then fails and the printed JSON says
    // which side lacks the rule.
    Json shape{{"key", toUtf8(field.key)}, {"type", toUtf8(toString(field.type))}, {"label", toUtf8(field.label)}};
    if (field.relation)
        shape["relation"] = toUtf8(*field.relation);
    // An option becomes a pair with the label first, such as ["Fixed", "fixed"].
    if (!field.options.empty()) {
        shape["options"] = Json::array();
        for (const FieldOption& option : field.options)
            shape["options"].push_back({toUtf8(option.label), toUtf8(option.value)});
    }
    if (field.defaultValue)
        shape["default"] = *field.defaultValue;
    // Required is the default, so only a field that may stay empty mentions it.
    if (!field.required)
        shape["required"] = false;
    if (field.createOnly)
        shape["createOnly"] = true;
    if (field.obscure)
        shape["obscure"] = true;
    // A read rule is a function: its presence is compared here, what it
    // reads against the stand-in's rows below.
    if (field.read)
        shape["read"] = describedRead.is_array() ? describedRead : Json("a rule the description lacks");
    else if (describedRead.is_array())
        shape["read"] = "no rule";
    // Columns go through the same conversion but are given no described rule, so a column with a
    // read rule of its own would show up as a difference.
    if (!field.subfields.empty()) {
        shape["subfields"] = Json::array();
        for (const FieldDef& column : field.subfields)
            shape["subfields"].push_back(fieldShape(column, Json()));
    }
    return shape;
}

const Json& describedField(const Json& resource, size_t index)
{
    // Static because the function returns a reference, which must outlive the call.
    static const Json none;
    const Json& fields = resource["fields"];
    return index < fields.size() ? fields[index] : none;
}

TEST(ResourceCatalogue, EveryDefinitionIsAsDescribed)
{
    const auto all = everyResource();
    // Must stop the test on a mismatch, since the loop indexes the description with the
    // catalogue's positions.
    ASSERT_EQ(all.size(), described().size());
    for (size_t i = 0; i < all.size(); ++i) {
        const ResourceDef& resource = *all[i];
        const Json& expected = described()[i];
        Json built{{"path", toUtf8(resource.path)},
                   {"title", toUtf8(resource.title)},
                   {"delete", resource.canDelete},
                   {"fields", Json::array()}};
        for (size_t f = 0; f < resource.fields.size(); ++f)
            built["fields"].push_back(fieldShape(resource.fields[f], describedField(expected, f).value("read", Json())));
        EXPECT_EQ(built, expected) << "built:    " << built.dump() << "\ndescribed: " << expected.dump();
        // The icon and the row title are not in the description, so all that is checked here is
        // that they are set.
        EXPECT_NE(resource.icon, 0) << resource.path.toStdString();
        EXPECT_TRUE(bool(resource.rowTitle)) << resource.path.toStdString();
    }
}

TEST(ResourceCatalogue, TheMenuEntriesAreTheResourcesInMenuOrderWithTheirIcons)
{
    const NavSections table = navSections();
    // Collects the menu entries that stand for a catalogue resource, in menu order: those with an
    // "admin." permission whose label equals a resource's title. An entry is added once for each
    // match, so two resources sharing a title would raise the count above 24.
    std::vector<NavItemRef> generic;
    for (const NavSection& section : *table) {
        for (const NavItemRef& entry : section.items) {
            if (entry->permission && entry->permission->startsWith(QLatin1String("admin."))) {
                for (const ResourceDefRef& resource : menuResources()) {
                    if (resource->title == entry->label)
                        generic.push_back(entry);
                }
            }
        }
    }
    const auto resources = menuResources();
    // Both counts are asserted before the loop, which walks the two lists side by side.
    ASSERT_EQ(resources.size(), 24u);
    ASSERT_EQ(generic.size(), 24u);
    for (size_t i = 0; i < resources.size(); ++i) {
        EXPECT_EQ(generic[i]->label, resources[i]->title);
        EXPECT_EQ(generic[i]->icon, resources[i]->icon) << "an entry and its rows share one icon";
        // The permission is derived from the path, with dashes turned into underscores:
        // gift-card-batches gives admin.gift_card_batches.index.
        EXPECT_EQ(generic[i]->permission, permissionKey(resources[i]->path, QStringLiteral("index")));
    }
    EXPECT_EQ(navItemFor(table, QStringLiteral("Gift card batches"))->permission,
              QStringLiteral("admin.gift_card_batches.index"));
    // Categories and Suppliers are not part of menuResources(), so the loop above did not cover
    // their icons.
    EXPECT_EQ(navItemFor(table, QStringLiteral("Categories"))->icon, categoriesResource()->icon);
    EXPECT_EQ(navItemFor(table, QStringLiteral("Suppliers"))->icon, suppliersResource()->icon);
    EXPECT_EQ(categoriesResource(), categoriesResource()) << "built once";
    // Since each call makes new definitions, results of two calls cannot be matched by pointer;
    // the tests match by title or path instead.
    EXPECT_NE(menuResources().front(), resources.front()) << "built anew for each table";

    // Exactly these three of the menu's resources refuse writing, listed in menu order.
    QStringList readOnly;
    for (const ResourceDefRef& resource : resources) {
        if (!resource->canWrite())
            readOnly << resource->path;
    }
    EXPECT_EQ(readOnly, (QStringList{QStringLiteral("stock-movements"), QStringLiteral("gift-cards"),
                                     QStringLiteral("currency-rates")}));
}

// The value a read described as ["a.b", "c"] takes: the first that is not
// null of the b of the row's a object and the row's c.
Json describedValue(const Json& row, const Json& read)
{
    // Earlier paths win and null counts as absent. A read that is null itself has no entries, so
    // the result is null.
    for (const auto& entry : read) {
        const QString path = fromUtf8(entry.get<std::string>());
        // Splits at the first dot: "zone.id" gives "zone" and "id", while "menu_id" leaves the
        // inner part empty and means the row's own value.
        const QString outer = path.section(u'.', 0, 0);
        const QString inner = path.section(u'.', 1);
        // Stays null when the outer value is not an object, for instance when a relation is null,
        // so that the next path gets its turn.
        Json value;
        const Json& first = row.value(toUtf8(outer), Json());
        if (inner.isEmpty())
            value = first;
        else if (first.is_object())
            value = first.value(toUtf8(inner), Json());
        if (!value.is_null())
            return value;
    }
    return nullptr;
}

// rowsOf() asks the cloud on each call, while rowWithId() keeps what it fetched for each path in
// rows_, so a test naming several rows of one collection lists it once. The fixture is built anew
// for each test, and the kept rows go with it.
class CatalogueAgainstTheCloud : public test::CloudClientTest {
protected:
    // Every row of a collection as the cloud lists it (English).
    Json rowsOf(const QString& path)
    {
        // One page of up to 100 is requested and no further one, so a seeded collection has to fit
        // into it.
        const Page<Json> page = test::runTask(api()->list(path, Json{{"per_page", 100}}));
        Json rows = Json::array();
        for (const Json& row : page.items)
            rows.push_back(row);
        return rows;
    }
    Json rowWithId(const QString& path, int id)
    {
        // Tested with count() because rows_[path] alone would insert a null entry and look like a
        // fetched one.
        if (!rows_.count(path))
            rows_[path] = rowsOf(path);
        for (const Json& row : rows_[path]) {
            if (row["id"] == id)
                return row;
        }
        // Not fatal: the empty object lets the caller go on to its remaining cases, with this
        // failure naming the row that was not found.
        ADD_FAILURE() << path.toStdString() << " has no seeded row " << id;
        return Json::object();
    }
    std::map<QString, Json> rows_;
};

TEST_F(CatalogueAgainstTheCloud, EveryReadRuleReadsTheSeededRows)
{
    const auto all = everyResource();
    int rules = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const ResourceDef& resource = *all[i];
        const Json rows = rowsOf(resource.path);
        // Without rows the loops below would pass without having checked anything.
        ASSERT_FALSE(rows.empty()) << resource.path.toStdString() << " is seeded";
        for (size_t f = 0; f < resource.fields.size(); ++f) {
            const FieldDef& field = resource.fields[f];
            const Json read = describedField(described()[i], f).value("read", Json());
            // Fields without a rule have nothing to run; a rule that the description has but the
            // field lacks is caught by the comparison of definitions.
            if (!field.read)
                continue;
            ++rules;
            int found = 0;
            for (const Json& row : rows) {
                // A rule may answer with nullopt or with JSON null; value_or() makes the two equal
                // for the comparison.
                const std::optional<Json> value = field.read(row);
                const Json expected = describedValue(row, read);
                EXPECT_EQ(value.value_or(Json()), expected)
                    << resource.path.toStdString() << "." << field.key.toStdString() << " of " << row.dump();
                // Counts the rows that yield a value. Agreement on null is not enough: with four
                // values out of five rows the check after the loop fails, because such a row would
                // not exercise the rule.
                found += expected.is_null() ? 0 : 1;
            }
            EXPECT_EQ(found, int(rows.size())) << resource.path.toStdString() << "." << field.key.toStdString()
                                               << ": every seeded row has the shape the rule reads";
        }
    }
    // Guards against a catalogue whose fields have all lost their rules, which would otherwise
    // skip every check.
    EXPECT_GT(rules, 0);
}

// What a definition's row reads as in a list: title, second line (none when
// the definition has none) and the text at its end (a chip's label or a
// plain text; none when it shows nothing).
struct Summary {
    QString title;
    // No value means the definition has no second line at all; an empty text means it has one with
    // nothing to show for this row.
    std::optional<QString> subtitle;
    std::optional<QString> trailing;
};

Summary summaryOf(const ResourceDef& resource, const Json& row)
{
    // Parent of the trailing widget, which is destroyed with it on return, so the texts are copied
    // into the summary before that.
    QWidget page;
    Summary summary{resource.rowTitle(row), std::nullopt, std::nullopt};
    if (resource.subtitle)
        summary.subtitle = resource.subtitle(row);
    if (resource.trailing) {
        QWidget* shown = resource.trailing(&page, row);
        // Whatever is neither a chip nor a label, a null pointer included, reads as "?", which no
        // case expects, so it shows up as a mismatch.
        if (auto* chip = qobject_cast<TiloStatusChip*>(shown))
            summary.trailing = chip->label();
        else if (auto* label = qobject_cast<QLabel*>(shown))
            summary.trailing = label->text();
        else
            summary.trailing = QStringLiteral("?");
    }
    return summary;
}

ResourceDefRef resourceAt(const QString& path)
{
    // Walks a freshly built catalogue on each call and returns null for an unknown path; the
    // caller asserts on that before using it.
    for (const ResourceDefRef& resource : everyResource()) {
        if (resource->path == path)
            return resource;
    }
    return nullptr;
}

// Titles differ in what they fall back to. A tax with an empty name is titled by its code, "VAT",
// whereas a category with an empty name keeps the empty title. A category without a name ignores
// its code and becomes "#5", a menu with only an id becomes "#17", and a supplier with neither
// name nor id is left with "#".
TEST_F(CatalogueAgainstTheCloud, RowSummariesOfSeededAndEdgeRows)
{
    struct Case {
        const char* path;
        // Zero can serve as the marker because the seeded rows used here have ids from 1 up.
        int seededId;     // the stand-in's row, or 0 for the row below
        const char* row;  // an edge row
        const char* title;
        const char* subtitle;  // nullptr: no second line
        const char* trailing;  // nullptr: nothing at the end
    };
    // The edge rows fix what happens when parts are absent. A tax subtitle keeps its separator
    // without a code, "7.5% · ", while a branch or customer subtitle joins only the parts it has.
    // An is_active of 1 rather than true counts as inactive, as does an absent one. An
    // ingredient's cost is shown as "JOD 0.800" or as a bare number such as "7.5", and a stock
    // movement whose ingredient is plain text has an empty title.
    const Case cases[] = {
        {"menus", 1, nullptr, "Main menu", "Downtown", "Active"},
        {"menus", 2, nullptr, "Harbour brunch", "Harbour", "Inactive"},
        {"menus", 0, R"({"id": 17})", "#17", "", "Inactive"},
        {"options", 1, nullptr, "Size", nullptr, nullptr},
        {"units", 1, nullptr, "Kilogram", "kg", "Mass"},
        {"units", 0, R"({"name": "Box", "type": "count"})", "Box", "", ""},
        {"taxes", 1, nullptr, "Sales tax", "16% · VAT", "Active"},
        {"taxes", 2, nullptr, "Service", "7.5% · ", "Inactive"},
        {"taxes", 0, R"({"name": "", "code": "VAT", "rate": 16})", "VAT", "16% · VAT", "Inactive"},
        {"ingredients", 1, nullptr, "Flour", "Stock: 42.5 kg", "JOD 0.800"},
        {"ingredients", 2, nullptr, "Milk", "Stock: 12 l", "1.2"},
        {"ingredients", 0, R"({"name": "Salt", "cost_per_unit": 7.5})", "Salt", "Stock:  ", "7.5"},
        {"stock-movements", 1, nullptr, "Flour", "Purchase", "25"},
        {"stock-movements", 2, nullptr, "Milk", "Waste", "-2"},
        {"stock-movements", 0, R"({"ingredient": "Flour", "type": null})", "", "", ""},
        {"customers", 1, nullptr, "Layla Haddad", "+962 79 000 0001 · layla@example.test", nullptr},
        {"customers", 2, nullptr, "Omar Khalil", "+962 79 000 0002", nullptr},
        {"customers", 3, nullptr, "Harbour Events", "events@example.test", nullptr},
        {"loyalty-programs", 1, nullptr, "Demo rewards", nullptr, nullptr},
        {"loyalty-tiers", 2, nullptr, "Gold", nullptr, nullptr},
        {"loyalty-rewards", 1, nullptr, "Free coffee", nullptr, nullptr},
        {"loyalty-promotions", 1, nullptr, "Double points weekend", nullptr, nullptr},
        {"gift-cards", 1, nullptr, "GC-1001", nullptr, nullptr},
        {"gift-card-batches", 1, nullptr, "Eid batch", nullptr, nullptr},
        {"vouchers", 1, nullptr, "Welcome 10", "10%", "Active"},
        {"vouchers", 0, R"({"code": "X1", "is_active": 1})", "X1", "", "Inactive"},
        {"discounts", 2, nullptr, "Two off", "JOD 2.000", "Inactive"},
        {"users", 1, nullptr, "Mina Cashier", "cashier · Cashier", "Active"},
        {"users", 3, nullptr, "Sami Waiter", "waiter · Cashier", "Inactive"},
        {"users", 0, R"({"username": "mina", "role": "cashier"})", "mina", "mina", "Inactive"},
        {"roles", 2, nullptr, "Super admin", nullptr, nullptr},
        {"branches", 1, nullptr, "Downtown", "Amman · +962 6 555 0101", "Active"},
        {"branches", 2, nullptr, "Harbour", "Aqaba", "Inactive"},
        {"branches", 0, R"({"name": "Pier", "city": "", "phone": ""})", "Pier", "", "Inactive"},
        {"floors", 32, nullptr, "Floor 32", nullptr, nullptr},
        {"zones", 35, nullptr, "Zone 35", nullptr, nullptr},
        {"tables", 4, nullptr, "T4", nullptr, nullptr},
        {"currency-rates", 1, nullptr, "US Dollar", "USD", "0.709"},
        {"currency-rates", 0, R"({"currency_name": null, "rate": 1})", "", "", "1"},
        {"printers", 1, nullptr, "Kitchen", nullptr, nullptr},
        {"print-agents", 1, nullptr, "Front desk agent", nullptr, nullptr},
        {"categories", 1, nullptr, "Hot drinks", nullptr, nullptr},
        {"categories", 0, R"({"id": 5, "name": ""})", "", nullptr, nullptr},
        {"categories", 0, R"({"id": 5, "code": "HOT"})", "#5", nullptr, nullptr},
        {"suppliers", 2, nullptr, "Harbour Fish Co.", nullptr, nullptr},
        {"suppliers", 0, R"({"name": null})", "#", nullptr, nullptr},
    };
    // Keeps a null pointer apart from "": the first expects no line at all, the second a line that
    // is empty.
    const auto optionalText = [](const char* text) {
        return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
    };
    for (const Case& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        const ResourceDefRef resource = resourceAt(path);
        ASSERT_TRUE(resource) << c.path;
        // The row text is parsed only when no seeded id is given; it is null for the seeded cases.
        const Json row = c.seededId ? rowWithId(path, c.seededId) : Json::parse(c.row);
        const Summary summary = summaryOf(*resource, row);
        // All cases share one test, so each message names its own, as in "menus 2" or the path
        // followed by the edge row's JSON.
        const std::string label = std::string(c.path) + " " + (c.row ? c.row : std::to_string(c.seededId));
        EXPECT_EQ(summary.title, QString::fromUtf8(c.title)) << label;
        EXPECT_EQ(summary.subtitle, optionalText(c.subtitle)) << label;
        EXPECT_EQ(summary.trailing, optionalText(c.trailing)) << label;
    }
}

}  // namespace
