#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "state/state.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tillora {

// The about page: the product, its version, the restaurant code and where
// the diagnostics log lies, with a button that copies the log's path.
class AboutScreen : public QWidget {
    Q_OBJECT
public:
    explicit AboutScreen(state::Container& container, QWidget* parent = nullptr);

    struct Row {
        QString label;  // English source text
        QString value;
        std::optional<QString> copyValue;  // set: the row has a copy button
        bool last = false;
    };
    // The rows as shown now, in order.
    const std::vector<Row>& rows() const { return rows_; }

    // Puts the log's path on the clipboard, then tells so in a notice.
    void copyPath(const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    state::Container& container_;
    QVBoxLayout* card_;
    QLabel* tagline_;
    QLabel* footer_;
    std::vector<Row> rows_;
    state::Subscription tenant_;
};

}  // namespace tillora
