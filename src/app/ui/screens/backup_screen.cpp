/*
 * Draws one page for making a device backup and shows how the attempt went. The page's state is
 * three optionals, progress, result and error, which are replaced together in setState and turned
 * into visible blocks by showState. A click enters run, which marks the page busy and starts the
 * coroutine backUp; its progress reports and its final outcome come back through setState. Fixed
 * texts are set in retranslate and texts that depend on the state in showState, so a language
 * change has to run both. The helpers at the top build the labels, rows, boxes and buttons that
 * the constructor assembles once.
 */
#include "ui/screens/backup_screen.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_column.h"
#include "ui/widgets/path_copy.h"

namespace tillora {

namespace {

constexpr int kColumnWidth = 620;
// As an ARGB value this is fully opaque with red 23, green 130 and blue 82. toneBox takes the
// three channels apart and supplies its own alpha, 0.08 for the fill and 0.55 for the border.
constexpr QRgb kSuccess = 0xFF178252;

// The saved file's path: selectable, monospaced, left to right in every
// language, wrapped anywhere (a path has no spaces to wrap at), as tall as
// its lines.
class PathText : public QTextEdit {
public:
    PathText()
    {
        setObjectName(QStringLiteral("backup_success_path"));
        setReadOnly(true);
        // With no frame, no scroll bars and no padding, the viewport is as large as the widget.
        // fitHeight depends on this when it uses the document's height as the widget's height.
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAnywhere);
        setLayoutDirection(Qt::LeftToRight);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The vertical policy is fixed because fitHeight alone decides the height; the layout only
        // stretches the width.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(13);
        setFont(mono);
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; color: %1; }")
                          .arg(colors::color(colors::ink).name()));
        // The margin counts towards the document's size, so a default margin would make the box
        // taller than its lines and indent the path.
        document()->setDocumentMargin(0);
    }

    // Replaces the text, then applies direction and wrapping to the whole document. fitHeight
    // comes last because the number of lines depends on all of these.
    void setPath(const QString& path)
    {
        setPlainText(path);
        QTextOption option = document()->defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAnywhere);
        document()->setDefaultTextOption(option);
        fitHeight();
    }

protected:
    // A new width can change where the path wraps, so the height is worked out again. Setting the
    // height causes another resize, which ends once the height already fits.
    void resizeEvent(QResizeEvent* event) override
    {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    // Lays the document out at the current viewport width and takes its height. The height is
    // rounded up so that the last line is not cut off, for example 47.2 becomes 48, and it never
    // goes below one line of the font, even for an empty path.
    void fitHeight()
    {
        document()->setTextWidth(viewport()->width());
        const int height = qCeil(document()->size().height());
        if (height != this->height())
            setFixedHeight(qMax(height, fontMetrics().height()));
    }
};

// Makes a label without text or parent: retranslate or showState fills it, and the layout it is
// added to gives it an owner. The name must be plain Latin-1.
QLabel* wrapped(const char* name, const TextStyle& style)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

// An icon at the start of a row and a text after it.
QWidget* iconRow(char16_t glyph, const QColor& color, QLabel* text, int iconSize = 20)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Aligned to the top so that the icon stays beside the first line when the text wraps onto
    // several.
    layout->addWidget(glyphLabel(glyph, iconSize, color), 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

// A light box in `tone` with a border of the same colour.
QFrame* toneBox(const char* name, QRgb tone)
{
    auto* box = new QFrame;
    box->setObjectName(QString::fromLatin1(name));
    const QColor colour = colors::color(tone);
    // The selector names this one object because QLabel is itself a QFrame; a bare QFrame rule
    // would draw the border and fill around each label inside the box too.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(%2, %3, %4, 0.08); "
                                      "border: 1px solid rgba(%2, %3, %4, 0.55); border-radius: 14px; }")
                           .arg(QString::fromLatin1(name))
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue()));
    return box;
}

// Makes a button with an icon but no text, which retranslate adds. The caller chooses the icon's
// colour separately from the style variant.
QPushButton* button(const char* name, char16_t glyph, const char* variant, const QColor& iconColour)
{
    auto* pushButton = new QPushButton;
    pushButton->setObjectName(QString::fromLatin1(name));
    pushButton->setProperty("variant", QString::fromLatin1(variant));
    pushButton->setIcon(glyphIcon(glyph, iconColour));
    pushButton->setIconSize(QSize(20, 20));
    pushButton->setCursor(Qt::PointingHandCursor);
    return pushButton;
}

}  // namespace

// Builds the blocks for all states once and keeps them in the column; later changes only show,
// hide and refill them. The container is held by reference and must outlive the screen.
BackupScreen::BackupScreen(state::Container& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("backup_screen"));
    const QColor ink = colors::color(colors::ink);
    const QColor muted = colors::color(colors::muted);
    const QColor primary = colors::color(colors::primary);
    const QColor success = colors::color(kSuccess);
    const QColor error = colors::color(colors::error);

    QVBoxLayout* column = scrollingPageColumn(this, kColumnWidth, QMargins(24, 32, 24, 32), QStringLiteral("backup_column"));
    column->setSpacing(16);

    // The title with its icon.
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("backup_title"));
    title_->setWordWrap(true);
    TilloraType::brand(22, {.color = ink}).applyTo(title_);
    auto* titleRow = new QWidget;
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(12);
    titleLayout->addWidget(glyphLabel(glyphs::backup, 32, primary));
    titleLayout->addWidget(title_, 1);
    column->addWidget(titleRow);

    intro_ = wrapped("backup_intro", TilloraType::text({.color = muted, .size = 14, .height = 1.4}));
    column->addWidget(intro_);

    // What the file holds.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("backup_card"));
    card->setProperty("tilloraRole", "card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 18, 20, 18);
    cardLayout->setSpacing(14);
    cardHeading_ = new QLabel;
    cardHeading_->setObjectName(QStringLiteral("backup_card_heading"));
    TilloraType::brand(12, {.color = muted}).applyTo(cardHeading_);
    cardLayout->addWidget(cardHeading_);
    const TextStyle rowStyle = TilloraType::text({.color = ink, .size = 14});
    databaseRow_ = wrapped("backup_card_database", rowStyle);
    detailsRow_ = wrapped("backup_card_details", rowStyle);
    encryptionRow_ = wrapped("backup_card_encryption", rowStyle);
    cardLayout->addWidget(iconRow(glyphs::storage, muted, databaseRow_));
    cardLayout->addWidget(iconRow(glyphs::description, muted, detailsRow_));
    cardLayout->addWidget(iconRow(glyphs::lockOpen, muted, encryptionRow_));
    column->addWidget(card);

    create_ = button("backup_create", glyphs::save, "filled", colors::color(colors::white));
    connect(create_, &QPushButton::clicked, this, &BackupScreen::run);
    column->addWidget(create_, 0, Qt::AlignLeading);

    // While a backup runs.
    progressBlock_ = new QWidget;
    progressBlock_->setObjectName(QStringLiteral("backup_progress"));
    auto* progressLayout = new QVBoxLayout(progressBlock_);
    progressLayout->setContentsMargins(0, 4, 0, 4);
    progressLayout->setSpacing(10);
    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("backup_progress_bar"));
    // showState converts the progress fraction to this 0 to 100 scale.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; max-height: 8px; }"
                                       "QProgressBar::chunk { border-radius: 4px; background: %2; }")
                            .arg(colors::color(colors::outlineVariant).name(), primary.name()));
    progressLayout->addWidget(bar_);
    stage_ = wrapped("backup_stage", TilloraType::brand(15, {.color = ink, .weight = 500}));
    progressLayout->addWidget(stage_);
    keepOpen_ = wrapped("backup_keep_open", TilloraType::text({.color = muted, .size = 13}));
    progressLayout->addWidget(keepOpen_);
    column->addWidget(progressBlock_);

    // After a saved backup.
    success_ = toneBox("backup_success", kSuccess);
    auto* successLayout = new QVBoxLayout(success_);
    successLayout->setContentsMargins(18, 16, 18, 12);
    successLayout->setSpacing(10);
    savedTitle_ = new QLabel;
    savedTitle_->setObjectName(QStringLiteral("backup_saved_title"));
    TilloraType::brand(16, {.color = success}).applyTo(savedTitle_);
    savedSize_ = new QLabel;
    savedSize_->setObjectName(QStringLiteral("backup_saved_size"));
    TilloraType::text({.color = success, .size = 14, .weight = 600}).applyTo(savedSize_);
    auto* savedRow = new QWidget;
    auto* savedLayout = new QHBoxLayout(savedRow);
    savedLayout->setContentsMargins(0, 0, 0, 0);
    savedLayout->setSpacing(10);
    savedLayout->addWidget(glyphLabel(glyphs::checkCircle, 22, success));
    savedLayout->addWidget(savedTitle_, 1);
    savedLayout->addWidget(savedSize_);
    successLayout->addWidget(savedRow);
    // showState casts this widget back to PathText, so it has to be created as exactly that type.
    savedPath_ = new PathText;
    successLayout->addWidget(savedPath_);
    copy_ = button("backup_copy_path", glyphs::contentCopy, "text", success);
    copy_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(success.name()));
    connect(copy_, &QPushButton::clicked, this, [this] {
        // The path is read at the time of the click, and an empty result must not be dereferenced.
        if (result_)
            copyPath(result_->path);
    });
    counts_ = new QLabel;
    counts_->setObjectName(QStringLiteral("backup_counts"));
    TilloraType::text({.color = muted, .size = 13}).applyTo(counts_);
    auto* copyRow = new QWidget;
    auto* copyLayout = new QHBoxLayout(copyRow);
    copyLayout->setContentsMargins(0, 0, 0, 0);
    copyLayout->addWidget(copy_);
    copyLayout->addStretch();
    copyLayout->addWidget(counts_);
    successLayout->addWidget(copyRow);
    fallbackHint_ = wrapped("backup_fallback_hint", TilloraType::text({.color = muted, .size = 13}));
    successLayout->addWidget(fallbackHint_);
    column->addWidget(success_);

    // After a failed one.
    failure_ = toneBox("backup_error", colors::error);
    auto* failureLayout = new QVBoxLayout(failure_);
    failureLayout->setContentsMargins(18, 16, 18, 16);
    failureLayout->setSpacing(10);
    errorMessage_ = wrapped("backup_error_message", TilloraType::brand(16, {.color = error}));
    failureLayout->addWidget(iconRow(glyphs::errorOutline, error, errorMessage_, 22));
    errorDetail_ = wrapped("backup_error_detail", TilloraType::text({.color = ink, .size = 13}));
    // Lets the user select the detail text with the mouse, for instance to pass it on.
    errorDetail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureLayout->addWidget(errorDetail_);
    nothingChanged_ = wrapped("backup_nothing_changed", TilloraType::text({.color = muted, .size = 13}));
    failureLayout->addWidget(nothingChanged_);
    tryAgain_ = button("backup_try_again", glyphs::refresh, "outlined", ink);
    // A retry takes the same way as a first attempt; run clears the old error itself.
    connect(tryAgain_, &QPushButton::clicked, this, &BackupScreen::run);
    failureLayout->addWidget(tryAgain_, 0, Qt::AlignLeading);
    column->addWidget(failure_);
    // Takes up the spare height so that the blocks stay together at the top.
    column->addStretch();

    // Both calls are needed before the first display: this one fills the fixed texts, and
    // showState hides the progress, success and failure blocks, since all three optionals start
    // empty.
    retranslate();
    showState();
}

void BackupScreen::run()
{
    // A value in progress_ means that a backup is running, so a second click does nothing.
    if (progress_)
        return;
    // Must come before the coroutine is started. A QCoro task runs at once up to its first
    // suspension, and backUp drops progress reports while progress_ is empty; set afterwards, this
    // state could also overwrite an outcome that had already arrived and leave the page busy. It
    // clears the previous result or error as well.
    setState(BackupProgress{BackupStage::preparing}, std::nullopt, std::nullopt);
    runDetached(backUp(QPointer<BackupScreen>(this), container_.read(backupServiceProvider)),
                QStringLiteral("backup screen"));
}

// Awaits the backup and hands its outcome to the screen. The screen may be destroyed meanwhile, so
// it is held by a QPointer, while the shared pointer keeps the service alive until the coroutine
// ends.
QCoro::Task<> BackupScreen::backUp(QPointer<BackupScreen> self, std::shared_ptr<BackupService> service)
{
    BackupService::ProgressListener onProgress = [self](BackupProgress progress) {
        // A report that arrives after the end is ignored; setState would otherwise replace the
        // shown result or error with progress. The listener changes widgets, so it has to be
        // called on the GUI thread.
        if (self && self->progress_)
            self->setState(progress, std::nullopt, std::nullopt);
    };
    std::optional<BackupResult> result;
    std::optional<BackupException> failure;
    try {
        result = co_await service->createBackup(std::move(onProgress));
    } catch (const BackupException& error) {
        // The failure is only stored here, so that success and both kinds of failure go through
        // the same check and the same setState below.
        failure = error;
    } catch (...) {
        // The dialog's and the work folder's own failures: shown as a failed
        // backup with their text.
        failure = BackupException(BackupException::notCreated(), describeError(std::current_exception()));
    }
    // The screen was closed while the backup ran, so there is nobody left to tell.
    if (!self)
        co_return;
    // Clearing the progress lets run start again. After an exception result is still empty,
    // because its assignment never took place, so the success and failure boxes do not appear
    // together.
    self->setState(std::nullopt, std::move(result), std::move(failure));
}

void BackupScreen::copyPath(const QString& path)
{
    copyPathWithNotice(this, path, NoticeTone::success);
}

// Replaces all three values at once, so nothing from an earlier state lingers; callers pass an
// empty optional for whatever no longer holds. The signal comes last, when both the members and
// the widgets already show the new state.
void BackupScreen::setState(std::optional<BackupProgress> progress, std::optional<BackupResult> result,
                            std::optional<BackupException> error)
{
    progress_ = std::move(progress);
    result_ = std::move(result);
    error_ = std::move(error);
    showState();
    emit stateChanged();
}

void BackupScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        // The stage, the counts and the error message are translated in showState, so they would
        // stay in the old language without this call.
        showState();
    }
}

// Sets the texts that do not depend on the state. The English sentence is itself the lookup key,
// so changing its wording here also changes which translation is looked up.
void BackupScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Back up this device")));
    intro_->setText(l10n.t(QStringLiteral(
        "Saves everything stored on this till — including sales taken offline that have not synced yet — into one "
        "file you can keep on a computer or a USB drive.")));
    // Capitals with widened spacing read as a heading in English; Arabic has
    // no capitals, and spacing would break its joined letters.
    const QString heading = l10n.t(QStringLiteral("What's in the file"));
    cardHeading_->setText(l10n.isRtl() ? heading : heading.toUpper());
    // Applied again on each language change because the spacing depends on the language; the style
    // given in the constructor has none. Going from Arabic to English moves it from 0 to 1.2.
    TilloraType::brand(12, {.color = colors::color(colors::muted), .letterSpacing = l10n.isRtl() ? 0.0 : 1.2})
        .applyTo(cardHeading_);
    databaseRow_->setText(
        l10n.t(QStringLiteral("The till database — orders (including unsynced sales), customers and products")));
    detailsRow_->setText(l10n.t(QStringLiteral("A details file: app version, restaurant, device, date and row counts")));
    encryptionRow_->setText(l10n.t(QStringLiteral("Not encrypted — keep the file somewhere safe.")));
    create_->setText(l10n.t(QStringLiteral("Create backup")));
    keepOpen_->setText(l10n.t(QStringLiteral("Keep this screen open until it finishes.")));
    savedTitle_->setText(l10n.t(QStringLiteral("Backup saved")));
    copy_->setText(l10n.t(QStringLiteral("Copy path")));
    fallbackHint_->setText(
        l10n.t(QStringLiteral("Open the Files app → On My iPad → Tillora to copy it to a computer or iCloud.")));
    nothingChanged_->setText(l10n.t(QStringLiteral("Nothing was changed on this device — you can try again.")));
    tryAgain_->setText(l10n.t(QStringLiteral("Try again")));
}

// Derives the whole display from the three optionals, so it can be called at any time and
// repeatedly. A block's contents are refreshed only while its value is present; a hidden block may
// keep old text.
void BackupScreen::showState()
{
    const AppLocalizations l10n = l10nOf(this);
    // Returns after a success as well as after a failure, when it stands on the page together with
    // the retry button.
    create_->setVisible(!progress_);
    progressBlock_->setVisible(progress_.has_value());
    if (progress_) {
        // A fraction of 0.426 gives 42.6 and shows as 43. The fraction is expected between 0 and
        // 1, since QProgressBar ignores values outside its range.
        bar_->setValue(qRound(progress_->fraction() * 100));
        stage_->setText(l10n.t(progress_->text()));
    }

    success_->setVisible(result_.has_value());
    if (result_) {
        savedSize_->setText(result_->readableSize());
        // The box may not have its final width yet at this point; PathText fits its height again
        // when it is resized.
        static_cast<PathText*>(savedPath_)->setPath(result_->path);
        // A negative order count means there is nothing to show, so the line is hidden, though its
        // text is still set. With 120 orders and 45 customers it reads "120 orders · 45 customers"
        // in English.
        counts_->setVisible(result_->orders >= 0);
        counts_->setText(QStringLiteral("%1 %2 · %3 %4")
                             .arg(QString::number(result_->orders), l10n.t(QStringLiteral("orders")),
                                  QString::number(result_->customers), l10n.t(QStringLiteral("customers"))));
        // The hint on where to find the file appears only when it was saved without the dialog.
        fallbackHint_->setVisible(!result_->usedDialog);
    }

    failure_->setVisible(error_.has_value());
    if (error_) {
        errorMessage_->setText(l10n.t(error_->message()));
        // Only the message is translated; the detail is shown as it came. Without a detail the
        // label is hidden, so it leaves no gap in the box.
        errorDetail_->setVisible(error_->detail().has_value());
        errorDetail_->setText(error_->detail().value_or(QString()));
    }
}

}  // namespace tillora
