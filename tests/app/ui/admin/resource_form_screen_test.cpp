/*
 * Drives the page that creates or edits a record, from typed input to the body that reaches the
 * test cloud. Tests open the form on a real host, with a row for an edit or without one for a new
 * record, wait for the relation choices where they matter, type or click, and then save, dismiss
 * or go back. They compare the request sent, the messages in the fields, the error text of a
 * refusal and the optional result the page ends with. A file of expected bodies covers the
 * writable resources; other tests look at busy state, the leave question, invalidated pages and
 * languages.
 */
#include "ui/admin/resource_form_screen.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "app/ui/admin/form_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "support/test_source.h"
#include "ui/admin/bool_field.h"
#include "ui/admin/field_editor.h"
#include "ui/admin/multiselect_field.h"
#include "ui/admin/relation_field.h"
#include "ui/admin/repeater_field.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/unsaved_changes_dialog.h"

namespace tillora {
namespace {

using test::typeText;

ResourceDefRef resource(const char* path)
{
    return test::catalogueResource(path);
}

// One form is open at a time: open() stores its task and result() takes it out again, so a test
// that opens another form calls result() first.
class ResourceFormTest : public test::FormFixture {
protected:
    void TearDown() override
    {
        // The form goes with the window, before the container it reads.
        if (opened)
            opened.reset();
        FormFixture::TearDown();
    }

    // Opens the form as the list and the detail do: a page over the window.
    ResourceFormScreen* open(const ResourceDefRef& definition, std::optional<Json> row = std::nullopt)
    {
        // Without a row the form creates a record; with one it edits that record and sends a PUT
        // to its id.
        auto* form = new ResourceFormScreen(*container, definition, std::move(row));
        opened = std::make_unique<QCoro::Task<std::optional<bool>>>(host->showPage(form));
        QApplication::processEvents();
        return form;
    }
    // What the page ended with, once it has ended.
    std::optional<bool> result()
    {
        // Runs the task to its end, so the page must already be closing through a save, a
        // dismissal or a back press. It can be called once per open(), as the holder is empty
        // afterwards.
        auto task = std::move(*opened);
        opened.reset();
        return test::runTask(std::move(task));
    }

    // The first listed row of a collection, in English, as a list hands it to the form.
    Json firstRow(const QString& path)
    {
        // Needs at least one record in the collection; the request it makes is a GET, which
        // writes() does not count.
        return test::runTask(api()->list(path, Json{{"page", 1}, {"per_page", 30}})).items.at(0);
    }

    // The host deletes a page soon after it ends: ended or gone.
    static bool finished(const QPointer<ResourceFormScreen>& form) { return !form || form->isFinished(); }

    static QString title(ResourceFormScreen* form)
    {
        return form->findChild<QLabel*>(QStringLiteral("page_overlay_title"))->text();
    }

    template <class W>
    static W* input(ResourceFormScreen* form, const QString& name)
    {
        // The names are those of the inputs, such as "i18n.name.en" or "field.capacity"; a wrong
        // one is reported by name.
        W* found = form->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Every shown check message, for a failure's text.
    static std::string messages(ResourceFormScreen* form)
    {
        std::string all;
        for (FieldEditor* editor : form->findChildren<FieldEditor*>()) {
            if (!editor->message().isEmpty())
                all += editor->field().key.toStdString() + ": " + editor->message().toStdString() + "; ";
        }
        return all;
    }
    static void retype(QLineEdit* line, const QString& text)
    {
        // The old text is deleted by a key press first, because typing an empty text over a
        // selection would leave the selection in place.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        typeText(line, text);
    }
    static void waitForChoices(ResourceFormScreen* form)
    {
        // Relations load on their own after the page opens, so choosing an entry has to wait for
        // them. The assertion names the field that did not load.
        for (RelationField* relation : form->findChildren<RelationField*>())
            ASSERT_TRUE(test::waitUntil([&] { return relation->load() == RelationField::Load::loaded; }))
                << relation->field().key.toStdString();
    }
    void clickSave(ResourceFormScreen* form)
    {
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // Handles the click itself; a caller that needs the reply waits for it separately.
        QApplication::processEvents();
    }
    std::vector<cloud::CloudRequest> writes() const
    {
        std::vector<cloud::CloudRequest> found;
        for (const auto& request : cloud.requests()) {
            // Relation choices are fetched with GET, so filtering on these two methods leaves the
            // saves.
            if (request.method == QLatin1String("POST") || request.method == QLatin1String("PUT"))
                found.push_back(request);
        }
        return found;
    }

    // A seeded row may lack a required text (a user's email): typed as a new
    // record's would be, so that the untouched rest can be saved.
    void fillBlankRequiredTexts(ResourceFormScreen* form, const ResourceDef& definition)
    {
        for (const FieldDef& field : definition.fields) {
            // A field without an editor is passed over: an edit form leaves create-only fields
            // out.
            if (field.type != FieldType::text || !field.required || !form->editor(field.key))
                continue;
            auto* line = input<QLineEdit>(form, fieldInputName(field.key));
            if (line->text().trimmed().isEmpty())
                typeText(line, QStringLiteral("v ") + field.key);
        }
    }

    // Fills every shown field as the body fixture describes.
    void fill(ResourceFormScreen* form, const ResourceDef& definition)
    {
        waitForChoices(form);
        // The counters vary the input across fields of one type: the first translatable gets
        // English alone and later ones both languages, numbers alternate between 7 and 2.50, and
        // the first switch is the one that gets flipped.
        int translatables = 0;
        int numbers = 0;
        bool toggled = false;
        for (const FieldDef& field : definition.fields) {
            const QString& key = field.key;
            switch (field.type) {
            case FieldType::text:
                // Obscured fields share one text, so a password and its confirmation agree.
                retype(input<QLineEdit>(form, fieldInputName(key)),
                    field.obscure ? QStringLiteral("secret-pass") : QStringLiteral("v ") + key);
                break;
            case FieldType::translatable:
                typeText(input<QLineEdit>(form, QStringLiteral("i18n.%1.en").arg(key)), QStringLiteral("En ") + key);
                if (translatables++ > 0)
                    typeText(input<QLineEdit>(form, QStringLiteral("i18n.%1.ar").arg(key)), QStringLiteral("ع ") + key);
                break;
            case FieldType::number:
                retype(input<QLineEdit>(form, fieldInputName(key)),
                    numbers++ % 2 == 0 ? QStringLiteral("7") : QStringLiteral("2.50"));
                break;
            case FieldType::boolean:
                if (!toggled) {
                    QTest::mouseClick(input<ToggleSwitch>(form, fieldInputName(key)), Qt::LeftButton);
                    toggled = true;
                }
                break;
            case FieldType::select: {
                auto* combo = input<QComboBox>(form, fieldInputName(key));
                // Takes the last option, which tells a real choice from a first entry that was
                // merely preselected.
                choose(combo, combo->count() - 1);
                break;
            }
            case FieldType::relation:
                choose(input<QComboBox>(form, fieldInputName(key)), 0);
                break;
            case FieldType::multiselect: {
                // The casts here rest on the field type of the definition, which decides the
                // editor class.
                auto* chips = static_cast<MultiselectField*>(form->editor(key));
                // The last option is tapped before the first, so the body reveals whether tapping
                // order or option order counts.
                QTest::mouseClick(chips->chip(field.options.back().value), Qt::LeftButton);
                QTest::mouseClick(chips->chip(field.options.front().value), Qt::LeftButton);
                break;
            }
            case FieldType::repeater: {
                auto* rows = static_cast<RepeaterField*>(form->editor(key));
                // Two rows with different gaps: row 0 has an English label, price 2.5 and the last
                // price type, row 1 has both labels, price 3 and the price type it started with.
                QTest::mouseClick(rows->addButton(), Qt::LeftButton);
                QTest::mouseClick(rows->addButton(), Qt::LeftButton);
                const auto cell = [&](int row, const char* name) {
                    // For key "values", row 0 and "price" this gives "repeater.values.0.price".
                    return QStringLiteral("repeater.%1.%2.%3").arg(key).arg(row).arg(QLatin1String(name));
                };
                typeText(input<QLineEdit>(form, cell(0, "label.en")), QStringLiteral("Small"));
                typeText(input<QLineEdit>(form, cell(0, "price")), QStringLiteral("2.5"));
                auto* type = input<QComboBox>(form, cell(0, "price_type"));
                choose(type, type->count() - 1);
                typeText(input<QLineEdit>(form, cell(1, "label.en")), QStringLiteral("Large"));
                typeText(input<QLineEdit>(form, cell(1, "label.ar")), QStringLiteral("كبير"));
                typeText(input<QLineEdit>(form, cell(1, "price")), QStringLiteral("3"));
                break;
            }
            }
        }
    }

    std::unique_ptr<QCoro::Task<std::optional<bool>>> opened;
};

// Maps a resource path to its expected "create" body and to an "edit" entry that holds the
// record's id and body.
Json bodiesFixture()
{
    QFile file(test::testSourcePath(QStringLiteral("app/ui/admin/resource_form/bodies.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return Json::parse(file.readAll().toStdString());
}

TEST_F(ResourceFormTest, EveryWritableResourceCreatesAndEditsWithTheBodyThePartsGive)
{
    const Json expected = bodiesFixture();
    int resources = 0;
    for (const auto& [path, bodies] : expected.items()) {
        if (path == "_about")
            continue;
        SCOPED_TRACE(path);
        // resource() returns by value; binding the result to a const reference keeps it alive for
        // the whole pass.
        const ResourceDefRef& definition = resource(path.c_str());
        ASSERT_TRUE(definition->canWrite());
        ++resources;

        cloud.clearRequests();
        QPointer<ResourceFormScreen> form = open(definition);
        fill(form, *definition);
        EXPECT_TRUE(form->isDirty());
        clickSave(form);
        // Ends on success or on an error text, so that a refused save fails with its reason and
        // not with a bare timeout.
        ASSERT_TRUE(test::waitUntil([&] { return finished(form) || !form->errorText().isEmpty(); }))
            << "the save ends; checks say: " << messages(form);
        ASSERT_TRUE(finished(form)) << "the cloud took it, yet: " << form->errorText().toStdString();
        EXPECT_EQ(result(), true);
        auto sent = writes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, QStringLiteral("POST"));
        EXPECT_EQ(sent[0].path, QStringLiteral("/api/v1/") + fromUtf8(path));
        // Compared as text, which also checks what equal Json values may hide, such as 2 against
        // 2.0. A missing or unreadable body turns into null and fails.
        EXPECT_EQ(sent[0].json().value_or(Json()).dump(), bodies["create"].dump());

        cloud.clearRequests();
        const Json row = firstRow(fromUtf8(path));
        // The expected edit body belongs to one particular record; if another came first in the
        // list, the comparison below would mean nothing.
        ASSERT_EQ(row["id"], bodies["edit"]["id"]);
        // The pointer moves on to a second form; the first has ended and result() has taken its
        // task.
        form = open(definition, row);
        waitForChoices(form);
        EXPECT_FALSE(form->isDirty()) << "opening changes nothing";
        // Runs after the check that opening left the form clean, because typing would make it
        // dirty.
        fillBlankRequiredTexts(form, *definition);
        clickSave(form);
        ASSERT_TRUE(test::waitUntil([&] { return finished(form) || !form->errorText().isEmpty(); }))
            << "the save ends; checks say: " << messages(form);
        ASSERT_TRUE(finished(form)) << "the cloud took it, yet: " << form->errorText().toStdString();
        EXPECT_EQ(result(), true);
        sent = writes();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, QStringLiteral("PUT"));
        EXPECT_EQ(sent[0].path,
            QStringLiteral("/api/v1/%1/%2").arg(fromUtf8(path)).arg(bodies["edit"]["id"].get<qint64>()));
        EXPECT_EQ(sent[0].json().value_or(Json()).dump(), bodies["edit"]["body"].dump());
    }
    // Two resources are counted by hand, the others from the menu. A writable resource added to
    // the menu without expected bodies makes the totals differ.
    int writable = 2;  // categories and suppliers
    for (const auto& r : menuResources())
        writable += r->canWrite() ? 1 : 0;
    EXPECT_EQ(resources, writable) << "every writable resource has its case";
}

TEST_F(ResourceFormTest, ChecksRunOnlyOnSaveBlockTheRequestAndShowTheirMessages)
{
    QPointer<ResourceFormScreen> form = open(resource("tables"));
    // The message label exists from the start and is merely hidden.
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("field.capacity.message"))->isVisible(), false);
    waitForChoices(form);
    typeText(input<QLineEdit>(form, QStringLiteral("field.capacity")), QStringLiteral("x"));
    EXPECT_EQ(form->editor(QStringLiteral("capacity"))->message(), QString()) << "no check while typing";
    cloud.clearRequests();
    clickSave(form);
    EXPECT_TRUE(writes().empty());
    // A failed check stops the save at once, before the form turns busy.
    EXPECT_FALSE(form->isBusy());
    // The checks do not stop at the first problem: four missing values and one bad number are
    // reported by the same click.
    const std::pair<const char*, const char*> messages[] = {
        {"name", "Name — English is required"},
        {"branch_id", "Branch is required"},
        {"floor_id", "Floor is required"},
        {"zone_id", "Zone is required"},
        {"capacity", "Enter a number"},
        {"shape", ""},  // its default is chosen
        {"is_active", ""},
    };
    for (const auto& [key, message] : messages)
        EXPECT_EQ(form->editor(QString::fromLatin1(key))->message(), QString::fromUtf8(message)) << key;

    // The messages stay while typing and go at the next attempt that passes them.
    typeText(input<QLineEdit>(form, QStringLiteral("i18n.name.en")), QStringLiteral("T9"));
    EXPECT_EQ(form->editor(QStringLiteral("name"))->message(), QStringLiteral("Name — English is required"));
    // "NaN" is text that some number parsers accept; the form has to reject it like "x".
    retype(input<QLineEdit>(form, QStringLiteral("field.capacity")), QStringLiteral("NaN"));
    clickSave(form);
    EXPECT_EQ(form->editor(QStringLiteral("name"))->message(), QString());
    EXPECT_EQ(form->editor(QStringLiteral("capacity"))->message(), QStringLiteral("Enter a number"));
    EXPECT_TRUE(writes().empty());

    // In Arabic, each piece from the Arabic table.
    setLanguage(QStringLiteral("ar"));
    const AppLocalizations ar(QStringLiteral("ar"));
    // The shown message follows the language switch without another save, built from the
    // translated label and the translated rule.
    EXPECT_EQ(form->editor(QStringLiteral("branch_id"))->message(),
        ar.t(QStringLiteral("Branch")) + u' ' + ar.t(QStringLiteral("is required")));
    setLanguage(QStringLiteral("en"));
    // dismiss() closes the changed form without the leave question.
    form->dismiss();
    result();
}

TEST_F(ResourceFormTest, ARefusalShowsTheFieldMessagesAsTheFormJoinsThem)
{
    // A field gives its first message and no more than four lines are joined: of A, B, C, D, E and
    // F, B is skipped as a second message and F as the fifth field. An empty list adds no line,
    // and without an errors object the general message is shown.
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* shown;
    };
    const Case cases[] = {
        {"five fields", 422,
         R"({"message": "The given data was invalid.", "errors": {"name": ["A", "B"], "branch_id": "C", "x": ["D"], "y": ["E"], "z": ["F"]}})",
         "A\nC\nD\nE"},
        {"an empty list", 422, R"({"message": "Invalid.", "errors": {"name": [], "branch_id": ["B"]}})", "B"},
        {"plain texts", 422, R"({"errors": {"name": "Taken"}})", "Taken"},
        {"no errors object", 500, R"({"message": "Server Error"})", "Server Error"},
    };
    // The same form goes through the refusals one after another, so its values must survive each
    // of them.
    QPointer<ResourceFormScreen> form = open(resource("floors"));
    waitForChoices(form);
    typeText(input<QLineEdit>(form, QStringLiteral("i18n.name.en")), QStringLiteral("Roof"));
    choose(input<QComboBox>(form, QStringLiteral("field.branch_id")), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scripted reply serves one request, hence a new one per pass and the plain success
        // after the loop.
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("floors"),
            cloud::CloudReply::json(c.status, Json::parse(c.body)));
        clickSave(form);
        ASSERT_TRUE(test::waitUntil([&] { return !form->isBusy(); }));
        EXPECT_EQ(form->errorText(), QString::fromUtf8(c.shown));
        auto* shown = form->findChild<QLabel*>(QStringLiteral("resource_form_error"));
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->text(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(finished(form)) << "the page stays with every value";
        EXPECT_EQ(input<QLineEdit>(form, QStringLiteral("i18n.name.en"))->text(), QStringLiteral("Roof"));
    }
    // The next attempt clears it and sends the same body again.
    clickSave(form);
    // Checked right after the click, without waiting for the reply.
    EXPECT_EQ(form->errorText(), QString());
    ASSERT_TRUE(test::waitUntil([&] { return finished(form); }));
    EXPECT_EQ(result(), true);
    const auto sent = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/floors"));
    // Four refusals and one success make five requests; equal first and last bodies show that the
    // refusals changed nothing in the form.
    ASSERT_EQ(sent.size(), qsizetype(std::size(cases)) + 1);
    EXPECT_EQ(sent.first().body, sent.last().body);
}

TEST_F(ResourceFormTest, WhileSavingOnlyTheTextInputsStayEnabled)
{
    // The three resources bring different editors: branches has chips, tables a relation and a
    // select, options a repeater.
    for (const char* path : {"branches", "tables", "options"}) {
        SCOPED_TRACE(path);
        QPointer<ResourceFormScreen> form = open(resource(path));
        // A form that failed its checks would not send anything and so would never turn busy.
        fill(form, *resource(path));
        // The reply never comes while the page is looked at.
        cloud.scriptApi(QStringLiteral("POST"), QString::fromLatin1(path), cloud::CloudReply::stalled());
        clickSave(form);
        ASSERT_TRUE(form->isBusy());
        EXPECT_FALSE(form->submitButton()->isEnabled());
        EXPECT_TRUE(form->findChild<ProgressRing*>()->isVisible()) << "the spinner stands for the icon";
        EXPECT_FALSE(form->findChild<ToggleSwitch*>()->isEnabled());
        EXPECT_TRUE(input<QLineEdit>(form, QStringLiteral("i18n.name.en"))->isEnabled());
        EXPECT_TRUE(input<QLineEdit>(form, QStringLiteral("i18n.name.ar"))->isEnabled());
        typeText(input<QLineEdit>(form, QStringLiteral("i18n.name.ar")), QStringLiteral("س"));
        EXPECT_TRUE(input<QLineEdit>(form, QStringLiteral("i18n.name.ar"))->text().endsWith(QStringLiteral("س")));
        if (QLatin1String(path) == "branches") {
            auto* chips = static_cast<MultiselectField*>(form->editor(QStringLiteral("order_types")));
            const QStringList before = chips->chosen();
            QTest::mouseClick(chips->chip(QStringLiteral("takeaway")), Qt::LeftButton);
            EXPECT_EQ(chips->chosen(), before) << "chips take no tap";
            for (const char* name : {"field.legal_name", "field.cash_difference_threshold"})
                EXPECT_TRUE(input<QLineEdit>(form, QString::fromLatin1(name))->isEnabled()) << name;
        } else if (QLatin1String(path) == "tables") {
            EXPECT_FALSE(input<QComboBox>(form, QStringLiteral("field.branch_id"))->isEnabled()) << "a relation";
            EXPECT_FALSE(input<QComboBox>(form, QStringLiteral("field.shape"))->isEnabled()) << "a select";
            EXPECT_TRUE(input<QLineEdit>(form, QStringLiteral("field.capacity"))->isEnabled());
        } else {
            auto* rows = static_cast<RepeaterField*>(form->editor(QStringLiteral("values")));
            EXPECT_FALSE(rows->addButton()->isEnabled());
            // Text cells inside a repeater are the exception and lock with the rest of it.
            EXPECT_FALSE(input<QLineEdit>(form, QStringLiteral("repeater.values.0.price"))->isEnabled());
        }
        form->dismiss();
        // Dismissed during the save, the page ends without a result.
        EXPECT_EQ(result(), std::nullopt);
    }
}

TEST_F(ResourceFormTest, LeavingAChangedFormAsksOnceAndActsOnTheAnswer)
{
    struct Case {
        const char* name;
        std::function<void(UnsavedChangesDialog&, QWidget& window)> answer;
        bool closes;
        // Empty when the page closes without a save; it is not looked at for answers that keep the
        // page open.
        std::optional<bool> result;
        bool saves;
    };
    const Case cases[] = {
        {"Discard changes", [](auto& d, auto&) { QTest::mouseClick(d.discardButton(), Qt::LeftButton); }, true,
         std::nullopt, false},
        {"Save changes", [](auto& d, auto&) { QTest::mouseClick(d.saveButton(), Qt::LeftButton); }, true, true, true},
        {"Cancel", [](auto& d, auto&) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); }, false, std::nullopt,
         false},
        {"a click beside it",
         [](auto&, QWidget& window) { QTest::mouseClick(window.childAt(3, 3), Qt::LeftButton, {}, QPoint(1, 1)); },
         false, std::nullopt, false},
    };
    // Read once before the loop: even after the pass that saves, later passes open with "Main
    // menu" and so still end up with "Main menu 2".
    const Json row = firstRow(QStringLiteral("menus"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.clearRequests();
        QPointer<ResourceFormScreen> form = open(resource("menus"), row);
        waitForChoices(form);
        typeText(input<QLineEdit>(form, QStringLiteral("i18n.name.en")), QStringLiteral(" 2"));
        ASSERT_TRUE(form->isDirty());
        // Escape is a back request too.
        QTest::keyClick(input<QLineEdit>(form, QStringLiteral("i18n.name.en")), Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(form->isLeaving());
        auto* dialog = qobject_cast<UnsavedChangesDialog*>(host->topPanel());
        ASSERT_NE(dialog, nullptr);
        // A second back press while it is open opens no second dialog.
        form->backButton()->click();
        QApplication::processEvents();
        // Two panels are the form and a single dialog.
        EXPECT_EQ(host->openPanels().size(), 2u);

        c.answer(*dialog, *host);
        if (c.closes) {
            ASSERT_TRUE(test::waitUntil([&] { return finished(form); }));
            EXPECT_EQ(result(), c.result);
        } else {
            // The answer reaches the form on the next turn of the event loop.
            ASSERT_TRUE(test::waitUntil([&] { return host->openPanels().size() == 1 && !form->isLeaving(); }));
            EXPECT_FALSE(finished(form));
            EXPECT_TRUE(form->isDirty()) << "edits untouched";
            EXPECT_EQ(input<QLineEdit>(form, QStringLiteral("i18n.name.en"))->text(), QStringLiteral("Main menu 2"));
            form->dismiss();
            result();
        }
        // Requests were cleared at the top of the pass, so the one write is the PUT of "Save
        // changes".
        EXPECT_EQ(writes().size(), c.saves ? 1u : 0u);
    }
}

TEST_F(ResourceFormTest, SaveChangesWithABlankRequiredInputShowsTheCheckAndStays)
{
    QPointer<ResourceFormScreen> form = open(resource("menus"), firstRow(QStringLiteral("menus")));
    waitForChoices(form);
    retype(input<QLineEdit>(form, QStringLiteral("i18n.name.en")), QString());
    // The blank name counts as a change, so the back request raises the question.
    form->requestBack();
    QApplication::processEvents();
    auto* dialog = qobject_cast<UnsavedChangesDialog*>(host->topPanel());
    ASSERT_NE(dialog, nullptr);
    cloud.clearRequests();
    // Saving from the dialog goes through the same checks as the save button. A failure takes back
    // the leaving, and no request goes out.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !form->isLeaving(); }));
    EXPECT_FALSE(finished(form));
    EXPECT_EQ(form->editor(QStringLiteral("name"))->message(), QStringLiteral("Name — English is required"));
    EXPECT_TRUE(writes().empty());
    form->dismiss();
    result();
}

TEST_F(ResourceFormTest, GoingBackUntouchedClosesWithoutTheQuestion)
{
    // A stored plain-text name becomes {"en": T, "ar": T} at open and at the comparison alike.
    struct Case {
        const char* path;
        std::optional<Json> row;
    };
    // The new user has no row to compare with, so its untouched starting values must count as
    // clean.
    const Case cases[] = {
        {"roles", firstRow(QStringLiteral("roles"))},
        {"options", firstRow(QStringLiteral("options"))},
        {"branches", firstRow(QStringLiteral("branches"))},
        {"users", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QPointer<ResourceFormScreen> form = open(resource(c.path), c.row);
        waitForChoices(form);
        EXPECT_FALSE(form->isDirty());
        // Typed and typed back: clean again.
        QLineEdit* first = form->findChildren<QLineEdit*>().front();
        typeText(first, QStringLiteral("x"));
        EXPECT_TRUE(form->isDirty());
        QTest::keyClick(first, Qt::Key_Backspace);
        // Dirtiness is a comparison with the opening values, not a flag set by the first edit.
        EXPECT_FALSE(form->isDirty());
        form->backButton()->click();
        QApplication::processEvents();
        // No wait is needed, as closing a clean form asks nothing and sends nothing.
        EXPECT_TRUE(finished(form));
        EXPECT_EQ(result(), std::nullopt);
        EXPECT_TRUE(host->openPanels().empty()) << "no question";
    }
}

TEST_F(ResourceFormTest, EditingLeavesCreateOnlyFieldsOutAndASaveInvalidatesTheHeldPages)
{
    const Json row = firstRow(QStringLiteral("users"));
    QPointer<ResourceFormScreen> form = open(resource("users"), row);
    // The fields are absent from the form, not just hidden: no input with that name exists.
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("field.password")), nullptr);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("field.password_confirmation")), nullptr);
    EXPECT_EQ(title(form), QStringLiteral("Edit user"));
    form->dismiss();
    result();
    QPointer<ResourceFormScreen> fresh = open(resource("users"));
    EXPECT_EQ(fresh->findChild<QLineEdit*>(QStringLiteral("field.password"))->echoMode(), QLineEdit::Password);
    fresh->dismiss();
    result();

    // Held pages: one watched, one only held.
    const auto watched = resourcePageProvider(ResourcePageKey(QStringLiteral("menus")));
    const auto heldOnly = resourcePageProvider(ResourcePageKey(QStringLiteral("floors"), 2));
    // The subscription makes the difference between the two pages: menus has a listener, floors
    // has been read but has none.
    auto watching = container->listen(watched, [](auto*, auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(watched).isData(); }));
    ASSERT_TRUE(test::waitUntil([&] { return container->read(heldOnly).isData(); }));
    cloud.clearRequests();

    QPointer<ResourceFormScreen> menu = open(resource("menus"), firstRow(QStringLiteral("menus")));
    waitForChoices(menu);
    retype(input<QLineEdit>(menu, QStringLiteral("i18n.name.en")), QStringLiteral("All day"));
    clickSave(menu);
    ASSERT_TRUE(test::waitUntil([&] { return finished(menu); }));
    EXPECT_EQ(result(), true);
    EXPECT_EQ(host->notices()->current().value_or(Notice{}).text, QStringLiteral("Menu updated"));
    // The watched page loads again at once with the new name; the held one on its next read.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* page = container->read(watched).dataOrNull();
        return page && page->items.at(0)["name"] == "All day";
    }));
    // Has to stand before the next read of the floors, since that read is what starts the load.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/floors")).size(), 0);
    EXPECT_TRUE(container->read(heldOnly).isLoading());
    ASSERT_TRUE(test::waitUntil([&] { return container->read(heldOnly).isData(); }));
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/floors")).size(), 1);
}

TEST_F(ResourceFormTest, AFormWithARepeaterAndARelationInBothLanguages)
{
    QPointer<ResourceFormScreen> form = open(resource("options"), firstRow(QStringLiteral("options")));
    waitForChoices(form);
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        // Repeated after the switch, so the picture and the checks see loaded choices.
        waitForChoices(form);
        shoot(QStringLiteral("resource_form_options_%1").arg(QLatin1String(language)));
        const AppLocalizations l10n(QString::fromLatin1(language));
        // The verb is translated while the singular of the title stays English, so the Arabic
        // title mixes both.
        EXPECT_EQ(title(form), l10n.t(QStringLiteral("Edit")) + QStringLiteral(" option"));
        // The chosen branch survives the change of language.
        EXPECT_EQ(input<QComboBox>(form, QStringLiteral("field.branch_id"))->currentData().toString(), QStringLiteral("1"));
        auto* ar = input<QLineEdit>(form, QStringLiteral("i18n.name.ar"));
        // The direction follows the language of the input and not that of the page, so it stays
        // the same in both passes.
        EXPECT_EQ(ar->layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(input<QLineEdit>(form, QStringLiteral("i18n.name.en"))->layoutDirection(), Qt::LeftToRight);
    }
    // The leave question over the form.
    typeText(input<QLineEdit>(form, QStringLiteral("i18n.name.en")), QStringLiteral("s"));
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        form->requestBack();
        QApplication::processEvents();
        auto* dialog = qobject_cast<UnsavedChangesDialog*>(host->topPanel());
        ASSERT_NE(dialog, nullptr);
        shoot(QStringLiteral("resource_form_leave_%1").arg(QLatin1String(language)));
        // Cancelling keeps the form open and changed, so the second language can raise the
        // question again.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !form->isLeaving(); }));
    }
    form->dismiss();
    result();

    // A form opened while the till speaks Arabic reads Arabic from the start.
    setLanguage(QStringLiteral("ar"));
    const AppLocalizations ar(QStringLiteral("ar"));
    QPointer<ResourceFormScreen> fresh = open(resource("floors"));
    EXPECT_EQ(title(fresh), ar.t(QStringLiteral("Add")) + QStringLiteral(" floor"));
    EXPECT_EQ(fresh->findChild<ElidedLabel*>(QStringLiteral("i18n.name.title"))->text(), ar.t(QStringLiteral("Name")));
    clickSave(fresh);
    // The check message is put together from translated pieces: label, dash, language name and
    // rule.
    EXPECT_EQ(fresh->editor(QStringLiteral("name"))->message(),
        ar.t(QStringLiteral("Name")) + QStringLiteral(" — ") + ar.t(QStringLiteral("English")) + u' '
            + ar.t(QStringLiteral("is required")));
    setLanguage(QStringLiteral("en"));
    fresh->dismiss();
    result();
}

}  // namespace
}  // namespace tillora
