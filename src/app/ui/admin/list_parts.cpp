/*
 * Builds the frame of a back-office list page, and small widgets for lists and pages. ListFrame's
 * constructor makes the parts and wires Enter, the refresh button and F5 to the two callbacks;
 * layOut then stacks them in the page, and clearRows and addRow change the rows. The add button
 * floats outside the layout, so placeAddButton moves it by hand, run by an event filter on the
 * page and the pager.
 */
#include "ui/admin/list_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/admin/pager.h"
#include "ui/theme_colors.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kAddMargin = 16;

// A scroll area whose view can end short of its bottom edge.
class RowsScrollArea : public QScrollArea {
public:
    // The margin functions are protected in Qt, hence the subclass. An unchanged room is skipped,
    // so placing the button on each resize does not lay the view out again.
    void setBottomRoom(int room)
    {
        if (viewportMargins().bottom() != room)
            setViewportMargins(0, 0, 0, room);
    }
};

}  // namespace

QScrollArea* scrolling(QWidget* inside)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inside);
    return scroll;
}

QWidget* centredRing(ProgressRing* ring)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

QToolButton* barIconButton(const QString& name, char16_t glyph)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setIcon(glyphIcon(glyph, colors::color(colors::ink)));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void makeFloatingAdd(QPushButton* button, const QString& name)
{
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("fab"));
    button->setIcon(glyphIcon(glyphs::add, colors::color(colors::white)));
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    // An explicit hide keeps the button hidden when its page shows, until it is shown itself.
    button->hide();
}

QLabel* roundBadge(char16_t glyph)
{
    QLabel* badge = glyphLabel(glyph, 22, colors::color(colors::primary));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;")
                             .arg(colors::color(colors::primaryContainer).name()));
    return badge;
}

ListFrame::ListFrame(QWidget* page, const QString& name, AddCorner corner, std::function<void()> refresh,
                     std::function<void()> submitSearch)
    : QObject(page),
      page_(page),
      corner_(corner),
      searchRow_(new QWidget),
      search_(new QLineEdit),
      refresh_(barIconButton(name + QStringLiteral("_refresh"), glyphs::refresh)),
      rowsView_(nullptr),
      rows_(nullptr),
      pager_(new Pager(name)),
      add_(new QPushButton(page))
{
    auto* top = new QHBoxLayout(searchRow_);
    top->setContentsMargins(16, 12, 12, 8);
    top->setSpacing(8);
    search_->setObjectName(name + QStringLiteral("_search"));
    search_->addAction(glyphIcon(glyphs::search, colors::color(colors::muted)), QLineEdit::LeadingPosition);
    top->addWidget(search_, 1);
    top->addWidget(refresh_);
    // Both callbacks are kept by copy and called unchecked, so neither may be empty: an empty
    // std::function throws when called.
    connect(search_, &QLineEdit::returnPressed, this, [submitSearch] { submitSearch(); });
    connect(refresh_, &QToolButton::clicked, this, [refresh] { refresh(); });

    auto* area = new QWidget;
    area->setObjectName(name + QStringLiteral("_rows"));
    area->setProperty("tilloraRole", QStringLiteral("listArea"));
    area->setAttribute(Qt::WA_StyledBackground);
    rows_ = new QVBoxLayout(area);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // The stretch pushes the rows to the top and stays the last item; clearRows and addRow count
    // on it.
    rows_->addStretch(1);
    auto* scroll = new RowsScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(area);
    // The room kept for the add button is the list's white, not the page's.
    scroll->setProperty("tilloraRole", QStringLiteral("listArea"));
    scroll->setAttribute(Qt::WA_StyledBackground);
    rowsView_ = scroll;

    makeFloatingAdd(add_, name + QStringLiteral("_add"));

    // F5 stays silent while an overlay (a detail, a form) holds the focus.
    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), page);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [refresh] { refresh(); });

    page->installEventFilter(this);
    pager_->installEventFilter(this);
}

// Call once, on a page with no layout yet, as Qt refuses a second one. Adding the search row and
// the pager here also makes them children of the page.
void ListFrame::layOut(QWidget* views, QWidget* between)
{
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(searchRow_);
    if (between)
        layout->addWidget(between);
    layout->addWidget(views, 1);
    layout->addWidget(pager_);
}

void ListFrame::clearRows()
{
    // Taking from the front until one item is left spares the trailing stretch. The widgets are
    // deleted at once, so pointers taken earlier from rows() are dead afterwards.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void ListFrame::addRow(QWidget* row)
{
    // A count above 1 means a row is already there. Three rows give row, divider, row, divider,
    // row, stretch: six items.
    if (rows_->count() > 1)
        rows_->insertWidget(rows_->count() - 1, makeDivider());
    rows_->insertWidget(rows_->count() - 1, row);
    row->setProperty("listFrameRow", true);
}

std::vector<QWidget*> ListFrame::rows() const
{
    std::vector<QWidget*> found;
    for (int i = 0; i < rows_->count(); ++i) {
        QWidget* widget = rows_->itemAt(i)->widget();
        // The stretch has no widget and the dividers lack the property, so only rows pass.
        if (widget && widget->property("listFrameRow").toBool())
            found.push_back(widget);
    }
    return found;
}

void ListFrame::placeAddButton()
{
    add_->adjustSize();
    // isVisibleTo does not ask whether the page itself is on screen, so the answer holds before
    // the first show too.
    const bool shown = add_->isVisibleTo(page_);
    // A button 48 px high gives 48 + 2 * 16 = 80 px of room: one margin below it and one above.
    static_cast<RowsScrollArea*>(rowsView_)->setBottomRoom(shown ? add_->height() + 2 * kAddMargin : 0);
    // Above the page bar when it shows.
    const int bottom = page_->height() - (pager_->isVisibleTo(page_) ? pager_->height() : 0);
    const bool left = corner_ == AddCorner::bottomEnd && page_->layoutDirection() == Qt::RightToLeft;
    // On a page 400 px wide a 120 px button goes to x = 400 - 120 - 16 = 264, or to x = 16 on the
    // left.
    add_->move(left ? kAddMargin : page_->width() - add_->width() - kAddMargin, bottom - add_->height() - kAddMargin);
    add_->raise();
}

// Only watches: the base class returns false, so the page and the pager still handle their events.
// Changes of the add button itself are not caught here.
bool ListFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((watched == page_ && (type == QEvent::Resize || type == QEvent::LayoutDirectionChange))
        || (watched == pager_ && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize)))
        placeAddButton();
    return QObject::eventFilter(watched, event);
}

}  // namespace tillora
