/*
 * Drives the payment dialog as a user would, with mouse clicks and key presses, against a cloud
 * object whose state and replies the tests control. Each test opens the page of supplier 1,
 * presses the pay button on a purchase card, and then looks at three places: the dialog's own
 * errors, the requests the cloud received, and the figures on the supplier page behind.
 * openSupplier() has to come before pay(), and pay() before submit(), because each works on the
 * pointer the previous one stored. Panels and replies arrive through the event loop, so results
 * are awaited with waitUntil().
 */
#include "ui/admin/suppliers/purchase_payment_dialog.h"

#include "ui/admin/date_field.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

#include "app/ui/admin/form_fixture.h"
#include "async/detached_task.h"
#include "cloud/cloud_reply.h"
#include "cloud/supplier_endpoints.h"
#include "ui/admin/suppliers/supplier_detail_screen.h"
#include "ui/admin/suppliers/supplier_summary.h"
#include "ui/admin/suppliers/transaction_card.h"
#include "ui/widgets/date_picker_dialog.h"

using namespace tillora;
using namespace tillora::suppliers;

namespace {

// Holds the two panels a test moves between, the supplier page and the dialog on top of it, and
// the steps that lead from one to the other.
class PurchasePaymentDialogTest : public test::FormFixture {
protected:
    // The base set-up runs first because the seeding works on its cloud. Signing in as the owner
    // and having the permissions loaded matters for pay(): a card shown without the payment
    // permission has no pay button to click.
    void SetUp() override
    {
        FormFixture::SetUp();
        cloud::supplier_state::seed(cloud.state());
        signInOwner();
        loadedPermissions();
    }
    // The supplier page of Fresh Farms with its purchases in.
    void openSupplier()
    {
        runDetached(openSupplierDetail(*container, host->page(), Json{{"id", 1}, {"name", "Fresh Farms"}}),
                    QStringLiteral("test"));
        // Waits for the tiles and the cards as well as the panel, since outstanding() reads a tile
        // and pay() looks for a card. A failed ASSERT leaves this helper but not the test that
        // called it.
        ASSERT_TRUE(test::waitUntil([&] {
            detail = qobject_cast<SupplierDetailScreen*>(host->topPanel());
            return detail && detail->summaryState() == SupplierDetailScreen::Summary::tiles
                   && detail->sectionState() == SupplierDetailScreen::Section::cards;
        }));
    }
    // Clicks the card's pay button and stores the dialog that opens. The checks are EXPECT because
    // ASSERT needs a function that returns void. A dialog that never appears leaves `dialog` null,
    // so a caller can assert on it.
    PurchasePaymentDialog* pay(int purchase)
    {
        auto* card = detail->findChild<TransactionCard*>(QStringLiteral("transaction.%1").arg(purchase));
        EXPECT_TRUE(card && card->payButton());
        QTest::mouseClick(card->payButton(), Qt::LeftButton);
        EXPECT_TRUE(test::waitUntil([&] { return qobject_cast<PurchasePaymentDialog*>(host->topPanel()); }));
        dialog = qobject_cast<PurchasePaymentDialog*>(host->topPanel());
        return dialog;
    }
    void submit()
    {
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // Runs what the click queued, which is enough for the dialog's own amount check. The
        // outcome of a request that was sent still has to be awaited by the caller.
        QApplication::processEvents();
    }
    QList<cloud::CloudRequest> payments(int purchase) const
    {
        return cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/purchases/%1/payments").arg(purchase));
    }
    QString outstanding() const
    {
        // Tile 2 is the outstanding amount; the order of the tiles is fixed.
        return detail->summaryGrid()->tiles().at(2)->content().value;
    }
    // Replaces the text by key presses, so the field reacts as it does to typing. The selection is
    // deleted first, which means an empty `text` leaves the field empty and not unchanged.
    static void retype(QLineEdit* line, const QString& text)
    {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }

    // Both are QPointers, which turn null when the widget is destroyed. The tests rely on this:
    // dialog.isNull() is how they see that the dialog has closed.
    QPointer<SupplierDetailScreen> detail;
    QPointer<PurchasePaymentDialog> dialog;
};

TEST_F(PurchasePaymentDialogTest, ChecksTheAmountThenPostsTheBodyAndTheSupplierPageReloads)
{
    openSupplier();
    EXPECT_EQ(outstanding(), QStringLiteral("175.250 JOD"));
    // Another filter's page, still held: it loads again after the payment too.
    const SupplierTransactionsQuery unpaid{.page = 1, .paymentStatus = QStringLiteral("unpaid"), .supplierId = 1};
    // The listener does nothing; the subscription stays in a local so that this query is still
    // listened to when the payment goes through.
    const state::Subscription held = container->listen(supplierTransactionsProvider(unpaid), [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(supplierTransactionsProvider(unpaid)).isData(); }));

    pay(103);
    ASSERT_TRUE(dialog);
    // The field starts from the due of 120.500 without its trailing zeros.
    EXPECT_EQ(dialog->amountInput()->text(), QStringLiteral("120.5"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("payment_reference_number"))->text(), QStringLiteral("PO-0103"));
    EXPECT_EQ(dialog->dateField()->button()->text(), QStringLiteral("—"));
    EXPECT_EQ(shoot(QStringLiteral("purchase_payment_en")).isEmpty(), false);

    // The due is 120.5, so 120.51 is just above it and gets its own message. A comma, a zero and
    // an empty field share the other one.
    struct Check {
        const char* amount;
        const char* error;
    } const checks[] = {{"120.51", "More than the amount due"}, {"12,5", "Enter a valid amount"},
                        {"0", "Enter a valid amount"}, {"", "Enter a valid amount"}};
    for (const Check& c : checks) {
        retype(dialog->amountInput(), QString::fromUtf8(c.amount));
        submit();
        EXPECT_EQ(dialog->amountError(), QString::fromLatin1(c.error)) << c.amount;
        EXPECT_TRUE(dialog->generalError().isEmpty());
    }
    EXPECT_TRUE(payments(103).isEmpty()) << "nothing is sent before the amount passes";

    // The fields, and a date from the calendar.
    retype(dialog->amountInput(), QStringLiteral("100"));
    choose(dialog->methodInput(), 3);  // Cheque
    // The blanks are deliberate: the body below must carry the reference trimmed to CH-77 and have
    // no notes key at all.
    QTest::keyClicks(dialog->referenceInput(), QStringLiteral("  CH-77 "));
    QTest::keyClicks(dialog->notesInput(), QStringLiteral("   "));
    QTest::mouseClick(dialog->dateField()->button(), Qt::LeftButton);
    DatePickerDialog* picker = nullptr;
    // The assignment inside the condition is intended: the lambda stores the picker once it is on
    // top, and a null pointer keeps the wait going.
    ASSERT_TRUE(test::waitUntil([&] { return (picker = qobject_cast<DatePickerDialog*>(host->topPanel())); }));
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
    picker->calendar()->setSelectedDate(QDate(2026, 12, 24));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return dialog->dateField()->button()->text() == u"2026-12-24"; }));

    // Counted before the submit, so the loads made while the page opened are left out. The path is
    // the same for both queries, so this covers the page in view as well as the unpaid filter.
    const qsizetype unpaidLoads = cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/suppliers/1/transactions")).size();
    submit();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
    ASSERT_EQ(payments(103).size(), 1);
    // Compared as text, which pins the order of the keys and the whole number 100 as well as the
    // values.
    EXPECT_EQ(payments(103)[0].json()->dump(),
              R"({"amount":100,"method":"cheque","reference":"CH-77","paid_at":"2026-12-24"})");
    ASSERT_TRUE(test::waitUntil([&] { return host->notices()->current().has_value(); }));
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Payment recorded"));
    // 175.250 less the 100 just paid.
    ASSERT_TRUE(test::waitUntil([&] { return outstanding() == u"75.250 JOD"; })) << outstanding().toStdString();
    // The page in view and the held filter: two more loads of the purchases.
    ASSERT_TRUE(test::waitUntil([&] {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/suppliers/1/transactions")).size()
               >= unpaidLoads + 2;
    }));
}

// Three scripted refusals and one that the cloud works out itself go through the same open dialog.
// A refusal must leave it usable, so each round submits again without typing anything.
TEST_F(PurchasePaymentDialogTest, RefusalsShowUnderTheAmountOrAtTheFootAndTheFormStays)
{
    openSupplier();
    pay(104);
    struct Case {
        const char* name;
        cloud::CloudReply reply;
        const char* amountError;
        const char* generalError;
    };
    const Case cases[] = {
        {"422 for the amount", cloud::CloudReply::invalid("amount", "The amount is too large."),
         "The amount is too large.", ""},
        {"422 for another field",
         cloud::CloudReply::json(422, Json{{"message", "The method is invalid."},
                                           {"errors", {{"method", Json::array({"The method is invalid."})}}}}),
         "", "The method is invalid."},
        {"a server error", cloud::CloudReply::json(500, Json{{"message", "Server Error"}}), "", "Server Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A scripted reply serves one request, so it is set anew in each round, and the submit
        // after the loop gets the cloud's own answer.
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("purchases/{id}/payments"), c.reply);
        submit();
        ASSERT_TRUE(test::waitUntil([&] { return !dialog->isBusy(); }));
        EXPECT_EQ(dialog->amountError(), QString::fromUtf8(c.amountError));
        EXPECT_EQ(dialog->generalError(), QString::fromUtf8(c.generalError));
        EXPECT_EQ(dialog->amountInput()->text(), QStringLiteral("30")) << "the fields are kept";
        EXPECT_TRUE(dialog->submitButton()->isEnabled());
    }
    EXPECT_EQ(payments(104).size(), 3);
    EXPECT_FALSE(shoot(QStringLiteral("purchase_payment_error_en")).isEmpty());
    // The stand-in's own refusal of more than is due arrives under the amount as well.
    cloud.state().data["supplier_purchases"][3]["due"] = Json{{"amount", 10}, {"formatted", "10.000 JOD"}};
    submit();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->amountError(), QStringLiteral("The amount may not be greater than the amount due."));
}

TEST_F(PurchasePaymentDialogTest, WhileTheRequestRunsNoClickBesideItOrEscapeEndsIt)
{
    openSupplier();
    // Before a request: a click beside it closes it without a payment.
    pay(106);
    // The parent covers the area around the dialog, so a point near its corner lies beside the
    // dialog.
    QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
    EXPECT_TRUE(payments(106).isEmpty());

    pay(106);
    // The route still runs, so the payment is recorded and the figures change, but the answer is
    // held back for 400 ms. The clicks and the Escape below have to fall within that time.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("purchases/{id}/payments"),
                    cloud::CloudReply::empty(200).afterTheRoute().after(std::chrono::milliseconds(400)));
    submit();
    ASSERT_TRUE(dialog->isBusy());
    EXPECT_FALSE(dialog->amountInput()->isEnabled());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->dateField()->button()->isEnabled());
    QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    // Submitting disables the fields, so the focus may have moved or be gone; without a focused
    // widget the key goes to the dialog itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(), Qt::Key_Escape);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isFinished()) << "the request is still under way";
    EXPECT_EQ(shoot(QStringLiteral("purchase_payment_busy_en")).isEmpty(), false);
    // The cloud accepts it: the page says so and shows the new figures.
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
    ASSERT_TRUE(test::waitUntil([&] {
        return host->notices()->current() && host->notices()->current()->text == u"Payment recorded";
    }));
    // 175.250 less the 15.000 due on purchase 106, whose amount was left as the dialog filled it
    // in.
    ASSERT_TRUE(test::waitUntil([&] { return outstanding() == u"160.250 JOD"; })) << outstanding().toStdString();
    EXPECT_EQ(payments(106).size(), 1);

    // Escape before a request closes it too.
    pay(103);
    QTest::keyClick(dialog->amountInput(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
}

TEST_F(PurchasePaymentDialogTest, ScreenshotInArabicWithoutAReference)
{
    // Set before the page opens, so the page and the dialog are built in Arabic.
    setLanguage(QStringLiteral("ar"));
    openSupplier();
    pay(106);
    // The label exists even for a purchase without a reference number; it is hidden, not left out.
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("payment_reference_number"))->isVisible());
    EXPECT_EQ(dialog->amountInput()->layoutDirection(), Qt::LeftToRight);
    // The due label holds rich text, so it goes through a document to compare the words without
    // the markup.
    QTextDocument due;
    due.setHtml(dialog->findChild<QLabel*>(QStringLiteral("payment_due"))->text());
    EXPECT_TRUE(due.toPlainText().contains(QStringLiteral("15.000 JOD")));
    EXPECT_FALSE(shoot(QStringLiteral("purchase_payment_ar")).isEmpty());
}

}  // namespace
