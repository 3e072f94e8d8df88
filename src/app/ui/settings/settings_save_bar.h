#pragma once

#include <functional>

#include <QFrame>

class QLabel;
class QPushButton;

namespace tillora {

class ElidedLabel;
class ProgressRing;

// The bar along the bottom of the settings: the unsaved mark (an amber dot
// and "Unsaved changes") while dirty, then at the end "Discard changes"
// when a discard action is given and "Save". While saving both buttons are
// disabled and Save shows a progress ring; otherwise Save always calls its
// action, dirty or not.
class SettingsSaveBar : public QFrame {
    Q_OBJECT
public:
    SettingsSaveBar(std::function<void()> onSave, QWidget* parent = nullptr);

    // `onDiscard` empty: no "Discard changes" button.
    void setState(bool saving, bool dirty, std::function<void()> onDiscard);

    bool isSaving() const { return saving_; }
    bool isDirty() const { return dirty_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* discardButton() const { return discard_; }
    // The dot and the text, shown while dirty.
    QWidget* unsavedMark() const { return mark_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::function<void()> onSave_;
    std::function<void()> onDiscard_;
    bool saving_ = false;
    bool dirty_ = false;
    QWidget* mark_;
    ElidedLabel* unsavedText_;
    QPushButton* discard_;
    QPushButton* save_;
    QLabel* saveIcon_;
    ProgressRing* saveRing_;
    QLabel* saveLabel_;
};

}  // namespace tillora
