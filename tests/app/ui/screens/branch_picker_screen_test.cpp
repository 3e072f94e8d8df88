/*
 * Shows the branch picker with three fixed branches and checks which id a tap saves and how the
 * names and the layout follow the language. Rows are found by the text they show, so row() needs
 * the name in the current language.
 */
#include "ui/screens/branch_picker_screen.h"

#include <QAbstractButton>
#include <QLabel>

#include "data/branch_store.h"
#include "screen_fixture.h"

namespace tillora {
namespace {

class BranchPickerScreenTest : public test::ScreenFixture {
protected:
    BranchPickerScreen* open()
    {
        // The first name is itself JSON text with one name per language, the second is plain text,
        // and the third branch has an id that is not a number.
        const Json branches = Json::parse(R"([
            {"id": 4, "name": "{\"en\":\"Harbour\",\"ar\":\"الميناء\"}", "currency": "SAR"},
            {"id": 9, "name": "Downtown"},
            {"id": "x7", "name": "Broken id", "currency": ""}
        ])");
        screen = present(new BranchPickerScreen(*container, *host, branches));
        return screen;
    }
    QList<QAbstractButton*> rows() const { return screen->findChildren<QAbstractButton*>(QStringLiteral("branch_row")); }
    QAbstractButton* row(const QString& name) const
    {
        for (auto* r : rows())
            if (r->text() == name)
                return r;
        return nullptr;
    }

    BranchPickerScreen* screen = nullptr;
};

TEST_F(BranchPickerScreenTest, ATapSavesTheBranchAndABadIdSelectsNothing)
{
    open();
    EXPECT_EQ(find<QLabel>("branch_picker_title")->text(), QStringLiteral("Choose your branch"));
    ASSERT_EQ(rows().size(), 3);
    EXPECT_EQ(rows()[0]->text(), QStringLiteral("Harbour"));
    EXPECT_NE(row(QStringLiteral("Downtown")), nullptr);
    shootAllWays(QStringLiteral("branch_picker"));

    // The bad row is tapped first, while nothing is selected yet, so a wrongly saved choice would
    // show.
    QTest::mouseClick(row(QStringLiteral("Broken id")), Qt::LeftButton);
    EXPECT_EQ(container->read(selectedBranchProvider), std::nullopt);
    QTest::mouseClick(row(QStringLiteral("Downtown")), Qt::LeftButton);
    EXPECT_EQ(container->read(selectedBranchProvider), std::optional<qint64>(9));
    EXPECT_EQ(folder.contents(QStringLiteral("tillora_branch")), std::optional<QByteArray>("9"));
}

TEST_F(BranchPickerScreenTest, ArabicShowsTheArabicNameRightToLeft)
{
    open();
    // Changed while the page is open, so the rows must take their new names in place.
    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(row(QStringLiteral("الميناء")), nullptr);
    EXPECT_EQ(find<QLabel>("branch_picker_title")->text(), QStringLiteral("اختر فرعك"));
}

}  // namespace
}  // namespace tillora
