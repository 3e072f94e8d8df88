#pragma once

#include <QWidget>

namespace tillora {

// Plain text wrapped on at most `maxLines` lines at its width; what does not
// fit is cut with an ellipsis at the end of the last line. Lines start at the
// reading side.
class ClampedText : public QWidget {
    Q_OBJECT
public:
    explicit ClampedText(int maxLines, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setAlignment(Qt::Alignment alignment);
    // The lines as drawn at the current width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesFor(int width) const;

    int maxLines_;
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeading;
};

}  // namespace tillora
