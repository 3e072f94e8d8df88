/*
 * Clicks the chips of a multiple-choice field and checks the list its callback receives. Each
 * reported list is appended to told, so its last element is the current choice and its size is the
 * number of changes reported.
 */
#include "ui/admin/multiselect_field.h"

#include <gtest/gtest.h>

#include "app/ui/screens/screen_fixture.h"
#include "ui/widgets/tilo_pill.h"

namespace tillora {
namespace {

class MultiselectFieldTest : public test::ScreenFixture {
protected:
    MultiselectField* open(QStringList chosen)
    {
        auto* editor = new MultiselectField(
            FieldDef::multiselect("payment_methods", "Payment methods",
                {{"Cash", "cash"}, {"Card", "card"}, {"Gift card", "gift_card"}}),
            std::move(chosen), [this](const QStringList& list) { told.push_back(list); });
        present(editor);
        return editor;
    }
    std::vector<QStringList> told;
};

TEST_F(MultiselectFieldTest, ChipsKeepTheOrderOfChoiceAndStoredValuesTheOptionsLack)
{
    // No option has the value crypto, yet it stays in front: the list grows from crypto to crypto,
    // card and then crypto, card, cash.
    MultiselectField* editor = open({QStringLiteral("crypto")});
    QTest::mouseClick(editor->chip(QStringLiteral("card")), Qt::LeftButton);
    QTest::mouseClick(editor->chip(QStringLiteral("cash")), Qt::LeftButton);
    EXPECT_EQ(told.back(), (QStringList{"crypto", "card", "cash"}));
    EXPECT_TRUE(editor->chip(QStringLiteral("card"))->isSelected());
    EXPECT_FALSE(editor->chip(QStringLiteral("gift_card"))->isSelected());

    QTest::mouseClick(editor->chip(QStringLiteral("card")), Qt::LeftButton);
    EXPECT_EQ(told.back(), (QStringList{"crypto", "cash"}));
    EXPECT_FALSE(editor->chip(QStringLiteral("card"))->isSelected());
    EXPECT_TRUE(editor->validate()) << "no check";

    // Three clicks have given three lists by now, so a busy field that still reacted would make it
    // four.
    editor->setBusy(true);
    QTest::mouseClick(editor->chip(QStringLiteral("gift_card")), Qt::LeftButton);
    EXPECT_EQ(told.size(), 3u) << "no change while saving";
}

}  // namespace
}  // namespace tillora
