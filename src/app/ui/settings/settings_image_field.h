#pragma once

#include <functional>
#include <optional>

#include <QWidget>

class QLabel;
class QPushButton;

namespace tillora {

class CloudImageView;
class ProgressRing;

// An image setting: the label, a 76 × 76 preview (the picture at the preview
// address through the cloud image loader, http and https only; else, and
// when it fails, a green check when there is an image and a grey picture
// when there is none) and beside it "Replace image" or "Choose image", disabled
// with a ring while an upload runs, the help text, and "Selected" in green
// for an image chosen but not yet shown. There is no way to remove one.
class SettingsImageField : public QWidget {
    Q_OBJECT
public:
    SettingsImageField(const QString& label, const QString& help, std::function<void()> onPick,
        QWidget* parent = nullptr);

    void setState(std::optional<QString> previewUrl, bool hasImage, bool busy);

    const std::optional<QString>& previewUrl() const { return previewUrl_; }
    bool hasImage() const { return hasImage_; }
    QPushButton* pickButton() const { return pick_; }
    QLabel* selectedMark() const { return selected_; }
    // The glyph the preview shows while no picture does: check or picture.
    char16_t previewGlyph() const;
    CloudImageView* preview() const { return preview_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState();

    std::function<void()> onPick_;
    std::optional<QString> previewUrl_;
    bool hasImage_ = false;
    bool busy_ = false;
    CloudImageView* preview_;
    QPushButton* pick_;
    ProgressRing* ring_;
    QLabel* selected_;
};

}  // namespace tillora
