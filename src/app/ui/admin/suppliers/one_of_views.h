#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace tillora::suppliers {

// Several views in one place, one shown at a time, each taking only its own
// height (a stacked widget takes the tallest's, which a scrolling page shows
// as empty space).
class OneOfViews : public QWidget {
public:
    explicit OneOfViews(QWidget* parent = nullptr) : QWidget(parent), layout_(new QVBoxLayout(this))
    {
        layout_->setContentsMargins(0, 0, 0, 0);
    }
    void add(QWidget* view)
    {
        view->setVisible(layout_->count() == 0);
        layout_->addWidget(view, 1);
    }
    void setCurrentIndex(int index)
    {
        for (int i = 0; i < layout_->count(); ++i)
            layout_->itemAt(i)->widget()->setVisible(i == index);
    }
    int currentIndex() const
    {
        for (int i = 0; i < layout_->count(); ++i) {
            if (!layout_->itemAt(i)->widget()->isHidden())
                return i;
        }
        return -1;
    }

private:
    QVBoxLayout* layout_;
};

}  // namespace tillora::suppliers
