#pragma once

#include <QWidget>

#include "data/local/products_table.h"
#include "state/state.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

// The server's price of a product in conflict, from the cloud item stored
// with it: a number, or a text that reads as one; nothing otherwise.
std::optional<double> serverPriceOf(const Product& product);

// One product in conflict: its name, this device's price beside the
// server's, and the two ways to settle it.
class ConflictTile : public QWidget {
    Q_OBJECT
public:
    ConflictTile(state::Container& container, Product product, QWidget* parent = nullptr);

    const Product& product() const { return product_; }
    QString localPriceText() const;
    QString serverPriceText() const;
    QPushButton* keepMineButton() const { return keepMine_; }
    QPushButton* useServerButton() const { return useServer_; }

private:
    enum class Choice { keepMine, useServer };
    static QCoro::Task<> settle(state::Container* container, QString uuid, Choice choice, QPointer<QWidget> self);

    state::Container& container_;
    Product product_;
    QLabel* localPrice_;
    QLabel* serverPrice_;
    QPushButton* keepMine_;
    QPushButton* useServer_;
};

// The products whose local change met a newer cloud version, each with
// "Keep mine" and "Use server"; a product leaves the list once settled.
class ConflictsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ConflictsScreen(state::Container& container, QWidget* parent = nullptr);

    std::vector<ConflictTile*> tiles() const;
    // The centred text shown instead of a list (empty, or an error), or "".
    QString message() const;
    bool isLoading() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    state::Container& container_;
    state::Subscription subscription_;
    QScrollArea* scroll_;
    QWidget* spinner_;
    QLabel* message_;
};

}  // namespace tillora
