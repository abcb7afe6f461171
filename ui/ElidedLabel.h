#pragma once
// TElidedLabel: a one-line label that never widens its window. A text longer
// than the room is shown cut with an ellipsis; text() keeps the whole.
#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
