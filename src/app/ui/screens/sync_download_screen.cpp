/*
 * Runs the first download behind a progress page and offers retry or continue when it fails. The
 * first show queues start(), which launches the download coroutine; that reports through
 * setProgress() and ends in finish() or failed(). finish() stores the done marker and then
 * invalidates its provider, which makes way for the shell. The methods only change busy_, error_,
 * fraction_ and step_, and refresh() turns these into what the widgets show. Both coroutines run
 * detached and may outlive the screen, so they reach it through a QPointer and check it each time.
 */
#include "ui/screens/sync_download_screen.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/remote/api_exception.h"
#include "data/sync/initial_download_store.h"
#include "data/tenant_store.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/centred_column.h"
#include "ui/widgets/material_icon.h"
#include "data/expected_failure.h"

namespace tillora {

namespace {

// The colour is drawn into the pixmap here, so a later change of colours would need a new label.
QLabel* glyphLabel(char16_t glyph, QRgb color, int size)
{
    auto* label = new QLabel();
    label->setPixmap(glyphIcon(glyph, colors::color(color)).pixmap(size, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

// Creates every widget once, including those for the failure case, and gives them no texts. The
// refresh() at the end fills in the texts and hides the error part, so it has to come after the
// last widget is made.
SyncDownloadScreen::SyncDownloadScreen(state::Container& container, std::optional<qint64> branchId, QWidget* parent)
    : QWidget(parent), container_(container), branchId_(branchId)
{
    setObjectName(QStringLiteral("sync_download_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);

    auto* column = new QWidget();
    column->setMaximumWidth(460);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(0);
    layout->addWidget(glyphLabel(glyphs::cloudDownload, colors::primary, 64));
    layout->addSpacing(20);

    title_ = new QLabel();
    title_->setObjectName(QStringLiteral("sync_download_title"));
    title_->setAlignment(Qt::AlignCenter);
    TilloraType::brand(22, {.color = colors::color(colors::ink)}).applyTo(title_);
    layout->addWidget(title_);
    layout->addSpacing(8);
    subtitle_ = new QLabel();
    subtitle_->setObjectName(QStringLiteral("sync_download_subtitle"));
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted)}).applyTo(subtitle_);
    layout->addWidget(subtitle_);
    layout->addSpacing(28);

    progressArea_ = new QWidget();
    auto* progress = new QVBoxLayout(progressArea_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(10);
    bar_ = new QProgressBar();
    bar_->setObjectName(QStringLiteral("sync_download_progress"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(10);
    // The radius of 5 is half the fixed height of 10, which gives the bar fully round ends; the
    // two values change together.
    bar_->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 5px; background: %1; }"
                                       "QProgressBar::chunk { border-radius: 5px; background: %2; }")
                            .arg(colors::color(colors::primaryContainer).name(), colors::color(colors::primary).name()));
    progress->addWidget(bar_);
    auto* row = new QHBoxLayout();
    stepLabel_ = new QLabel();
    stepLabel_->setObjectName(QStringLiteral("sync_download_step"));
    percent_ = new QLabel();
    percent_->setObjectName(QStringLiteral("sync_download_percent"));
    for (auto* label : {stepLabel_, percent_})
        TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(label);
    row->addWidget(stepLabel_);
    row->addStretch();
    row->addWidget(percent_);
    progress->addLayout(row);
    layout->addWidget(progressArea_);

    errorBox_ = new QWidget();
    errorBox_->setObjectName(QStringLiteral("sync_download_error"));
    errorBox_->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box itself. A bare rule would also reach the labels inside and give
    // each its own background and corners.
    errorBox_->setStyleSheet(QStringLiteral("#sync_download_error { background: %1; border-radius: 12px; }")
                                 .arg(colors::color(colors::errorContainer).name()));
    auto* box = new QHBoxLayout(errorBox_);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(12);
    box->addWidget(glyphLabel(glyphs::wifiOff, colors::onErrorContainer, 22), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    errorTitle_ = new QLabel();
    errorTitle_->setObjectName(QStringLiteral("sync_download_error_title"));
    TilloraType::text({.color = colors::color(colors::onErrorContainer), .weight = 600}).applyTo(errorTitle_);
    errorText_ = new QLabel();
    errorText_->setObjectName(QStringLiteral("sync_download_error_text"));
    errorText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::onErrorContainer), .size = 13}).applyTo(errorText_);
    texts->addWidget(errorTitle_);
    texts->addWidget(errorText_);
    box->addLayout(texts, 1);
    layout->addWidget(errorBox_);
    layout->addSpacing(16);

    retry_ = new QPushButton();
    retry_->setObjectName(QStringLiteral("sync_download_retry"));
    retry_->setProperty("variant", QStringLiteral("filled"));
    retry_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::white)));
    retry_->setMinimumHeight(44);
    connect(retry_, &QPushButton::clicked, this, &SyncDownloadScreen::start);
    layout->addWidget(retry_);
    layout->addSpacing(6);
    continue_ = new QPushButton();
    continue_->setObjectName(QStringLiteral("sync_download_continue"));
    continue_->setProperty("variant", QStringLiteral("text"));
    // Continuing takes the same path as a completed download: the marker is stored although the
    // data may be incomplete.
    connect(continue_, &QPushButton::clicked, this, &SyncDownloadScreen::finish);
    layout->addWidget(continue_, 0, Qt::AlignCenter);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(centredColumn(column, this));
    refresh();
}

void SyncDownloadScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The download starts once the screen has been drawn.
    if (started_)
        return;
    started_ = true;
    // The zero timer fires when control is back in the event loop. With the screen as its context
    // object, it does not fire once the screen has been destroyed.
    QTimer::singleShot(0, this, &SyncDownloadScreen::start);
}

void SyncDownloadScreen::changeEvent(QEvent* event)
{
    // The texts are looked up when they are set, so a new language appears only after another
    // refresh().
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
    QWidget::changeEvent(event);
}

// Serves the first run and each retry. Clearing the error and the fraction before refresh() swaps
// the error box for the moving bar and disables both buttons before any work begins.
void SyncDownloadScreen::start()
{
    busy_ = true;
    error_.reset();
    fraction_ = 0;
    refresh();
    std::shared_ptr<InitialSync> sync;
    try {
        // Reading the provider can throw before there is a coroutine to catch it, so the error is
        // passed to failed() here and looks the same to the user as a failed download.
        sync = container_.read(initialSyncProvider);
    } catch (...) {
        failed(std::current_exception());
        return;
    }
    // The coroutine holds its own share of the sync object and a copy of the branch id, so it
    // needs nothing from the screen to carry on.
    runDetached(download(QPointer<SyncDownloadScreen>(this), std::move(sync), branchId_),
                QStringLiteral("sync-download"));
}

// Reached after a successful download and from the continue button. busy_ keeps the buttons
// disabled while the marker is written; after a failure the error box stays in view during that
// time, as error_ is not cleared.
void SyncDownloadScreen::finish()
{
    busy_ = true;
    refresh();
    runDetached(markDone(QPointer<SyncDownloadScreen>(this), container_.weak(), branchId_),
                QStringLiteral("sync-download:finish"));
}

// Everything is passed by value because the coroutine's frame must own what it uses after the
// first suspension; a reference could dangle by then. If the screen goes away, the download still
// runs on and its progress and result are dropped.
QCoro::Task<> SyncDownloadScreen::download(QPointer<SyncDownloadScreen> self, std::shared_ptr<InitialSync> sync,
                                           std::optional<qint64> branchId)
{
    // Named rather than a temporary of the co_await, so that it is made and
    // destroyed exactly once.
    InitialSync::Progress onProgress = [self](const DownloadProgress& progress) {
        if (self)
            self->setProgress(progress);
    };
    try {
        co_await sync->run(branchId, std::move(onProgress));
    } catch (...) {
        if (self)
            self->failed(std::current_exception());
        co_return;
    }
    // Outside the try block, so an exception from finish() would not be taken for a download
    // failure.
    if (self)
        self->finish();
}

// Holds the container weakly, so a pending write does not keep it alive. A failure to store the
// marker goes to failed() like a download error, which brings the buttons back for another try.
QCoro::Task<> SyncDownloadScreen::markDone(QPointer<SyncDownloadScreen> self, state::WeakContainer container,
                                           std::optional<qint64> branchId)
{
    try {
        const QString code = container->read(tenantSlugProvider).value_or(QString());
        co_await InitialDownloadStore().markDone(code, branchId);
    } catch (...) {
        if (self)
            self->failed(std::current_exception());
        co_return;
    }
    // The gate reads the marker again and shows the shell, which replaces
    // this screen; nothing of it is touched after this.
    if (self && container)
        container->invalidate(initialDownloadDoneProvider(branchId));
}

// busy_ is cleared first so that the refresh() at the end enables the buttons. An ApiException is
// an expected outcome and is only shown: a network error as the offline hint, others with their
// own message. Anything else is also handed to recordUnexpected.
void SyncDownloadScreen::failed(std::exception_ptr error)
{
    busy_ = false;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        error_ = e.kind() == ApiErrorKind::network ? QStringLiteral("download_offline_hint") : e.message();
    } catch (...) {
        // Shown on the screen; a fault of the program is logged as well.
        recordUnexpected(error, QStringLiteral("first-download"));
        error_ = describeError(error);
    }
    refresh();
}

// Called for each progress report while the screen exists. The step is kept as a translation key,
// so refresh() can show it in the current language.
void SyncDownloadScreen::setProgress(const DownloadProgress& progress)
{
    fraction_ = progress.fraction;
    step_ = progress.step;
    refresh();
}

// Derives the whole view from the fields and changes none of them, so it can be called at any time
// after construction and as often as needed.
void SyncDownloadScreen::refresh()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("preparing_your_pos")));
    subtitle_->setText(l10n.t(QStringLiteral("downloading_for_offline")));

    // The progress area and the error box exclude each other: both depend on error_ alone.
    progressArea_->setVisible(!error_);
    // No value yet: the bar moves without one.
    if (fraction_ <= 0) {
        // A range from 0 to 0 puts QProgressBar in its busy mode, without a value.
        bar_->setRange(0, 0);
    } else {
        // The range is restored on every call because the busy mode may have replaced it. A
        // thousand steps move more smoothly than a hundred: a fraction of 0.4567 sets the bar to
        // 457 while the label reads 46%. Clamping keeps a fraction above 1 at the full 1000.
        bar_->setRange(0, 1000);
        bar_->setValue(static_cast<int>(std::lround(std::clamp(fraction_, 0.0, 1.0) * 1000)));
    }
    stepLabel_->setText(l10n.t(step_));
    // Clamped separately because this line also runs for a fraction of 0 or less, where the label
    // reads 0% beside the moving bar.
    const double percent = std::clamp(fraction_ * 100, 0.0, 100.0);
    percent_->setText(QString::number(std::lround(percent)) + QLatin1Char('%'));

    errorBox_->setVisible(error_.has_value());
    retry_->setVisible(error_.has_value());
    continue_->setVisible(error_.has_value());
    errorTitle_->setText(l10n.t(QStringLiteral("download_failed")));
    errorText_->setText(error_ ? l10n.t(*error_) : QString());
    retry_->setText(l10n.t(QStringLiteral("retry")));
    continue_->setText(l10n.t(QStringLiteral("continue_anyway")));
    // A disabled button emits no clicked signal, so neither start() nor finish() can be launched
    // from here while earlier work is running.
    retry_->setEnabled(!busy_);
    continue_->setEnabled(!busy_);
}

}  // namespace tillora
