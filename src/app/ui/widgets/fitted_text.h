#pragma once

#include <QString>
#include <QWidget>

namespace tillora {

// A money text or other figure drawn left to right on one line, its font made
// smaller until it fits the width it is given (never wrapped, never cut). It
// stands at the start or the end of its parent's reading direction.
class FittedText : public QWidget {
    Q_OBJECT
public:
    explicit FittedText(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // Qt::AlignLeading (the default) or Qt::AlignTrailing of the parent's direction.
    void setEdge(Qt::Alignment edge);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::Alignment edge_ = Qt::AlignLeading;
};

}  // namespace tillora
