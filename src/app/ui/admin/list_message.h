#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tillora {

// The centred message of a back-office list's body (a failure, nothing
// found, nothing yet): a large grey glyph, a title, a line under it and an
// optional button. Named `name`, its parts `name`_title, _text and _action.
// Cloud and database texts show as plain text.
class ListMessage : public QWidget {
    Q_OBJECT
public:
    explicit ListMessage(const QString& name, QWidget* parent = nullptr);

    void showMessage(char16_t glyph, const QString& title, const QString& text);
    // The button under the texts: filled with a white glyph, or a text
    // button with a primary one.
    void setAction(const QString& text, char16_t glyph, bool filled);
    void hideAction();

    QLabel* title() const { return title_; }
    QLabel* text() const { return text_; }
    QPushButton* action() const { return action_; }

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* text_;
    QPushButton* action_;
};

}  // namespace tillora
