// The price keypad: what key sequences make of the buffer and its value, the
// keyboard's keys, and what the sheet hands back to its opener.
#include "ui/pos/price_keypad.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "data/l10n/app_localizations.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/register_money.h"
#include "ui/theme.h"

namespace tillora {
namespace {

// Drives the buffer alone, without a widget, so key handling shows directly in its text, its fresh
// flag and its value.
TEST(PriceKeypadBufferTest, KeySequencesMakeTheBufferAndItsValue)
{
    struct Case {
        const char* opening;
        int precision;
        const char* keys;  // "<" backspace, "C" clear
        const char* buffer;
        // Stays true until a key is accepted. While it is true the next digit replaces the opening
        // text instead of extending it, so 12.5 followed by 8 gives 8, and a backspace empties the
        // whole text.
        bool fresh;
        std::optional<double> value;
    };
    // A refused key leaves the buffer as it was, freshness included: at precision 0 the sequence
    // .5 on 120 drops the point, then 5 replaces 120. A second point is refused too, so 1.5. stays
    // 1.5. Precision 2 does not limit the typed decimals: 1.2345 survives whole. An empty buffer
    // has no value, while a lone point becomes 0. and reads as 0.
    const Case cases[] = {
        {"12.5", 2, "", "12.5", true, 12.5},
        {"12.5", 2, "8", "8", false, 8},
        {"12.5", 2, ".", "0.", false, 0},
        {"12.5", 2, "<", "", false, std::nullopt},
        {"12.5", 2, "1.5.", "1.5", false, 1.5},
        {"12.5", 2, "1.", "1.", false, 1},
        {"12.5", 2, "C7", "7", false, 7},
        {"12.5", 2, "C.", "0.", false, 0},
        {"12.5", 2, "12<", "1", false, 1},
        {"12.5", 2, "9<<<", "", false, std::nullopt},
        {"12.5", 2, "1.2345", "1.2345", false, 1.2345},
        {"120", 0, ".", "120", true, 120},
        {"120", 0, ".5", "5", false, 5},
        {"120", 0, "4.2", "42", false, 42},
        {"0", 2, "007", "007", false, 7},
    };
    for (const Case& c : cases) {
        PriceKeypadBuffer buffer(QString::fromLatin1(c.opening), c.precision);
        for (const char key : std::string(c.keys)) {
            if (key == '<')
                buffer.backspace();
            else if (key == 'C')
                buffer.clear();
            else
                buffer.append(QChar::fromLatin1(key));
        }
        EXPECT_EQ(buffer.text(), QString::fromLatin1(c.buffer)) << c.opening << " + " << c.keys;
        EXPECT_EQ(buffer.isFresh(), c.fresh) << c.opening << " + " << c.keys;
        EXPECT_EQ(buffer.value(), c.value) << c.opening << " + " << c.keys;
    }
    // Digits past what a double holds have no value: nothing is handed back.
    PriceKeypadBuffer huge(QStringLiteral("1"), 2);
    // The first 9 replaces the opening 1, leaving 400 nines, about 1e400, beyond a double's limit
    // of roughly 1.8e308.
    for (int i = 0; i < 400; ++i)
        huge.append(u'9');
    EXPECT_FALSE(huge.value());
}

class PriceKeypadSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTilloraTheme(*qApp);
        host.resize(900, 760);
        host.setPage(new QWidget);
        host.show();
        // key() asks for the focused widget, and Qt reports one only inside the active window.
        QApplication::setActiveWindow(&host);
    }
    PriceKeypadSheet* open(double amount, int precision, const QString& language = QStringLiteral("en"))
    {
        applyLanguage(&host, QLocale(language));
        const MoneyStyle style{QStringLiteral("SAR"), false};
        // The formatters capture by copy because the sheet calls them after open() has returned,
        // when the local style and the parameters are gone.
        sheet = new PriceKeypadSheet(
            amount, precision, [=](double v) { return registerMoneyText(v, precision, style); },
            [=](double v) { return registerPlainNumber(v, precision); }, AppLocalizations(language));
        // The task stays pending until the sheet closes, so the fixture keeps it for ended() to
        // collect.
        result = host.showSheet(sheet);
        QApplication::processEvents();
        return sheet;
    }
    // Moves the task out, so it can be called once for each open(), and result must not be asked
    // for readiness afterwards.
    std::optional<double> ended()
    {
        EXPECT_TRUE(test::waitUntil([&] { return result.isReady(); }));
        return test::runTask(std::move(result));
    }
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key(code), modifiers);
        Q_UNUSED(text);
        QApplication::processEvents();
    }

    OverlayHost host;
    PriceKeypadSheet* sheet = nullptr;
    QCoro::Task<std::optional<double>> result;
};

TEST_F(PriceKeypadSheetTest, TheKeyboardTypesAndDoneHandsBackTheValueAsTyped)
{
    open(12.5, 2);
    EXPECT_EQ(QApplication::focusWidget(), sheet) << "the sheet takes the keyboard";
    EXPECT_EQ(sheet->bufferLabel()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(sheet->bufferLabel()->objectName(), QStringLiteral("keypad-buffer"));
    EXPECT_EQ(sheet->moneyLabel()->text(), QStringLiteral("SAR 12.5"));
    key(Qt::Key_1, Qt::KeypadModifier);
    key(Qt::Key_Comma);  // the comma types the point
    key(Qt::Key_2);
    key(Qt::Key_3);
    key(Qt::Key_4, Qt::KeypadModifier);
    key(Qt::Key_5);
    key(Qt::Key_A);  // not taken, changes nothing
    EXPECT_EQ(sheet->buffer().text(), QStringLiteral("1.2345"));
    EXPECT_EQ(sheet->moneyLabel()->text(), QStringLiteral("SAR 1.23")) << "shown rounded";
    // Delete takes off the last digit rather than clearing: 1.2345 becomes 1.234, and the 5
    // restores it.
    key(Qt::Key_Delete);
    key(Qt::Key_5);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ended(), 1.2345) << "handed back as typed";
}

TEST_F(PriceKeypadSheetTest, AnEmptyBufferHasNoValueAndEscapeHandsBackNothing)
{
    open(12.5, 2);
    // The opening 12.5 is still fresh, so one press empties it.
    key(Qt::Key_Backspace);
    EXPECT_EQ(sheet->bufferLabel()->text(), QStringLiteral("0")) << "the empty buffer shows a grey 0";
    EXPECT_EQ(sheet->moneyLabel()->text(), QStringLiteral(" "));
    EXPECT_FALSE(sheet->doneButton()->isEnabled());
    key(Qt::Key_Return);
    EXPECT_FALSE(result.isReady()) << "Enter without a value does nothing";
    key(Qt::Key_Escape);
    EXPECT_EQ(ended(), std::nullopt);
}

TEST_F(PriceKeypadSheetTest, TheGridReadsLeftToRightAndHidesThePointAtPrecisionZero)
{
    // Arabic is laid out right to left, so a grid that followed the language would put 1 to the
    // right of 3 and fail the comparisons below.
    open(120, 0, QStringLiteral("ar"));
    PriceKeyGrid* grid = sheet->keys();
    EXPECT_EQ(grid->layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(grid->key(QStringLiteral("1"))->x(), grid->key(QStringLiteral("3"))->x());
    EXPECT_LT(grid->key(QStringLiteral("C"))->x(), grid->key(QStringLiteral("backspace"))->x());
    EXPECT_EQ(grid->key(QStringLiteral(".")), nullptr);
    EXPECT_EQ(grid->key(QStringLiteral("C"))->toolTip(), AppLocalizations(QStringLiteral("ar")).t(QStringLiteral("Clear")));
    // The refused point leaves 120 fresh, which is why the clicks on 7 and 5 below give 75 and not
    // 12075.
    key(Qt::Key_Period);
    EXPECT_TRUE(sheet->buffer().isFresh()) << "the point changes nothing at precision 0";
    test::saveScreenshot(&host, QStringLiteral("price_keypad_ar"));
    grid->key(QStringLiteral("7"))->click();
    grid->key(QStringLiteral("5"))->click();
    sheet->doneButton()->click();
    EXPECT_EQ(ended(), 75);
}

}  // namespace
}  // namespace tillora
