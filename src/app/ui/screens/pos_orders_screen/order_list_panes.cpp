/*
 * Builds the widgets an orders tab shows in place of its list: a placeholder while there is no
 * answer, and icon-over-text panes for the empty, no-match and forbidden cases. The three text
 * panes come from message(), so they share its margins, text style and object names. noMatch()
 * then adds a button to the layout message() made, and so depends on how that layout is built.
 * Each pane is returned without a parent; the caller has to place it or delete it.
 */
#include "ui/screens/pos_orders_screen/order_list_panes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora::order_panes {

namespace {

constexpr int kSkeletonRows = 8;

QFrame* bar(int width, int height)
{
    auto* bar = new QFrame;
    bar->setFixedSize(width, height);
    bar->setStyleSheet(QStringLiteral("QFrame { background: #ECE9E3; border: none; border-radius: 6px; }"));
    return bar;
}

// `name` becomes the pane's object name and, with "_text" added, the label's, so
// "order_list_empty" also gives "order_list_empty_text".
QWidget* message(const char* name, char16_t glyph, const QString& text, QRgb iconColor)
{
    auto* pane = new QWidget;
    pane->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(24, 64, 24, 24);
    column->setSpacing(12);
    column->addWidget(glyphLabel(glyph, 56, colors::color(iconColor)), 0, Qt::AlignHCenter);
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("_text"));
    // Keeps markup characters in the text from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(label);
    column->addWidget(label);
    // Takes the spare height, so icon and text stay at the top. noMatch() counts on this being the
    // last item.
    column->addStretch(1);
    return pane;
}

}  // namespace

QWidget* skeleton()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("order_list_skeleton"));
    // Qt applies this to the children too, so the rows and bars need no setting of their own.
    pane->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    for (int i = 0; i < kSkeletonRows; ++i) {
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("order_skeleton_row"));
        row->setStyleSheet(QStringLiteral("QFrame#order_skeleton_row { background: #FFFFFF; border: 1px solid #E6E2DB; border-radius: 14px; }"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(8);
        // `texts` has no parent yet; the bars get theirs when the column is added to the row's
        // layout below.
        texts->addWidget(bar(160, 14));
        texts->addWidget(bar(240, 10));
        layout->addLayout(texts);
        layout->addStretch(1);
        layout->addWidget(bar(72, 16));
        layout->addWidget(bar(96, 36));
        column->addWidget(row);
    }
    column->addStretch(1);
    return pane;
}

QWidget* empty(char16_t glyph, const QString& text)
{
    return message("order_list_empty", glyph, text, colors::outline);
}

// `context` serves only to look up the language and does not become the parent. `showAll` must be
// set, as the click calls it unchecked.
QWidget* noMatch(std::function<void()> showAll, QWidget* context)
{
    const AppLocalizations l10n = l10nOf(context);
    QWidget* pane = message("order_list_no_match", glyphs::filterAltOff, l10n.t(QStringLiteral("No orders match this filter")),
                            colors::muted);
    auto* button = new QPushButton(l10n.t(QStringLiteral("Show all")));
    button->setObjectName(QStringLiteral("order_list_show_all"));
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, pane, [showAll = std::move(showAll)] { showAll(); });
    // The cast holds because message() gives its pane a QVBoxLayout; another layout there needs a
    // change here.
    auto* column = static_cast<QVBoxLayout*>(pane->layout());
    // The column holds icon, text and stretch, so count() is 3 and the button goes in at index 2,
    // under the text. Added at the end, it would be pushed to the bottom by the stretch.
    column->insertWidget(column->count() - 1, button, 0, Qt::AlignHCenter);
    return pane;
}

QWidget* forbidden(QWidget* context)
{
    const AppLocalizations l10n = l10nOf(context);
    return message("order_list_forbidden", glyphs::lockOutline,
                   l10n.t(QStringLiteral("You are not allowed to see these orders \u2014 ask a manager")), colors::muted);
}

}  // namespace tillora::order_panes
