/*
 * Exercises OverlayHost: opening dialogs and sheets, passing their results back to the opener,
 * confining keys and clicks, and ordering the layers. Opening returns a pending result that
 * runTask waits for; accept gives it a value, while a dismissal, a deleted panel or a destroyed
 * host ends it empty. The fixture puts a page with a focused input beneath the overlays, so keys
 * that leak through or focus that fails to return can be seen. A script set on the host can answer
 * an overlay in place of a user.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/run_task.h"
#include "support/screenshot.h"
#include "ui/overlay/overlay_host.h"

using namespace tillora;

namespace {

// A dialog that ends with the number typed into it.
class NumberDialog : public Overlay<int> {
public:
    NumberDialog()
    {
        setObjectName(QStringLiteral("number_dialog"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("number_field"));
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("number_ok"));
        layout->addWidget(field);
        layout->addWidget(ok);
        // toInt() gives 0 for text that is not a number, so OK ends the dialog with a value in
        // that case too.
        connect(ok, &QPushButton::clicked, this, [this] { accept(field->text().toInt()); });
        setMinimumWidth(320);
    }
    // While holding is set, the barrier and Escape leave the dialog open. The flag can change
    // while the dialog is showing, and the next attempt follows the new value.
    bool mayDismiss() const override { return !holding; }
    QLineEdit* field;
    QPushButton* ok;
    // Refuses the barrier and Escape, as a dialog whose request runs.
    bool holding = false;
};

// Stands beneath the overlays. Its input has the focus before a dialog opens, and it would receive
// keys that slipped past one.
class Page : public QWidget {
public:
    Page()
    {
        setObjectName(QStringLiteral("page"));
        auto* layout = new QVBoxLayout(this);
        input = new QLineEdit(this);
        input->setObjectName(QStringLiteral("page_input"));
        layout->addWidget(input);
        layout->addStretch();
    }
    QLineEdit* input;
};

// Builds a shown, active window of 1000 by 700 for each test; positions checked in the tests
// follow from that size.
class OverlayHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Held by a smart pointer so that a test can destroy the host early and watch what its
        // openers receive.
        host = std::make_unique<OverlayHost>();
        page = new Page;
        host->setPage(page);
        host->resize(1000, 700);
        host->show();
        // QApplication::focusWidget() needs an active window, and the tests send their keys to
        // whatever it returns.
        QApplication::setActiveWindow(host.get());
        page->input->setFocus();
        QApplication::processEvents();
    }

    // Gives the deepest child that a click at the centre would reach, which tells which layer lies
    // on top there.
    QWidget* widgetAtCentre() const { return host->childAt(host->rect().center()); }

    std::unique_ptr<OverlayHost> host;
    Page* page = nullptr;
};

// Accepts the area itself or a descendant at any depth. A null widget counts as outside, so a lost
// focus fails the check.
bool inside(const QWidget* area, const QWidget* widget)
{
    return widget && (widget == area || area->isAncestorOf(widget));
}

}  // namespace

TEST_F(OverlayHostTest, ADialogsResultReachesItsOpener)
{
    auto* dialog = new NumberDialog;
    // The spy is connected before the dialog opens; the signal is already counted when showDialog
    // returns.
    QSignalSpy opened(host.get(), &OverlayHost::opened);
    auto result = host->showDialog(dialog);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(host->topPanel(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Drawn inside the window, centred, at no less than its own minimum.
    EXPECT_EQ(dialog->window(), host.get());
    EXPECT_GE(dialog->width(), 320);
    EXPECT_EQ(host->mapFromGlobal(dialog->mapToGlobal(dialog->rect().center())), host->rect().center());
    // Opening moves the focus into the dialog, which is why the digits typed below reach its field
    // without a click.
    EXPECT_TRUE(inside(dialog, QApplication::focusWidget()));
    test::saveScreenshot(host.get(), QStringLiteral("overlay_dialog"));

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
    // A QPointer turns null when its object is destroyed, so the dialog can be watched without
    // keeping it alive.
    QPointer<NumberDialog> watched(dialog);
    QTest::mouseClick(dialog->ok, Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(result)), std::optional<int>(42));
    EXPECT_TRUE(host->openPanels().empty());
    // The result arrives before the dialog is necessarily gone, so its deletion is waited for
    // instead of checked at once.
    EXPECT_TRUE(test::waitUntil([&] { return watched.isNull(); }));
    // The keyboard goes back where it was before the dialog.
    EXPECT_EQ(QApplication::focusWidget(), page->input);
}

TEST_F(OverlayHostTest, DismissedOverlaysGiveNoResult)
{
    struct Case {
        const char* name;
        OverlayPlacement placement;
        bool dismissible;
        bool closesOnEscape;
        bool byEscape;
        bool ends;
        bool holding = false;
    };
    // A barrier click depends on dismissible and Escape on closesOnEscape, independently of each
    // other: with false and true, the click keeps the dialog and Escape ends it. Holding overrides
    // both for as long as it lasts.
    const Case cases[] = {
        {"dialog, barrier click", OverlayPlacement::center, true, true, false, true},
        {"dialog, Escape", OverlayPlacement::center, true, true, true, true},
        {"sheet, barrier click", OverlayPlacement::bottom, true, true, false, true},
        {"sheet, Escape", OverlayPlacement::bottom, true, true, true, true},
        {"dialog a click outside keeps, barrier click", OverlayPlacement::center, false, true, false, false},
        {"dialog a click outside keeps, Escape", OverlayPlacement::center, false, true, true, true},
        {"page that keeps its keys, Escape", OverlayPlacement::fill, false, false, true, false},
        {"dialog holding for now, barrier click", OverlayPlacement::center, true, true, false, false, true},
        {"dialog holding for now, Escape", OverlayPlacement::center, true, true, true, false, true},
        {"sheet holding for now, Escape", OverlayPlacement::bottom, true, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new NumberDialog;
        dialog->holding = c.holding;
        // open() takes explicit options and yields its answer as std::any, unlike the typed
        // optional from showDialog.
        auto result = host->open(dialog, {.placement = c.placement, .dismissible = c.dismissible,
                                          .closesOnEscape = c.closesOnEscape});
        if (c.byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(widgetAtCentre()->window()->childAt(5, 5), Qt::LeftButton, {}, QPoint(2, 2));
        QApplication::processEvents();
        // The row's ends value is checked through the open panels, before the result is awaited.
        EXPECT_EQ(host->openPanels().empty(), c.ends);
        if (c.holding) {
            // Once it lets go, the same way out ends it.
            dialog->holding = false;
            if (c.byEscape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(widgetAtCentre()->window()->childAt(5, 5), Qt::LeftButton, {}, QPoint(2, 2));
            QApplication::processEvents();
            EXPECT_TRUE(host->openPanels().empty());
        } else if (!c.ends) {
            // An overlay that survived the attempt has to be ended by hand, or runTask below would
            // wait for an answer that does not come.
            dialog->dismiss();
        }
        const std::any answer = test::runTask(std::move(result));
        EXPECT_FALSE(answer.has_value());
    }
    EXPECT_TRUE(page->input->text().isEmpty());
}

TEST_F(OverlayHostTest, ASheetLiesAlongTheBottomEdge)
{
    auto* sheet = new NumberDialog;
    auto result = host->showSheet(sheet);
    EXPECT_EQ(sheet->placement(), OverlayPlacement::bottom);
    // Maps the sheet into the host's coordinates, so that its edges can be compared with the
    // host's own rectangle.
    const QRect placed(host->mapFromGlobal(sheet->mapToGlobal(QPoint(0, 0))), sheet->size());
    EXPECT_EQ(placed.bottom(), host->rect().bottom());
    // The sheet does not stretch over the 1000 pixels of the window: 640 centred leaves 180 on
    // either side.
    EXPECT_EQ(placed.width(), 640);
    EXPECT_EQ(placed.center().x(), host->rect().center().x());
    test::saveScreenshot(host.get(), QStringLiteral("overlay_sheet"));
    sheet->accept(7);
    EXPECT_EQ(test::runTask(std::move(result)), std::optional<int>(7));
}

TEST_F(OverlayHostTest, KeysStayInsideTheTopmostOverlay)
{
    auto* dialog = new NumberDialog;
    auto result = host->showDialog(dialog);
    // The dialog has two widgets to tab through, so six presses pass its last one several times
    // and would expose a step out to the page.
    for (int press = 0; press < 6; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(inside(dialog, QApplication::focusWidget())) << "after Tab " << press + 1;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(inside(dialog, QApplication::focusWidget()));
    // A click on the page beneath lands on the barrier, not on the page.
    const QPoint onPageInput = page->input->mapTo(host.get(), page->input->rect().center());
    // Checks the spot where the page's input lies; whatever is hit there must not belong to the
    // page.
    EXPECT_FALSE(inside(page, host->childAt(onPageInput)));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    EXPECT_TRUE(page->input->text().isEmpty());
    dialog->dismiss();
    test::runTask(std::move(result));
}

TEST_F(OverlayHostTest, AScriptAnswersOverlaysWithoutDrawingThem)
{
    QStringList seen;
    // The script is asked once for each overlay opened. It notes the name first, so the list's
    // size is the number of the call: the first gets 9, the second is dismissed and later ones are
    // really shown.
    host->setScript([&](OverlayPanel& panel) {
        seen << panel.objectName();
        if (seen.size() == 1)
            return OverlayAnswer::with(9);
        if (seen.size() == 2)
            return OverlayAnswer::dismiss();
        return OverlayAnswer::show();
    });
    EXPECT_EQ(test::runTask(host->showDialog(new NumberDialog)), std::optional<int>(9));
    EXPECT_EQ(test::runTask(host->showDialog(new NumberDialog)), std::nullopt);
    // Answered overlays never count as open, whether the script gave a value or dismissed them.
    EXPECT_TRUE(host->openPanels().empty());

    auto* shown = new NumberDialog;
    auto result = host->showDialog(shown);
    EXPECT_EQ(host->topPanel(), shown);
    // A panel the script lets through behaves as usual and stays until it is accepted or
    // dismissed.
    shown->accept(3);
    EXPECT_EQ(test::runTask(std::move(result)), std::optional<int>(3));
    EXPECT_EQ(seen, QStringList({"number_dialog", "number_dialog", "number_dialog"}));
}

TEST_F(OverlayHostTest, TheTopLayerStaysAboveAnOpenDialog)
{
    auto* first = new NumberDialog;
    auto firstResult = host->showDialog(first);

    auto* call = new QPushButton(QStringLiteral("Incoming call"));
    call->setObjectName(QStringLiteral("incoming_call"));
    // Top content covers the dialog that is already open and takes the keyboard from it.
    host->setTopContent(call);
    EXPECT_TRUE(inside(call, widgetAtCentre()));
    EXPECT_EQ(QApplication::focusWidget(), call);

    // A dialog opened while the call shows still goes beneath it.
    auto* second = new NumberDialog;
    auto secondResult = host->showDialog(second);
    EXPECT_TRUE(inside(call, widgetAtCentre()));
    // A new dialog normally takes the focus; beneath the top layer it must leave it with the call.
    EXPECT_EQ(QApplication::focusWidget(), call);
    // Panels are listed in the order they were opened, from the lowest to the highest.
    EXPECT_EQ(host->openPanels(), (std::vector<OverlayPanel*>{first, second}));
    test::saveScreenshot(host.get(), QStringLiteral("overlay_top_layer"));

    // The call's own dialogs go above it.
    auto* own = new NumberDialog;
    // Only the layer option differs from the other dialogs here; with it the panel lies above the
    // top content and becomes the top panel.
    auto ownResult = host->showDialog(own, {.layer = OverlayLayer::top});
    EXPECT_TRUE(inside(own, widgetAtCentre()));
    EXPECT_EQ(host->topPanel(), own);
    own->accept(1);
    EXPECT_EQ(test::runTask(std::move(ownResult)), std::optional<int>(1));
    // Closing the call's own dialog uncovers the call again, not the page dialogs beneath it.
    EXPECT_TRUE(inside(call, widgetAtCentre()));

    // Once the call goes, the keyboard returns to the dialog on top.
    host->setTopContent(nullptr);
    EXPECT_EQ(host->topContent(), nullptr);
    EXPECT_TRUE(inside(second, widgetAtCentre()));
    EXPECT_TRUE(inside(second, QApplication::focusWidget()));
    // The upper dialog ends empty and the lower one with 2, which shows that the two results are
    // kept apart.
    second->dismiss();
    first->accept(2);
    EXPECT_EQ(test::runTask(std::move(secondResult)), std::nullopt);
    EXPECT_EQ(test::runTask(std::move(firstResult)), std::optional<int>(2));
}

TEST_F(OverlayHostTest, OpenersLearnWhenTheHostGoesAway)
{
    auto result = host->showDialog(new NumberDialog);
    // Destroys the host while a dialog is open. The pending result lives outside the host and must
    // still finish, empty, so that an opener is not left waiting.
    host.reset();
    EXPECT_EQ(test::runTask(std::move(result)), std::nullopt);
}

TEST_F(OverlayHostTest, APanelDeletedByItsOwnerEndsWithoutResult)
{
    auto* dialog = new NumberDialog;
    auto result = host->showDialog(dialog);
    // Deletes the panel behind the host's back. The host has to drop it from its list at once, or
    // openPanels() would hold a dangling pointer.
    delete dialog;
    EXPECT_TRUE(host->openPanels().empty());
    EXPECT_EQ(test::runTask(std::move(result)), std::nullopt);
}
