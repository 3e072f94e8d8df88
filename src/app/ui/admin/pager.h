#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace tillora {

// The page bar of a paged back-office list: a previous chevron, "Page 2 of
// 4" and a next chevron, centred on a white bar with a thin top border. It
// hides itself when there is one page or none. Its parts are named after
// `name`: "<name>_page_bar" (the bar), "<name>_previous", "<name>_page" and
// "<name>_next".
class Pager : public QWidget {
    Q_OBJECT
public:
    explicit Pager(const QString& name, QWidget* parent = nullptr);

    // Shows "Page current of last"; a button whose way is not offered is
    // disabled. A last page of 1 or less hides the bar.
    void setPages(qint64 current, qint64 last, bool previous, bool next);
    // Hides the bar (no page at hand).
    void clear();

    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QString pageText() const;

signals:
    void previousPage();
    void nextPage();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QToolButton* previous_;
    QLabel* text_;
    QToolButton* next_;
    qint64 current_ = 0;
    qint64 last_ = 0;
};

}  // namespace tillora
