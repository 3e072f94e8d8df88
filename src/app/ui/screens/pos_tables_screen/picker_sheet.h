#pragma once

#include <vector>

#include <QAbstractButton>

#include "json/json.h"
#include "ui/overlay/overlay_panel.h"

namespace tillora {

// One row of the picker sheet: a chevron, the item's name and, when it has
// a capacity, its seats.
class PickerSheetRow : public QAbstractButton {
    Q_OBJECT
public:
    PickerSheetRow(Json item, const QString& seatsText, QWidget* parent = nullptr);

    const Json& item() const { return item_; }
    QString subtitle() const { return subtitle_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json item_;
    QString subtitle_;
};

// A bottom sheet that offers a list of items ({name, capacity?, …}) under
// a title; a tap on a row ends it with that item's map, the close button
// with nothing.
class PickerSheet : public Overlay<Json> {
    Q_OBJECT
public:
    PickerSheet(const QString& title, std::vector<Json> items, QWidget* parent = nullptr);

    const std::vector<PickerSheetRow*>& rows() const { return rows_; }
    QSize sizeHint() const override;

private:
    std::vector<PickerSheetRow*> rows_;
    QWidget* header_;
    QWidget* list_;
};

}  // namespace tillora
