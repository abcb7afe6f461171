/*
 * Converts designed pixel geometry into desktop pixels. One factor, computed once from the desktop
 * font, scales every place and size.
 */
#include "ui/DesignScale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace design {

QFont BaseFont()
{
    return Font(11);
}

QFont Font(int pixelSize, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

double Scale()
{
    static const double scale = [] {
        const QFontMetrics metrics(BaseFont());
        // Captions that fill their designed room, with the room the control
        // itself takes beside the text (check box square, button frame).
        struct Fit { const char* caption; int room; int chrome; };
        const Fit fits[] = {
            {"NF Amplifier ON ( auto ch. )", 156, 22},
            {"Amplitude contorl", 112, 22},
            {"+100kn", 41, 8},
            {"Step sleep time", 94, 10},
            {"RampRateClock", 100, 10},
            {"Freq. ( stop )", 83, 10},
        };
        // Computed on the first call and kept, so QApplication must exist by then and later font
        // changes are not seen. The factor is the largest of 1, font height / 13, and each
        // caption's (width + chrome) / room; e.g. a 45 px "+100kn" gives (45 + 8) / 41 ≈ 1.29.
        double s = std::max(1.0, metrics.height() / 13.0);
        for (const Fit& fit : fits)
            s = std::max(s, double(metrics.horizontalAdvance(QLatin1String(fit.caption)) + fit.chrome) / fit.room);
        return s;
    }();
    return scale;
}

int Px(int designed)
{
    // Rounded to the nearest pixel: 41 at 1.29 gives 53.
    return int(std::lround(designed * Scale()));
}

void Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

void PlaceLabel(QLabel* label, int left, int top)
{
    label->move(Px(left), Px(top));
    label->adjustSize();
}

} // namespace design
