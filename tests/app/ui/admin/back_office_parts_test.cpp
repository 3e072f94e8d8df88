// The small pieces the back office's paged lists and pages share: the page
// bar, the error pane of an online-only page, the status pill, a field's
// 422 message, dates without a time, the date field, the frame of a list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/admin/iso_date.h"
#include "data/remote/api_exception.h"
#include "data/remote/page.h"
#include "support/dark_pixels.h"
#include "ui/admin/date_field.h"
#include "ui/admin/error_view.h"
#include "ui/admin/form_error.h"
#include "ui/admin/list_parts.h"
#include "ui/admin/pager.h"
#include "ui/admin/status_pill.h"
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora {
namespace {

// Payment codes map to a text colour, and _tintFor turns that colour into the pill's background.
// The tint is looked up from the colour and not from the code, so "unpaid" and "overdue", which
// share a red, share a tint too.
TEST(StatusPillTest, PaymentCodesColoursAndTints)
{
    const struct {
        const char* code;
        QRgb color;
        QRgb tint;
    } cases[] = {
        {"paid", 0xFF187A4C, 0xFFE3F5EC},
        {"partially_paid", 0xFF8A5300, 0xFFFFF3D6},
        {"unpaid", 0xFFB42A2A, 0xFFFDE8E8},
        {"overdue", 0xFFB42A2A, 0xFFFDE8E8},
        {"", 0xFFB42A2A, 0xFFFDE8E8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_payStatusColor(QString::fromLatin1(c.code)).rgba(), c.color) << c.code;
        EXPECT_EQ(_tintFor(_payStatusColor(QString::fromLatin1(c.code))).rgba(), c.tint) << c.code;
    }
    EXPECT_EQ(_tintFor(QColor::fromRgba(kStatusSlate)).rgba(), 0xFFEFF1F6u);
    // A colour without a tint of its own keeps its red, green and blue and becomes 12% opaque.
    // Alpha is compared loosely because it is stored in steps: 0.12 of 255 is 30.6, which an 8-bit
    // channel can't hold exactly.
    const QColor other = _tintFor(QColor::fromRgba(0xFF112233));
    EXPECT_EQ(other.rgb(), QColor::fromRgba(0xFF112233).rgb());
    EXPECT_NEAR(other.alphaF(), 0.12, 0.01);

    // The chip is made without a parent, so the unique_ptr owns it. One colour passed in gives the
    // text and the dot, and its tint gives the background.
    std::unique_ptr<TiloStatusChip> chip(statusChip(QStringLiteral("Approved"), QColor::fromRgba(kStatusSlate)));
    EXPECT_EQ(chip->label(), "Approved");
    EXPECT_EQ(chip->colors().foreground.rgba(), kStatusSlate);
    EXPECT_EQ(chip->colors().dot.rgba(), kStatusSlate);
    EXPECT_EQ(chip->colors().background.rgba(), 0xFFEFF1F6u);
}

// The caller decides which ways are open and the bar shows them as given. The bar itself hides
// when the last page is 1 or 0, the latter being what an empty list may report.
TEST(PagerTest, ShowsOnlyWithMoreThanOnePageAndOffersTheWaysGiven)
{
    QWidget window;
    auto* pager = new Pager(QStringLiteral("expenses"), &window);
    window.show();
    const struct {
        qint64 current, last;
        bool shown, previous, next;
        const char* text;
    } cases[] = {
        {1, 1, false, false, false, ""},
        {1, 0, false, false, false, ""},
        {1, 4, true, false, true, "Page 1 of 4"},
        {4, 4, true, true, false, "Page 4 of 4"},
        {2, 4, true, true, true, "Page 2 of 4"},
    };
    for (const auto& c : cases) {
        // At page 1 of 4 this passes false for previous and true for next; at 4 of 4 it is the
        // other way round.
        pager->setPages(c.current, c.last, c.current > 1, c.current < c.last);
        EXPECT_EQ(pager->isVisibleTo(&window), c.shown) << c.current << "/" << c.last;
        // A hidden bar's text and buttons carry no promise, so they aren't checked.
        if (!c.shown)
            continue;
        EXPECT_EQ(pager->pageText(), QString::fromLatin1(c.text));
        EXPECT_EQ(pager->previousButton()->isEnabled(), c.previous);
        EXPECT_EQ(pager->nextButton()->isEnabled(), c.next);
    }
    EXPECT_EQ(pager->objectName(), "expenses_page_bar");
    int next = 0;
    QObject::connect(pager, &Pager::nextPage, [&] { ++next; });
    // The next way must be open before the click, since click() on a disabled button emits
    // nothing.
    pager->setPages(2, 4, true, true);
    pager->nextButton()->click();
    EXPECT_EQ(next, 1);
    // clear() hides the bar even though page 2 of 4 was set just before.
    pager->clear();
    EXPECT_FALSE(pager->isVisibleTo(&window));
}

// messageFor picks the text by the kind of exception, and the view shows that text with a retry
// button. Only the network kind is swapped for the page's own sentence; a server's answer keeps
// its details.
TEST(ErrorViewTest, ALostLinkReadsAsThePagesSentenceAndTheRestAsTheirTextForm)
{
    const QString sentence = QStringLiteral("Expenses are online-only — connect to view them.");
    const AppLocalizations english = AppLocalizations::english();
    const AppLocalizations arabic(QStringLiteral("ar"));
    const auto message = [&](std::exception_ptr error, const AppLocalizations& l10n) {
        return ErrorView::messageFor(error, sentence, l10n);
    };
    const auto network = std::make_exception_ptr(ApiException(ApiErrorKind::network, QStringLiteral("Network unavailable")));
    EXPECT_EQ(message(network, english), sentence);
    // The English sentence doubles as the key of its translation, so changing its wording, even
    // the dash, needs the same change in the Arabic table.
    EXPECT_EQ(message(network, arabic), QStringLiteral("المصروفات متاحة عبر الإنترنت فقط — اتصل لعرضها."));
    const ApiException server = ApiException::fromStatus(500, Json{{"message", "Server Error"}});
    EXPECT_EQ(message(std::make_exception_ptr(server), english), server.toString());
    EXPECT_TRUE(server.toString().contains(QStringLiteral("Server Error")));
    // An exception that is no ApiException gives the text it was made with.
    EXPECT_EQ(message(std::make_exception_ptr(ReplyShapeError("no page here")), english), "no page here");

    ErrorView view(sentence, QStringLiteral("expenses"));
    // The second constructor argument is the prefix of the child names, hence "expenses_error" and
    // "expenses_retry" below.
    view.setError(network);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("expenses_error"))->text(), sentence);
    int retries = 0;
    QObject::connect(&view, &ErrorView::retry, [&] { ++retries; });
    view.findChild<QPushButton*>(QStringLiteral("expenses_retry"))->click();
    EXPECT_EQ(retries, 1);
}

// _fieldError gives a text only for a 422 whose "errors" is an object holding a non-empty message
// under the key asked for. A list gives its first entry, a bare string gives itself, and every
// other shape in the table gives nullopt instead of throwing.
TEST(FieldErrorTest, ARefusalOfOneFieldGivesItsFirstMessage)
{
    const auto refusal = [](int status, const char* body) {
        return ApiException::fromStatus(status, Json::parse(body));
    };
    const struct {
        int status;
        const char* body;
        const char* key;
        std::optional<QString> message;
    } cases[] = {
        {422, R"({"message": "x", "errors": {"amount": ["Too much.", "Also odd."]}})", "amount", QStringLiteral("Too much.")},
        {422, R"({"errors": {"amount": "Too much."}})", "amount", QStringLiteral("Too much.")},
        {422, R"({"errors": {"amount": []}})", "amount", std::nullopt},
        {422, R"({"errors": {"amount": ""}})", "amount", std::nullopt},
        {422, R"({"errors": {"reference": ["Taken."]}})", "amount", std::nullopt},
        {422, R"({"errors": ["amount"]})", "amount", std::nullopt},
        {422, R"({"message": "Nope"})", "amount", std::nullopt},
        {400, R"({"errors": {"amount": ["Too much."]}})", "amount", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_fieldError(refusal(c.status, c.body), c.key), c.message) << c.body;
    // This exception comes from a lost link and was made without a status or a body, so there is
    // no field message to find.
    EXPECT_EQ(_fieldError(ApiException(ApiErrorKind::network, QStringLiteral("down")), "amount"), std::nullopt);
}

TEST(IsoDateTest, DatesGoWithoutATime)
{
    EXPECT_EQ(_iso(QDate(2025, 3, 5)), "2025-03-05");
    // The year is padded to four digits, so 999 becomes "0999" and dates as text still sort in
    // time order.
    EXPECT_EQ(_iso(QDate(999, 12, 31)), "0999-12-31");
}

TEST(DateFieldTest, TheDateStandsAtTheStartEdgeOfEitherDirection)
{
    // The theme goes on the whole application, so the button is measured with the padding and font
    // it has in use.
    applyTilloraTheme(*qApp);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget page;
        page.setLayoutDirection(direction);
        // The field starts without a parent; addWidget hands it to the page, which deletes it at
        // the end of each round.
        auto* field = new DateField(QStringLiteral("when"), QDate(2025, 3, 5), [](QDate) {});
        auto* column = new QVBoxLayout(&page);
        column->addWidget(field);
        page.resize(400, 100);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(field->button()->text(), "2025-03-05");
        // The side is read from the drawn pixels, because the text property says nothing about
        // alignment. Centre and width both come from the image, so the screen's pixel ratio
        // cancels out.
        const QImage image = field->button()->grab().toImage();
        const std::optional<double> centre = test::inkCentre(image, 0, image.width());
        ASSERT_TRUE(centre);
        // One comparison serves both directions: in an image 200 wide, a centre of 40 passes left
        // to right and fails right to left.
        EXPECT_EQ(*centre > image.width() / 2.0, direction == Qt::RightToLeft) << *centre;
    }
}

TEST(ListFrameTest, TheAddButtonKeepsItsCornerAndCoversNoRow)
{
    applyTilloraTheme(*qApp);
    // bottomEnd follows the layout direction, so it lands at the left in a right-to-left page,
    // while bottomRight stays at the right there.
    struct Case {
        ListFrame::AddCorner corner;
        Qt::LayoutDirection direction;
        bool atLeft;
    } const cases[] = {
        {ListFrame::AddCorner::bottomEnd, Qt::LeftToRight, false},
        {ListFrame::AddCorner::bottomEnd, Qt::RightToLeft, true},
        {ListFrame::AddCorner::bottomRight, Qt::RightToLeft, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget page;
        page.setLayoutDirection(c.direction);
        int refreshed = 0;
        auto* frame = new ListFrame(&page, QStringLiteral("things"), c.corner, [&] { ++refreshed; }, [] {});
        auto* views = new QStackedWidget;
        views->addWidget(frame->rowsView());
        frame->layOut(views);
        // Thirty rows of at least 60 pixels need 1800, three times the page's height, so the list
        // has to scroll and its bottom edge matters.
        for (int i = 0; i < 30; ++i) {
            auto* row = new QLabel(QStringLiteral("Row %1").arg(i));
            row->setMinimumHeight(60);
            frame->addRow(row);
        }
        EXPECT_EQ(frame->rows().size(), 30u) << "the dividers are not rows";
        frame->pager()->setPages(1, 2, false, true);
        page.resize(500, 600);
        page.show();
        QApplication::processEvents();

        QPushButton* add = frame->addButton();
        EXPECT_EQ(add->objectName(), "things_add");
        EXPECT_FALSE(add->isVisible()) << "hidden until the rights show it";
        // Gives the first y below the visible rows in page coordinates, so it can be compared with
        // the button and the page bar.
        const auto viewportBottom = [&] {
            QWidget* viewport = frame->rowsView()->viewport();
            return viewport->mapTo(&page, QPoint(0, viewport->height())).y();
        };
        EXPECT_EQ(viewportBottom(), frame->pager()->geometry().top()) << "no room kept for a hidden button";

        add->setText(QStringLiteral("Add thing"));
        add->show();
        // The text and the visibility have just changed, so the button is placed again before its
        // geometry is read.
        frame->placeAddButton();
        QApplication::processEvents();
        EXPECT_LE(add->geometry().bottom(), frame->pager()->geometry().top()) << "above the page bar";
        EXPECT_LE(viewportBottom(), add->geometry().top()) << "the rows end above the button";
        EXPECT_EQ(add->geometry().center().x() < page.width() / 2, c.atLeft);

        // Where the page bar goes, the button follows.
        frame->pager()->clear();
        QApplication::processEvents();
        // QRect::bottom() is the last row inside the button, hence the + 1; 16 is the margin. With
        // a page 600 high, bottom() is 583.
        EXPECT_EQ(add->geometry().bottom() + 1 + 16, page.height());

        // Key handling by shortcut needs an active window, so the test waits for that before it
        // sends F5 to the search field.
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        frame->search()->setFocus();
        QTest::keyClick(frame->search(), Qt::Key_F5);
        EXPECT_EQ(refreshed, 1);
    }
}

}  // namespace
}  // namespace tillora
