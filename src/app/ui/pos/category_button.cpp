/*
 * Turns one menu category's JSON into a button: a logo photo or a folder icon, then the name, over
 * a white outlined card. The constructor reads the JSON and builds the row; the paint code draws
 * only the card, and the child widgets show the content. The size hint measures the row's layout
 * and replaces the name's own width with a capped one, so it relies on the layout and the name
 * that the constructor sets up.
 */
#include "ui/pos/category_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "data/l10n/app_localizations.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/cached_photo.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {
constexpr int kLogoSize = 24;
constexpr int kMinHeight = 48;
constexpr int kMaxNameWidth = 180;
}  // namespace

CategoryButton::CategoryButton(Json category, const AppLocalizations& l10n, QWidget* parent)
    : TapTarget(parent), category_(std::move(category)), name_(new ClampedText(2))
{
    // The parameter was moved into category_, so this and later reads must use the member.
    setObjectName(QStringLiteral("category_button_") + jsonText(jsonMember(category_, "id")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(8);

    const Json& logo = jsonMember(category_, "logo");
    // A logo that is not a string counts as an empty url and ends up with the folder icon.
    const QString url = logo.is_string() ? fromUtf8(logo.get<std::string>()) : QString();
    if (!url.isEmpty()) {
        logo_ = new CachedPhoto(url, glyphLabel(glyphs::folder, kLogoSize, colors::color(colors::primary)));
        logo_->setObjectName(QStringLiteral("category_logo"));
        // Mouse events pass through the logo, so a press on it lands on the button itself.
        logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
        logo_->setFixedSize(kLogoSize, kLogoSize);
        logo_->setCornerRadius(6);
        row->addWidget(logo_, 0, Qt::AlignVCenter);
    } else {
        QLabel* icon = glyphLabel(glyphs::folder, kLogoSize, colors::color(colors::primary));
        icon->setObjectName(QStringLiteral("category_folder_icon"));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    name_->setObjectName(QStringLiteral("category_name"));
    name_->setText(l10n.name(jsonText(jsonMember(category_, "name"))));
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 500}).applyTo(name_);
    row->addWidget(name_, 1, Qt::AlignVCenter);
}

QString CategoryButton::nameText() const
{
    return name_->text();
}

QSize CategoryButton::sizeHint() const
{
    // The row as its layout asks for it, the name on one line up to a
    // width, then wrapped on two.
    const int textWidth = std::min(kMaxNameWidth, name_->sizeHint().width());
    // What the row needs besides the name: margins, mark and spacing. If that is 58 and the name
    // wants 250, the hint is 58 + 180 + 2 = 240 wide.
    const int chrome = layout()->sizeHint().width() - name_->sizeHint().width();
    // The 12 stands for the row's top and bottom margins of 6, which the name's height leaves out:
    // a name 40 high gives 52, one 20 high stays at 48.
    const int height = std::max(kMinHeight, name_->heightForWidth(textWidth) + 12);
    return QSize(chrome + textWidth + 2, height);
}

QSize CategoryButton::minimumSizeHint() const
{
    return QSize(12 + kLogoSize + 8 + 40 + 14, kMinHeight);
}

void CategoryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::color(colors::outlineVariant), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace tillora
