/*
 * Builds the labelled rows, boxes and messages of the cash-session dialogs from plain labels and
 * one shared frame style. Rows pass through keptSessionRows, which drops those without a value,
 * then SessionSectionRows translates their labels and draws each as a SessionInfoRow. The notes
 * and the error line are frames of their own with the same look, and the success text goes to the
 * window's notices instead of a widget here.
 */
#include "ui/screens/pos_session_blocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/app_keys.h"
#include "ui/overlay/notice_host.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr QRgb kWarmGrey = 0xFFF3F0EA;
constexpr QRgb kValueInk = 0xFF0E1030;
constexpr QRgb kErrorText = 0xFFB42A2A;
constexpr QRgb kErrorGround = 0xFFFDE8E8;

QString boxStyle(QRgb ground)
{
    // The selector names session_box, so a frame must carry that object name to get the ground,
    // and the labels inside it are left alone. QColor::name() drops the alpha: 0xFFF3F0EA becomes
    // #f3f0ea.
    return QStringLiteral("QFrame#%1 { background: %2; border: none; border-radius: 12px; }")
        .arg(QStringLiteral("session_box"), QColor(ground).name());
}

}  // namespace

SessionInfoRow::SessionInfoRow(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label)), value_(new QLabel(value))
{
    setObjectName(QStringLiteral("session_info_row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    label_->setTextFormat(Qt::PlainText);
    value_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    value_->setWordWrap(true);
    // Trailing rather than right, so the value moves to the left edge in a right-to-left language.
    value_->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(label_);
    TilloraType::text({.color = colors::color(kValueInk), .size = 14, .weight = 700}).applyTo(value_);
    row->addWidget(label_, 1, Qt::AlignTop);
    row->addWidget(value_, 0, Qt::AlignTop);
}

QString SessionInfoRow::label() const
{
    return label_->text();
}

QString SessionInfoRow::value() const
{
    return value_->text();
}

// Keeps the order. A value of " 12 " stays as "12", while a missing one or one of blanks only is
// dropped; "0" is text like any other and stays.
std::vector<SessionRow> keptSessionRows(const std::vector<SessionRow>& rows)
{
    std::vector<SessionRow> kept;
    for (const SessionRow& row : rows) {
        if (!row.value)
            continue;
        const QString value = row.value->trimmed();
        if (!value.isEmpty())
            kept.push_back({row.label, value});
    }
    return kept;
}

SessionSectionRows::SessionSectionRows(const AppLocalizations& l10n, std::optional<QString> title,
                                       const std::vector<SessionRow>& rows, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("session_section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Labels are translated once, here. The widget does not follow a change of language, so its
    // owner has to build a new one.
    for (const SessionRow& row : keptSessionRows(rows))
        shown_.push_back({l10n.t(row.label), row.value});
    // Hidden explicitly, so that a parent's layout gives an empty section no room.
    if (shown_.empty()) {
        hide();
        return;
    }
    if (title) {
        auto* heading = new QLabel(l10n.t(*title));
        heading->setObjectName(QStringLiteral("session_section_title"));
        TilloraType::text({.color = colors::color(colors::muted), .size = 12, .weight = 500}).applyTo(heading);
        column->addWidget(heading);
    }
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("session_box"));
    box->setStyleSheet(boxStyle(kWarmGrey));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(14, 8, 14, 8);
    lines->setSpacing(0);
    // Reading the value without a test relies on keptSessionRows having dropped the rows that lack
    // one.
    for (const SessionRow& row : shown_)
        lines->addWidget(new SessionInfoRow(row.label, *row.value));
    column->addWidget(box);
}

std::vector<SessionRow> SessionSectionRows::shownRows() const
{
    return shown_;
}

SessionNote::SessionNote(const QString& text, QWidget* parent) : QFrame(parent), text_(new QLabel(text))
{
    setObjectName(QStringLiteral("session_box"));
    setStyleSheet(boxStyle(kWarmGrey));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    text_->setObjectName(QStringLiteral("session_note"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14}).applyTo(text_);
    row->addWidget(text_);
}

QString SessionNote::text() const
{
    return text_->text();
}

SessionErrorLine::SessionErrorLine(QWidget* parent) : QFrame(parent), text_(new QLabel)
{
    setObjectName(QStringLiteral("session_box"));
    setStyleSheet(boxStyle(kErrorGround));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(glyphLabel(glyphs::errorOutline, 18, QColor(kErrorText)), 0, Qt::AlignTop);
    text_->setObjectName(QStringLiteral("session_error"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    TilloraType::text({.color = QColor(kErrorText), .size = 14, .weight = 600}).applyTo(text_);
    row->addWidget(text_, 1);
    // Starts hidden, as there is no text yet; setText decides from then on.
    hide();
}

void SessionErrorLine::setText(const std::optional<QString>& text)
{
    // A missing text also clears the label, so text() does not return an old error while the line
    // is hidden. An empty string hides the line just as a missing one does.
    text_->setText(text.value_or(QString()));
    setVisible(text && !text->isEmpty());
}

QString SessionErrorLine::text() const
{
    return text_->text();
}

void showSessionSuccess(const QWidget* context, const QString& text)
{
    // Without an overlay host around the context the message is passed over silently.
    if (OverlayHost* host = overlayHostFor(context))
        host->notices()->showNotice(Notice{text, NoticeTone::success});
}

}  // namespace tillora
