#pragma once

#include <functional>

#include <QAbstractButton>
#include <QString>

class QToolButton;
class QVariantAnimation;

namespace tillora {

// One saved account on the sign-in screen: the initial in a circle, the
// identifier and, when it can be tapped, "Tap to enter PIN". As a tile the
// three stack centred with the remove button in the top end corner; as a row
// they run across with the remove button last. The saved cashier name is not
// shown.
class AccountCard : public QAbstractButton {
    Q_OBJECT
public:
    // An empty onTap or onRemove leaves that part out.
    AccountCard(QString identifier, bool selected, std::function<void()> onTap, std::function<void()> onRemove,
        bool tile, QWidget* parent = nullptr);

    const QString& identifier() const { return identifier_; }
    bool isSelected() const { return selected_; }
    bool isTile() const { return tile_; }
    QToolButton* removeButton() const { return remove_; }
    QString hint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int avatarSize() const { return tile_ ? 54 : 48; }
    void placeRemoveButton();
    void retranslate();

    QString identifier_;
    bool selected_;
    bool tile_;
    bool hovered_ = false;
    std::function<void()> onTap_;
    QToolButton* remove_ = nullptr;
    double scale_ = 1.0;
    QVariantAnimation* press_;
};

}  // namespace tillora
