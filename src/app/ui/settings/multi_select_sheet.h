#pragma once

#include <vector>

#include <QStringList>

#include "ui/overlay/overlay_panel.h"
#include "ui/settings/settings_rules.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tillora {

// The sheet a multi-select setting opens: its title with the number chosen,
// a search over the labels, one checkbox row per option and "Done", which
// gives the chosen ids: those chosen when it opened in their order, then the
// ones added since in the order they were added. Chosen ids that no option
// names stay chosen. Closed any other way it gives nothing. It opens at 75 %
// of the window's height; its handle drags it between 40 % and 95 %, and
// further down closes it.
class MultiSelectSheet : public Overlay<QStringList> {
    Q_OBJECT
public:
    MultiSelectSheet(const QString& title, std::vector<SettingOption> options, QStringList selected,
        QWidget* parent = nullptr);

    const QStringList& selected() const { return selected_; }
    void setSearch(const QString& text);
    // The rows shown now, named "multi_select_option.<id>".
    std::vector<QCheckBox*> shownRows() const;
    QLineEdit* searchField() const { return search_; }
    QLabel* countLabel() const { return count_; }
    QLabel* noResults() const { return noResults_; }
    QPushButton* doneButton() const { return done_; }
    // The share of the window's height the sheet takes.
    double heightShare() const { return share_; }
    void dragTo(double share);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle(const QString& id, bool on);
    void showRows();
    void retranslate();
    int windowHeight() const;
    void replace();

    std::vector<SettingOption> options_;
    QStringList selected_;
    QString searchText_;
    double share_ = 0.75;
    int dragStartY_ = 0;
    double dragStartShare_ = 0.0;
    QWidget* handle_;
    QLabel* title_;
    QLabel* count_;
    QLineEdit* search_;
    QVBoxLayout* rows_;
    std::vector<QCheckBox*> rowBoxes_;
    QLabel* noResults_;
    QPushButton* done_;
};

}  // namespace tillora
