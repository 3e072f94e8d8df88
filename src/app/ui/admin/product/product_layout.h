#pragma once

#include <functional>
#include <vector>

#include <QFrame>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tillora {

class AppLocalizations;

// Texts of the product editor that follow the dialog's language: each
// binding sets its widget's text again on every change of language.
class ProductTexts {
public:
    using Binding = std::function<void(const AppLocalizations&)>;
    void bind(Binding binding) { bindings_.push_back(std::move(binding)); }
    void apply(const AppLocalizations& l10n) const;
    void clear() { bindings_.clear(); }

private:
    std::vector<Binding> bindings_;
};

// Fields side by side in equal shares in a wide body, one under the other
// otherwise.
class ResponsivePair : public QWidget {
    Q_OBJECT
public:
    ResponsivePair(std::initializer_list<QWidget*> fields, bool wide, QWidget* parent = nullptr);
    void setWide(bool wide);

private:
    QBoxLayout* layout_;
};

// A caption over an input, with an optional message under it in red.
class FieldBlock : public QWidget {
    Q_OBJECT
public:
    FieldBlock(QWidget* input, QWidget* parent = nullptr);
    QLabel* caption() const { return caption_; }
    QWidget* input() const { return input_; }
    // Empty hides the message.
    void setMessage(const QString& message);
    QLabel* messageLabel() const { return message_; }

private:
    QLabel* caption_;
    QWidget* input_;
    QLabel* message_;
};

// A section's start: an icon, its title and a subtitle in grey.
QWidget* productSectionHeader(char16_t glyph, QLabel** title, QLabel** subtitle);
// A one-line input named `name`; right to left for the Arabic inputs.
QLineEdit* productLine(const QString& name, bool rightToLeft = false);
// A decimal input: the keyboard's decimal layout, any text accepted.
QLineEdit* productDecimal(const QString& name);
// The round "Remove" button of a group, value or line.
QToolButton* productRemoveButton(const QString& name);
// A framed box with an icon, a text and an add button (the empty states).
QFrame* productEmptyBox(char16_t glyph, QLabel** text, QWidget* button);
// An add button with the add icon, as text.
QPushButton* productAddButton(const QString& name);
// Takes `widget` off the screen and out of its parent at once, and deletes
// it later: a button inside it may be the one whose click is running.
void retireWidget(QWidget* widget);
// Takes every item out of `grid` without deleting the widgets.
void clearGrid(QGridLayout* grid);

}  // namespace tillora
