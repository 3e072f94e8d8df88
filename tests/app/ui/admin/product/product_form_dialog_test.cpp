/*
 * Drives the product editor with key presses and mouse clicks against a fake cloud whose requests
 * and stored data the tests can read. The fixture shows the dialog on the overlay host in a
 * detached coroutine, which puts the answer into outcome once the dialog closes. A test therefore
 * opens the editor, acts on it, waits for closed() and then looks at outcome, at the bodies sent
 * and at the till's own database. Loading, uploading, saving and closing run asynchronously and
 * have to be waited for, and delayed replies arrive when a test advances the clock.
 */
#include "ui/admin/product/product_form_dialog.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "async/detached_task.h"
#include "cloud/png_image.h"
#include "cloud/sync_endpoints.h"
#include "data/catalog/product_api.h"
#include "data/file_dialogs_provider.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/connectivity.h"
#include "support/clock_first.h"
#include "support/fake_link_state.h"
#include "support/json_fixture.h"
#include "support/scripted_file_dialogs.h"
#include "support/test_source.h"
#include "ui/widgets/date_picker_dialog.h"
#include "ui/widgets/cloud_image_view.h"
#include "ui/widgets/unsaved_changes_dialog.h"

namespace tillora {
namespace {

using cloud::CloudReply;
using test::runTask;
using test::waitUntil;

// Bases are constructed in the order written and destroyed in reverse, so ClockFirst exists before
// FormFixture and outlives it.
class ProductFormDialogTest : public test::ClockFirst, public test::FormFixture {
protected:
    // The fixture and the container share both fakes, so a test can still script a file choice or
    // read the recorded calls after the container has taken them.
    std::vector<state::Override> extraOverrides() override
    {
        return {linkStateProvider.overrideWithValue(std::static_pointer_cast<platform::LinkState>(link)),
                fileDialogsProvider.overrideWithValue(std::static_pointer_cast<platform::FileDialogService>(dialogs))};
    }
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        photoPath = files.filePath(QStringLiteral("flat-white.png"));
        QFile photo(photoPath);
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        // The file is flushed and closed when photo goes out of scope at the end of SetUp, so an
        // upload reads the complete picture.
        photo.write(cloud::pngImage(32, 32, {200, 120, 40}, {40, 160, 90}));
    }
    void TearDown() override
    {
        // The page leaves the host before the database is closed, and the database is closed
        // before the base tears down, while the container can still be read.
        host->setPage(nullptr);
        runTask(container->read(appDatabaseProvider)->close());
        FormFixture::TearDown();
    }

    // The demo product the edit opens: a menu of its own, options, a recipe,
    // a schedule and a photo, stored as the cloud keeps it.
    void seedLatte()
    {
        // The stored photo is media 7 here and in the details below. Tests tell it from an
        // uploaded one by that number.
        cloud.state().data["media"].push_back(
            Json{{"id", 7}, {"url", toUtf8(cloud.origin()) + "/photos/latte.png"}});
        // In this row the name is a text that holds JSON, whereas the details below give the same
        // name as an object.
        cloud::sync_state::products(cloud.state())
            .push_back(Json{{"id", 41}, {"uuid", "latte-uuid"}, {"name", R"({"en":"Latte","ar":"لاتيه"})"},
                            {"sku", "LAT-1"}, {"price", 4.5}, {"thumbnail", toUtf8(cloud.origin()) + "/photos/latte.png"},
                            {"updated_at", "2026-01-01T00:00:00.000000Z"}});
        // The details mix the shapes in which a value may arrive: a price as an object with an
        // amount or as a bare number, a price type as plain text or as an object with an id, a
        // label as a map or as plain text, and a date with or without a time.
        cloud.state().data["product_details"]["41"] = Json::parse(R"({
            "name": {"en": "Latte", "ar": "لاتيه"}, "description": {"en": "Milky"}, "menu_id": 2,
            "is_active": false, "categories": [3], "taxes": [],
            "special_price": 4, "special_price_type": "fixed",
            "special_price_start": "2026-02-01", "special_price_end": "2026-02-28",
            "options": [{"name": {"en": "Extras", "ar": "إضافات"}, "type": {"id": "checkbox", "name": "Checkboxes"},
                         "is_required": false,
                         "values": [{"label": {"en": "Oat milk", "ar": "حليب الشوفان"}, "price": {"amount": 0.75},
                                     "price_type": "fixed"},
                                    {"label": "Syrup", "price": 10, "price_type": {"id": "percent"}}]}],
            "ingredients": [{"ingredient_id": 1, "quantity": 0.25, "loss_pct": 2, "note": "sifted"}],
            "new_from": "2026-01-01T08:00:00Z", "new_to": "2026-03-31"})");
        // Set after the parse, because the address begins with the fake cloud's origin, which is
        // known only at run time.
        cloud.state().data["product_details"]["41"]["thumbnail"] =
            Json{{"id", 7}, {"url", toUtf8(cloud.origin()) + "/photos/latte.png"}};
    }
    // The product as the catalog reads it before opening the editor.
    Json latte() { return runTask(container->read(productApiProvider)->show(41)); }

    // With waitForLoad false the dialog is returned while its requests may still be running, which
    // a test needs when a reply never comes.
    ProductFormDialog* open(std::optional<ApiId> id = std::nullopt, std::optional<Json> product = std::nullopt,
                            bool waitForLoad = true)
    {
        // Without the reset, closed() would still be true from an earlier dialog in the same test.
        outcome.reset();
        auto* dialog = new ProductFormDialog(*container, std::move(id), std::move(product));
        // Runs detached because the coroutine does not end until the dialog closes, and the test
        // has to act on the dialog in the meantime.
        runDetached(showing(host.get(), dialog, &outcome), QStringLiteral("test-dialog"));
        QApplication::processEvents();
        if (waitForLoad)
            EXPECT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
        QApplication::processEvents();
        return dialog;
    }
    // Takes all it needs as parameters, since these are copied into the coroutine's frame and last
    // across the wait, whereas the captures of a temporary lambda would be gone by then.
    static QCoro::Task<> showing(OverlayHost* host, ProductFormDialog* dialog, std::optional<std::optional<bool>>* into)
    {
        auto shown = host->showDialog(dialog);
        *into = co_await std::move(shown);
    }
    bool closed() const { return outcome.has_value(); }

    template <class W>
    static W* find(QWidget* dialog, const QString& name)
    {
        auto* found = dialog->findChild<W*>(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Replaces the whole content by keyboard: select all, delete what is there, then one key for
    // each character. A QLineEdit emits textEdited for such input but not for setText(). An empty
    // text just clears the field.
    static void type(QWidget* dialog, const QString& name, const QString& text)
    {
        auto* input = find<QLineEdit>(dialog, name);
        input->setFocus();
        input->selectAll();
        if (!input->text().isEmpty())
            QTest::keyClick(input, Qt::Key_Backspace);
        // Key clicks know only ASCII; an Arabic letter comes as a key with its text.
        for (const QChar c : text) {
            // A space, 0x20, goes the first way, and the Arabic letter ح, 0x062D, the second.
            if (c.unicode() < 0x80)
                QTest::keyClick(input, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void click(QWidget* dialog, const QString& name)
    {
        auto* button = find<QAbstractButton>(dialog, name);
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets queued events run, so that direct effects of the click are visible to the next
        // line. A save or an upload takes longer and needs its own wait.
        QApplication::processEvents();
    }
    // Picks `day` in the date field `name` as a user does.
    void pickDay(QWidget* dialog, const QString& name, QDate day)
    {
        QTest::mouseClick(find<QWidget>(dialog, name), Qt::LeftButton);
        // The picker opens on the same host as the editor and not inside it, so it is searched for
        // from the host.
        ASSERT_TRUE(waitUntil([&] { return host->findChild<DatePickerDialog*>(); }));
        auto* picker = host->findChild<DatePickerDialog*>();
        // The day passed in has to lie within these bounds, as the calendar does not select a date
        // outside its range.
        EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
        EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
        picker->calendar()->setSelectedDate(day);
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        // Once the old picker is gone, a following pickDay() cannot find it by mistake.
        ASSERT_TRUE(waitUntil([&] { return !host->findChild<DatePickerDialog*>(); }));
    }
    // Waits up to two seconds and gives null when no question came up, so callers assert the
    // pointer before using it.
    UnsavedChangesDialog* question()
    {
        waitUntil([&] { return host->findChild<UnsavedChangesDialog*>() != nullptr; }, std::chrono::milliseconds(2000));
        return host->findChild<UnsavedChangesDialog*>();
    }
    // The body of the last request of `method` to `path`, as JSON text.
    QString sentBody(const char* method, const QString& path)
    {
        const auto sent = cloud.requestsTo(QString::fromLatin1(method), path);
        // Parsing and dumping again evens out white space. fixture() does the same with its file,
        // so the two texts differ only where the content does. When nothing was sent the result is
        // empty and fails the comparison.
        return sent.isEmpty() ? QString() : fromUtf8(Json::parse(sent.last().body.toStdString()).dump());
    }
    static QString fixture(const char* name)
    {
        const Json body = test::readJsonFile(test::testSourcePath(
            QStringLiteral("app/ui/admin/product/fixtures/") + QLatin1String(name)));
        return fromUtf8(body.dump());
    }
    // Reads the till's own database and not the cloud, which shows whether a saved product has
    // come back through the sync.
    std::optional<Product> localProduct(const QString& uuid)
    {
        return runTask(container->read(productRepositoryProvider)->getByUuid(uuid));
    }

    std::shared_ptr<test::FakeLinkState> link = std::make_shared<test::FakeLinkState>(QStringList{QStringLiteral("ethernet")});
    std::shared_ptr<test::ScriptedFileDialogs> dialogs = std::make_shared<test::ScriptedFileDialogs>();
    // Two optionals deep. The outer one is empty until the dialog closes, which is what closed()
    // looks at. The inner one is the answer: true after a save, and empty when the editor was left
    // without saving.
    std::optional<std::optional<bool>> outcome;
    // The directory is deleted together with the fixture, so photoPath is good for one test only.
    QTemporaryDir files;
    QString photoPath;
};

TEST_F(ProductFormDialogTest, ANewProductIsCreatedWithEverythingTheManagerFilledIn)
{
    auto* dialog = open();
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("product_form_title"))->text(), QStringLiteral("Add product"));
    // A new product has no menu yet, so the menus are fetched once and the meta is then asked for
    // menu 1.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/menus")).size(), 1);
    ASSERT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/products/form/meta")).size(), 1);
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/products/form/meta"))[0].queryValue(
                  QStringLiteral("menu_id")),
              QStringLiteral("1"));
    EXPECT_TRUE(find<QLineEdit>(dialog, QStringLiteral("product_name_en"))->hasFocus());

    type(dialog, QStringLiteral("product_name_en"), QStringLiteral("Flat white"));
    QTest::keyClicks(find<QPlainTextEdit>(dialog, QStringLiteral("product_description_en")), QStringLiteral("Double shot"));
    // The spaces around the sku, and the categories clicked as 2 and then 1, are left for the form
    // to deal with. What becomes of them is settled by create_body.json, compared after the save.
    type(dialog, QStringLiteral("product_sku"), QStringLiteral(" FW-01 "));
    type(dialog, QStringLiteral("product_price"), QStringLiteral("3.25"));
    click(dialog, QStringLiteral("product_categories_2"));
    click(dialog, QStringLiteral("product_categories_1"));
    click(dialog, QStringLiteral("product_taxes_1"));
    type(dialog, QStringLiteral("product_special_price"), QStringLiteral("2.9"));
    choose(find<QComboBox>(dialog, QStringLiteral("product_special_price_type")), 1);
    pickDay(dialog, QStringLiteral("product_special_price_start"), QDate(2026, 1, 10));
    EXPECT_EQ(find<QPushButton>(dialog, QStringLiteral("product_special_price_start"))->text(),
              QStringLiteral("2026-01-10"));
    // A date that was never picked shows as a dash.
    EXPECT_EQ(find<QPushButton>(dialog, QStringLiteral("product_special_price_end"))->text(),
              QStringLiteral("—"));

    // An option: choosing a type with values brings its first line at once.
    click(dialog, QStringLiteral("options_add"));
    type(dialog, QStringLiteral("option.0.name_en"), QStringLiteral("Size"));
    type(dialog, QStringLiteral("option.0.name_ar"), QStringLiteral("الحجم"));
    // Index 0 comes into being with the choice of type on the next line, and index 1 with the
    // click on add_value after that.
    EXPECT_FALSE(dialog->findChild<QLineEdit*>(QStringLiteral("option.0.value.0.label_en")));
    choose(find<QComboBox>(dialog, QStringLiteral("option.0.type")), 0);
    type(dialog, QStringLiteral("option.0.value.0.label_en"), QStringLiteral("Large"));
    type(dialog, QStringLiteral("option.0.value.0.price"), QStringLiteral("0.5"));
    click(dialog, QStringLiteral("option.0.add_value"));
    type(dialog, QStringLiteral("option.0.value.1.label_en"), QStringLiteral("Small"));
    // A plain QLabel does nothing when clicked, so this step relies on the form tying the label to
    // its checkbox.
    QTest::mouseClick(find<QLabel>(dialog, QStringLiteral("option.0.required_label")), Qt::LeftButton);

    // The recipe: a line with its unit, and one without an ingredient (not sent).
    click(dialog, QStringLiteral("recipe_add"));
    choose(find<QComboBox>(dialog, QStringLiteral("recipe.0.ingredient")), 1);
    // The unit was not typed; it follows from the ingredient chosen in the same line.
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("recipe.0.unit"))->text(), QStringLiteral("l"));
    type(dialog, QStringLiteral("recipe.0.quantity"), QStringLiteral("0.2"));
    type(dialog, QStringLiteral("recipe.0.loss"), QStringLiteral("5"));
    click(dialog, QStringLiteral("recipe_add"));

    // The photo goes up at once; "Remove photo" shows for it.
    dialogs->choose(photoPath);
    EXPECT_FALSE(find<QPushButton>(dialog, QStringLiteral("product_photo_remove"))->isVisible());
    click(dialog, QStringLiteral("product_photo_pick"));
    // Both conditions are needed, since isUploading() is also false before the upload has begun.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isUploading() && !dialog->form().photoUrl.isEmpty(); }));
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].filter.extensions,
              (QStringList{"jpg", "jpeg", "png", "webp", "gif", "heic"}));
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/media")).size(), 1);
    EXPECT_TRUE(find<QPushButton>(dialog, QStringLiteral("product_photo_remove"))->isVisible());
    EXPECT_EQ(find<QPushButton>(dialog, QStringLiteral("product_photo_pick"))->text(), QStringLiteral("Replace photo"));
    auto* photo = find<CloudImageView>(dialog, QStringLiteral("product_photo"));
    // The picture is fetched separately once its address is known, so it needs a wait of its own
    // after the upload's.
    ASSERT_TRUE(waitUntil([&] { return photo->state() == CloudImageView::State::loaded; }));

    click(dialog, QStringLiteral("product_save"));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(*outcome, std::optional<bool>(true));
    // The whole body is compared, so an extra or a missing field fails as well as a wrong value.
    EXPECT_EQ(sentBody("POST", QStringLiteral("/api/v1/products")), fixture("create_body.json"));
    // The pass after the save brought the product into the till's table.
    const QString uuid = fromUtf8(cloud::sync_state::products(cloud.state()).back()["uuid"].get<std::string>());
    // The new product is the last row in the cloud's list, and its uuid leads to the local copy.
    const auto stored = localProduct(uuid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->price, 3.25);
    // No Arabic name was typed, and the stored name carries the English one for both languages.
    EXPECT_EQ(stored->name, QStringLiteral(R"({"en":"Flat white","ar":"Flat white"})"));
}

TEST_F(ProductFormDialogTest, AnEditKeepsWhatItWasNotToldToChange)
{
    seedLatte();
    auto* dialog = open(ApiId(41), latte());
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("product_form_title"))->text(), QStringLiteral("Edit product"));
    // The product's own menu: its meta, not the first listed menu's.
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/menus")).isEmpty());
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/products/form/meta"))[0].queryValue(
                  QStringLiteral("menu_id")),
              QStringLiteral("2"));
    EXPECT_TRUE(find<QWidget>(dialog, QStringLiteral("product_categories_3")));
    EXPECT_EQ(find<QPushButton>(dialog, QStringLiteral("product_special_price_start"))->text(),
              QStringLiteral("2026-02-01"));
    // The stored value 2026-01-01T08:00:00Z has a time, of which the field shows nothing.
    EXPECT_EQ(find<QPushButton>(dialog, QStringLiteral("product_new_from"))->text(), QStringLiteral("2026-01-01"));
    // Its stored photo shows, and cannot be "removed" from here.
    auto* photo = find<CloudImageView>(dialog, QStringLiteral("product_photo"));
    // Waits for the end of loading and not for success, so a picture that fails to load is
    // reported by its state on the next line and not as a timeout.
    ASSERT_TRUE(waitUntil([&] { return photo->state() != CloudImageView::State::loading; }));
    EXPECT_EQ(photo->state(), CloudImageView::State::loaded);
    EXPECT_FALSE(find<QPushButton>(dialog, QStringLiteral("product_photo_remove"))->isVisible());
    // A checkbox group shows its values.
    EXPECT_EQ(find<QLineEdit>(dialog, QStringLiteral("option.0.value.0.price"))->text(), QStringLiteral("0.75"));
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("recipe.0.unit"))->text(), QStringLiteral("kg"));

    // Only the price is touched, so everything else in the PUT body has to come from the details
    // the editor was opened with.
    type(dialog, QStringLiteral("product_price"), QStringLiteral("5"));
    click(dialog, QStringLiteral("product_save"));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(*outcome, std::optional<bool>(true));
    EXPECT_EQ(sentBody("PUT", QStringLiteral("/api/v1/products/41")), fixture("edit_body.json"));
    const auto stored = localProduct(QStringLiteral("latte-uuid"));
    ASSERT_TRUE(stored);
    // The cloud's row began at 4.5, so 5.0 shows that the saved price reached the local table.
    EXPECT_EQ(stored->price, 5.0);
}

TEST_F(ProductFormDialogTest, TheChecksStopTheSaveInOrderWithTheirMessages)
{
    auto* dialog = open();
    // The checks run in a fixed order and stop at the first failure: name, price, option prices,
    // then the recipe. Each step below mends one input so that the next message can come up.
    click(dialog, QStringLiteral("product_save"));
    EXPECT_EQ(dialog->nameError(), QStringLiteral("English name is required"));
    EXPECT_TRUE(find<QLabel>(dialog, QStringLiteral("product_name_error"))->isVisible());
    EXPECT_EQ(dialog->priceError(), QString()) << "only the name, though the price is empty too";
    type(dialog, QStringLiteral("product_name_en"), QStringLiteral("Tea"));
    EXPECT_EQ(dialog->nameError(), QString()) << "cleared by the first change";
    click(dialog, QStringLiteral("product_save"));
    EXPECT_EQ(dialog->priceError(), QStringLiteral("Enter a valid price"));
    // A comma is not read as a decimal sign, and a price below zero is refused. Zero itself passes
    // further down, even with spaces around it.
    for (const char* bad : {"1,5", "-1"}) {
        type(dialog, QStringLiteral("product_price"), QString::fromLatin1(bad));
        click(dialog, QStringLiteral("product_save"));
        EXPECT_EQ(dialog->priceError(), QStringLiteral("Enter a valid price")) << bad;
    }
    type(dialog, QStringLiteral("product_price"), QStringLiteral(" 0 "));
    // A filled-in option price that does not read stops the save, naming it.
    click(dialog, QStringLiteral("options_add"));
    type(dialog, QStringLiteral("option.0.name_en"), QStringLiteral("Size"));
    choose(find<QComboBox>(dialog, QStringLiteral("option.0.type")), 2);
    type(dialog, QStringLiteral("option.0.value.0.label_en"), QStringLiteral("Large"));
    type(dialog, QStringLiteral("option.0.value.0.price"), QStringLiteral("1,5"));
    click(dialog, QStringLiteral("product_save"));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Enter a valid price for the value Large of the option Size"));
    EXPECT_TRUE(find<QWidget>(dialog, QStringLiteral("product_error_banner"))->isVisible());
    type(dialog, QStringLiteral("option.0.value.0.price"), QStringLiteral("1.5"));
    click(dialog, QStringLiteral("recipe_add"));
    choose(find<QComboBox>(dialog, QStringLiteral("recipe.0.ingredient")), 0);
    type(dialog, QStringLiteral("recipe.0.quantity"), QStringLiteral("0,2"));
    click(dialog, QStringLiteral("product_save"));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Enter a valid quantity on recipe line 1"));
    // An empty quantity passes its check, which lets the loss of the same line be the next to
    // fail.
    type(dialog, QStringLiteral("recipe.0.quantity"), QString());
    type(dialog, QStringLiteral("recipe.0.loss"), QStringLiteral("ten"));
    click(dialog, QStringLiteral("product_save"));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Enter a valid loss % on recipe line 1"));
    // No refused save has sent anything, so the request read by index 0 at the end is the accepted
    // one.
    EXPECT_TRUE(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/products")).isEmpty());

    // The loss still reads ten, so saving again fails the same check and builds its message in the
    // new language.
    setLanguage(QStringLiteral("ar"));
    click(dialog, QStringLiteral("product_save"));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("أدخل نسبة هدر صحيحة في سطر الوصفة 1"));
    type(dialog, QStringLiteral("recipe.0.loss"), QString());
    click(dialog, QStringLiteral("product_save"));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    const Json sent = Json::parse(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/products"))[0].body.toStdString());
    // The price typed as " 0 " is sent as a floating-point number. In the recipe line the empty
    // quantity becomes 0.0, while the empty loss is left out.
    EXPECT_EQ(sent["price"].dump(), "0.0");
    EXPECT_EQ(sent["ingredients"].dump(), R"([{"ingredient_id":1,"quantity":0.0}])") << "empty inputs: the Part's values";
}

TEST_F(ProductFormDialogTest, ClosingAsksOnlyWhenTheFormDiffersFromTheOneOpened)
{
    seedLatte();
    // A category off and on again, and a space after an option's name: no change.
    auto* dialog = open(ApiId(41), latte());
    click(dialog, QStringLiteral("product_categories_3"));
    click(dialog, QStringLiteral("product_categories_3"));
    type(dialog, QStringLiteral("option.0.name_en"), QStringLiteral("Extras "));
    // The form is compared with the one opened, so a change that has been taken back does not
    // count.
    EXPECT_FALSE(dialog->isDirty());
    click(dialog, QStringLiteral("product_cancel"));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(*outcome, std::nullopt);

    // A space after the product's name is a change: every way out asks.
    const struct {
        const char* way;
        // Empty stands for cancelling the question, after which the editor stays open.
        std::optional<UnsavedDecision> answer;
        bool closes;
    } cases[] = {{"cancel", std::nullopt, false},          {"close", UnsavedDecision::discard, true},
                 {"escape", std::nullopt, false},          {"beside", std::nullopt, false},
                 {"cancel", UnsavedDecision::save, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // The only case that saves comes last, so the ones before it open the product as it was
        // seeded.
        dialog = open(ApiId(41), latte());
        type(dialog, QStringLiteral("product_name_en"), QStringLiteral("Latte "));
        // For "beside" the click goes to the parent of the dialog's panel, at (5, 5) near its
        // corner, and so lands outside the panel.
        const QString way = QString::fromLatin1(c.way);
        if (way == u"cancel")
            click(dialog, QStringLiteral("product_cancel"));
        else if (way == u"close")
            click(dialog, QStringLiteral("product_close"));
        else if (way == u"escape")
            QTest::keyClick(find<QLineEdit>(dialog, QStringLiteral("product_name_en")), Qt::Key_Escape);
        else
            QTest::mouseClick(host->topPanel()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        UnsavedChangesDialog* asked = question();
        ASSERT_TRUE(asked);
        EXPECT_TRUE(dialog->isClosing());
        // A second request while it is open opens nothing more.
        dialog->requestClose();
        QApplication::processEvents();
        EXPECT_EQ(host->findChildren<UnsavedChangesDialog*>().size(), 1);
        if (!c.answer)
            QTest::mouseClick(asked->cancelButton(), Qt::LeftButton);
        else if (*c.answer == UnsavedDecision::discard)
            QTest::mouseClick(asked->discardButton(), Qt::LeftButton);
        else
            QTest::mouseClick(asked->saveButton(), Qt::LeftButton);
        if (c.closes) {
            ASSERT_TRUE(waitUntil([&] { return closed(); }));
            // Discarding gives the same empty answer as leaving an unchanged form.
            EXPECT_EQ(*outcome, c.answer == UnsavedDecision::save ? std::optional<bool>(true) : std::nullopt);
        } else {
            ASSERT_TRUE(waitUntil([&] { return !host->findChild<UnsavedChangesDialog*>(); }));
            EXPECT_FALSE(closed());
            EXPECT_EQ(dialog->form().nameEn, QStringLiteral("Latte ")) << "left open with the changes";
            // dismiss() closes without asking, which clears the host for the next case.
            dialog->dismiss();
            ASSERT_TRUE(waitUntil([&] { return closed(); }));
        }
    }
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/products/41")).size(), 1);

    // "Save changes" with a blank name shows the name error and stays.
    dialog = open(ApiId(41), latte());
    type(dialog, QStringLiteral("product_name_en"), QString());
    click(dialog, QStringLiteral("product_cancel"));
    ASSERT_TRUE(question());
    QTest::mouseClick(question()->saveButton(), Qt::LeftButton);
    // The error shows that the save was tried and refused. Looking at closed() before that would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !dialog->nameError().isEmpty(); }));
    EXPECT_FALSE(closed());
    dialog->dismiss();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
}

TEST_F(ProductFormDialogTest, ASaveBeforeTheMetaArrivedSendsNoMenuAndSavingLastsUntilThePassEnds)
{
    seedLatte();
    Json product = latte();
    product.erase("menu_id");  // a product of no menu of its own
    // Without a menu of its own the product needs the list of menus first. That reply never comes,
    // so the dialog stays in its loading state and open() must not wait for it.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("menus"), CloudReply::stalled());
    auto* dialog = open(ApiId(41), product, false);
    EXPECT_TRUE(dialog->isLoading());
    // The pass that follows the save answers its pull only when the clock moves.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("sync/products"),
                    CloudReply::json(200, Json{{"data", Json::array()},
                                               {"pagination", {{"current_page", 1}, {"last_page", 1}, {"total", 0}}}})
                        .after(std::chrono::seconds(5)));
    click(dialog, QStringLiteral("product_save"));
    // The pull belongs to the pass that follows the save, so once it is requested the PUT has been
    // made. Its reply is held back for five seconds of the test clock, which keeps the dialog in
    // its saving state for the checks below.
    ASSERT_TRUE(waitUntil(
        [&] { return !cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/sync/products")).isEmpty(); }));
    const Json sent = Json::parse(sentBody("PUT", QStringLiteral("/api/v1/products/41")).toStdString());
    // An unknown menu is left out of the body and not sent as null.
    EXPECT_FALSE(sent.contains("menu_id"));
    EXPECT_TRUE(dialog->isSaving());
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("product_save_label"))->text(), QStringLiteral("Saving…"));
    EXPECT_FALSE(find<QPushButton>(dialog, QStringLiteral("product_cancel"))->isEnabled());
    EXPECT_FALSE(find<QToolButton>(dialog, QStringLiteral("product_close"))->isEnabled());
    dialog->requestClose();  // nothing while saving
    QApplication::processEvents();
    EXPECT_FALSE(host->findChild<UnsavedChangesDialog*>());
    EXPECT_FALSE(closed());
    // Exactly the delay scripted above: the pull is answered, the pass ends and the dialog closes.
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(*outcome, std::optional<bool>(true));
}

TEST_F(ProductFormDialogTest, FailuresShowInTheBannerWithoutTheExceptionsName)
{
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("products/form/meta"),
                    CloudReply::json(500, Json{{"message", "Meta broke"}}));
    // Loading also ends when the meta fails, so the wait inside open() returns here too.
    auto* dialog = open();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("(server, 500): Meta broke"));
    EXPECT_TRUE(find<QLabel>(dialog, QStringLiteral("product_categories_none"))->isVisible());
    // Searched directly, because find() would report the absent widget as a failure. Without the
    // meta there is no tax field at all, while categories and recipe each show a note in its
    // place.
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("product_taxes")));
    EXPECT_TRUE(find<QWidget>(dialog, QStringLiteral("recipe_unconfigured"))->isVisible());
    dialog->dismiss();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));

    // A refused upload keeps the photo as it was.
    seedLatte();
    dialog = open(ApiId(41), latte());
    // A scripted reply answers one request. The later upload in this test has nothing scripted for
    // it and succeeds.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("media"), CloudReply::invalid("file", "The file is too big."));
    dialogs->choose(photoPath);
    click(dialog, QStringLiteral("product_photo_pick"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("(http, 422): The file is too big."));
    EXPECT_EQ(dialog->form().photoMediaId, 7);
    EXPECT_FALSE(dialog->isUploading());

    // The error is cleared by the next save; a refused save shows its own.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("products/41"), CloudReply::invalid("sku", "The sku is taken."));
    click(dialog, QStringLiteral("product_save"));
    // The banner may still hold the upload's message at first, so the wait is for the new text and
    // not for just any error.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSaving() && dialog->errorText().contains(QStringLiteral("sku")); }));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("(http, 422): The sku is taken."));
    EXPECT_FALSE(closed());

    // An upload after "Replace photo", then removing it: back to the stored photo.
    dialogs->choose(photoPath);
    click(dialog, QStringLiteral("product_photo_pick"));
    ASSERT_TRUE(waitUntil([&] { return dialog->form().photoMediaId != 7 && !dialog->isUploading(); }));
    EXPECT_TRUE(find<QPushButton>(dialog, QStringLiteral("product_photo_remove"))->isVisible());
    click(dialog, QStringLiteral("product_photo_remove"));
    EXPECT_EQ(dialog->form().photoMediaId, 7);
    EXPECT_FALSE(find<QPushButton>(dialog, QStringLiteral("product_photo_remove"))->isVisible());
    // Media 7 is back in the form, so it equals the one opened, and neither the upload nor the
    // refused save counts as a change.
    EXPECT_FALSE(dialog->isDirty());

    // Closing while an upload runs drops its result.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("media"),
                    CloudReply::json(201, Json{{"body", {{"id", 99}, {"url", "https://cdn.example/late.png"}}}})
                        .after(std::chrono::seconds(5)));
    dialogs->choose(photoPath);
    click(dialog, QStringLiteral("product_photo_pick"));
    ASSERT_TRUE(waitUntil([&] { return dialog->isUploading(); }));
    EXPECT_FALSE(find<QPushButton>(dialog, QStringLiteral("product_photo_pick"))->isEnabled());
    // No question comes up, since an upload that has not finished has changed nothing in the form.
    click(dialog, QStringLiteral("product_cancel"));
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    clock.advance(std::chrono::seconds(5));
    // The delayed reply falls due after the dialog has closed, and 50 ms of event loop give it
    // time to arrive. There is no value to compare: the test passes if the late result does no
    // harm.
    QTest::qWait(50);
    SUCCEED();
}

TEST_F(ProductFormDialogTest, PairsStandSideBySideFromABodyOf640)
{
    auto* dialog = open();
    auto* viewport = find<QScrollArea>(dialog, QStringLiteral("product_body"))->viewport();
    for (int width : {639, 640}) {
        // Sends the event with a chosen width and leaves the real window alone, so the limit is
        // met to the pixel: 639 is narrow and 640 is wide.
        QResizeEvent resized(QSize(width, 400), viewport->size());
        QApplication::sendEvent(viewport, &resized);
        EXPECT_EQ(dialog->isWide(), width >= 640) << width;
    }
    const struct {
        const char* language;
        int width;
        const char* name;
    } shots[] = {{"en", 1000, "wide_en"}, {"ar", 1000, "wide_ar"}, {"en", 600, "narrow_en"}, {"ar", 600, "narrow_ar"}};
    seedLatte();
    dialog->dismiss();
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    for (const auto& shot : shots) {
        setLanguage(QString::fromLatin1(shot.language));
        // A host 600 wide cannot hold a body of 640, so those shots are narrow, whereas 1000
        // leaves room for it. Language and size are set before the editor is opened.
        host->resize(shot.width, 860);
        dialog = open(ApiId(41), latte());
        auto* photo = find<CloudImageView>(dialog, QStringLiteral("product_photo"));
        // The photo has to be there before the shots are taken, or they could catch it while
        // loading.
        ASSERT_TRUE(waitUntil([&] { return photo->state() == CloudImageView::State::loaded; }));
        const bool wide = shot.width == 1000;
        EXPECT_EQ(dialog->isWide(), wide) << shot.name;
        auto* en = find<QWidget>(dialog, QStringLiteral("product_name_en"));
        auto* ar = find<QWidget>(dialog, QStringLiteral("product_name_ar"));
        // Both corners are mapped to the dialog, because positions within different parents cannot
        // be compared. The same height means the English and Arabic fields stand side by side, and
        // different heights mean they are stacked.
        const QPoint enAt = en->mapTo(dialog, QPoint(0, 0));
        const QPoint arAt = ar->mapTo(dialog, QPoint(0, 0));
        EXPECT_EQ(enAt.y() == arAt.y(), wide) << shot.name;
        shoot(QStringLiteral("product_form_%1").arg(QLatin1String(shot.name)));
        // Further down: the photo and the prices, then the options and the recipe.
        auto* scroll = find<QScrollArea>(dialog, QStringLiteral("product_body"));
        // The 200 is a vertical margin in pixels, which brings some of the surroundings into the
        // picture along with the widget.
        scroll->ensureWidgetVisible(find<QWidget>(dialog, QStringLiteral("product_special_price_end")), 0, 200);
        shoot(QStringLiteral("product_form_%1_middle").arg(QLatin1String(shot.name)));
        scroll->ensureWidgetVisible(find<QWidget>(dialog, QStringLiteral("product_recipe")), 0, 200);
        shoot(QStringLiteral("product_form_%1_lower").arg(QLatin1String(shot.name)));
        // The editor has to be gone before the next round changes the language and the size.
        dialog->dismiss();
        ASSERT_TRUE(waitUntil([&] { return closed(); }));
    }
}

}  // namespace
}  // namespace tillora
