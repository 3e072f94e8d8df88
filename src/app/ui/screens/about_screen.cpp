/*
 * Builds a centred column of symbol, wordmark, tagline, a card of label and value rows, and a
 * footer. The constructor makes the parts that stay; rebuild fills the texts and the card, and
 * runs once at construction and again when the restaurant code or the language changes. It first
 * writes the row data into rows_, then throws the card's old widgets away and makes new ones from
 * that data. The values are painted by a small widget of their own that breaks and cuts the text
 * itself. A row with something to copy gets a button that leads to copyPath.
 */
#include "ui/screens/about_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "assets/asset_path.h"
#include "data/app_version.h"
#include "data/diagnostics.h"
#include "data/tenant_store.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_column.h"
#include "ui/widgets/path_copy.h"

namespace tillora {

namespace {

constexpr int kColumnWidth = 520;

// A value of the about card: always left to right, at the row's end, at most
// two lines, the second cut with an ellipsis.
class RowValue : public QWidget {
public:
    explicit RowValue(QString text, QWidget* parent = nullptr) : QWidget(parent), text_(std::move(text))
    {
        setObjectName(QStringLiteral("about_row_value"));
        // Kept as a member because measuring and painting must use the same font; otherwise the
        // lines would break differently from the height reserved for them.
        font_ = TilloraType::text({.size = 13}).font();
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The tooltip holds the whole text, since the painted one may be cut.
        setToolTip(text_);
    }

    const QString& text() const { return text_; }

    // The height depends on the width, so the hint measures at the present width, but at no less
    // than the 200 it asks for.
    QSize sizeHint() const override { return {200, heightFor(qMax(width(), 200))}; }
    QSize minimumSizeHint() const override { return {80, heightFor(80)}; }
    // Lets the row's layout ask for a height that fits the width it gives: a long path in a narrow
    // window then gets room for its second line.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(colors::color(colors::muted));
        // The same line breaking as in heightFor, so what is painted matches what was measured.
        const std::vector<QString> lines = linesFor(width());
        const QFontMetricsF metrics(font_);
        painter.setFont(font_);
        // End of the row: right in a left-to-right page, left in a right-to-left one.
        const bool rtlPage = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
        // Centres the lines in the height: two lines of 15 in a height of 40 start at 5. When the
        // text is taller than the widget it starts at the top instead of above it.
        double y = qMax(0.0, (height() - metrics.height() * double(lines.size())) / 2);
        for (const QString& line : lines) {
            QRectF box(0, y, width(), metrics.height());
            painter.drawText(box, (rtlPage ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, line);
            y += metrics.height();
        }
    }

private:
    int heightFor(int width) const
    {
        // Rounded up, so that a fraction of a pixel isn't cut from the last line: two lines of
        // 15.6 need 32.
        return qCeil(QFontMetricsF(font_).height() * double(linesFor(width).size()));
    }

    // Breaks the text for a width into one or two strings. Qt's layout finds where the first line
    // ends; the second is the remaining text, shortened with an ellipsis if it doesn't fit.
    std::vector<QString> linesFor(int width) const
    {
        QTextOption option(Qt::AlignLeft);
        option.setTextDirection(Qt::LeftToRight);
        // A path may have no space to break at, so a break inside a word is allowed where no word
        // boundary fits.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTextLayout layout(text_, font_);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<QString> lines;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // A widget that has no width yet is measured as if it were 1 wide.
            line.setLineWidth(qMax(1, width));
            // One line is already stored, so this is the second. Leaving the loop here is what
            // holds the value to two lines.
            if (lines.size() == 1) {
                // The second line takes the rest of the text, cut to fit.
                const QString rest = text_.mid(line.textStart());
                lines.push_back(QFontMetricsF(font_).elidedText(rest, Qt::ElideRight, qMax(1, width)));
                break;
            }
            lines.push_back(text_.mid(line.textStart(), line.textLength()));
        }
        // Closes the beginLayout above; both ways out of the loop come through here.
        layout.endLayout();
        // The callers multiply by the number of lines, so an empty text still counts as one line
        // and the row keeps its height.
        if (lines.empty())
            lines.push_back(QString());
        return lines;
    }

    QString text_;
    QFont font_;
};

QLabel* rowLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("about_row_label"));
    TilloraType::brand(14, {.color = colors::color(colors::ink), .weight = 500}).applyTo(label);
    return label;
}

}  // namespace

// The container is held by reference and must outlive the screen. The tagline and footer labels
// are made up front and get their parent when the column takes them in.
AboutScreen::AboutScreen(state::Container& container, QWidget* parent)
    : QWidget(parent), container_(container), card_(nullptr), tagline_(new QLabel), footer_(new QLabel)
{
    setObjectName(QStringLiteral("about_screen"));
    QVBoxLayout* column = scrollingPageColumn(this, kColumnWidth, QMargins(24, 40, 24, 32), QStringLiteral("about_column"));

    auto* symbol = new QSvgWidget(assetPath(QStringLiteral("tillora-symbol.svg")));
    symbol->setObjectName(QStringLiteral("about_symbol"));
    symbol->setFixedSize(72, 72);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    // The wordmark reads left to right in either language.
    auto* wordmark = new QLabel;
    wordmark->setObjectName(QStringLiteral("about_wordmark"));
    wordmark->setLayoutDirection(Qt::LeftToRight);
    // Two weights in one label need rich text, and the brand font's family is written into the
    // markup so that both parts use it.
    wordmark->setTextFormat(Qt::RichText);
    const QString family = TilloraType::brand(26).font().family();
    wordmark->setText(QStringLiteral("<span style=\"font-family:'%1'; font-size:26px; color:#0E1030;\">"
                                     "<span style=\"font-weight:700;\">Tilo</span>"
                                     "<span style=\"font-weight:400;\">POS</span></span>")
                          .arg(family));
    wordmark->setAlignment(Qt::AlignCenter);
    column->addWidget(wordmark);
    column->addSpacing(6);

    tagline_->setObjectName(QStringLiteral("about_tagline"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(tagline_);
    tagline_->setAlignment(Qt::AlignCenter);
    tagline_->setWordWrap(true);
    column->addWidget(tagline_);
    column->addSpacing(24);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("about_card"));
    card->setProperty("tilloraRole", "card");
    card_ = new QVBoxLayout(card);
    card_->setContentsMargins(20, 6, 20, 6);
    card_->setSpacing(0);
    column->addWidget(card);
    column->addSpacing(20);

    footer_->setObjectName(QStringLiteral("about_footer"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(footer_);
    footer_->setAlignment(Qt::AlignCenter);
    column->addWidget(footer_);
    column->addStretch();

    // The subscription is kept in tenant_. The callback holds a QPointer, so a call that comes
    // after the screen is gone does nothing.
    tenant_ = container_.listen(tenantSlugProvider, [self = QPointer<AboutScreen>(this)](const auto&, const auto&) {
        if (self)
            self->rebuild();
    });
    // Fills the tagline, the footer and the card, which the code above leaves empty.
    rebuild();
}

// Qt sends LocaleChange when the widget's locale changes, its own or one taken over from a parent;
// the texts don't follow by themselves.
void AboutScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        rebuild();
}

void AboutScreen::rebuild()
{
    const AppLocalizations l10n = l10nOf(this);
    tagline_->setText(l10n.t(QStringLiteral("Restaurant point of sale by Corvath")));
    // The maker's notice reads the same in both languages.
    footer_->setText(QStringLiteral("© 2026 Corvath"));

    // Labels stay in English in rows_ and are translated when the widgets are made. Values are
    // shown as they stand, so "Not available" is translated right here.
    rows_.clear();
    rows_.push_back({QStringLiteral("Version"), appVersion(), std::nullopt, false});
    const std::optional<QString> code = container_.read(tenantSlugProvider);
    // An empty code is treated like no code, and the row is left out.
    if (code && !code->isEmpty())
        rows_.push_back({QStringLiteral("Restaurant"), *code, std::nullopt, false});
    // The path is both the value and the copy text; without a path there is nothing to copy and so
    // no button. Either branch ends the list, which is why both mark their row as the last.
    const std::optional<QString> logPath = Diagnostics::logPath();
    if (logPath)
        rows_.push_back({QStringLiteral("Diagnostics log"), *logPath, *logPath, true});
    else
        rows_.push_back({QStringLiteral("Diagnostics log"), l10n.t(QStringLiteral("Not available")), std::nullopt, true});

    // takeAt hands over the layout item but doesn't delete its widget, so both are disposed of
    // here. deleteLater lets a widget finish an event it may still be handling. An empty layout
    // gives null and ends the loop.
    while (QLayoutItem* item = card_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const Row& row : rows_) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("about_row"));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 14, 0, 14);
        layout->setSpacing(12);
        layout->addWidget(rowLabel(l10n.t(row.label)), 0, Qt::AlignVCenter);
        // The stretch of 1 gives the value all the width the label and the button leave, so it is
        // cut as late as possible.
        layout->addWidget(new RowValue(row.value), 1, Qt::AlignVCenter);
        if (row.copyValue) {
            auto* copy = new QToolButton;
            copy->setObjectName(QStringLiteral("about_copy_path"));
            copy->setAutoRaise(true);
            copy->setIcon(glyphIcon(glyphs::contentCopy, colors::color(colors::muted)));
            copy->setIconSize(QSize(18, 18));
            copy->setFixedSize(32, 32);
            copy->setCursor(Qt::PointingHandCursor);
            copy->setToolTip(l10n.t(QStringLiteral("Copy path")));
            // The button has an icon and no text, so a screen reader needs a name for it.
            copy->setAccessibleName(copy->toolTip());
            // A copy for the click handler: row refers into rows_, which the next rebuild clears.
            const QString path = *row.copyValue;
            connect(copy, &QToolButton::clicked, this, [this, path] { copyPath(path); });
            layout->addWidget(copy, 0, Qt::AlignVCenter);
        }
        card_->addWidget(line);
        // Dividers stand between rows, with none under the last one.
        if (!row.last) {
            auto* divider = new QFrame;
            divider->setProperty("tilloraRole", "divider");
            card_->addWidget(divider);
        }
    }
}

void AboutScreen::copyPath(const QString& path)
{
    copyPathWithNotice(this, path, NoticeTone::plain);
}

}  // namespace tillora
