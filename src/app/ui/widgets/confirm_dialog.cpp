/*
 * Builds a two-button question and turns its outcome into a plain bool. The buttons close the
 * dialog through accept with false or true; confirm shows it on the overlay host, awaits the
 * result and reads a missing one as false. setBody works on the layout and message label made by
 * the constructor.
 */
#include "ui/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

ConfirmDialog::ConfirmDialog(const ConfirmTexts& texts, QWidget* parent)
    : Overlay<bool>(parent), message_(new QLabel(texts.message))
{
    setObjectName(texts.objectName);
    setMinimumWidth(360);
    setMaximumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(texts.title);
    title->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    layout->addWidget(title);
    QLabel* message = message_;
    // A question may quote a record's name from the cloud: never read as markup.
    title->setTextFormat(Qt::PlainText);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(message);
    layout->addWidget(message);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* no = new QPushButton(texts.cancel);
    no->setObjectName(QStringLiteral("confirm_no"));
    no->setProperty("variant", QStringLiteral("text"));
    auto* yes = new QPushButton(texts.confirm);
    yes->setObjectName(QStringLiteral("confirm_yes"));
    yes->setProperty("variant", texts.destructive ? QStringLiteral("danger") : QStringLiteral("text"));
    actions->addWidget(no);
    actions->addWidget(yes);
    layout->addLayout(actions);
    connect(no, &QPushButton::clicked, this, [this] { accept(false); });
    connect(yes, &QPushButton::clicked, this, [this] { accept(true); });
}

void ConfirmDialog::setBody(QWidget* body)
{
    // The cast holds because the constructor installs a QVBoxLayout on the dialog; a change of
    // layout type there must be matched here.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The place is found from the message, not a fixed index, so it stays right if rows are added
    // above it.
    column->insertWidget(column->indexOf(message_) + 1, body);
    // A hidden label takes no room in the layout, so no empty row is left between title and body.
    message_->setVisible(!message_->text().isEmpty());
}

QCoro::Task<bool> confirm(OverlayHost& overlays, ConfirmTexts texts)
{
    const std::optional<bool> answer = co_await overlays.showDialog(new ConfirmDialog(texts));
    co_return answer.value_or(false);
}

}  // namespace tillora
