#pragma once

#include <QLabel>

class QLineEdit;

namespace tillora {

// The small language mark before a language's input ("ع", "EN"): grey,
// semi-bold, centred in a box 40 wide, always left to right.
class LangTag : public QLabel {
    Q_OBJECT
public:
    explicit LangTag(const QString& tag, QWidget* parent = nullptr);
};

// `input` with its language's tag before the text, in the language's own
// direction (Arabic right to left, whatever the page's direction).
QWidget* languageInputRow(QLineEdit* input, const QString& tag, bool rightToLeft, QWidget* parent = nullptr);

}  // namespace tillora
