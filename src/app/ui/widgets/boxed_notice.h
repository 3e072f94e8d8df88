#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace tillora {

// A boxed note on a sign-in page: an icon at the start of the row, a bold
// title over a smaller message, on a tinted ground with a border of the
// foreground colour at 45 %.
class BoxedNotice : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString icon;  // base name in assets/icons
        QColor foreground;
        QColor background;
        QColor border;
        // A glyph of the icon font in place of the asset, when set.
        char16_t glyph = 0;
    };

    // `messageLeftToRight` keeps the message left to right in every language
    // (an address, a setting).
    BoxedNotice(Look look, bool messageLeftToRight = false, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& message);
    QString title() const;
    QString message() const;

    // The two looks the sign-in pages use.
    static Look warning();
    static Look slate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintIcon();

    Look look_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* message_;
};

}  // namespace tillora
