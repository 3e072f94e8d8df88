/*
 * Shows one failure as an icon, a sentence and a retry button inside a scroll area. The exception
 * itself is kept, not its text, so retranslate can rebuild the wording in the current language
 * whenever the error, the glyph or the locale changes. The button just emits retry; reloading and
 * replacing the error are left to the owner.
 */
#include "ui/admin/error_view.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/remote/api_exception.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

// Ends with retranslate while error_ is still null, so a new pane has an empty message, the
// cloud-off icon and a translated button.
ErrorView::ErrorView(QString offlineSentence, const QString& name, QWidget* parent)
    : QScrollArea(parent), offlineSentence_(std::move(offlineSentence)), failureGlyph_(glyphs::cloudOff),
      icon_(glyphLabel(glyphs::cloudOff, 48, colors::color(colors::muted))), message_(new QLabel), retry_(new QPushButton)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* inside = new QWidget;
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(24, 64, 24, 24);
    layout->setSpacing(12);
    icon_->setAlignment(Qt::AlignCenter);
    message_->setObjectName(name + QStringLiteral("_error"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);  // an error may quote the cloud
    TilloraType::text({.color = colors::color(colors::ink), .size = 15}).applyTo(message_);
    retry_->setObjectName(name + QStringLiteral("_retry"));
    retry_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::white)));
    retry_->setIconSize(QSize(20, 20));
    retry_->setCursor(Qt::PointingHandCursor);
    connect(retry_, &QPushButton::clicked, this, &ErrorView::retry);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(message_);
    layout->addWidget(retry_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setWidget(inside);
    retranslate();
}

void ErrorView::setError(std::exception_ptr error)
{
    error_ = std::move(error);
    retranslate();
}

// Redraws at once, so it may be called before or after setError.
void ErrorView::setFailureGlyph(char16_t glyph)
{
    failureGlyph_ = glyph;
    retranslate();
}

QString ErrorView::message() const
{
    return message_->text();
}

// Rethrowing is how the type behind an exception_ptr is found. A null error gives an empty string.
// The error must be an ApiException or derive from std::exception; anything else leaves this
// function as a throw.
QString ErrorView::messageFor(std::exception_ptr error, const QString& offlineSentence, const AppLocalizations& l10n)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        // Only the network kind gets the translated sentence; other API failures keep their own
        // text, untranslated.
        return failure.kind() == ApiErrorKind::network ? l10n.t(offlineSentence) : failure.toString();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
}

void ErrorView::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void ErrorView::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    message_->setText(messageFor(error_, offlineSentence_, l10n));
    // Starts true so that having no error shows the same cloud-off icon as a network failure. A
    // non-network ApiException or another std::exception turns it false and brings in
    // failureGlyph_.
    bool lostLink = true;
    try {
        if (error_)
            std::rethrow_exception(error_);
    } catch (const ApiException& failure) {
        lostLink = failure.kind() == ApiErrorKind::network;
    } catch (const std::exception&) {
        lostLink = false;
    }
    icon_->setText(QString(QChar(lostLink ? glyphs::cloudOff : failureGlyph_)));
    retry_->setText(l10n.t(QStringLiteral("Retry")));
}

}  // namespace tillora
