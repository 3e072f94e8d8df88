#pragma once

#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QString>
#include <QWidget>

namespace tillora {

// One row of a RadioChoiceList: the radio mark and the label.
class RadioChoiceRow : public QAbstractButton {
    Q_OBJECT
public:
    RadioChoiceRow(const QString& value, const QString& label, QWidget* parent = nullptr);

    const QString& value() const { return value_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The owner decides what is selected; a tap only reports.
    void nextCheckState() override {}

private:
    QString value_;
};

// A vertical single-choice list: one row per choice, in the given order,
// the selected one marked in blue. A tap on a row reports its value, also
// when it is already selected; the owner then sets the selection.
class RadioChoiceList : public QWidget {
    Q_OBJECT
public:
    // (value, label) pairs.
    explicit RadioChoiceList(const std::vector<std::pair<QString, QString>>& choices, QWidget* parent = nullptr);

    void setSelected(const QString& value);
    QString selected() const { return selected_; }
    void setLabel(const QString& value, const QString& label);
    RadioChoiceRow* row(const QString& value) const;
    const std::vector<RadioChoiceRow*>& rows() const { return rows_; }

signals:
    void chosen(const QString& value);

private:
    std::vector<RadioChoiceRow*> rows_;
    QString selected_;
};

}  // namespace tillora
