/*
 * Draws a rounded, tinted box holding an icon, a title and a message, coloured from one Look. The
 * Look is fixed at construction, while setTexts can replace the texts later. The icon is a pixmap
 * made for one pixel density, so paintIcon runs at construction and again when the screen changes;
 * paintEvent draws the ground and border behind the labels.
 */
#include "ui/widgets/boxed_notice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tilo_tone.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {
constexpr int kIconSize = 20;
}

BoxedNotice::BoxedNotice(Look look, bool messageLeftToRight, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), icon_(new QLabel(this)), title_(new QLabel(this)), message_(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    icon_->setFixedSize(kIconSize, kIconSize);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The parameter look has been moved from by now, so only look_ holds the colours here.
    TilloraType::text({.color = look_.foreground, .size = 13.5, .weight = 700}).applyTo(title_);
    TilloraType::text({.color = look_.foreground, .size = 12.5}).applyTo(message_);
    for (QLabel* label : {title_, message_}) {
        label->setWordWrap(true);
        // Plain text shows a "<" or "&" in a message as typed instead of reading it as markup.
        label->setTextFormat(Qt::PlainText);
    }
    title_->setObjectName(QStringLiteral("notice_title"));
    message_->setObjectName(QStringLiteral("notice_message"));
    // Qt mirrors AlignLeft in a right-to-left widget, so the label gets its own direction as well;
    // otherwise the text would move to the right side in Arabic.
    if (messageLeftToRight) {
        message_->setLayoutDirection(Qt::LeftToRight);
        message_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    texts->addWidget(title_);
    texts->addWidget(message_);
    row->addLayout(texts, 1);
    paintIcon();
}

void BoxedNotice::setTexts(const QString& title, const QString& message)
{
    title_->setText(title);
    message_->setText(message);
}

QString BoxedNotice::title() const
{
    return title_->text();
}

QString BoxedNotice::message() const
{
    return message_->text();
}

BoxedNotice::Look BoxedNotice::warning()
{
    const TiloToneColors tone = toneColors(TiloTone::warning);
    return {QStringLiteral("warning"), tone.foreground, tone.background, tone.dot};
}

BoxedNotice::Look BoxedNotice::slate()
{
    const TiloToneColors tone = toneColors(TiloTone::info);
    return {QStringLiteral("point-of-sale"), tone.foreground, tone.background, tone.dot};
}

void BoxedNotice::paintIcon()
{
    // A non-zero glyph wins over the asset name. The looks from warning() and slate() leave it at
    // 0 and so take the asset.
    if (look_.glyph) {
        QPixmap glyph = glyphIcon(look_.glyph, look_.foreground).pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF());
        icon_->setPixmap(glyph);
        return;
    }
    icon_->setPixmap(tintedIcon(assetIcon(look_.icon), kIconSize, look_.foreground, devicePixelRatioF()));
}

void BoxedNotice::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ScreenChangeInternal)
        paintIcon();
    QWidget::changeEvent(event);
}

void BoxedNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor border = look_.border;
    border.setAlphaF(0.45);
    painter.setPen(QPen(border, 1));
    painter.setBrush(look_.background);
    // The 1 px pen is centred on the outline, so the half-pixel inset keeps the whole stroke
    // inside the widget: at 100 px wide the outline runs from 0.5 to 99.5 and the stroke covers 0
    // to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace tillora
