/*
 * Drives the relation editor through its load states (loading, partial, loaded, failed) against a
 * test cloud with 35 zones in pages of 30. The tests build editors with open(), which collects
 * reported choices in `chosen`, and read the outcome from the editor's state, its combo box and
 * the widgets found by object name. Pages live in a container shared by all editors of a case, so
 * hold() can put page 1 there first and fresh() swaps the container to forget it. The order within
 * a case matters: hold pages, script the cloud's reply, then open the editor.
 */
#include "ui/admin/relation_field.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include "app/ui/admin/form_fixture.h"
#include "cloud/resource_endpoints.h"

namespace tillora {
namespace {

using Load = RelationField::Load;

class RelationFieldTest : public test::FormFixture {
protected:
    // The key zone_id also appears in the object names that shows() looks up, so the two must
    // change together.
    FieldDef zone(bool required = true) const
    {
        FieldDef field = FieldDef::relationTo("zone_id", "Zone", "zones", readInside("zone", "id"));
        field.required = required;
        return field;
    }
    // A nullopt value means nothing is stored. The callback captures the fixture and appends to
    // `chosen`, so a test can tell a reported choice from one the editor merely displays.
    RelationField* open(const FieldDef& field, std::optional<QString> value)
    {
        auto* editor = new RelationField(*container, field, std::move(value), [this](const QString& id) { chosen << id; });
        return place(editor);
    }
    // Loads a page into the shared cache before any editor asks for it.
    void hold(const char* path, qint64 page)
    {
        const auto member = resourcePageProvider(ResourcePageKey(QString::fromLatin1(path), page));
        // The listener does nothing; listening is what requests the page, and the subscription is
        // stored so that it outlives this call.
        held.push_back(container->listen(member, [](auto*, auto&) {}));
        // A failed ASSERT in a helper leaves only the helper, so the calling test would carry on.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(member).isData(); }));
    }
    // A new container, so no page is held from an earlier case.
    void fresh()
    {
        // The subscriptions belong to the old container, so they are released before it is
        // replaced.
        held.clear();
        makeContainer(cloud.apiBaseUrl());
    }
    qsizetype gets(const char* path) const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + QLatin1String(path)).size();
    }
    // `part` is a suffix: "" asks for the input itself, ".progress" for the bar and ".failure" for
    // the error text. A widget that does not exist counts as not shown.
    static bool shows(RelationField* editor, const char* part)
    {
        QWidget* w = editor->findChild<QWidget*>(QStringLiteral("field.zone_id") + QLatin1String(part));
        return w && w->isVisible();
    }

    QStringList chosen;
    std::vector<state::Subscription> held;
};

TEST_F(RelationFieldTest, ALabelNamesTheRecordByTheFirstKeyItHas)
{
    struct Case {
        Json record;
        const char* label;
    };
    // A null name is passed over, so the second record falls to display_name. A numeric name is
    // written as text, and without a usable key the label is "#" plus the id, where an absent id
    // reads as null.
    const Case cases[] = {
        {{{"id", 4}, {"name", "Terrace"}, {"display_name", "T"}}, "Terrace"},
        {{{"id", 4}, {"name", nullptr}, {"display_name", "Manager"}}, "Manager"},
        {{{"id", 4}, {"reference_no", "PO-7"}}, "PO-7"},
        {{{"id", 4}, {"name", 12}}, "12"},
        {{{"id", 4}}, "#4"},
        {Json::object(), "#null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relationLabel(c.record), QString::fromUtf8(c.label)) << c.record.dump();
}

TEST_F(RelationFieldTest, WhileTheFirstPageLoadsThereIsABarAndNoCheckThenEveryPageIsOffered)
{
    RelationField* editor = open(zone(), std::nullopt);
    EXPECT_EQ(editor->load(), Load::loading);
    EXPECT_TRUE(shows(editor, ".progress"));
    EXPECT_FALSE(shows(editor, ""));
    EXPECT_TRUE(editor->validate()) << "no check before the choices are known";

    ASSERT_TRUE(test::waitUntil([&] { return editor->load() == Load::loaded; }));
    // 35 zones: page 1 (30) and page 2 (5), in page order, through the shared cache.
    EXPECT_EQ(editor->choiceIds().size(), 35);
    EXPECT_EQ(editor->choiceIds().front(), QStringLiteral("1"));
    EXPECT_EQ(editor->choiceIds().back(), QStringLiteral("35"));
    // One request for each page; a third would mean that a page was fetched twice.
    EXPECT_EQ(gets("zones"), 2);
    EXPECT_TRUE(container->exists(resourcePageProvider(ResourcePageKey(QStringLiteral("zones"), 2))));
    EXPECT_TRUE(shows(editor, ""));
    EXPECT_FALSE(shows(editor, ".progress"));
    EXPECT_EQ(editor->combo()->currentIndex(), -1);
    // Now that the choices are known, the same empty value that passed during loading fails, and
    // validate() leaves its reason in message().
    EXPECT_FALSE(editor->validate());
    EXPECT_EQ(editor->message(), QStringLiteral("Zone is required"));

    // The combo index counts from 0 and the ids run from 1 in order, so index 32 is id 33, the
    // third zone of page 2.
    test::FormFixture::choose(editor->combo(), 32);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("33")});
    EXPECT_TRUE(editor->validate());
    EXPECT_TRUE(editor->message().isEmpty());
}

TEST_F(RelationFieldTest, AStoredIdOnALaterPageCountsAsChosenUntilEveryPageHasArrived)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool required;
        bool passesWhileLoading;
        bool passesWhenLoaded;
    };
    const Case cases[] = {
        {"stored on page 2", QStringLiteral("33"), true, true, true},
        {"stored on page 1", QStringLiteral("2"), true, true, true},
        {"stored but gone from the cloud", QStringLiteral("999"), true, true, false},
        {"nothing stored", std::nullopt, true, false, false},
        {"nothing stored, not required", std::nullopt, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Page 1 has to be held before the stalled reply is scripted; otherwise its own request
        // would get that reply and the editor would stay at loading instead of partial.
        hold("zones", 1);
        // Page 2 stays away while the partial state is looked at.
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("zones"), cloud::CloudReply::stalled());
        RelationField* editor = open(zone(c.required), c.stored);
        ASSERT_EQ(editor->load(), Load::partial);
        EXPECT_EQ(editor->choiceIds().size(), 30);
        EXPECT_TRUE(shows(editor, "")) << "page 1 is offered at once";
        EXPECT_TRUE(shows(editor, ".progress"));
        EXPECT_EQ(editor->value(), c.stored) << "the stored id stays";
        EXPECT_EQ(editor->validate(), c.passesWhileLoading);
        // The stalled request would keep any later editor at partial, so this editor is deleted
        // and page 2 invalidated before the next one opens.
        delete editor;
        // The stalled load is dropped for a new one.
        container->invalidate(resourcePageProvider(ResourcePageKey(QStringLiteral("zones"), 2)));

        editor = open(zone(c.required), c.stored);
        ASSERT_TRUE(test::waitUntil([&] { return editor->load() == Load::loaded; }));
        EXPECT_EQ(editor->choiceIds().size(), 35);
        // Stored "33" gives index 32 and "2" gives 1. "999" is not among the choices, so indexOf
        // returns -1, the same index as for nothing stored.
        const int index = c.stored ? int(editor->choiceIds().indexOf(*c.stored)) : -1;
        EXPECT_EQ(editor->combo()->currentIndex(), index);
        EXPECT_EQ(editor->validate(), c.passesWhenLoaded);
        // Even the id that is no longer offered stays the value; only validation rejects it.
        EXPECT_EQ(editor->value(), c.stored);
        delete editor;
    }
    // `chosen` is not cleared by fresh(), so this covers all the cases at once: selecting the
    // stored entry in the combo must not be reported as a user's choice.
    EXPECT_TRUE(chosen.isEmpty()) << "loading chose nothing";
}

TEST_F(RelationFieldTest, AFailedPageShowsCouldNotLoadOptionsAndKeepsTheValueUnchecked)
{
    struct Case {
        const char* name;
        bool firstPageHeld;  // the failure hits page 2
    };
    for (const Case& c : {Case{"the first page fails", false}, Case{"a later page fails", true}}) {
        SCOPED_TRACE(c.name);
        fresh();
        // With page 1 held, the next zones request is for page 2 and takes the scripted 500;
        // without it, page 1 does.
        if (c.firstPageHeld)
            hold("zones", 1);
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("zones"),
            cloud::CloudReply::json(500, Json{{"message", "Server Error"}}));
        RelationField* editor = open(zone(), QStringLiteral("33"));
        ASSERT_TRUE(test::waitUntil([&] { return editor->load() == Load::failed; }));
        EXPECT_TRUE(shows(editor, ".failure"));
        EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("field.zone_id.failure"))->text(),
            QStringLiteral("Could not load options"));
        // The input is hidden even when page 1 had arrived with its 30 choices: one failed page
        // withdraws the whole list.
        EXPECT_FALSE(shows(editor, ""));
        EXPECT_FALSE(shows(editor, ".progress"));
        EXPECT_TRUE(editor->validate()) << "no check without the choices";
        EXPECT_EQ(editor->value(), QStringLiteral("33"));
        delete editor;
    }
}

}  // namespace
}  // namespace tillora
