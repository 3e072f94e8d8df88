#pragma once

#include <QWidget>

namespace tillora {

// A page with a centred title and one line under it: what a role or a screen
// still to come shows in its place.
class PlainPage : public QWidget {
    Q_OBJECT
public:
    PlainPage(const QString& title, const QString& detail, QWidget* parent = nullptr);
};

// An otherwise empty page with a progress indicator in its centre, shown
// while a gate waits for what it decides on.
class WaitingPage : public QWidget {
    Q_OBJECT
public:
    explicit WaitingPage(QWidget* parent = nullptr);
};

}  // namespace tillora
