#pragma once

#include <QWidget>

class QLabel;

namespace tillora {

// The page of a menu entry whose screen this build does not have yet: the
// entry's name and "Not available", on the page ground.
class NotAvailableScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotAvailableScreen(QString label, QWidget* parent = nullptr);

    const QString& label() const { return label_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString label_;
    QLabel* title_;
    QLabel* message_;
};

}  // namespace tillora
