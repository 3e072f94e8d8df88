/*
 * Checks the product form's way from the cloud's JSON to typed text and back: reading options,
 * recipe lines and the product itself, building the payload to save, telling whether anything
 * changed, and finding the first input that is wrong. The form keeps prices and quantities as
 * text, so bad text can sit in it: writing JSON turns it into 0 or null, while the checks report
 * it. Payloads are compared as dumped text, which fixes the order of the keys as well as their
 * values.
 */
#include "data/catalog/product_form.h"

#include <gtest/gtest.h>

using namespace tillora;

namespace {

Json parsed(const char* text)
{
    return Json::parse(text);
}

TEST(ProductOptionsTest, DecimalsParseOnlyInThePlainForm)
{
    // An empty value means the text is refused. A point needs a digit on one side only, so ".5"
    // and "5." pass, but a comma, a space between digits and digits outside ASCII do not. "1e400"
    // has the right form and is refused because it is too large for a double.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12.0},     {" 2.5 ", 2.5},    {"-1", -1.0},      {"+3", 3.0},  {".5", 0.5},      {"5.", 5.0},
        {"1e3", 1000.0},  {"2.5E-1", 0.25},  {"0", 0.0},        {"1,5", {}},  {"1 000", {}},    {"", {}},
        {"abc", {}},      {"NaN", {}},       {"Infinity", {}},  {"1e400", {}}, {"١٢", {}},      {"--1", {}},
        {"1.2.3", {}},    {"e5", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDecimal(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(ProductOptionsTest, GroupsValuesAndLinesReadAsTheCloudSendsThem)
{
    // A plain name is English only; its JSON form repeats it under "ar".
    const Opt plain = Opt::from(parsed(R"({"name": "Size", "type": {"id": "select", "name": "Select"},
        "is_required": 1, "values": [{"label": {"en": "Small", "ar": "صغير"}, "price": {"amount": 5, "currency": "JOD"},
        "price_type": {"id": "percent"}}, {"label": "Large", "price": null}, "not an object"]})"));
    EXPECT_EQ(plain.nameEn, QStringLiteral("Size"));
    EXPECT_EQ(plain.nameAr, QString());
    EXPECT_EQ(plain.type, QStringLiteral("select"));
    EXPECT_FALSE(plain.required) << "only the JSON value true";
    // The third entry is a bare text, not an object, and is skipped rather than read as an empty
    // value.
    ASSERT_EQ(plain.values.size(), 2u);
    // The amount is taken out of the money object and kept as text; a null price becomes empty
    // text, which toJson writes as 0.0.
    EXPECT_EQ(plain.values[0]->price, QStringLiteral("5"));
    EXPECT_EQ(plain.values[0]->priceType, QStringLiteral("percent"));
    EXPECT_EQ(plain.values[1]->price, QString());
    EXPECT_EQ(plain.values[1]->priceType, QStringLiteral("fixed"));
    EXPECT_EQ(plain.toJson().dump(),
              R"({"name":{"en":"Size","ar":"Size"},"type":"select","is_required":false,"values":[)"
              R"({"label":{"en":"Small","ar":"صغير"},"price":5.0,"price_type":"percent"},)"
              R"({"label":{"en":"Large","ar":"Large"},"price":0.0,"price_type":"fixed"}]})");

    EXPECT_FALSE(Opt::from(parsed(R"({"is_required": "true"})")).required);
    EXPECT_TRUE(Opt::from(parsed(R"({"is_required": true})")).required);
    // Read without a type: the empty text; a new group: null.
    EXPECT_EQ(Opt::from(parsed(R"({"type": null})")).toJson()["type"], Json(""));
    EXPECT_EQ(Opt().toJson().dump(), R"({"name":{"en":"","ar":""},"type":null,"is_required":false,"values":[]})");

    // The ingredient may come as an object with an id or as a plain ingredient_id, and a quantity
    // may come as a number or as text.
    const Recipe object = Recipe::from(parsed(R"({"ingredient": {"id": 4, "name": "Flour"}, "quantity": 0.25,
        "loss_pct": 2, "note": " sifted "})"));
    const Recipe bare = Recipe::from(parsed(R"({"ingredient_id": 4, "quantity": "1"})"));
    EXPECT_EQ(object.ingredientId, 4);
    EXPECT_EQ(bare.ingredientId, 4);
    EXPECT_EQ(object.toJson().dump(), R"({"ingredient_id":4,"quantity":0.25,"loss_pct":2.0,"note":"sifted"})");
    EXPECT_EQ(bare.toJson().dump(), R"({"ingredient_id":4,"quantity":1.0})") << "no loss, no note";
    EXPECT_FALSE(Recipe::from(parsed(R"({"ingredient_id": null})")).ingredientId);

    // The Part's totals: a comma quantity is 0, a loss of letters null.
    Recipe typed;
    // Neither bad text stops toJson; it is ProductForm::check that reports such input.
    typed.ingredientId = 2;
    typed.quantity = QStringLiteral("1,5");
    typed.lossPct = QStringLiteral("abc");
    EXPECT_EQ(typed.toJson().dump(), R"({"ingredient_id":2,"quantity":0.0,"loss_pct":null})");
}

TEST(ProductOptionsTest, OnlyTheFourTypesCarryValues)
{
    for (const char* type : {"select", "multiple_select", "checkbox", "radio"})
        EXPECT_TRUE(hasValuesFor(QString::fromLatin1(type))) << type;
    for (const char* type : {"text", "", "Select", "number"})
        EXPECT_FALSE(hasValuesFor(QString::fromLatin1(type))) << type;
    EXPECT_FALSE(hasValuesFor(std::nullopt));
}

TEST(ProductFormTest, ThePrefillReadsEachValueByItsRule)
{
    const ProductForm form = ProductForm::prefill(parsed(R"({
        "name": "Latte", "description": {"en": "Milky"}, "sku": null, "price": {"amount": 3.5},
        "special_price": 3, "special_price_type": null, "categories": [2, {"id": 1}, null, {"id": 2}, "x"],
        "taxes": [{"id": 3.0}], "thumbnail": {"id": 9, "url": null, "preview_image_url": "https://cdn/p.png"},
        "new_from": "2026-03-01T10:30:00Z", "new_to": "soon",
        "special_price_start": "2026-04-01", "special_price_end": "2026-04-30 23:59:59",
        "menu": {"id": 2, "name": "Brunch"}})"));
    EXPECT_EQ(form.nameEn, QStringLiteral("Latte"));
    EXPECT_EQ(form.nameAr, QString());
    EXPECT_EQ(form.descriptionEn, QStringLiteral("Milky"));
    EXPECT_EQ(form.descriptionAr, QString());
    EXPECT_EQ(form.sku, QString());
    EXPECT_EQ(form.price, QStringLiteral("3.5"));
    EXPECT_EQ(form.specialPrice, QStringLiteral("3"));
    EXPECT_EQ(form.specialPriceType, QStringLiteral("fixed"));
    // Nulls and texts are skipped and a repeated id is dropped: 2, 1, null, 2, "x" leaves 2 and 1.
    EXPECT_EQ(form.categories, (std::vector<qint64>{2, 1})) << "in the product's order, once each";
    EXPECT_EQ(form.taxes, (std::vector<qint64>{3}));
    EXPECT_EQ(form.photoMediaId, 9);
    // The url is null, so the preview address is used in its place.
    EXPECT_EQ(form.photoUrl, QStringLiteral("https://cdn/p.png"));
    // Only the date part is kept, and text that is no date, such as "soon", leaves the field
    // unset.
    EXPECT_EQ(form.newFrom, QDate(2026, 3, 1));
    EXPECT_FALSE(form.newTo);
    // Kept, unlike the Part's empty start: an unchanged save keeps the schedule.
    EXPECT_EQ(form.specialPriceStart, QDate(2026, 4, 1));
    EXPECT_EQ(form.specialPriceEnd, QDate(2026, 4, 30));
    // The product's own menu, not the first listed.
    EXPECT_EQ(form.menuId, 2);
    // A plain menu_id wins over the id in the menu object.
    EXPECT_EQ(ProductForm::prefill(parsed(R"({"menu_id": 5, "menu": {"id": 2}})")).menuId, 5);
    EXPECT_FALSE(ProductForm::prefill(parsed(R"({"menu": null})")).menuId);

    // Only the JSON value false turns a product off; missing, null and the number 0 all leave it
    // active.
    const struct {
        const char* active;
        bool on;
    } actives[] = {{R"({})", true}, {R"({"is_active": null})", true}, {R"({"is_active": 0})", true},
                   {R"({"is_active": true})", true}, {R"({"is_active": false})", false}};
    for (const auto& c : actives)
        EXPECT_EQ(ProductForm::prefill(parsed(c.active)).active, c.on) << c.active;
    // A thumbnail with only an id keeps it, with no address to show.
    const ProductForm idOnly = ProductForm::prefill(parsed(R"({"thumbnail": {"id": 4, "url": null}})"));
    EXPECT_EQ(idOnly.photoMediaId, 4);
    EXPECT_EQ(idOnly.photoUrl, QString());
    EXPECT_EQ(ProductForm::prefill(parsed(R"({"new_from": "2026-05-02"})")).newFrom, QDate(2026, 5, 2));
}

TEST(ProductFormTest, ThePayloadFollowsThePartsKeysAndConditions)
{
    ProductForm form;
    form.nameEn = QStringLiteral(" Tea ");
    form.price = QStringLiteral(" 2 ");
    form.sku = QStringLiteral("   ");
    form.descriptionAr = QStringLiteral("شاي");
    form.specialPriceStart = QDate(2026, 1, 2);
    // The English name fills in for the missing Arabic one, but the Arabic description does not
    // fill in for the English. The start date set above is held back, and appears in the second
    // payload once there is special price text.
    EXPECT_EQ(form.payload().dump(),
              R"({"name":{"en":"Tea","ar":"Tea"},"description":{"en":"","ar":"شاي"},"price":2.0,"is_active":true,)"
              R"("categories":[],"taxes":[],"options":[],"ingredients":[]})")
        << "no sku, no special price members without its text, no menu";

    form.menuId = 1;
    // Text that is there but is no number still counts as a special price: the key is sent with
    // null, and the type and dates go with it.
    form.specialPrice = QStringLiteral("abc");
    form.specialPriceType = QStringLiteral("percent");
    form.specialPriceEnd = QDate(2026, 12, 31);
    form.categories = {3, 1};
    form.photoMediaId = 12;
    form.newTo = QDate(2027, 2, 3);
    auto line = std::make_shared<Recipe>();
    line->quantity = QStringLiteral("4");  // no ingredient: not sent
    form.recipe.push_back(line);
    EXPECT_EQ(form.payload().dump(),
              R"({"name":{"en":"Tea","ar":"Tea"},"description":{"en":"","ar":"شاي"},"menu_id":1,"price":2.0,)"
              R"("is_active":true,"categories":[3,1],"taxes":[],"special_price":null,"special_price_type":"percent",)"
              R"("special_price_start":"2026-01-02","special_price_end":"2026-12-31","options":[],"ingredients":[],)"
              R"("files":{"thumbnail":12},"new_to":"2027-02-03"})");
}

TEST(ProductFormTest, TheFingerprintSeesWhatASaveWouldChange)
{
    ProductForm form = ProductForm::prefill(parsed(R"({"name": {"en": "Tea", "ar": "شاي"}, "price": 2,
        "categories": [1, 2], "options": [{"name": {"en": "Size", "ar": "الحجم"}, "type": "select", "values": []}],
        "ingredients": [{"ingredient_id": null, "quantity": 1}]})"));
    const QString pristine = form.fingerprint();
    // The fingerprint is itself JSON with 18 entries, so a new count here means that the set of
    // compared values has changed.
    EXPECT_EQ(Json::parse(pristine.toStdString()).size(), 18u);

    // A category taken off and put back: the payload's order moves, the fingerprint stays.
    ProductForm::choose(form.categories, 1, false);
    // Taking 1 off [1, 2] left [2]; choosing it again puts it at the end, giving [2, 1]. The
    // fingerprint must therefore not depend on the order of the categories.
    ProductForm::choose(form.categories, 1, true);
    EXPECT_EQ(form.categories, (std::vector<qint64>{2, 1}));
    EXPECT_EQ(form.fingerprint(), pristine);
    // A trailing space in an option's name is no change: names enter trimmed.
    form.options[0]->nameEn = QStringLiteral("Size ");
    EXPECT_EQ(form.fingerprint(), pristine);
    // In the product's name it is.
    form.nameEn = QStringLiteral("Tea ");
    // The raw text counts here, though the payload would trim it to the same name.
    EXPECT_NE(form.fingerprint(), pristine);
    form.nameEn = QStringLiteral("Tea");
    EXPECT_EQ(form.fingerprint(), pristine) << "typed back";
    // A line without an ingredient counts, though it is never sent.
    form.recipe[0]->quantity = QStringLiteral("2");
    EXPECT_NE(form.fingerprint(), pristine);
}

TEST(ProductFormTest, TheChecksRunInOrderAndNameWhatFails)
{
    using Field = ProductForm::Failure::Field;
    ProductForm form;
    // Runs the checks afresh at each call, so the assertions see the form as it stands then. check
    // reports one failure at a time, and the steps below repair one input to reach the next.
    auto failure = [&form] { return form.check(); };
    form.nameEn = QStringLiteral("   ");
    ASSERT_TRUE(failure());
    EXPECT_EQ(failure()->field, Field::name) << "the name first, even with no price";
    EXPECT_EQ(failure()->message, QStringLiteral("name_en_required"));
    form.nameEn = QStringLiteral("Tea");
    // "-0.5" parses as a decimal but is below zero. An empty product price is refused, while an
    // empty option price further down is not.
    for (const char* bad : {"", "1,5", "-0.5", "x"}) {
        form.price = QString::fromLatin1(bad);
        ASSERT_TRUE(failure()) << bad;
        EXPECT_EQ(failure()->field, Field::price) << bad;
        EXPECT_EQ(failure()->message, QStringLiteral("price_invalid"));
    }
    form.price = QStringLiteral("0");
    EXPECT_FALSE(failure()) << "zero is a price";

    auto option = std::make_shared<Opt>();
    option->nameEn = QStringLiteral("Size");
    option->values.push_back(std::make_shared<OptValue>());  // empty price: 0, as the Part sends it
    auto large = std::make_shared<OptValue>();
    large->labelEn = QStringLiteral("Large");
    large->price = QStringLiteral("1,5");
    option->values.push_back(large);
    form.options.push_back(option);
    ASSERT_TRUE(failure());
    EXPECT_EQ(failure()->field, Field::optionPrice);
    // The arguments name the value and its option for the message; group and value are their
    // indexes from 0, so Large is value 1.
    EXPECT_EQ(failure()->arguments, (QStringList{QStringLiteral("Large"), QStringLiteral("Size")}));
    EXPECT_EQ(failure()->group, 0);
    EXPECT_EQ(failure()->value, 1);
    large->labelEn.clear();
    // Without a label the value is named by its place counted from 1: index 1 becomes #2.
    EXPECT_EQ(failure()->arguments, (QStringList{QStringLiteral("#2"), QStringLiteral("Size")})) << "by place";
    large->price = QStringLiteral("1.5");
    EXPECT_FALSE(failure());

    auto unsent = std::make_shared<Recipe>();
    unsent->quantity = QStringLiteral("1,5");  // no ingredient: never sent, never checked
    auto line = std::make_shared<Recipe>();
    line->ingredientId = 1;
    line->quantity = QStringLiteral("0,25");
    form.recipe = {unsent, line};
    ASSERT_TRUE(failure());
    EXPECT_EQ(failure()->field, Field::quantity);
    // The number is the line's place in the whole recipe, counting the unsent line before it, so
    // index 1 is given as 2.
    EXPECT_EQ(failure()->arguments, QStringList{QStringLiteral("2")});
    line->quantity = QString();
    line->lossPct = QStringLiteral("ten");
    ASSERT_TRUE(failure());
    EXPECT_EQ(failure()->field, Field::loss);
    line->lossPct = QStringLiteral(" ");
    EXPECT_FALSE(failure()) << "empty inputs keep the Part's values";
}

}  // namespace
