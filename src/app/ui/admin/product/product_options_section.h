#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "data/catalog/product_options.h"
#include "json/json.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class AppLocalizations;

// The editor of one option group: its names, its type and required flag,
// and (while the type carries values) its value lines. Every change goes
// straight into the group's record; a type change keeps the values.
class OptionEditor : public QFrame {
    Q_OBJECT
public:
    // `types`: the meta's "option_types"; `onRemove` takes this group off
    // the product; `onChange` follows every change of the record.
    OptionEditor(std::shared_ptr<Opt> option, Json types, std::function<void()> onRemove,
        std::function<void()> onChange, bool wide, const QString& name, QWidget* parent = nullptr);

    const std::shared_ptr<Opt>& option() const { return option_; }
    void setWide(bool wide);
    void retranslate(const AppLocalizations& l10n);
    // The price input of the value at `index`, when shown.
    QLineEdit* priceInput(int index) const;

private:
    void buildValues();
    void placeValues();
    void chooseType(int index);

    std::shared_ptr<Opt> option_;
    Json types_;
    std::function<void()> onChange_;
    bool wide_;
    QString name_;
    QLineEdit* nameEn_;
    QLineEdit* nameAr_;
    QComboBox* type_;
    QCheckBox* required_;
    QLabel* requiredLabel_;
    QWidget* values_;
    QVBoxLayout* valuesLayout_;
    struct ValueLine {
        QWidget* row;
        QGridLayout* grid;
        QLineEdit* labelEn;
        QLineEdit* labelAr;
        QLineEdit* price;
        QWidget* remove;
    };
    std::vector<ValueLine> lines_;
    QPushButton* addValue_ = nullptr;
};

// The options section's content: one editor per group in order, or the
// empty box, then "Add option".
class ProductOptionsSection : public QWidget {
    Q_OBJECT
public:
    ProductOptionsSection(std::vector<std::shared_ptr<Opt>>& options, Json types, std::function<void()> onChange,
        bool wide, QWidget* parent = nullptr);

    void setWide(bool wide);
    void retranslate(const AppLocalizations& l10n);
    const std::vector<QPointer<OptionEditor>>& editors() const { return editors_; }

private:
    void rebuild();

    std::vector<std::shared_ptr<Opt>>& options_;
    Json types_;
    std::function<void()> onChange_;
    bool wide_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    std::vector<QPointer<OptionEditor>> editors_;
};

}  // namespace tillora
