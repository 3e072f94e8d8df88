// The phone helpers and the dial-code table, from the cases in
// fixtures/phone_numbers.json.

#include <gtest/gtest.h>

#include <set>

#include <QStringList>

#include "support/json_fixture.h"
#include "support/test_source.h"
#include "ui/country_dial_codes.h"

namespace tillora {
namespace {

// Reads the fixture file again on each call and returns one of its tables by value, so the result
// outlives the parsed document it was taken from.
Json cases(const char* key)
{
    return test::readJsonFile(test::testSourcePath(QStringLiteral("app/ui/fixtures/phone_numbers.json")))[key];
}

// A row gives one text and the result expected from four helpers, so a change to one helper can be
// seen next to the others for the same input.
TEST(PhoneNumbersTest, EachHelperReducesTheThreeDigitScriptsAlike)
{
    const Json table = cases("helpers");
    // An empty table would let the loop pass without checking anything.
    ASSERT_FALSE(table.empty());
    for (const Json& c : table) {
        const QString text = jsonText(c["text"]);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(normalizePhoneInput(text), jsonText(c["normalized"]));
        EXPECT_EQ(phoneDigits(text), jsonText(c["digits"]));
        EXPECT_EQ(phoneSignificantDigits(text), jsonText(c["significant"]));
        EXPECT_EQ(phoneTail(text), jsonText(c["tail"]));
    }
}

TEST(PhoneNumbersTest, LongNumbersAgreeInFullAndTheLastNineOnlyWhenOneSideIsShort)
{
    const Json table = cases("same_number");
    ASSERT_FALSE(table.empty());
    for (const Json& c : table) {
        // The row's own reason becomes the trace, so a failure names the rule that broke and not
        // just two numbers.
        SCOPED_TRACE(c["why"].get<std::string>());
        EXPECT_EQ(samePhoneNumber(jsonText(c["typed"]), jsonText(c["candidate"])), c["same"].get<bool>());
    }
}

TEST(DialCodesTest, TheTableHoldsItsCountriesOnceInThePickersOrder)
{
    // The literals are joined into one string, so a line that is continued must end with a space;
    // without it, BE and LU would merge into BELU.
    const QString order = QStringLiteral(
        "IQ SA AE KW QA BH OM JO LB SY YE PS EG LY TN DZ MA MR SD SS SO DJ KM IR TR IL GB IE FR DE IT ES PT NL BE "
        "LU CH AT SE NO DK FI IS PL CZ SK HU RO BG GR HR SI RS BA MK AL ME UA BY RU LT LV EE MD CY MT US CA MX BR "
        "AR CL CO PE VE EC BO PY UY CU GT SV HN NI CR PA BZ HT DO PR JM TT NG GH KE TZ UG ET ZA ZW ZM MZ AO CM CI "
        "SN ML BF NE TD CF GA CG CD RW BI MW LS BW NA MG MU SC GN GM SL LR TG BJ GQ ER GW CV ST CN JP KR KP IN PK "
        "BD LK NP MV BT AF MM TH VN LA KH MY SG ID PH BN TL MN HK MO TW KZ UZ TM TJ KG AZ AM GE AU NZ FJ PG SB VU "
        "WS TO NC PF");
    QStringList keys;
    std::set<QString> unique;
    for (const CountryDialCode& row : countryDialCodes()) {
        keys << QString::fromUtf16(row.iso);
        // The list keeps order and repeats, while the set drops repeats. Comparing the size of
        // both with 179 exposes a country entered twice.
        unique.insert(QString::fromUtf16(row.iso));
        const QString dial = QString::fromUtf16(row.dial);
        // The length counts the plus sign, so one to four characters may follow it: +1 has length
        // 2 and +964 has length 4.
        EXPECT_TRUE(dial.startsWith(u'+') && dial.size() >= 2 && dial.size() <= 5) << dial.toStdString();
    }
    EXPECT_EQ(keys.size(), 179);
    EXPECT_EQ(unique.size(), 179u);
    EXPECT_EQ(keys.join(u' '), order);
}

// The lookup trims blanks and ignores case, so " iq " finds the row for IQ. Unknown, blank and
// overlong codes give no value instead of a default.
TEST(DialCodesTest, ACodeIsFoundWhateverItsCaseAndBlanks)
{
    struct Case {
        const char* iso;
        std::optional<QString> dial;
    };
    // Several countries share a code, such as +1 for US, CA and JM or +7 for RU and KZ, so a dial
    // code does not identify a country.
    const Case table[] = {
        {" iq ", QStringLiteral("+964")}, {"SA", QStringLiteral("+966")}, {"ps", QStringLiteral("+970")},
        {"US", QStringLiteral("+1")},     {"CA", QStringLiteral("+1")},   {"JM", QStringLiteral("+1")},
        {"RU", QStringLiteral("+7")},     {"kz", QStringLiteral("+7")},   {"EG", QStringLiteral("+20")},
        {"PF", QStringLiteral("+689")},   {"XX", std::nullopt},           {"", std::nullopt},
        {"   ", std::nullopt},            {"IQQ", std::nullopt},
    };
    for (const Case& c : table)
        EXPECT_EQ(dialCodeFor(QString::fromUtf8(c.iso)), c.dial) << c.iso;
}

}  // namespace
}  // namespace tillora
