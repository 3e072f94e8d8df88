/*
 * Stacks a page, overlays, a top layer and notices in one widget and gives each opener its panel's
 * result through a coroutine. open() puts the panel on an OverlayScrim, records it in entries_ and
 * returns a task waiting on a shared Outcome; close() removes the entry, restores stacking and
 * focus, then lets complete() wake the opener. entries_ keeps page overlays before top ones, so
 * its last element is the one drawn highest. Stacking and focus are worked out from entries_ and
 * the top layer's content, so these must be up to date before restack() or modalTop() is called.
 */
#include "ui/overlay/overlay_host.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tillora {

namespace {

// Keeps Tab and Backtab inside one area of the window: Qt hands a focus
// move up the parent chain, so the area that catches it decides.
bool moveFocusWithin(QWidget* area, bool next)
{
    QWidget* current = QApplication::focusWidget();
    // With the focus elsewhere, or nowhere, the walk starts from the area itself.
    QWidget* start = current && area->isAncestorOf(current) ? current : area;
    QWidget* candidate = start;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate != area && area->isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // True tells Qt the move is dealt with, so it doesn't look for a target outside the
            // area.
            return true;
        }
    } while (candidate != start && candidate != area);
    // Nothing to move to inside the area: the focus stays where it is.
    return true;
}

constexpr QRgb kBarrier = 0x8A000000;
constexpr int kDialogInsetX = 40;
constexpr int kDialogInsetY = 24;
constexpr int kSheetMaxWidth = 640;
constexpr int kSheetTopGap = 48;

}  // namespace

// One open overlay: the barrier over everything below it, with the panel placed on it.
class OverlayScrim : public QWidget {
public:
    OverlayScrim(QWidget* host, OverlayPanel* panel, OverlayOptions options)
        : QWidget(host), panel_(panel), options_(options)
    {
        setObjectName(QStringLiteral("overlay_scrim"));
        setFocusPolicy(Qt::NoFocus);
        panel->placement_ = options.placement;
        // The scrim owns the panel from here and deletes it along with itself. Reparenting also
        // hides a widget, which is why open() has to show the panel explicitly.
        panel->setParent(this);
        panel->installEventFilter(this);
    }

    OverlayPanel* panel() const { return panel_; }

    void placePanel()
    {
        const QRect area = rect();
        // A missing size hint is -1 by -1, so taking the larger of the two also covers a panel
        // without one.
        const QSize floor = panel_->minimumSizeHint().expandedTo(panel_->minimumSize());
        switch (options_.placement) {
        case OverlayPlacement::center: {
            const QSize room = area.adjusted(kDialogInsetX, kDialogInsetY, -kDialogInsetX, -kDialogInsetY).size();
            // The room is applied last and beats even the panel's minimum: a 1000 by 700 host
            // leaves 920 by 652.
            QSize size = panel_->sizeHint().expandedTo(floor).boundedTo(panel_->maximumSize()).boundedTo(room);
            // Wrapped text can need more height once the width is cut, so the height is asked for
            // again at the final width.
            if (panel_->hasHeightForWidth())
                size.setHeight(std::min(std::max(size.height(), panel_->heightForWidth(size.width())), room.height()));
            panel_->setGeometry(QRect(QPoint(0, 0), size).translated(area.center() - QRect(QPoint(0, 0), size).center()));
            break;
        }
        case OverlayPlacement::bottom: {
            // In a 1000 by 700 host a sheet is 640 wide, starts at x 180 and is at most 652 high,
            // which leaves the top gap free.
            const int width = std::min(area.width(), kSheetMaxWidth);
            int height = panel_->sizeHint().expandedTo(floor).height();
            if (panel_->hasHeightForWidth())
                height = std::max(height, panel_->heightForWidth(width));
            height = std::min(height, std::max(0, area.height() - kSheetTopGap));
            panel_->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
            break;
        }
        case OverlayPlacement::fill:
            panel_->setGeometry(area);
            break;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The panel's content has changed its size needs, so it is placed anew; returning false
        // lets the panel handle the event as well.
        if (watched == panel_ && event->type() == QEvent::LayoutRequest)
            placePanel();
        return false;
    }

    void resizeEvent(QResizeEvent*) override { placePanel(); }

    void paintEvent(QPaintEvent*) override
    {
        if (options_.placement == OverlayPlacement::fill)
            return;
        QPainter(this).fillRect(rect(), QColor::fromRgba(kBarrier));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // The barrier swallows every click meant for what lies below.
        event->accept();
        // Presses the panel itself ignored also arrive here, so the position is checked to keep a
        // click on the panel's empty ground from dismissing it.
        if (options_.dismissible && panel_->mayDismiss() && !panel_->geometry().contains(event->position().toPoint()))
            panel_->requestDismiss();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Keys the panel left unhandled arrive here; none goes further down.
        if (event->key() == Qt::Key_Escape && options_.closesOnEscape && panel_->mayDismiss())
            panel_->requestDismiss();
        event->accept();
    }

    bool focusNextPrevChild(bool next) override { return moveFocusWithin(this, next); }

private:
    OverlayPanel* panel_;
    OverlayOptions options_;
};

// The layer above every page overlay; shown only while it has content.
class OverlayTopLayer : public QWidget {
public:
    explicit OverlayTopLayer(QWidget* host) : QWidget(host)
    {
        setObjectName(QStringLiteral("overlay_top_layer"));
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    QWidget* content() const { return content_; }
    void setContent(QWidget* content)
    {
        // Setting the same content again must not delete it; a replaced one goes later, as its own
        // handler may be running.
        if (content_ && content_ != content)
            content_->deleteLater();
        content_ = content;
        if (content_) {
            content_->setParent(this);
            content_->setGeometry(rect());
            content_->show();
        }
        setVisible(content_ != nullptr);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (content_)
            content_->setGeometry(rect());
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    bool focusNextPrevChild(bool next) override { return moveFocusWithin(this, next); }

private:
    QPointer<QWidget> content_;
};

OverlayAnswer OverlayAnswer::show()
{
    return OverlayAnswer();
}

OverlayAnswer OverlayAnswer::dismiss()
{
    OverlayAnswer answer;
    answer.opens_ = false;
    return answer;
}

OverlayHost::OverlayHost(QWidget* parent)
    : QWidget(parent), topLayer_(new OverlayTopLayer(this)), notices_(new NoticeHost(this))
{
    setObjectName(QStringLiteral("overlay_host"));
    restack();
}

OverlayHost::~OverlayHost()
{
    // Openers still waiting learn that their overlay ended without a result.
    auto open = std::move(entries_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    entries_.clear();
    for (auto& entry : open) {
        // The panels are deleted with the host's children, after its members are gone; a
        // connection left in place would then call close() on them.
        if (entry.panel)
            QObject::disconnect(entry.panel, nullptr, this, nullptr);
        // The Outcome is shared with the waiting coroutine, so it outlives the host until the
        // opener resumes.
        complete(entry.outcome, std::any());
    }
}

void OverlayHost::setPage(QWidget* page)
{
    if (page_ == page)
        return;
    // Later, since the old page may be the one whose handler replaced it;
    // hidden now, so it is never drawn beside its successor.
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    page_ = page;
    if (page_) {
        page_->setParent(this);
        page_->setGeometry(rect());
        page_->show();
    }
    // A newly parented page lands on top of its siblings and has to go back to the bottom.
    restack();
}

QCoro::Task<std::any> OverlayHost::open(OverlayPanel* panel, OverlayOptions options)
{
    auto outcome = std::make_shared<Outcome>();
    // Nothing is drawn for a missing or already finished panel; the task is complete at once, with
    // the panel's result if there is one.
    if (!panel || panel->isFinished()) {
        outcome->done = true;
        if (panel) {
            outcome->value = std::move(panel->result_);
            panel->deleteLater();
        }
        return awaitOutcome(outcome);
    }
    if (script_) {
        const OverlayAnswer answer = script_(*panel);
        if (!answer.opens()) {
            outcome->done = true;
            outcome->value = answer.value();
            panel->deleteLater();
            return awaitOutcome(outcome);
        }
    }

    Entry entry;
    entry.panel = panel;
    entry.layer = options.layer;
    entry.outcome = outcome;
    // Taken before the new overlay is shown and can move the focus.
    entry.focusBefore = QApplication::focusWidget();
    auto* scrim = new OverlayScrim(this, panel, options);
    entry.scrim = scrim;
    scrim->setGeometry(rect());
    connect(panel, &OverlayPanel::finished, this, [this, panel] { close(panel, false); });
    // By the time destroyed is emitted only the QObject part is left, so the flag tells close() to
    // use the pointer for comparison alone.
    connect(panel, &QObject::destroyed, this, [this, panel] { close(panel, true); });

    // Page overlays go below the top layer's overlays, the others on top.
    if (options.layer == OverlayLayer::page) {
        auto firstTop = std::find_if(entries_.begin(), entries_.end(),
                                     [](const Entry& e) { return e.layer == OverlayLayer::top; });
        // With page overlay A and top overlay B open, a new page overlay C gives A, C, B.
        entries_.insert(firstTop, std::move(entry));
    } else {
        entries_.push_back(std::move(entry));
    }
    scrim->show();
    panel->show();
    scrim->placePanel();
    restack();
    // A page overlay opened beneath the top layer or a top overlay leaves the keyboard where it
    // is.
    if (modalTop() == scrim)
        focusInto(panel);
    emit opened(panel);
    // If a handler of opened() has already ended the panel, the Outcome is done and the task
    // finishes without suspending.
    return awaitOutcome(outcome);
}

QCoro::Task<std::any> OverlayHost::awaitOutcome(std::shared_ptr<Outcome> outcome)
{
    // Named: GCC destroys a temporary awaiter of a co_await twice.
    OutcomeAwaiter awaiter{std::move(outcome)};
    co_return co_await awaiter;
}

void OverlayHost::complete(const std::shared_ptr<Outcome>& outcome, std::any value)
{
    // The first ending counts; later ones must not overwrite a value the opener may be about to
    // read.
    if (outcome->done)
        return;
    outcome->done = true;
    outcome->value = std::move(value);
    // Emptying the handle while taking it means the coroutine can be resumed only once.
    if (auto waiter = std::exchange(outcome->waiter, {})) {
        // The opener goes on after the panel's own handler has returned.
        if (qApp)
            QMetaObject::invokeMethod(qApp, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        else
            waiter.resume();
    }
}

void OverlayHost::close(OverlayPanel* panel, bool destroyed)
{
    // A panel that was closed before is no longer listed, so a repeated call does nothing.
    auto found = std::find_if(entries_.begin(), entries_.end(), [panel](const Entry& e) { return e.panel == panel; });
    if (found == entries_.end())
        return;
    // Asked before the entry is erased, since modalTop() searches entries_.
    const bool wasTop = modalTop() == found->scrim;
    Entry entry = std::move(*found);
    entries_.erase(found);

    std::any value;
    if (!destroyed) {
        // Read only from a living panel; one that was destroyed ends without a result.
        value = std::move(panel->result_);
        // Deleting the scrim deletes the panel too, and that must not lead back here.
        QObject::disconnect(panel, nullptr, this, nullptr);
    }
    if (entry.scrim) {
        entry.scrim->hide();
        // Later, because the panel's own finished signal may still be on the call stack.
        entry.scrim->deleteLater();
    }
    restack();
    // Closing an overlay that lies under another must not pull the focus away from the upper one.
    if (wasTop)
        returnFocus(entry.focusBefore);
    complete(entry.outcome, std::move(value));
}

void OverlayHost::setTopContent(QWidget* content)
{
    const bool wasShown = topLayer_->content() != nullptr;
    // Remembered only when the layer goes from empty to shown, so replacing one content with
    // another still returns to the widget used before the first.
    if (content && !wasShown)
        focusBeforeTop_ = QApplication::focusWidget();
    topLayer_->setContent(content);
    restack();
    if (content) {
        // An overlay of the top layer lies above this content and keeps the keyboard.
        if (modalTop() == topLayer_)
            focusInto(content);
    } else if (wasShown) {
        returnFocus(focusBeforeTop_);
    }
}

QWidget* OverlayHost::topContent() const
{
    return topLayer_->content();
}

std::vector<OverlayPanel*> OverlayHost::openPanels() const
{
    std::vector<OverlayPanel*> panels;
    for (const auto& entry : entries_)
        panels.push_back(entry.panel);
    return panels;
}

OverlayPanel* OverlayHost::topPanel() const
{
    return entries_.empty() ? nullptr : entries_.back().panel;
}

void OverlayHost::resizeEvent(QResizeEvent*)
{
    if (page_)
        page_->setGeometry(rect());
    for (const auto& entry : entries_)
        if (entry.scrim)
            entry.scrim->setGeometry(rect());
    topLayer_->setGeometry(rect());
    notices_->setGeometry(rect());
}

void OverlayHost::restack()
{
    // Each raise() puts a widget above all its siblings, so the order of the calls is the final
    // order: page, page overlays, top layer, top overlays, notices.
    if (page_)
        page_->lower();
    for (const auto& entry : entries_)
        if (entry.scrim && entry.layer == OverlayLayer::page)
            entry.scrim->raise();
    topLayer_->raise();
    for (const auto& entry : entries_)
        if (entry.scrim && entry.layer == OverlayLayer::top)
            entry.scrim->raise();
    notices_->raise();
}

QWidget* OverlayHost::modalTop() const
{
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->layer == OverlayLayer::top && it->scrim)
            return it->scrim;
    }
    if (topLayer_->content())
        return topLayer_;
    // Top overlays have returned above, so a scrim found here belongs to a page overlay.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->scrim)
            return it->scrim;
    }
    // Nothing covers the page, so the focus may be anywhere in the host.
    return nullptr;
}

void OverlayHost::returnFocus(QWidget* before)
{
    // Back to where the keyboard was, when that is still in reach; else into
    // whatever now lies on top.
    QWidget* next = modalTop();
    // Being inside the host is not enough: a widget under a remaining barrier would take keys for
    // something the user can't click.
    if (before && isAncestorOf(before) && (!next || next->isAncestorOf(before)))
        before->setFocus(Qt::OtherFocusReason);
    else if (next)
        focusInto(next);
}

void OverlayHost::focusInto(QWidget* area)
{
    // The first control that takes Tab inside the area, else the area's own panel.
    for (QWidget* candidate = area->nextInFocusChain(); candidate && candidate != area;
         candidate = candidate->nextInFocusChain()) {
        if (!area->isAncestorOf(candidate))
            continue;
        // The panel is kept for the fallback below, so that a real control gets the focus first.
        if (qobject_cast<OverlayPanel*>(candidate))
            continue;
        if (candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // OverlayScrim has no Q_OBJECT, so qobject_cast can't pick it out. The panel gets the focus
    // instead of the scrim so that it sees keys first; those it ignores go up to the scrim, which
    // handles Escape.
    if (auto* scrim = dynamic_cast<OverlayScrim*>(area))
        scrim->panel()->setFocus(Qt::PopupFocusReason);
    else
        area->setFocus(Qt::PopupFocusReason);
}

}  // namespace tillora
