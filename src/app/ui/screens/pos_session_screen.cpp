/*
 * Shows the page for a register that is closed to selling, with the open-session form for users
 * who may open one. The constructor lays out the fixed parts once; refresh() fills in the texts
 * and adds or removes the form. It runs at the end of construction, when the permissions change
 * and when the language changes.
 */
#include "ui/screens/pos_session_screen.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "data/user_permissions.h"
#include "ui/localization.h"
#include "ui/screens/pos_session_open_form.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/centred_column.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// Asks the container anew on every call, so a refresh set off by the permissions watch sees the
// current rights.
bool mayOpen(state::Container& container)
{
    return allowed(currentPermissions(container.read(userPermissionsProvider)), QStringLiteral("pos_sessions"),
                   QStringLiteral("open"));
}

}  // namespace

PosSessionScreen::PosSessionScreen(state::Container& container, QWidget* parent)
    : QWidget(parent), container_(container), title_(new QLabel), subtitle_(new QLabel), card_(new QFrame)
{
    setObjectName(QStringLiteral("pos_session_screen"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#pos_session_screen { background: #FAF8F4; }"));
    auto* column = new QWidget;
    column->setMaximumWidth(460);
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(16, 24, 16, 24);
    lines->setSpacing(10);

    auto* lock = new QLabel;
    lock->setObjectName(QStringLiteral("pos_session_lock"));
    lock->setFixedSize(72, 72);
    lock->setAlignment(Qt::AlignCenter);
    // The radius is half of the 72 pixel side, which makes the square label a circle.
    lock->setStyleSheet(QStringLiteral("background: #FDE8E8; border-radius: 36px;"));
    lock->setPixmap(glyphIcon(glyphs::lock, colors::color(colors::error)).pixmap(36, 36));
    lines->addWidget(lock, 0, Qt::AlignHCenter);
    title_->setObjectName(QStringLiteral("pos_session_title"));
    title_->setAlignment(Qt::AlignCenter);
    TilloraType::brand(22).applyTo(title_);
    lines->addWidget(title_);
    subtitle_->setObjectName(QStringLiteral("pos_session_subtitle"));
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(subtitle_);
    lines->addWidget(subtitle_);
    lines->addSpacing(8);
    card_->setProperty("tilloraRole", QStringLiteral("card"));
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    lines->addWidget(card_);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = centredColumn(column, this);
    // Keeps the scroll area from covering the background colour set on the screen itself.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    page->addWidget(scroll);

    const QPointer<PosSessionScreen> self(this);
    permissionsWatch_ = container_.listen(
        userPermissionsProvider,
        [self](const auto*, const auto&) {
            if (self)
                self->refresh();
        },
        false);
    refresh();
}

// The form is made only when the right appears and removed only when it goes. A refresh in
// between, such as for a new language, keeps the same form and what was typed in it.
void PosSessionScreen::refresh()
{
    const AppLocalizations l10n = l10nOf(this);
    const bool allowedToOpen = mayOpen(container_);
    title_->setText(l10n.t(QStringLiteral("Register closed")));
    subtitle_->setText(l10n.t(allowedToOpen ? QStringLiteral("Open a session to start selling")
                                            : QStringLiteral("You are not allowed to open a session — ask a manager")));
    if (allowedToOpen && !form_) {
        form_ = new OpenSessionForm(container_);
        card_->layout()->addWidget(form_);
    } else if (!allowedToOpen && form_) {
        // Can be deleted at once: a request under way holds only a QPointer to the form and checks
        // it. The pointer is cleared so that form() gives nullptr and a regained right builds a
        // new one.
        delete form_;
        form_ = nullptr;
    }
    // Without a form the card would be an empty frame, so it is hidden.
    card_->setVisible(form_ != nullptr);
}

void PosSessionScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        refresh();
    QWidget::changeEvent(event);
}

}  // namespace tillora
