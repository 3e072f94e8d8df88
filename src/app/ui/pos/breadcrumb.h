#pragma once

#include <vector>

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tillora {

class AppLocalizations;

// The open folder chain of the register's menu: a back button, then "All"
// and each folder's name, chevrons between them, in a trail that scrolls
// sideways and keeps its end in view. The last name is the folder shown:
// drawn in the accent colour and not a button.
class Breadcrumb : public QWidget {
    Q_OBJECT
public:
    explicit Breadcrumb(QWidget* parent = nullptr);

    // The folders' names, root first.
    void setPath(const QStringList& names, const AppLocalizations& l10n);

    QToolButton* backButton() const { return back_; }
    QPushButton* homeCrumb() const { return home_; }
    // The crumbs of the folders, root first; the last one is a label, not a
    // button, and is not among them.
    const std::vector<QPushButton*>& folderCrumbs() const { return crumbs_; }
    QString currentText() const;
    QScrollArea* trail() const { return trail_; }

signals:
    void backRequested();
    void homeRequested();
    // Keep the first `length` folders of the path.
    void jumpRequested(int length);

private:
    QToolButton* back_;
    QScrollArea* trail_;
    QHBoxLayout* crumbsRow_ = nullptr;
    QPushButton* home_ = nullptr;
    std::vector<QPushButton*> crumbs_;
    QString current_;
};

}  // namespace tillora
