/*
 * Builds the card of one purchase entirely in the constructor: title and totals, status chips, a
 * line of facts and, where there is something to put in it, a row with the amount due and the
 * payment button. The JSON is read once and the card does not update itself, so a changed
 * purchase, right or language needs a new card. Object names start with "transaction.<id>", which
 * ties each part to its purchase. The caller's pay function is kept by the button and runs on its
 * click.
 */
#include "ui/admin/suppliers/transaction_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/suppliers/supplier_money.h"
#include "ui/admin/status_pill.h"
#include "ui/admin/suppliers/supplier_status.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora::suppliers {

namespace {

// Left to right inside a line of either direction.
QString leftToRight(const QString& text)
{
    // U+202A opens the left-to-right run and U+202C closes it. Empty text gets no marks, so it
    // stays empty.
    return text.isEmpty() ? text : QChar(0x202A) + text + QChar(0x202C);
}

QLabel* label(const QString& name, const QString& text, const TextStyle& style)
{
    // Made without a parent; the card takes ownership when the label's layout is installed in it.
    auto* shown = new QLabel(text);
    shown->setObjectName(name);
    // Texts from the data are shown as they are; by default QLabel would render anything that
    // looks like markup.
    shown->setTextFormat(Qt::PlainText);
    style.applyTo(shown);
    return shown;
}

}  // namespace

TransactionCard::TransactionCard(const Json& transaction, bool mayRecordPayments, std::function<void()> pay,
                                 QWidget* parent)
    : QFrame(parent)
{
    const AppLocalizations l10n = l10nOf(parent ? parent : this);
    const QString id = shownText(jsonMember(transaction, "id"));
    const QString name = QStringLiteral("transaction.") + id;
    setObjectName(name);
    setProperty("tilloraRole", QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);

    // 1. Reference and total.
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    const QString reference = shownText(jsonMember(transaction, "reference_number"));
    // A purchase without a reference is titled by its id: id 42 reads "#42".
    QLabel* title = label(name + QStringLiteral(".title"), leftToRight(reference.isEmpty() ? u'#' + id : reference),
                          TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}));
    // At the start edge of the card whatever the text's own direction.
    title->setAlignment((l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop);
    top->addWidget(title, 1, Qt::AlignTop);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(2);
    const Json& total = jsonMember(transaction, "total");
    QLabel* totalLabel = label(name + QStringLiteral(".total"), leftToRight(_fmtMoney(total)),
                               TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}));
    totalLabel->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    totals->addWidget(totalLabel);
    // The second line exists only when _fmtConverted returns text; otherwise the total stands
    // alone, with no blank label below it.
    if (const QString converted = _fmtConverted(total); !converted.isEmpty()) {
        QLabel* second = label(name + QStringLiteral(".converted"), leftToRight(converted),
                               TilloraType::text({.color = colors::color(colors::muted), .size = 12}));
        second->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        totals->addWidget(second);
    }
    top->addLayout(totals);
    layout->addLayout(top);

    // 2. The two statuses.
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    TiloStatusChip* receiving = receivingChip(jsonMember(transaction, "status"));
    receiving->setObjectName(name + QStringLiteral(".status"));
    TiloStatusChip* payment = paymentChip(jsonMember(transaction, "payment_status"));
    payment->setObjectName(name + QStringLiteral(".payment_status"));
    chips->addWidget(receiving);
    chips->addWidget(payment);
    // Takes the spare width, so the chips keep their own size at the start edge.
    chips->addStretch(1);
    layout->addLayout(chips);

    // 3. The facts.
    QStringList facts;
    if (const QString expected = shownText(jsonMember(transaction, "expected_at")); !expected.isEmpty())
        facts << l10n.t(QStringLiteral("Expected")) + QStringLiteral(": ") + leftToRight(expected);
    if (const QString created = shownText(jsonMember(transaction, "created_at")); !created.isEmpty())
        facts << leftToRight(created);
    if (const QString branch = shownText(jsonMember(jsonMember(transaction, "branch"), "name")); !branch.isEmpty())
        facts << branch;
    // Only facts that are present were added, so no separator is left dangling: a branch alone
    // reads as just its name, and with no facts there is no line.
    if (!facts.isEmpty()) {
        QLabel* line = label(name + QStringLiteral(".facts"), facts.join(QStringLiteral(" · ")),
                             TilloraType::text({.color = colors::color(colors::muted), .size = 13}));
        line->setWordWrap(true);
        layout->addWidget(line);
    }

    // 4. What is due, and the payment.
    const Json& due = jsonMember(transaction, "due");
    const bool owing = _amountOf(due) > 0;
    // With nothing owed and no right to record payments the row would be empty. No button is made
    // on this path, and pay_ is not assigned.
    if (!owing && !mayRecordPayments)
        return;
    auto* action = new QHBoxLayout;
    action->setSpacing(8);
    if (owing) {
        const QColor red = QColor::fromRgba(kStatusRed);
        auto* dueLine = new QLabel;
        dueLine->setObjectName(name + QStringLiteral(".due"));
        // Rich text lets one label hold a plain caption and a bold amount. The caption and the
        // amount are therefore escaped before they go into the markup.
        dueLine->setTextFormat(Qt::RichText);
        // The three-argument arg() fills all places in one pass, so a "%1" inside a translated
        // caption is not replaced in turn.
        dueLine->setText(QStringLiteral("<span style='color:%1'>%2: </span><b style='color:%1'>%3</b>")
                             .arg(red.name(), l10n.t(QStringLiteral("Due")).toHtmlEscaped(),
                                  leftToRight(_fmtMoney(due)).toHtmlEscaped()));
        TilloraType::text({.size = 14}).applyTo(dueLine);
        action->addWidget(dueLine);
    }
    // Pushes the button to the end edge, with or without a due line before it.
    action->addStretch(1);
    if (mayRecordPayments) {
        // Separate from owing: a purchase can have an amount due and still take no payment. The
        // button is then shown disabled, so that its tooltip can say why.
        const bool payable = _payable(transaction);
        pay_ = new QPushButton(l10n.t(QStringLiteral("Record payment")));
        pay_->setObjectName(name + QStringLiteral(".pay"));
        pay_->setProperty("variant", QStringLiteral("text"));
        pay_->setIcon(glyphIcon(glyphs::payments, payable ? colors::color(colors::primary) : colors::color(colors::muted)));
        pay_->setIconSize(QSize(18, 18));
        pay_->setEnabled(payable);
        // If _payable refuses a purchase with 50 due, the tooltip names the draft and cancelled
        // rule; if it refuses one with 0 due, it says that nothing is due.
        pay_->setToolTip(l10n.t(payable  ? QStringLiteral("Record payment")
                                : owing ? QStringLiteral("Draft and cancelled purchases take no payments")
                                        : QStringLiteral("Nothing due")));
        if (payable)
            pay_->setCursor(Qt::PointingHandCursor);
        // The card is the connection's context, so the connection ends with it. pay must hold a
        // function when payments may be recorded, because calling an empty std::function throws.
        connect(pay_, &QPushButton::clicked, this, [pay = std::move(pay)] { pay(); });
        action->addWidget(pay_);
    }
    layout->addLayout(action);
}

}  // namespace tillora::suppliers
