/*
 * Clicks an on-screen PIN pad and sends key events to the listener wrapped around it, all inside
 * one harness widget, Entry. The pad and the listener get the same digit and backspace callbacks,
 * so clicks and key presses end up in the same records. Keys the listener does not accept bubble
 * up to Entry, which logs them separately. Tests that depend on focus show the window and make it
 * active first.
 */
#include "ui/widgets/pin_pad.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "support/screenshot.h"
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/widgets/pin_keyboard_listener.h"

namespace tillora {
namespace {

// Records what the pad and the listener pass on, and the keys that get past
// the listener to the widget around it.
struct Entry : QWidget {
    // One item per callback, in order of arrival, so a repeated or misplaced digit shows up in a
    // comparison.
    QStringList digits;
    int backspaces = 0;
    int submits = 0;
    QList<int> passedOn;
    PinPad* pad = nullptr;
    PinKeyboardListener* listener = nullptr;

    explicit Entry(bool withSubmit, bool dark = false)
    {
        auto* layout = new QVBoxLayout(this);
        const auto onDigit = [this](const QString& d) { digits << d; };
        const auto onBackspace = [this] { ++backspaces; };
        pad = dark ? PinPad::forLockScreen(onDigit, onBackspace) : PinPad::forDialog(onDigit, onBackspace);
        // Stays empty without withSubmit. The listener then has nothing to run on Return, and the
        // key carries on to keyPressEvent below.
        std::function<void()> onSubmit;
        if (withSubmit)
            onSubmit = [this] { ++submits; };
        listener = new PinKeyboardListener(onDigit, onBackspace, onSubmit, pad);
        // The pad itself is not added here: it is handed to the listener, and the listener takes
        // the one place in the layout.
        layout->addWidget(listener);
        if (dark)
            setStyleSheet(QStringLiteral("background: #0E1030;"));
    }
    // Qt offers a key press to the parent when the child ignores it, so a code lands here once the
    // listener has declined it. The event stays accepted and goes no further.
    void keyPressEvent(QKeyEvent* event) override { passedOn << event->key(); }

    // Finds a button by object name, such as "pin_key_7" or "pin_key_backspace". A name that
    // matches nothing gives nullptr.
    QAbstractButton* key(const QString& name) const
    {
        return pad->findChild<QAbstractButton*>(QStringLiteral("pin_key_") + name);
    }
};

// Builds the event by hand so that key code, text and the repeat flag can be combined freely.
// sendEvent delivers at once and without regard to focus, so the event may live on the stack and
// can reach a listener that has lost the focus.
void press(QWidget* target, int key, const QString& text, bool repeat = false)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(target, &event);
}

class PinPadTest : public ::testing::Test {
protected:
    void SetUp() override { applyTilloraTheme(*qApp); }
};

TEST_F(PinPadTest, KeysGiveTheirDigitAndBackspaceAndNeverTakeTheFocus)
{
    Entry entry(false);
    entry.show();
    QApplication::setActiveWindow(&entry);
    for (const char* d : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"})
        QTest::mouseClick(entry.key(QString::fromLatin1(d)), Qt::LeftButton);
    QTest::mouseClick(entry.key(QStringLiteral("backspace")), Qt::LeftButton);
    EXPECT_EQ(entry.digits.join(QString()), QStringLiteral("1234567890"));
    EXPECT_EQ(entry.backspaces, 1);
    // Eleven clicks have gone by. Had a button accepted click focus, it would be the focus widget
    // now and typed digits would miss the listener.
    EXPECT_EQ(QApplication::focusWidget(), entry.listener);
    EXPECT_EQ(entry.key(QStringLiteral("backspace"))->accessibleName(), QStringLiteral("Delete last digit"));
    EXPECT_EQ(entry.key(QStringLiteral("5"))->size(), QSize(74, 64));
    test::saveScreenshot(&entry, QStringLiteral("pin_pad_light"));
}

TEST_F(PinPadTest, RowsFollowTheReadingDirection)
{
    Entry entry(false, true);
    applyLanguage(&entry, QLocale(QStringLiteral("ar")));
    entry.show();
    // Lets the pending layout work run, so that x() below gives final positions.
    QApplication::processEvents();
    // Mirrored for Arabic, 1 lies to the right of 3, and backspace moves to the left of 0.
    EXPECT_GT(entry.key(QStringLiteral("1"))->x(), entry.key(QStringLiteral("3"))->x());
    EXPECT_LT(entry.key(QStringLiteral("backspace"))->x(), entry.key(QStringLiteral("0"))->x());
    EXPECT_EQ(entry.key(QStringLiteral("backspace"))->accessibleName(), QStringLiteral("حذف آخر رقم"));
    EXPECT_EQ(entry.key(QStringLiteral("5"))->size(), QSize(86, 86));
    test::saveScreenshot(&entry, QStringLiteral("pin_pad_dark_ar"));
    // Switches back while the pad is on screen: the rows must turn round in the existing widget,
    // not just in a newly built one.
    applyLanguage(&entry, QLocale(QStringLiteral("en")));
    QApplication::processEvents();
    EXPECT_LT(entry.key(QStringLiteral("1"))->x(), entry.key(QStringLiteral("3"))->x());
}

TEST_F(PinPadTest, TheListenerTurnsTypedDigitsOfBothScriptsIntoDigits)
{
    const struct {
        const char* typed;
        const char* digit;  // nullptr: not a digit
    } cases[] = {
        {"0", "0"}, {"7", "7"}, {"٠", "0"}, {"٣", "3"}, {"٩", "9"},
        {"a", nullptr}, {"#", nullptr}, {"۴", nullptr} /* Persian four */, {"12", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The Arabic-Indic digits take two bytes each in UTF-8, so fromUtf8 is needed to get one
        // character. "12" fails although both characters are digits, because one key press may
        // give one digit at most.
        const auto digit = pinDigitOf(QString::fromUtf8(c.typed));
        if (c.digit)
            EXPECT_EQ(digit, std::optional<QString>(QString::fromLatin1(c.digit)));
        else
            EXPECT_EQ(digit, std::nullopt);
    }
}

TEST_F(PinPadTest, TheListenerTakesDigitsAndBackspaceAndPassesOtherKeysOn)
{
    Entry entry(false);
    entry.show();
    QApplication::setActiveWindow(&entry);
    ASSERT_TRUE(entry.listener->hasFocus());
    // The key code says nothing here, so the digit has to come from the text: ٤ arrives as "4".
    press(entry.listener, Qt::Key_unknown, QStringLiteral("٤"));
    press(entry.listener, Qt::Key_2, QStringLiteral("2"));
    press(entry.listener, Qt::Key_2, QStringLiteral("2"), true);  // a key repeat counts
    press(entry.listener, Qt::Key_Backspace, QString());
    press(entry.listener, Qt::Key_A, QStringLiteral("a"));
    press(entry.listener, Qt::Key_Return, QStringLiteral("\r"));  // no submit here: passes on
    // A release must add nothing: the list stays at 4, 2, 2, with no 5.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(entry.listener, &release);
    EXPECT_EQ(entry.digits, QStringList({QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("2")}));
    EXPECT_EQ(entry.backspaces, 1);
    EXPECT_EQ(entry.passedOn, QList<int>({Qt::Key_A, Qt::Key_Return}));
}

TEST_F(PinPadTest, EnterSubmitsOnlyWhileTheListenerHoldsTheFocus)
{
    Entry entry(true);
    auto* other = new QPushButton(QStringLiteral("Sign out"), &entry);
    entry.layout()->addWidget(other);
    entry.show();
    QApplication::setActiveWindow(&entry);
    ASSERT_TRUE(entry.listener->hasFocus());
    QTest::keyClick(entry.listener, Qt::Key_Return);
    // The keypad's Enter has a different key code from Return, and both must submit, hence the
    // count of 2.
    QTest::keyClick(entry.listener, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(entry.submits, 2);
    other->setFocus();
    // A key that reaches the listener while something else holds the focus passes on.
    press(entry.listener, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(entry.submits, 2);
    EXPECT_EQ(entry.passedOn, QList<int>({Qt::Key_Return}));
}

}  // namespace
}  // namespace tillora
