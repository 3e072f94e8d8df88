/*
 * Turns taps and keyboard input into a typed price. Grid keys arrive through the `pressed` signal
 * and physical keys through keyPressEvent; both end in PriceKeypadSheet::press, which edits the
 * PriceKeypadBuffer and then calls redraw. The buffer is the only state: redraw derives the big
 * text, the formatted amount and whether "Done" is enabled from it, so a new way of editing the
 * buffer has to redraw too. commit reads the same value and ends the sheet with it.
 */
#include "ui/pos/price_keypad.h"

#include <cmath>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kGridMaxWidth = 340;
constexpr int kKeyHeight = 56;
constexpr int kGap = 8;

// One key of the grid; its ground darkens while pressed.
class PriceKey : public QAbstractButton {
public:
    PriceKey(QString label, char16_t glyph, bool danger, int height, QWidget* parent)
        : QAbstractButton(parent), glyph_(glyph), danger_(danger), height_(height)
    {
        setText(std::move(label));
        // A key that took the focus on a click would get the keyboard before the sheet does and
        // treat Space as another press.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {64, height_}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.4);
        const QColor ink = colors::color(danger_ ? colors::onErrorContainer : colors::ink);
        QColor ground = colors::color(danger_ ? colors::errorContainer : colors::surfaceContainer);
        if (isDown())
            ground = ground.darker(112);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        // A glyph of 0 means there is none, and the key draws its text instead.
        if (glyph_) {
            QFont icons(iconFontFamily());
            icons.setPixelSize(24);
            painter.setFont(icons);
            painter.setPen(ink);
            painter.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph_)));
            return;
        }
        painter.setPen(ink);
        painter.setFont(TilloraType::brand(22, {.weight = 600}).font(font()));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    char16_t glyph_;
    bool danger_;
    int height_;
};

}  // namespace

// ---- PriceKeypadBuffer ----

PriceKeypadBuffer::PriceKeypadBuffer(QString opening, int precision) : text_(std::move(opening)), precision_(precision)
{
}

// Precision only decides whether a point is accepted; it does not limit the decimals. With
// precision 2, "1.2345" can still be typed, while with precision 0 the point is dropped. Refused
// characters leave the buffer as it was, fresh or not.
void PriceKeypadBuffer::append(QChar character)
{
    const bool point = character == QLatin1Char('.');
    if (point && precision_ <= 0)
        return;
    if (!point && !character.isDigit())
        return;
    // Over a fresh "12.50", a 7 gives "7" and a point gives "0.". This comes before the check for
    // a second point, since the point in the opening text is about to go.
    if (fresh_) {
        text_ = point ? QStringLiteral("0.") : QString(character);
        fresh_ = false;
        return;
    }
    if (point && text_.contains(QLatin1Char('.')))
        return;
    // A leading point gets its zero here as well, after a clear. Leading zeros are kept: "0" and
    // then 5 give "05", which value() reads as 5.
    text_ += point && text_.isEmpty() ? QStringLiteral("0.") : QString(character);
}

void PriceKeypadBuffer::backspace()
{
    if (fresh_) {
        text_.clear();
        fresh_ = false;
        return;
    }
    // On an empty text this does nothing.
    text_.chop(1);
}

void PriceKeypadBuffer::clear()
{
    text_.clear();
    fresh_ = false;
}

std::optional<double> PriceKeypadBuffer::value() const
{
    QString text = text_;
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // A run of digits too long for a double has no value to hand back.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// ---- PriceKeyGrid ----

PriceKeyGrid::PriceKeyGrid(bool withPoint, const AppLocalizations& l10n, QWidget* parent)
    : PriceKeyGrid(withPoint ? QStringList{QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("."),
                                           QStringLiteral("backspace")}
                             : QStringList{QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("backspace")},
                   kKeyHeight, l10n, parent)
{
}

PriceKeyGrid::PriceKeyGrid(const QStringList& lastRow, int keyHeight, const AppLocalizations& l10n, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("price_key_grid"));
    // Number pads read the same in every language.
    setLayoutDirection(Qt::LeftToRight);
    setMaximumWidth(kGridMaxWidth);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kGap);
    QHBoxLayout* row = nullptr;
    // Each row shares its own width among its keys.
    const auto add = [&](const QString& key, const QString& label, char16_t glyph, bool danger) {
        auto* button = new PriceKey(label, glyph, danger, keyHeight, this);
        button->setObjectName(QStringLiteral("price_key_") + key);
        connect(button, &QAbstractButton::clicked, this, [this, key] { emit pressed(key); });
        // Equal stretch makes the keys of one row equally wide, whatever their number: at 340
        // wide, three keys get (340 - 16) / 3 = 108 each and four get (340 - 24) / 4 = 79.
        row->addWidget(button, 1);
        return button;
    };
    for (int n = 1; n <= 9; ++n) {
        // True at 1, 4 and 7. `add` puts the key into whatever `row` points at, so the new row has
        // to be in place before the call.
        if ((n - 1) % 3 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(kGap);
            rows->addLayout(row);
        }
        add(QString::number(n), QString::number(n), 0, false);
    }
    row = new QHBoxLayout;
    row->setSpacing(kGap);
    rows->addLayout(row);
    for (const QString& key : lastRow) {
        if (key == QLatin1String("C"))
            add(key, key, 0, true)->setToolTip(l10n.t(QStringLiteral("Clear")));
        else if (key == QLatin1String("backspace"))
            add(key, {}, glyphs::backspace, true)->setToolTip(l10n.t(QStringLiteral("Backspace")));
        else
            add(key, key, 0, false);
    }
}

QAbstractButton* PriceKeyGrid::key(const QString& key) const
{
    // Relies on the object names set in the constructor. The keys are direct children although
    // they sit in nested layouts, because a layout is never a widget's parent.
    return findChild<QAbstractButton*>(QStringLiteral("price_key_") + key, Qt::FindDirectChildrenOnly);
}

// ---- PriceKeypadSheet ----

PriceKeypadSheet::PriceKeypadSheet(double initialAmount, int precision, Format formatMoney, Format plainNumber,
                                   const AppLocalizations& l10n, QWidget* parent)
    : Overlay<double>(parent),
      buffer_(plainNumber(initialAmount), precision),
      precision_(precision),
      formatMoney_(std::move(formatMoney)),
      shown_(new QLabel),
      money_(new QLabel),
      grid_(new PriceKeyGrid(precision > 0, l10n)),
      done_(new QPushButton)
{
    // plainNumber is needed just once, for the buffer's opening text; formatMoney is kept because
    // redraw calls it after each edit.
    setObjectName(QStringLiteral("price_keypad"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(0);

    auto* title = new QLabel(l10n.t(QStringLiteral("Custom price")));
    title->setObjectName(QStringLiteral("price_keypad_title"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 14, .weight = 600}).applyTo(title);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    shown_->setObjectName(QStringLiteral("keypad-buffer"));
    shown_->setTextFormat(Qt::PlainText);
    shown_->setLayoutDirection(Qt::LeftToRight);
    shown_->setAlignment(Qt::AlignCenter);
    column->addWidget(shown_, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    money_->setObjectName(QStringLiteral("price_keypad_money"));
    money_->setTextFormat(Qt::PlainText);
    money_->setLayoutDirection(Qt::LeftToRight);
    money_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(money_);
    column->addWidget(money_, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    // The keys and "Done" share one column, 340 wide.
    auto* keys = new QWidget;
    keys->setFixedWidth(kGridMaxWidth);
    auto* keysColumn = new QVBoxLayout(keys);
    keysColumn->setContentsMargins(0, 0, 0, 0);
    keysColumn->setSpacing(16);
    connect(grid_, &PriceKeyGrid::pressed, this, &PriceKeypadSheet::press);
    keysColumn->addWidget(grid_);
    done_->setObjectName(QStringLiteral("price_keypad_done"));
    done_->setText(l10n.t(QStringLiteral("Done")));
    done_->setFocusPolicy(Qt::NoFocus);
    done_->setCursor(Qt::PointingHandCursor);
    done_->setMinimumHeight(48);
    connect(done_, &QPushButton::clicked, this, &PriceKeypadSheet::commit);
    keysColumn->addWidget(done_);
    column->addWidget(keys, 0, Qt::AlignHCenter);
    // Shows the opening amount; without it both labels would stay blank until the first key.
    redraw();
}

// Takes the names PriceKeyGrid reports. A longer name other than "backspace", such as "00",
// changes nothing; single characters are filtered by append.
void PriceKeypadSheet::press(const QString& key)
{
    if (key == QLatin1String("C"))
        buffer_.clear();
    else if (key == QLatin1String("backspace"))
        buffer_.backspace();
    else if (key.size() == 1)
        buffer_.append(key.at(0));
    redraw();
}

// Enter gets here even while "Done" is disabled, so the value is checked again; without one the
// sheet stays open.
void PriceKeypadSheet::commit()
{
    if (const std::optional<double> value = buffer_.value())
        accept(*value);
}

void PriceKeypadSheet::redraw()
{
    // The "0" shown for an empty buffer is only a placeholder in a paler role: there is no value
    // and "Done" is off. A typed "0" is drawn in ink and can be committed.
    const bool empty = buffer_.text().isEmpty();
    shown_->setText(empty ? QStringLiteral("0") : buffer_.text());
    // While fresh the opening amount sits on a selection's ground: the next
    // key replaces it.
    shown_->setStyleSheet(
        QStringLiteral("QLabel { font-family: \"%1\"; font-size: 40px; font-weight: 700; color: %2;"
                       " border-radius: 8px; padding: 2px 10px; background: %3; }")
            .arg(TilloraType::brand(40).family, empty ? colors::color(colors::unselectedControl).name()
                                                      : colors::color(colors::ink).name(),
                 buffer_.isFresh() ? colors::withAlpha(colors::inversePrimary, 0.45).name(QColor::HexArgb)
                                   : QStringLiteral("transparent")));
    const std::optional<double> value = buffer_.value();
    // The blank keeps the label one line high, so the keys below do not shift when the value goes.
    money_->setText(value ? formatMoney_(*value) : QStringLiteral(" "));
    done_->setEnabled(value.has_value());
}

void PriceKeypadSheet::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    const bool repeat = event->isAutoRepeat();
    // Repeats are accepted but not acted on: holding Backspace removes one character, and an Enter
    // still held down from before cannot commit the sheet.
    const auto take = [&](const std::function<void()>& action) {
        event->accept();
        if (!repeat)
            action();
    };
    if (key == Qt::Key_Escape)
        return take([this] { dismiss(); });
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return take([this] { commit(); });
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return take([this] { press(QStringLiteral("backspace")); });
    // Number pad keys are read by key code, whatever text they carry: Key_7 - Key_0 is 7, which
    // gives "7".
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return take([this, key] { press(QString(QChar(u'0' + (key - Qt::Key_0)))); });
    if (keypad && (key == Qt::Key_Period || key == Qt::Key_Comma))
        return take([this] { press(QStringLiteral(".")); });
    // The main keys are read by the text they produce, so layouts that need Shift for digits work.
    // A comma counts as a point here as on the number pad, and with precision 0 append drops both.
    const QString typed = event->text();
    if (typed.size() == 1) {
        const QChar c = typed.at(0);
        if (c >= u'0' && c <= u'9')
            return take([this, c] { press(QString(c)); });
        if (c == u'.' || c == u',')
            return take([this] { press(QStringLiteral(".")); });
    }
    // Lets keys the sheet has no use for travel on to its parent.
    event->ignore();
}

void PriceKeypadSheet::showEvent(QShowEvent* event)
{
    Overlay<double>::showEvent(event);
    // Key events go to the focused widget, so the sheet asks for the focus whenever it is shown.
    setFocus(Qt::OtherFocusReason);
}

QSize PriceKeypadSheet::sizeHint() const
{
    // 48 is the column's left and right margins, 24 each.
    return QSize(kGridMaxWidth + 48, QWidget::sizeHint().height());
}

}  // namespace tillora
