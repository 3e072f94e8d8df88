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

ErrorView::ErrorView(QString offlineSentence, const QString& name, QWidget* parent)
    : QScrollArea(parent), offlineSentence_(std::move(offlineSentence)), message_(new QLabel), retry_(new QPushButton)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* inside = new QWidget;
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(24, 64, 24, 24);
    layout->setSpacing(12);
    QLabel* icon = glyphLabel(glyphs::cloudOff, 48, colors::color(colors::muted));
    icon->setAlignment(Qt::AlignCenter);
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
    layout->addWidget(icon, 0, Qt::AlignHCenter);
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

QString ErrorView::message() const
{
    return message_->text();
}

QString ErrorView::messageFor(std::exception_ptr error, const QString& offlineSentence, const AppLocalizations& l10n)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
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
    retry_->setText(l10n.t(QStringLiteral("Retry")));
}

}  // namespace tillora
