/*
 * Lays a payment form into a given dialog and switches its texts, its busy look and its error
 * lines. The constructor places the title, the due line and the action row, but the amount, method
 * and notes blocks and the general error label stay without a parent until the dialog puts them
 * into column(). No text is set there, so retranslate() has to run before the form is shown. It
 * also stores submitLabel_, which setBusy() takes off the button for the ring and later puts back.
 * paymentAmountProblem() stands apart from the form and returns an English text for the caller to
 * translate.
 */
#include "ui/admin/payment_form.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/admin/form_number.h"
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

// Without the margins: the scrolled part is fixed at 380 + 2 * 24 = 428 wide.
constexpr int kColumnWidth = 380;
constexpr int kSide = 24;
constexpr QRgb kDueRed = 0xFFB42A2A;

// A scroll area as tall as what it holds: the host keeps the dialog inside
// the window, and only then does the content scroll.
class FittingScrollArea : public QScrollArea {
public:
    // QScrollArea caps its own hint at a size taken from the font, so a long form would open short
    // and scroll even in a tall window.
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

// The explicit hide() outlasts being placed in a layout, so the line stays out of sight when the
// dialog is shown, and while hidden it takes no room in its block.
QLabel* redText(const QString& name, double size)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // the cloud's words
    label->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::error), .size = size}).applyTo(label);
    label->hide();
    return label;
}

}  // namespace

QLabel* formCaption()
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    TilloraType::brand(13, {.color = colors::color(colors::muted), .weight = 500}).applyTo(label);
    return label;
}

// Adding a part to the layout makes the block its parent, so the block owns its parts from here
// on.
QWidget* formBlock(std::initializer_list<QWidget*> parts)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget* part : parts)
        layout->addWidget(part);
    return widget;
}

// With 50 due, "50" passes, "60" is more than the amount due and "0" is no valid amount; the upper
// bound is tested last.
std::optional<QString> paymentAmountProblem(const QString& amount, double due)
{
    const std::optional<Json> number = readFormNumber(amount);
    if (!number || number->get<double>() <= 0)
        return QStringLiteral("Enter a valid amount");
    if (due > 0 && number->get<double>() > due)
        return QStringLiteral("More than the amount due");
    return std::nullopt;
}

QString optionalCaption(const AppLocalizations& l10n, const char* label)
{
    return l10n.t(QString::fromLatin1(label)) + QStringLiteral(" (") + l10n.t(QStringLiteral("optional"))
           + QStringLiteral(")");
}

PaymentForm::PaymentForm(QWidget* dialog, const QString& name)
    : column_(nullptr),
      title_(new QLabel),
      due_(new QLabel),
      amountBlock_(nullptr),
      amountCaption_(formCaption()),
      amount_(new QLineEdit),
      amountError_(redText(name + QStringLiteral("_amount_error"), 13)),
      methodBlock_(nullptr),
      methodCaption_(formCaption()),
      method_(new QComboBox),
      notesBlock_(nullptr),
      notesCaption_(formCaption()),
      notes_(new QLineEdit),
      generalError_(redText(name + QStringLiteral("_error"), 14)),
      cancel_(new QPushButton),
      submit_(new QPushButton),
      submitRing_(new ProgressRing(Qt::white, 18, 2.2))
{
    // The column's own width: the scroll area alone would let the host narrow it.
    dialog->setMinimumWidth(kColumnWidth + 2 * kSide);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new FittingScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inside = new QWidget;
    inside->setFixedWidth(kColumnWidth + 2 * kSide);
    column_ = new QVBoxLayout(inside);
    column_->setContentsMargins(kSide, 22, kSide, 8);
    column_->setSpacing(12);
    scroll->setWidget(inside);
    outer->addWidget(scroll, 1);

    title_->setObjectName(name + QStringLiteral("_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    column_->addWidget(title_);
    due_->setObjectName(name + QStringLiteral("_due"));
    due_->setTextFormat(Qt::RichText);
    column_->addWidget(due_);

    amount_->setObjectName(name + QStringLiteral("_amount"));
    // The field's own direction keeps AlignLeft on the left edge in a right-to-left dialog too,
    // where Qt would otherwise mirror it.
    amount_->setLayoutDirection(Qt::LeftToRight);
    amount_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountBlock_ = formBlock({amountCaption_, amount_, amountError_});

    method_->setObjectName(name + QStringLiteral("_method"));
    // The code travels as item data, so it doesn't change with the language. Qt selects the first
    // item added to an empty box, hence Cash.
    for (const PaymentMethod& method : kPaymentMethods)
        method_->addItem(QString::fromLatin1(method.label), QString::fromLatin1(method.code));
    methodBlock_ = formBlock({methodCaption_, method_});

    notes_->setObjectName(name + QStringLiteral("_notes"));
    notesBlock_ = formBlock({notesCaption_, notes_});

    // The actions, outside the scrolling part.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(kSide, 8, kSide, 18);
    actions->addStretch(1);
    cancel_->setObjectName(name + QStringLiteral("_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setProperty("tone", QStringLiteral("ink"));
    submit_->setObjectName(name + QStringLiteral("_submit"));
    // The ring stands in the label's place; the button measures its own text.
    auto* submitRow = new QHBoxLayout(submit_);
    submitRow->setContentsMargins(0, 0, 0, 0);
    submitRing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    submitRing_->hide();
    submitRow->addWidget(submitRing_, 0, Qt::AlignCenter);
    actions->addWidget(cancel_);
    actions->addWidget(submit_);
    outer->addLayout(actions);
}

// The due line is markup, so label and money are escaped first. Its three values go in through one
// arg() call, which doesn't look for placeholders in what it has just inserted.
void PaymentForm::retranslate(const AppLocalizations& l10n, const QString& dueMoney)
{
    title_->setText(l10n.t(QStringLiteral("Record payment")));
    const QString red = QColor::fromRgba(kDueRed).name();
    // The amount reads left to right inside a line of either direction.
    due_->setText(QStringLiteral("<span style=\"color:%1\">%2</span><b style=\"color:%1\">%3</b>")
                      .arg(red, (l10n.t(QStringLiteral("Due")) + QStringLiteral(": ")).toHtmlEscaped(),
                           dueMoney.isEmpty() ? QString() : QChar(0x2066) + dueMoney.toHtmlEscaped() + QChar(0x2069)));
    amountCaption_->setText(l10n.t(QStringLiteral("Amount")));
    amount_->setAccessibleName(amountCaption_->text());
    methodCaption_->setText(l10n.t(QStringLiteral("Payment method")));
    // Relies on the items standing in the order of kPaymentMethods, one for each entry; data and
    // selection stay as they are.
    for (int i = 0; i < method_->count(); ++i)
        method_->setItemText(i, l10n.t(QString::fromLatin1(kPaymentMethods[i].label)));
    notesCaption_->setText(optionalCaption(l10n, "Notes"));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    submitLabel_ = l10n.t(QStringLiteral("Record payment"));
    submit_->setAccessibleName(submitLabel_);
    // isVisibleTo() also answers before the dialog is on screen. While busy, the new label waits
    // in submitLabel_ for setBusy(false).
    if (!submitRing_->isVisibleTo(submit_))
        submit_->setText(submitLabel_);
}

void PaymentForm::setBusy(bool busy)
{
    // Ending the busy state enables all five, whatever the dialog had disabled before.
    for (QWidget* input : std::initializer_list<QWidget*>{amount_, method_, notes_, cancel_, submit_})
        input->setEnabled(!busy);
    // As wide with the ring as with the label; after the new look, whose
    // polish sets the style sheet's minimum width again.
    const int width = std::max(submit_->width(), submit_->sizeHint().width());
    showBusyLook(submit_, busy);
    if (busy)
        submit_->setMinimumWidth(width);
    submit_->setText(busy ? QString() : submitLabel_);
    submitRing_->setVisible(busy);
}

void PaymentForm::showAmountError(const std::optional<QString>& text)
{
    amountError_->setText(text.value_or(QString()));
    amountError_->setVisible(text.has_value());
}

// Needs generalErrorLabel() placed first: a QLabel shown without a parent opens as a window of its
// own.
void PaymentForm::showGeneralError(const std::optional<QString>& text)
{
    generalError_->setText(text.value_or(QString()));
    generalError_->setVisible(text.has_value());
}

// isHidden() looks at the label's own flag, so the answer holds even while the dialog itself isn't
// shown.
QString PaymentForm::amountError() const
{
    return amountError_->isHidden() ? QString() : amountError_->text();
}

QString PaymentForm::generalError() const
{
    return generalError_->isHidden() ? QString() : generalError_->text();
}

void PaymentForm::focusAmountSoon()
{
    // Runs on a later turn of the event loop. With amount_ as its context, the call is dropped if
    // the field goes first.
    QTimer::singleShot(0, amount_, [input = QPointer<QLineEdit>(amount_)] {
        if (input)
            input->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace tillora
