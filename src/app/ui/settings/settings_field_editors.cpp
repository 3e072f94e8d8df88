/*
 * Turns a settings key and its editor kind into a widget and a function that refreshes it.
 * makeSettingEditor picks the builder, puts a caption frame around most results and a dimmer
 * around provider keys. The editors read the current value through the host and send changes back
 * through its writeSetting, pickImage or chooseMany. Typed fields take their text once, when
 * built, and have no refresh that would overwrite it while someone types. The callbacks hold the
 * host by reference, so it must outlive the widgets.
 */
#include "ui/settings/settings_field_editors.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/settings/settings_dimmed.h"
#include "ui/settings/settings_field.h"
#include "ui/settings/settings_image_field.h"
#include "ui/settings/settings_password_field.h"
#include "ui/settings/settings_responsive_row.h"
#include "ui/settings/settings_switch_tile.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// Returns a reference, not a copy. Callers use it at once and ask again later, because a write may
// change the settings behind it.
const Json& valueOf(const SettingsEditorHost& host, const QString& key)
{
    return jsonMember(host.settingsValues(), toUtf8(key).c_str());
}

// A swatch of `colour` (none: transparent) for the start of a colour field.
QIcon swatchIcon(const std::optional<QColor>& colour)
{
    // 44 pixels at a ratio of 2 make a swatch of 22 by 22 units. The shape runs from 0.5 to 21.5,
    // so its outline of width 1 reaches from 0 to 22 and is not cut off at the edges.
    QPixmap pixmap(44, 44);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, 21, 21), 6, 6);
    // The fill comes first so that the outline stays on top. Without a colour only the outline is
    // seen.
    painter.fillPath(shape, colour.value_or(Qt::transparent));
    painter.setPen(QPen(colors::color(colors::outline), 1));
    painter.drawPath(shape);
    painter.end();
    return QIcon(pixmap);
}

// The closed form of a multi-select: the chosen labels (or "None selected"),
// a badge with their number and an arrow; a tap opens the sheet.
class MultiSelectButton : public QFrame {
public:
    explicit MultiSelectButton(std::function<void()> onTap) : onTap_(std::move(onTap))
    {
        setProperty("tilloraRole", "rowCard");
        setCursor(Qt::PointingHandCursor);
        // Strong focus lets the button be reached by Tab as well as by click, which keyPressEvent
        // needs to receive Space and Enter.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(48);
        summary_ = new QLabel;
        summary_->setObjectName(QStringLiteral("multi_summary"));
        summary_->setWordWrap(true);
        badge_ = new QLabel;
        badge_->setObjectName(QStringLiteral("multi_badge"));
        badge_->setAlignment(Qt::AlignCenter);
        badge_->setMinimumWidth(24);
        badge_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 1px 7px;")
                                  .arg(colors::color(colors::primaryContainer).name(),
                                       colors::color(colors::onPrimaryContainer).name()));
        TilloraType::text({.size = 12, .weight = 700}).applyTo(badge_);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 8, 10, 8);
        layout->setSpacing(10);
        layout->addWidget(summary_, 1);
        layout->addWidget(badge_);
        layout->addWidget(glyphLabel(glyphs::arrowDropDown, 22, colors::color(colors::muted)));
    }

    // `empty` only selects the hint colour for the summary, while `count` drives the badge, which
    // disappears at 0.
    void display(const QString& summary, bool empty, int count)
    {
        summary_->setText(summary);
        TilloraType::text({.color = colors::color(empty ? colors::hint : colors::ink), .size = 14}).applyTo(summary_);
        badge_->setText(QString::number(count));
        badge_->setVisible(count > 0);
    }
    QLabel* summary() const { return summary_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap counts on release and only inside the button, so a press can be called off by
        // dragging away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onTap_)
            onTap_();
        else
            QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> onTap_;
    QLabel* summary_;
    QLabel* badge_;
};

// The options a multi-select offers: its list's, or for any other list the
// values themselves (which can then only be removed).
std::vector<SettingOption> multiOptions(const SettingsEditorHost& host, const QString& key)
{
    // A key with a known list gets that list's options, whatever its present value is.
    if (const auto list = multiSelectListOf(key))
        return settingOptions(host.metaLists(), *list);
    std::vector<SettingOption> options;
    const Json& value = valueOf(host, key);
    if (value.is_array()) {
        // Such an entry has no separate label, so its text serves as both id and label.
        for (const Json& entry : value)
            options.push_back({jsonText(entry), jsonText(entry)});
    }
    return options;
}

// The chosen ids in their text forms; a value that is not a list chooses none.
QStringList chosenIds(const Json& value)
{
    // The stored order is kept, and it is also the order of the labels in the closed button.
    QStringList ids;
    if (value.is_array()) {
        for (const Json& entry : value)
            ids << jsonText(entry);
    }
    return ids;
}

// The button keeps no selection of its own: a tap and a refresh both read the options and the
// chosen ids anew. With the ids "a" and "x", and an option "a" labelled "Apple" but none for "x",
// the button shows "Apple, x" and the badge 2.
SettingEditor multiSelectEditor(SettingsEditorHost& host, const QString& key, const QString& identity,
    const QString& label)
{
    auto* button = new MultiSelectButton([&host, key, label] {
        std::vector<SettingOption> options = multiOptions(host, key);
        // With nothing to offer the sheet stays closed, for example for a key without a known list
        // whose value is an empty array.
        if (options.empty())
            return;
        host.chooseMany(key, label, std::move(options), chosenIds(valueOf(host, key)));
    });
    button->setObjectName(identity);
    auto refresh = [&host, key, button] {
        const QStringList ids = chosenIds(valueOf(host, key));
        const std::vector<SettingOption> options = multiOptions(host, key);
        QStringList labels;
        for (const QString& id : ids) {
            // An id that matches no option is shown as it is instead of being dropped, so the
            // summary and the badge agree on the number.
            QString shown = id;
            for (const SettingOption& option : options) {
                if (option.id == id) {
                    shown = option.label;
                    break;
                }
            }
            labels << shown;
        }
        // The translations are looked up at each refresh, not captured when the editor is built.
        const AppLocalizations l10n = l10nOf(button);
        button->display(ids.isEmpty() ? l10n.t(QStringLiteral("None selected")) : labels.join(QStringLiteral(", ")),
                     ids.isEmpty(), int(ids.size()));
    };
    return {button, refresh};
}

// The options are filled in once, at creation; a refresh only moves the selection and renews the
// placeholder.
SettingEditor dropDownEditor(SettingsEditorHost& host, const QString& key, const QString& identity)
{
    auto* combo = new QComboBox;
    combo->setObjectName(identity);
    const std::vector<SettingOption> options = settingOptions(host.metaLists(), dropDownListOf(key).value_or(QString()));
    // Each item shows the label and carries the id as its data. Writing and finding the current
    // item both go by the id, so labels may change without touching stored values.
    for (const SettingOption& option : options)
        combo->addItem(option.label, option.id);
    // Only the user's picks write: filling the list is no choice.
    QObject::connect(combo, &QComboBox::activated, combo, [&host, key, combo](int index) {
        if (index >= 0)
            host.writeSetting(key, toUtf8(combo->itemData(index).toString()));
    });
    auto refresh = [&host, key, combo] {
        combo->setPlaceholderText(l10nOf(combo).t(QStringLiteral("Not set")));
        // findData gives -1 when no item has the stored value. Index -1 clears the selection, and
        // the "Not set" placeholder shows.
        const int index = combo->findData(jsonText(valueOf(host, key)));
        if (combo->currentIndex() != index)
            combo->setCurrentIndex(index);
    };
    return {combo, refresh};
}

QLineEdit* lineInput(const QString& identity, const QString& text)
{
    auto* input = new QLineEdit(text);
    input->setObjectName(identity);
    return input;
}

// Edits one setting whose value is an object with a member per language, through two line inputs
// side by side.
SettingEditor translatedEditor(SettingsEditorHost& host, const QString& key, const QString& identity)
{
    std::vector<QWidget*> fields;
    // The lambda below keeps the `language` pointer. That works because it points to a string
    // literal, which lives as long as the program.
    for (const char* language : {"en", "ar"}) {
        const bool arabic = QLatin1String(language) == QLatin1String("ar");
        const Json& value = valueOf(host, key);
        auto* input = lineInput(identity + u'_' + QLatin1String(language), jsonText(jsonMember(value, language)));
        input->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        input->setAlignment(arabic ? Qt::AlignRight : Qt::AlignLeft);
        QObject::connect(input, &QLineEdit::textEdited, input, [&host, key, language](const QString& text) {
            // The whole object is read again at each edit and only one member is changed, so the
            // other language keeps its latest text. From {"en": "Tea", "ar": "B"}, typing an "s"
            // in the English field writes {"en": "Teas", "ar": "B"}.
            Json object = valueOf(host, key);
            // A value of another type, such as plain text, cannot hold the two members, so an
            // empty object takes its place.
            if (!object.is_object())
                object = Json::object();
            object[language] = toUtf8(text);
            host.writeSetting(key, std::move(object));
        });
        // The two captions name the languages themselves and stay as they are.
        fields.push_back(new SettingsField(arabic ? QStringLiteral("العربية") : QStringLiteral("English"), {}, input));
    }
    auto* row = new SettingsResponsiveRow(std::move(fields));
    row->setObjectName(identity);
    return {row, {}};
}

// The swatch at the start of the field follows the text, whether or not it parses as a colour.
SettingEditor colourEditor(SettingsEditorHost& host, const QString& key, const QString& identity)
{
    auto* input = lineInput(identity, jsonText(valueOf(host, key)));
    input->setLayoutDirection(Qt::LeftToRight);
    QAction* swatch = input->addAction(QIcon(), QLineEdit::LeadingPosition);
    swatch->setObjectName(identity + QStringLiteral(".swatch"));
    const auto paint = [input, swatch] {
        const std::optional<QColor> colour = parseSettingColour(input->text());
        swatch->setIcon(swatchIcon(colour));
        // The parsed colour is kept as the action's data next to its icon; text that is no colour
        // leaves an invalid QVariant.
        swatch->setData(colour ? QVariant(*colour) : QVariant());
    };
    // textChanged also fires when code sets the text, textEdited only when the user types. So the
    // swatch follows every change, but only typing writes the setting.
    QObject::connect(input, &QLineEdit::textChanged, input, paint);
    QObject::connect(input, &QLineEdit::textEdited, input,
                     [&host, key](const QString& text) { host.writeSetting(key, toUtf8(text)); });
    // The starting text was set before the signals were connected, so the first swatch has to be
    // painted by hand.
    paint();
    return {input, {}};
}

SettingEditor numberEditor(SettingsEditorHost& host, const QString& key, const QString& identity)
{
    auto* input = lineInput(identity, jsonText(valueOf(host, key)));
    input->setLayoutDirection(Qt::LeftToRight);
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Only digits and dots can be typed: "12.5" and an empty field pass, "-5" does not.
    input->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), input));
    QObject::connect(input, &QLineEdit::textEdited, input,
                     [&host, key](const QString& text) { host.writeSetting(key, settingNumberValue(key, text)); });
    const std::optional<QString> unit = settingUnitSuffix(key);
    // Without a unit the bare input is the editor and nothing needs refreshing.
    if (!unit)
        return {input, {}};
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(input, 1);
    auto* suffix = new QLabel;
    suffix->setObjectName(identity + QStringLiteral(".unit"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(suffix);
    layout->addWidget(suffix);
    // The refresh touches only the unit, never the number. The suffix label is created empty and
    // gets its translated text when the refresh first runs.
    return {box, [suffix, unit] { suffix->setText(l10nOf(suffix).t(*unit)); }};
}

SettingEditor textEditor(SettingsEditorHost& host, const QString& key, const QString& identity)
{
    const QString start = jsonText(valueOf(host, key));
    if (isLongTextSettingKey(key)) {
        auto* input = new QPlainTextEdit(start);
        input->setObjectName(identity);
        // Tab moves on to the next field instead of putting a tab character into the text.
        input->setTabChangesFocus(true);
        const QFontMetrics metrics(input->font());
        // Room for four lines plus 24: with a line spacing of 18 that is 4 * 18 + 24 = 96. Longer
        // text scrolls.
        input->setFixedHeight(metrics.lineSpacing() * 4 + 24);
        // QPlainTextEdit has no signal for user edits alone, so any later setPlainText would write
        // the setting too. The starting text does not, as it is set before this connection.
        QObject::connect(input, &QPlainTextEdit::textChanged, input,
                         [&host, key, input] { host.writeSetting(key, settingTextValue(input->toPlainText())); });
        return {input, {}};
    }
    auto* input = lineInput(identity, start);
    QObject::connect(input, &QLineEdit::textEdited, input,
                     [&host, key](const QString& text) { host.writeSetting(key, settingTextValue(text)); });
    return {input, {}};
}

// Runs both, in order.
std::function<void()> both(std::function<void()> first, std::function<void()> second)
{
    // Calling an empty std::function throws, so a missing one is left out here. If both are
    // missing the result is empty as well.
    if (!first)
        return second;
    if (!second)
        return first;
    return [first = std::move(first), second = std::move(second)] {
        first();
        second();
    };
}

}  // namespace

// For example, "text_", "mail", 3 and "mail_host" give "text_mail_3_mail_host".
QString settingEditorIdentity(const QString& prefix, const QString& tab, int loadCounter, const QString& key)
{
    return prefix + tab + u'_' + QString::number(loadCounter) + u'_' + key;
}

SettingEditor makeSettingEditor(SettingsEditorHost& host, const QString& key, SettingEditorKind kind,
    const QString& label, const QString& help)
{
    const auto identity = [&](const char* prefix) {
        return settingEditorIdentity(QString::fromLatin1(prefix), host.currentTab(), host.loadCounter(), key);
    };
    SettingEditor editor;
    switch (kind) {
    case SettingEditorKind::image: {
        auto* field = new SettingsImageField(label, help, [&host, key] { host.pickImage(key); });
        field->setObjectName(identity("image_"));
        // The image editor returns at once, without the caption frame and dimmer added below; the
        // field gets the label and help itself. Its refresh also passes on whether an upload is
        // running.
        return {field, [&host, key, field] {
                    const SettingImage image = settingImageOf(valueOf(host, key));
                    field->setState(image.previewUrl, image.hasImage(), host.isUploading());
                }};
    }
    case SettingEditorKind::toggle: {
        // Only the JSON value true counts as on; a text such as "true" shows the switch as off.
        auto* tile = new SettingsSwitchTile(label, help, valueOf(host, key) == Json(true),
                                            [&host, key](bool on) { host.writeSetting(key, on); });
        tile->setObjectName(identity("switch_"));
        editor = {tile, [&host, key, tile] { tile->setValue(valueOf(host, key) == Json(true)); }};
        break;
    }
    case SettingEditorKind::dropDown:
        editor = dropDownEditor(host, key, identity("drop_"));
        break;
    case SettingEditorKind::multiSelect:
        editor = multiSelectEditor(host, key, identity("multi_"), label);
        break;
    case SettingEditorKind::translated:
        editor = translatedEditor(host, key, identity("tr_"));
        break;
    case SettingEditorKind::colour:
        editor = colourEditor(host, key, identity("color_"));
        break;
    case SettingEditorKind::secret: {
        auto* field = new SettingsPasswordField(identity("secret_"), label, help, jsonText(valueOf(host, key)),
                                                [&host, key](const QString& text) { host.writeSetting(key, settingTextValue(text)); });
        editor = {field, {}};
        break;
    }
    case SettingEditorKind::number:
        editor = numberEditor(host, key, identity("text_"));
        break;
    case SettingEditorKind::text:
        editor = textEditor(host, key, identity("text_"));
        break;
    }
    // The switch tile and the password field were given the label and help themselves, so a frame
    // would show them twice.
    if (kind != SettingEditorKind::toggle && kind != SettingEditorKind::secret)
        editor.widget = new SettingsField(label, help, editor.widget);

    if (const std::optional<QString> provider = exchangeProviderOf(key)) {
        // True while another service is chosen. The lambda has its own copy of the provider name,
        // because the refresh function keeps it after this call has ended, and it reads the chosen
        // service anew each time.
        const auto elsewhere = [&host, provider = *provider] {
            return jsonText(valueOf(host, QStringLiteral("currency_rate_exchange_service"))) != provider;
        };
        // The dimmer goes around the finished frame, so caption and help fade with the input.
        // Passing the state to the constructor shows it correctly from the start, without a fade.
        auto* dimmer = new SettingsDimmed(elsewhere(), editor.widget);
        const auto follow = [dimmer, elsewhere] { dimmer->setDimmed(elsewhere()); };
        // The editor's own refresh is kept and runs before the dimmer's. For editors without one,
        // following the service is the whole refresh.
        editor = {dimmer, both(std::move(editor.refresh), follow)};
    }
    return editor;
}

}  // namespace tillora
