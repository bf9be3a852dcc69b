#pragma once

#include <QProxyStyle>

// The platform's default style, but for one thing: the arrows a menu bar or
// tool bar shows when its items do not fit are read as the PNG pictures they
// are. Asked for them without a format, Qt's image reader loads every
// installed image format plugin (nine libraries, and TIFF, WebP and MNG
// behind them) to ask each whether it reads the file, and every menu bar
// makes its arrow button when it is made: about a tenth of the program's
// start-up, for a button that shows only in a window too narrow for its menus.
// Everything else is the default style's, pixel for pixel.
class ExtensionArrowStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes `base`, the style it stands in for.
    explicit ExtensionArrowStyle(QStyle *base);

    // The application's current style wrapped, or none where that style
    // cannot be made again by its name.
    static ExtensionArrowStyle *forApplicationStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
