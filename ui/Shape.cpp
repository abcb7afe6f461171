#include "ui/Shape.h"

#include <QPainter>
#include <algorithm>

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetBrushColor(const QColor& color)
{
    if (brush_ == color)
        return;
    brush_ = color;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    // The square keeps its side when the widget is not square, centred in it.
    const int side = std::min(width(), height());
    const QRect square((width() - side) / 2, (height() - side) / 2, side - 1, side - 1);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(brush_);
    painter.drawRect(square);
}
