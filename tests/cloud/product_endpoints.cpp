// The back office's products: the list (a page of the sync area's
// products), one product with all its translations, the editor's form meta
// per menu, create, update and delete. A product lives in the sync area, so every
// change reaches the till with its next pull; what the pull does not carry
// (options, recipe, schedule, menu) is kept beside it under "product_details".
#include "cloud/cloud_endpoints.h"

#include <algorithm>

#include <QDateTime>
#include <QUuid>

#include "cloud/resource_endpoints.h"
#include "cloud/sync_endpoints.h"

namespace tillora::cloud {

namespace {

// The header's text is used unchanged as the key into translated names, so "ar" reads the "ar"
// entry; a request without the header reads English.
std::string languageOf(const CloudRequest& request)
{
    return toUtf8(request.header("X-Tillora-Locale").value_or(QStringLiteral("en")));
}

// A translated name as one language reads it.
Json nameIn(const Json& name, const std::string& language)
{
    // A name that is not a translation object, such as plain text, reads the same in every
    // language.
    if (!name.is_object())
        return name;
    // An empty translation counts as missing: {"en": "Tea", "ar": ""} read in "ar" gives "Tea".
    if (name.contains(language) && name[language].is_string() && !name[language].get<std::string>().empty())
        return name[language];
    return name.value("en", Json(""));
}

// Keyed by the product id's JSON text, so id 12 is under "12". The reference reaches into the
// state, so writeProduct stores through it and productObject reads the same entries.
Json& details(CloudState& state)
{
    auto& all = state.data["product_details"];
    if (!all.is_object())
        all = Json::object();
    return all;
}

// The sync row of `id` (a server id or a uuid), or nullptr.
Json* productRow(CloudState& state, const QString& id)
{
    // Text that parses whole as an integer is compared with "id" only, anything else with "uuid"
    // only. Deleted rows are found too, so callers check "deleted_at" themselves. The pointer
    // leads into the products array and must not be used after a row is added.
    bool numeric = false;
    const qint64 number = id.toLongLong(&numeric);
    for (auto& row : sync_state::products(state)) {
        if (numeric && row.value("id", Json()) == number)
            return &row;
        if (!numeric && row.value("uuid", Json()) == toUtf8(id))
            return &row;
    }
    return nullptr;
}

// Past every product's "updated_at" and the clock's now, so a pull after the
// change always carries it.
std::string nextUpdatedAt(CloudState& state)
{
    // Starting from now and raising it to the newest row keeps stamps increasing even when a
    // seeded row lies in the future. Deleted rows count as well, and a stamp that does not parse
    // is passed over.
    QDateTime latest = QDateTime::currentDateTimeUtc();
    for (const auto& row : sync_state::products(state)) {
        const QDateTime at =
            QDateTime::fromString(fromUtf8(row.value("updated_at", std::string())), Qt::ISODateWithMs);
        if (at.isValid() && at > latest)
            latest = at;
    }
    // The added second puts the stamp strictly after the newest one, and the literal 000 pads
    // milliseconds to six digits: a latest of 10:00:00.250 gives 10:00:01.250000Z.
    return toUtf8(latest.addSecs(1).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z")));
}

// Finds a record of one resource list by comparing ids as JSON values, so the number 3 does not
// match the text "3". The answer is a copy, null when nothing matches; changing it leaves the
// stored record alone.
Json byId(CloudState& state, const std::string& path, const Json& id)
{
    for (const auto& record : resource_state::records(state, path)) {
        if (record.value("id", Json()) == id)
            return record;
    }
    return Json();
}

Json unitSymbol(CloudState& state, const Json& ingredient, const std::string& language)
{
    // The object check comes first because value() throws on a null Json; an ingredient whose unit
    // is not found gets an empty symbol.
    const Json unit = byId(state, "units", ingredient.value("unit_id", Json()));
    return unit.is_object() ? nameIn(unit.value("symbol", Json("")), language) : Json("");
}

// The stored media record of an upload, or null.
Json media(CloudState& state, const Json& id)
{
    // Reading with value() and a default leaves the state without a "media" key when nothing was
    // uploaded, where the [] operator would add one.
    for (const auto& record : state.data.value("media", Json::array())) {
        if (record.value("id", Json()) == id)
            return record;
    }
    return Json();
}

// The product object as the editor reads it: the row's own values, the
// details the editor wrote, related records as objects.
Json productObject(CloudState& state, const Json& row)
{
    // This has to be the same text writeProduct uses as its key, or the details would not be
    // found.
    const std::string key = row.value("id", Json()).dump();
    Json product = Json::object();
    product["id"] = row.value("id", Json());
    product["uuid"] = row.value("uuid", Json());
    // A product the editor never wrote has no details; the empty object lets each lookup below
    // fall back to the row or to a default.
    const Json& stored = details(state).value(key, Json::object());
    const Json rowName = row.value("name", Json(""));
    // writeProduct keeps the name in the row as JSON text, so it is parsed back into its
    // translations here. The details' name wins, then the parsed object, then the row's text as it
    // stands, which covers a plainly seeded name like "Tea".
    const auto parsedName = rowName.is_string() ? parseJson(QByteArray::fromStdString(rowName.get<std::string>()))
                                                : std::optional<Json>();
    product["name"] = stored.value("name", parsedName && parsedName->is_object() ? *parsedName : rowName);
    // These two are left out of the answer when the details lack them, while the special price
    // fields further down are answered as null.
    for (const char* field : {"description", "menu_id"}) {
        if (stored.contains(field))
            product[field] = stored[field];
    }
    product["sku"] = row.value("sku", Json());
    product["price"] = row.value("price", Json());
    product["is_active"] = stored.value("is_active", Json(true));
    for (const char* field : {"special_price", "special_price_type", "special_price_start", "special_price_end"})
        product[field] = stored.value(field, Json());
    // The details hold bare ids; the answer pairs each with its record's name, keeping all
    // translations because nameIn is not applied here.
    Json categories = Json::array();
    for (const auto& id : stored.value("categories", Json::array()))
        categories.push_back(Json{{"id", id}, {"name", byId(state, "categories", id).value("name", Json())}});
    product["categories"] = categories;
    Json taxes = Json::array();
    for (const auto& id : stored.value("taxes", Json::array()))
        taxes.push_back(Json{{"id", id}, {"name", byId(state, "taxes", id).value("name", Json())}});
    product["taxes"] = taxes;
    product["options"] = stored.value("options", Json::array());
    Json lines = Json::array();
    for (const auto& line : stored.value("ingredients", Json::array())) {
        Json kept = line;
        const Json ingredient = byId(state, "ingredients", line.value("ingredient_id", Json()));
        // The line's flat "ingredient_id" gives way to a nested "ingredient" with id and name;
        // every other key of the line passes through. The stored line still has the id, since only
        // the copy is changed.
        kept.erase("ingredient_id");
        kept["ingredient"] = Json{{"id", line.value("ingredient_id", Json())}, {"name", ingredient.value("name", Json())}};
        lines.push_back(kept);
    }
    product["ingredients"] = lines;
    const Json thumbnail = stored.value("thumbnail", Json());
    // A photo known only from the row has no upload record, so it is answered with a null id and
    // the row's URL. A thumbnail in the details takes precedence.
    product["thumbnail"] = thumbnail.is_null() && row.value("thumbnail", Json()).is_string()
                               ? Json{{"id", nullptr}, {"url", row["thumbnail"]}}
                               : thumbnail;
    product["new_from"] = stored.value("new_from", Json());
    product["new_to"] = stored.value("new_to", Json());
    product["updated_at"] = row.value("updated_at", Json());
    return product;
}

CloudReply listProducts(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // Out-of-range paging is pulled into range instead of refused: page 0 becomes 1, per_page 0
    // becomes 1 and per_page 500 becomes 100.
    const qint64 page = std::max<qint64>(1, call.request.queryNumber("page", 1));
    const qint64 perPage = std::clamp<qint64>(call.request.queryNumber("per_page", 15), 1, 100);
    // Deleted rows are dropped before paging, so they neither take up places on a page nor shorten
    // it. The rows go out as stored, without the details productObject would add.
    Json kept = Json::array();
    for (const auto& product : sync_state::products(call.state)) {
        if (jsonMember(product, "deleted_at").is_null())
            kept.push_back(product);
    }
    const qint64 total = qint64(kept.size());
    Json items = Json::array();
    // With 32 rows and 15 per page, page 3 runs from 30 up to min(32, 45) = 32 and holds two rows.
    // A page past the end starts beyond the total and comes back empty.
    for (qint64 i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        items.push_back(kept[size_t(i)]);
    return CloudReply::json(200, Json{{"data", items}});
}

CloudReply showProduct(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json* row = productRow(call.state, call.param(QStringLiteral("id")));
    // A deleted product still has its row, so it is checked for here and answered just like an
    // unknown id.
    if (!row || !jsonMember(*row, "deleted_at").is_null())
        return CloudReply::json(404, Json{{"message", "Product not found."}});
    return CloudReply::json(200, Json{{"body", productObject(call.state, *row)}});
}

// The editor's choice lists for one menu, names in the request's language.
CloudReply formMeta(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const std::string language = languageOf(call.request);
    // Only categories depend on the menu; taxes and ingredients are listed in full. Without
    // "menu_id" the value is 0, which matches just the categories that carry menu 0.
    const qint64 menuId = call.request.queryNumber("menu_id", 0);
    Json categories = Json::array();
    for (const auto& category : resource_state::records(call.state, "categories")) {
        if (category.value("menu_id", Json()) == menuId)
            categories.push_back(Json{{"id", category["id"]}, {"name", nameIn(category.value("name", Json("")), language)}});
    }
    Json taxes = Json::array();
    for (const auto& tax : resource_state::records(call.state, "taxes"))
        taxes.push_back(Json{{"id", tax["id"]}, {"name", nameIn(tax.value("name", Json("")), language)}});
    Json ingredients = Json::array();
    for (const auto& ingredient : resource_state::records(call.state, "ingredients")) {
        ingredients.push_back(Json{{"id", ingredient["id"]},
                                   {"name", nameIn(ingredient.value("name", Json("")), language)},
                                   {"symbol", unitSymbol(call.state, ingredient, language)}});
    }
    // The fixed labels exist in two languages only, so any language other than "ar" gets the
    // English ones.
    const bool arabic = language == "ar";
    Json meta{{"currency", "JOD"},
              {"categories", categories},
              {"taxes", taxes},
              {"price_types",
               Json::array({{{"id", "fixed"}, {"name", arabic ? "ثابت" : "Fixed"}},
                            {{"id", "percent"}, {"name", arabic ? "نسبة مئوية" : "Percent"}}})},
              {"option_types",
               Json::array({{{"id", "select"}, {"name", arabic ? "اختيار واحد" : "Single choice"}},
                            {{"id", "multiple_select"}, {"name", arabic ? "اختيارات متعددة" : "Multiple choice"}},
                            {{"id", "checkbox"}, {"name", arabic ? "مربعات اختيار" : "Checkboxes"}},
                            {{"id", "radio"}, {"name", arabic ? "أزرار اختيار" : "Radio buttons"}},
                            {{"id", "text"}, {"name", arabic ? "نص" : "Text"}}})},
              {"ingredients", ingredients}};
    return CloudReply::json(200, Json{{"body", meta}});
}

// The editor's body into the row the pull hands out and the details beside it.
CloudReply writeProduct(CloudCall& call, Json* existing)
{
    // Everything that can be refused is checked before the details or the products array are
    // written, so a rejected body leaves the product as it was. `existing` is null for a create;
    // otherwise it points at the row to replace.
    const Json body = call.body();
    const Json& name = jsonMember(body, "name");
    // A name sent as plain text leaves this empty and is refused, so every saved name is an object
    // with English in it.
    const std::string english = name.is_object() ? name.value("en", std::string()) : std::string();
    if (english.empty())
        return CloudReply::invalid("name.en", "The English name field is required.");
    if (!jsonMember(body, "price").is_number())
        return CloudReply::invalid("price", "The price field must be a number.");
    // An update starts from a copy of the row, which keeps its id, uuid and any field not set
    // below; a create gets a new id and uuid.
    Json row = existing ? *existing : Json{{"id", call.state.nextId("products")},
                                           {"uuid", toUtf8(QUuid::createUuid().toString(QUuid::WithoutBraces))}};
    // The row holds the translations as one JSON string, {"en":"Tea"} for example, while the
    // details keep the object itself.
    row["name"] = name.dump();
    row["sku"] = body.value("sku", Json());
    row["price"] = body["price"];
    // The pull carries the flag, so a product switched off reaches the till.
    if (body.contains("is_active"))
        row["is_active"] = body["is_active"];
    // The details are built afresh and replace the earlier ones, so a field missing from an
    // update's body is dropped from them. A field sent as null is kept as null.
    Json stored = Json::object();
    for (const char* field : {"name", "description", "menu_id", "is_active", "categories", "taxes", "special_price",
                              "special_price_type", "special_price_start", "special_price_end", "options",
                              "ingredients", "new_from", "new_to"}) {
        if (body.contains(field))
            stored[field] = body[field];
    }
    const std::string key = row["id"].dump();
    // This is a copy taken before the details are overwritten; the old thumbnail is carried over
    // from it.
    const Json before = details(call.state).value(key, Json::object());
    // Without "files" the product keeps the photo it has.
    Json thumbnail = before.value("thumbnail", Json());
    // "files" names an upload by id. Its id and URL are copied into the details, so showing the
    // product later needs no media lookup.
    if (const Json& files = jsonMember(body, "files"); files.is_object() && files.contains("thumbnail")) {
        const Json upload = media(call.state, files["thumbnail"]);
        if (upload.is_null())
            return CloudReply::invalid("files.thumbnail", "The selected file is invalid.");
        thumbnail = Json{{"id", upload["id"]}, {"url", upload["url"]}};
    }
    stored["thumbnail"] = thumbnail;
    // When the details have no photo, the row keeps its own URL, so editing a seeded product does
    // not lose its picture.
    row["thumbnail"] = thumbnail.is_object() ? thumbnail.value("url", Json()) : row.value("thumbnail", Json());
    row["updated_at"] = nextUpdatedAt(call.state);
    details(call.state)[key] = stored;
    // `existing` points into the products array, so it is assigned in place and nothing may be
    // appended before this. The answer is built afterwards because productObject reads the details
    // stored just above.
    if (existing)
        *existing = row;
    else
        sync_state::products(call.state).push_back(row);
    return CloudReply::json(existing ? 200 : 201, Json{{"body", productObject(call.state, row)}});
}

CloudReply createProduct(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    return writeProduct(call, nullptr);
}

CloudReply updateProduct(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    Json* row = productRow(call.state, call.param(QStringLiteral("id")));
    if (!row || !jsonMember(*row, "deleted_at").is_null())
        return CloudReply::json(404, Json{{"message", "Product not found."}});
    return writeProduct(call, row);
}

// By server id or uuid: the row stays, marked deleted, so the next pull
// reports it deleted.
CloudReply deleteProduct(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    Json* row = productRow(call.state, call.param(QStringLiteral("id")));
    if (!row || !jsonMember(*row, "deleted_at").is_null())
        return CloudReply::json(404, Json{{"message", "Product not found."}});
    // One stamp serves both fields. It is later than every other row's, so a deletion sorts after
    // all earlier changes. The details stay behind, but a second delete finds "deleted_at" set and
    // gets the 404.
    const std::string at = nextUpdatedAt(call.state);
    (*row)["updated_at"] = at;
    (*row)["deleted_at"] = at;
    return CloudReply::json(200, Json{{"message", "Product deleted."}});
}

}  // namespace

void registerProductEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("products"), listProducts);
    routes.api(QStringLiteral("POST"), QStringLiteral("products"), createProduct);
    // Before "products/{id}": the first match wins.
    routes.api(QStringLiteral("GET"), QStringLiteral("products/form/meta"), formMeta);
    // The three handlers ask for the parameter as "id", so the name in braces must stay in step
    // with them.
    routes.api(QStringLiteral("GET"), QStringLiteral("products/{id}"), showProduct);
    routes.api(QStringLiteral("PUT"), QStringLiteral("products/{id}"), updateProduct);
    routes.api(QStringLiteral("DELETE"), QStringLiteral("products/{id}"), deleteProduct);
}

}  // namespace tillora::cloud
