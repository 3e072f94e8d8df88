/*
 * Builds a fixed page from a SupportRootDecision: a logo, the same message in English and in
 * Arabic, and a support section that starts closed. The constructor does nearly all the work: the
 * decision's outcome picks the texts and the folders to list, and small helpers turn them into
 * labels. After that the only thing that changes is the support section, whose toggle button and
 * setDetailsExpanded lead to the same code. The texts are written out here, so the page needs no
 * translation lookup.
 */
#include "ui/screens/support_root_blocked_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "assets/asset_path.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

namespace {

// One language's texts.
struct BlockedCopy {
    // The copy functions fill these fields by position. A field that is added or moved has to be
    // matched in all four braced lists, and since every field is a QString the compiler does not
    // notice two that are swapped.
    QString title;
    QString body;
    QString reassurance;
    QString foldersLabel;
    QString detailsLabel;
};

// Latin names inside the Arabic texts are isolated (U+2066 … U+2069) so they
// keep their place in the right-to-left sentence.
QString isolated(const char* latin)
{
    // The name is read as Latin-1, so this suits plain Latin names only. "Tillora" comes back as
    // nine characters: the seven letters between the two invisible marks.
    return QChar(0x2066) + QString::fromLatin1(latin) + QChar(0x2069);
}

// Only a conflict has its own wording; any other outcome gets the text about a folder that could
// not be checked. arabicCopy makes the same split, so a change of meaning in one belongs in the
// other as well.
BlockedCopy englishCopy(bool conflict)
{
    if (conflict) {
        return {
            QStringLiteral("Two saved setups were found"),
            QStringLiteral("Tillora found saved data in two folders on this computer. To protect your sales and "
                           "paired devices, it has stopped before opening either one."),
            QStringLiteral("Nothing was moved, changed, merged or deleted. Please contact Corvath support so the "
                           "right folder can be confirmed."),
            QStringLiteral("Folders found"),
            QStringLiteral("Support details"),
        };
    }
    return {
        QStringLiteral("Saved data could not be checked"),
        QStringLiteral("Tillora could not safely read its saved-data folder, so it has stopped without changing "
                       "anything."),
        QStringLiteral("Nothing was moved, changed or deleted. Please contact Corvath support."),
        QStringLiteral("Folder that could not be checked"),
        QStringLiteral("Support details"),
    };
}

BlockedCopy arabicCopy(bool conflict)
{
    // The names go in through %1 rather than standing in the literals, so the invisible marks come
    // from isolated() and need not be typed into the Arabic source text.
    const QString tillora = isolated("Tillora");
    const QString corvath = isolated("Corvath");
    if (conflict) {
        return {
            QStringLiteral("تم العثور على إعدادين محفوظين"),
            QStringLiteral("عثر %1 على بيانات محفوظة في مجلدين على هذا الجهاز. لحماية مبيعاتك وأجهزتك المقترنة، "
                           "توقف قبل فتح أيٍّ منهما.")
                .arg(tillora),
            QStringLiteral("لم يتم نقل أي شيء أو تغييره أو دمجه أو حذفه. يرجى التواصل مع دعم %1 لتأكيد المجلد "
                           "الصحيح.")
                .arg(corvath),
            QStringLiteral("المجلدات التي تم العثور عليها"),
            QStringLiteral("تفاصيل الدعم"),
        };
    }
    return {
        QStringLiteral("تعذر فحص البيانات المحفوظة"),
        QStringLiteral("تعذر على %1 قراءة مجلد البيانات المحفوظة بأمان، لذلك توقف دون تغيير أي شيء.").arg(tillora),
        QStringLiteral("لم يتم نقل أي شيء أو تغييره أو حذفه. يرجى التواصل مع دعم %1.").arg(corvath),
        QStringLiteral("المجلد الذي تعذر فحصه"),
        QStringLiteral("تفاصيل الدعم"),
    };
}

// The label is made without a parent; the layout it is added to gives it one. Word wrap lets the
// text grow downwards when the card is narrow.
QLabel* paragraph(const QString& text, const TextStyle& style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // the leading edge, mirrored in Arabic
    style.applyTo(label);
    return label;
}

// A QLabel's text cannot be selected by default, and support staff need to copy paths and the
// failure text. The key becomes the object name and may repeat: in a conflict both folder labels
// are named support-root-path.
QLabel* selectable(const QString& text, const QString& key, const TextStyle& style)
{
    auto* label = paragraph(text, style);
    label->setObjectName(key);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

// One language block: title, body and reassurance in its own direction.
QWidget* languageBlock(const BlockedCopy& copy, Qt::LayoutDirection direction, const QString& key)
{
    auto* block = new QWidget;
    block->setObjectName(key);
    // The labels inherit this direction from the block, which is what mirrors their left alignment
    // in the Arabic block although the screen itself runs left to right.
    block->setLayoutDirection(direction);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QColor ink = colors::color(colors::ink);
    layout->addWidget(paragraph(copy.title, TilloraType::brand(22, {.color = ink, .weight = 600})));
    layout->addWidget(paragraph(copy.body, TilloraType::text({.color = ink, .size = 15, .height = 1.5})));
    layout->addWidget(paragraph(copy.reassurance,
        TilloraType::text({.color = colors::color(colors::muted), .size = 14, .height = 1.5})));
    return block;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setProperty("tilloraRole", QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

}  // namespace

// The parameter has been moved into decision_ by the time the body runs, so everything below must
// read the member and not the parameter.
SupportRootBlockedScreen::SupportRootBlockedScreen(SupportRootDecision decision, QWidget* parent)
    : QWidget(parent), decision_(std::move(decision))
{
    const bool conflict = decision_.outcome == SupportRootOutcome::conflict;
    const BlockedCopy english = englishCopy(conflict);
    const BlockedCopy arabic = arabicCopy(conflict);

    // A conflict lists the primary folder and then the alternative. Otherwise the failed folder is
    // listed if the decision names one; without it the list stays empty and the support section
    // shows its caption with no path below.
    QStringList folders;
    if (conflict)
        folders << decision_.primary << decision_.alternative;
    else if (decision_.failed)
        folders << *decision_.failed;

    setObjectName(conflict ? QStringLiteral("support-root-conflict") : QStringLiteral("support-root-unreadable"));
    setProperty("tilloraRole", QStringLiteral("page"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    // Set explicitly so that the page does not take over the application's direction; each
    // language block then sets its own.
    setLayoutDirection(Qt::LeftToRight);

    auto* scroll = new QScrollArea(this);
    // Lets the inner widget grow to the size of the scroll area. Without it the widget would keep
    // its hint size and the stretches around the card would have no room to centre it. In a small
    // window the page scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* viewport = new QWidget;
    auto* centring = new QVBoxLayout(viewport);
    centring->setContentsMargins(24, 32, 24, 32);
    scroll->setWidget(viewport);

    auto* card = new QFrame;
    card->setProperty("tilloraRole", QStringLiteral("card"));
    card->setMaximumWidth(640);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The card takes the width it can up to its maximum; the stretches share the rest.
    auto* row = new QHBoxLayout;
    // With 510 pixels for the row the card gets 500 and each side 5. With 1102 the card stops at
    // 640 and each side gets 231.
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    centring->addStretch();
    centring->addLayout(row);
    centring->addStretch();

    auto* content = new QVBoxLayout(card);
    content->setContentsMargins(32, 28, 32, 28);
    content->setSpacing(20);

    const QString logoPath = assetPath(QStringLiteral("logo.svg"));
    auto* logo = new QSvgWidget(logoPath);
    // The width follows from the fixed height of 40: a drawing of 120 by 30 becomes 160 by 40.
    // Multiplying before dividing keeps the integer result close. An empty default size, as when
    // the file cannot be loaded, takes the square of 40 by 40, which also avoids a division by
    // zero.
    const QSize logoSize = logo->renderer()->defaultSize();
    const int logoHeight = 40;
    logo->setFixedSize(logoSize.isEmpty() ? QSize(logoHeight, logoHeight)
                                          : QSize(logoSize.width() * logoHeight / logoSize.height(), logoHeight));
    content->addWidget(logo, 0, Qt::AlignLeft);

    content->addWidget(languageBlock(english, Qt::LeftToRight, QStringLiteral("support-root-en")));
    content->addWidget(divider());
    content->addWidget(languageBlock(arabic, Qt::RightToLeft, QStringLiteral("support-root-ar")));

    // Support details: collapsed until opened, always left to right.
    auto* details = new QWidget;
    details->setObjectName(QStringLiteral("support-root-details"));
    details->setLayoutDirection(Qt::LeftToRight);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->setSpacing(8);
    const QString separator = QStringLiteral(" · ");
    detailsToggle_ = new QToolButton;
    detailsToggle_->setObjectName(QStringLiteral("support-root-details-toggle"));
    // There is one toggle for both languages, so its caption joins the two labels with the
    // separator, as does the folder caption below.
    detailsToggle_->setText(english.detailsLabel + separator + arabic.detailsLabel);
    detailsToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    detailsToggle_->setArrowType(Qt::RightArrow);
    detailsToggle_->setCheckable(true);
    detailsToggle_->setAutoRaise(true);
    detailsToggle_->setProperty("tilloraRole", QStringLiteral("disclosure"));
    detailsToggle_->setCursor(Qt::PointingHandCursor);
    TilloraType::brand(14, {.color = colors::color(colors::ink), .weight = 500}).applyTo(detailsToggle_);
    detailsLayout->addWidget(detailsToggle_);

    detailsBody_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(detailsBody_);
    bodyLayout->setContentsMargins(4, 0, 0, 0);
    bodyLayout->setSpacing(6);
    const QColor ink = colors::color(colors::ink);
    bodyLayout->addWidget(paragraph(english.foldersLabel + separator + arabic.foldersLabel,
        TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 500})));
    for (const QString& folder : folders)
        bodyLayout->addWidget(selectable(folder, QStringLiteral("support-root-path"),
            TilloraType::text({.color = ink, .size = 14})));
    // The failure text is optional, and without it no empty label is added.
    if (decision_.detail) {
        bodyLayout->addWidget(selectable(*decision_.detail, QStringLiteral("support-root-failure"),
            TilloraType::text({.color = colors::color(colors::muted), .size = 12})));
    }
    // Matches the unchecked button and its right arrow. The connection is made only afterwards, so
    // the starting state is set here by hand.
    detailsBody_->setVisible(false);
    detailsLayout->addWidget(detailsBody_);
    connect(detailsToggle_, &QToolButton::toggled, this, &SupportRootBlockedScreen::setDetailsExpanded);
    content->addWidget(details);
}

// Runs both for a click, through the toggled signal, and for a call from code. In the second case
// setChecked emits toggled and this method is entered once more with the same value; the inner
// setChecked changes nothing and emits nothing, so it ends there.
void SupportRootBlockedScreen::setDetailsExpanded(bool expanded)
{
    detailsToggle_->setChecked(expanded);
    detailsToggle_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    detailsBody_->setVisible(expanded);
}

// The button's checked state is the only record of whether the section is open, so there is no
// second flag to keep in step.
bool SupportRootBlockedScreen::detailsExpanded() const
{
    return detailsToggle_->isChecked();
}

}  // namespace tillora
