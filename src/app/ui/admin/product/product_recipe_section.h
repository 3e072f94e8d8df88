#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "data/catalog/product_options.h"
#include "json/json.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tillora {

class AppLocalizations;

// The unit symbol of the ingredient `id` among the meta's ingredients:
// the "symbol" of the first one with that "id", as text; empty when none.
QString symbolFor(const Json& ingredients, std::optional<qint64> id);

// The recipe section's content: a note when the branch has no ingredients
// (the lines held are kept and saved), else one line per recipe line or the
// empty box, then "Add ingredient".
class ProductRecipeSection : public QWidget {
    Q_OBJECT
public:
    ProductRecipeSection(std::vector<std::shared_ptr<Recipe>>& lines, Json ingredients,
        std::function<void()> onChange, bool wide, QWidget* parent = nullptr);

    void setWide(bool wide);
    void retranslate(const AppLocalizations& l10n);
    // The quantity or loss input of the line at `index`, when shown.
    QLineEdit* quantityInput(int index) const;
    QLineEdit* lossInput(int index) const;

private:
    void rebuild();
    void place();

    std::vector<std::shared_ptr<Recipe>>& lines_;
    Json ingredients_;
    std::function<void()> onChange_;
    bool wide_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    struct Line {
        QGridLayout* grid;
        QComboBox* ingredient;
        QLineEdit* quantity;
        QLabel* unit;
        QWidget* quantityBox;
        QLineEdit* loss;
        QWidget* remove;
    };
    std::vector<Line> shown_;
};

}  // namespace tillora
