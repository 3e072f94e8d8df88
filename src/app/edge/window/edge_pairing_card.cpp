/*
 * Switches between three pages: a button that asks for a code, a notice that there is no address,
 * and the invitation with its QR picture and code. The constructor builds all three once and
 * stores them in pages_, and show() fills in the texts, settles which page applies and hides the
 * others. The card issues and copies nothing itself; it emits issueRequested or copyRequested and
 * waits for the next show().
 */
#include "edge/window/edge_pairing_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "edge/edge_pairing_qr.h"
#include "edge/window/edge_theme.h"
#include "ui/localization.h"
#include "ui/widgets/boxed_notice.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// The label is returned without a parent, so the caller has to add it to a layout, which then
// gives it one.
QLabel* centredLine(const QString& objectName, const QFont& font, QRgb color)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    edge_theme::setTextColor(label, color);
    return label;
}

}  // namespace

EdgePairingCard::EdgePairingCard(QWidget* parent) : EdgeCard(QStringLiteral("edge_pairing_card"), parent)
{
    showCode_ = new QPushButton;
    showCode_->setObjectName(QStringLiteral("edge_pair_button"));
    showCode_->setProperty("variant", QStringLiteral("filled"));
    showCode_->setProperty("edgeRole", QStringLiteral("wide"));
    showCode_->setIcon(glyphIcon(glyphs::qrCode, colors::color(colors::white)));
    showCode_->setIconSize({22, 22});
    showCode_->setFont(edge_theme::brand(15));
    connect(showCode_, &QPushButton::clicked, this, &EdgePairingCard::issueRequested);
    // The order of the push_back calls matters: show() uses the value of shows_ as an index into
    // pages_, so the button is 0, the notice 1 and the invitation 2.
    pages_.push_back(showCode_);

    noAddress_ = edge_theme::notice(QStringLiteral("edge_pair_no_address"), glyphs::wifiOff);
    pages_.push_back(noAddress_);

    auto* invitation = new QWidget;
    invitation->setObjectName(QStringLiteral("edge_pair_invitation"));
    auto* column = new QVBoxLayout(invitation);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    scanHint_ = centredLine(QStringLiteral("edge_pair_hint"), edge_theme::body(15, 500), colors::ink);
    column->addWidget(scanHint_);
    auto* qrBox = new QFrame;
    qrBox->setProperty("edgeRole", QStringLiteral("qrBox"));
    auto* qrLayout = new QVBoxLayout(qrBox);
    qrLayout->setContentsMargins(1, 1, 1, 1);
    qr_ = new QLabel;
    qr_->setObjectName(QStringLiteral("edge_pair_qr"));
    // The same size as the picture drawn in show(), so the code fills the label without scaling or
    // cropping.
    qr_->setFixedSize(EdgePairingQr::kSize, EdgePairingQr::kSize);
    qrLayout->addWidget(qr_);
    column->addWidget(qrBox, 0, Qt::AlignHCenter);
    orCode_ = centredLine(QStringLiteral("edge_pair_or_code"), edge_theme::body(13), colors::muted);
    column->addWidget(orCode_);
    code_ = new QLabel;
    code_->setObjectName(QStringLiteral("edge_pair_code"));
    code_->setTextFormat(Qt::PlainText);
    code_->setAlignment(Qt::AlignCenter);
    // Keeps the characters of the code in the order they are typed, in a right-to-left window too.
    code_->setLayoutDirection(Qt::LeftToRight);
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont codeFont = edge_theme::brand(34, 600);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    code_->setFont(codeFont);
    column->addWidget(code_);
    expiry_ = centredLine(QStringLiteral("edge_pair_expiry"), edge_theme::body(13), colors::muted);
    column->addWidget(expiry_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    copy_ = new QPushButton;
    copy_->setObjectName(QStringLiteral("edge_pair_copy"));
    copy_->setProperty("variant", QStringLiteral("outlined"));
    copy_->setIconSize({18, 18});
    connect(copy_, &QPushButton::clicked, this, &EdgePairingCard::copyRequested);
    newCode_ = new QPushButton;
    newCode_->setObjectName(QStringLiteral("edge_pair_new"));
    newCode_->setProperty("variant", QStringLiteral("text"));
    // The same signal as the first button: asking for a first code and renewing one are a single
    // request to the receiver.
    connect(newCode_, &QPushButton::clicked, this, &EdgePairingCard::issueRequested);
    buttons->addWidget(copy_);
    buttons->addWidget(newCode_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    pages_.push_back(invitation);

    // One page shows at a time; hidden ones take no room, and wrapped texts
    // get the height they need.
    for (QWidget* page : pages_)
        content()->addWidget(page);
}

EdgePairingCard::~EdgePairingCard() = default;

// Sets the texts of all pages, hidden ones included, so a page is already in the current language
// when it appears.
void EdgePairingCard::show(const View& view)
{
    const auto l10n = l10nOf(this);
    setTitle(l10n.t(QStringLiteral("edge.pair_title")));
    showCode_->setText(l10n.t(QStringLiteral("edge.pair_button")));
    // Reuses the offline wording of the status chip and the address hint.
    noAddress_->setTexts(l10n.t(QStringLiteral("edge.offline")), l10n.t(QStringLiteral("edge.offline_hint")));
    scanHint_->setText(l10n.t(QStringLiteral("edge.pair_hint")));
    orCode_->setText(l10n.t(QStringLiteral("edge.pair_or_code")));
    expiry_->setText(l10n.t(QStringLiteral("edge.pair_expiry")));
    newCode_->setText(l10n.t(QStringLiteral("edge.pair_new")));
    copy_->setText(l10n.t(view.copied ? QStringLiteral("edge.pair_copied") : QStringLiteral("edge.pair_copy")));
    copy_->setIcon(glyphIcon(view.copied ? glyphs::check : glyphs::contentCopy, colors::color(colors::ink)));

    // No invitation without its payload: a QR with an empty host would send
    // a tablet nowhere.
    shows_ = view.payload ? view.shows : (view.shows == Shows::invitation ? Shows::noAddress : view.shows);
    // The payload can be dereferenced here because the line above lets invitation through only
    // when there is one.
    if (shows_ == Shows::invitation) {
        const QString data = view.payload->encode();
        // One drawing object is made for the first invitation and then given new data, so it lives
        // on while other pages show.
        if (drawing_)
            drawing_->setData(data);
        else
            drawing_ = std::make_unique<EdgePairingQr>(data, EdgePairingQr::kSize);
        qr_->setPixmap(QPixmap::fromImage(drawing_->image()));
        // The text comes from the same payload as the picture, so the typed code and the scanned
        // one agree.
        code_->setText(view.payload->code);
    }
    // Exactly one page is visible as long as shows_ lies within pages_. A page added to one of
    // Shows and pages_ must be added to the other at the same position.
    for (std::size_t index = 0; index < pages_.size(); ++index)
        pages_[index]->setVisible(index == static_cast<std::size_t>(shows_));
}

// A null image until the first invitation has been shown. After that it gives the last one drawn,
// even while the notice or the button is on screen.
QImage EdgePairingCard::qrImage() const
{
    return drawing_ ? drawing_->image() : QImage();
}

}  // namespace tillora
