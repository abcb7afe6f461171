#pragma once
// The window is designed in pixels for an 8-point font. Desktop fonts here are
// wider, so every designed place and size is multiplied by one factor that
// makes the widest designed captions fit; the arrangement stays as designed.
#include <QFont>

class QLabel;
class QWidget;

namespace design {

// The panel's base font: the desktop family at the designed 11 pixels.
QFont BaseFont();
// Designed font of another pixel size (e.g. 21 or 23), same family.
QFont Font(int pixelSize, bool bold = false);

// Scale from designed pixels to this desktop, at least 1.
double Scale();
int Px(int designed);

// Scaled geometry within the parent, as designed (left, top, width, height).
void Place(QWidget* widget, int left, int top, int width, int height);
// Scaled position; the label takes the size its text needs.
void PlaceLabel(QLabel* label, int left, int top);

} // namespace design
