#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "json/json.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/widgets/tap_target.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tillora {

// One country the picker lists.
struct CountryRow {
    std::optional<QString> dial;
    QString iso;
    QString name;
    bool operator==(const CountryRow&) const = default;
};

// The register's countries ({"id": ISO code, "name"}) in their order, each
// with its dial code where the table has one; without a list, the dial-code
// table itself (unnamed rows).
std::vector<CountryRow> countryRows(const Json& countries);
// Whether the row passes the search text: by name, ISO code or dial code
// ("964" and "+964" alike). A blank search passes every row.
bool countryRowMatches(const CountryRow& row, const QString& search);

class CountryTile;

// The country of a new customer's phone: searchable rows, the chosen one
// ticked. Ends with the tapped row's ISO code; nothing when closed.
class CountryPickerDialog : public Overlay<QString> {
    Q_OBJECT
public:
    CountryPickerDialog(Json countries, QString selectedIso, QWidget* parent = nullptr);

    void choose(const QString& iso);

    QLineEdit* searchField() const { return search_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* emptyText() const { return empty_; }
    // The rows the search shows, in order.
    std::vector<CountryRow> shownRows() const;
    CountryTile* tileOf(const QString& iso) const;

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void filter();

    QString selectedIso_;
    std::vector<CountryRow> rows_;
    std::vector<CountryTile*> tiles_;
    QLabel* title_;
    QToolButton* close_;
    QLineEdit* search_;
    QLabel* empty_;
};

// A row of the country picker.
class CountryTile : public TapTarget {
    Q_OBJECT
public:
    CountryTile(const CountryRow& row, bool selected, QWidget* parent = nullptr);
    const CountryRow& row() const { return row_; }
    bool isSelected() const { return selected_; }
    QString title() const;
    QString subtitle() const;
    QString dial() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CountryRow row_;
    bool selected_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* dial_;
};

}  // namespace tillora
