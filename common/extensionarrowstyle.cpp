#include "extensionarrowstyle.h"

#include <QApplication>
#include <QImageReader>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Qt's own pictures of the arrows, in the sizes its common style offers.
QIcon iconFromPngs(std::initializer_list<const char *> names)
{
    QIcon icon;
    for (const char *name : names) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1.png")
                                .arg(QLatin1String(name)),
                            "png");
        // With the format named and not guessed, no plugin is asked.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

ExtensionArrowStyle::ExtensionArrowStyle(QStyle *base)
    : QProxyStyle(base)
{
}

ExtensionArrowStyle *ExtensionArrowStyle::forApplicationStyle()
{
    // The style the platform, "-style" or QT_STYLE_OVERRIDE chose.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    return base ? new ExtensionArrowStyle(base) : nullptr;
}

QIcon ExtensionArrowStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                        const QWidget *widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton: {
        // As the common style decides: by the option, else the application.
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        const QIcon icon = direction == Qt::RightToLeft ? iconFromPngs({"h-rtl-8", "h-rtl-16", "h-rtl-32"})
                                                        : iconFromPngs({"h-8", "h-16", "h-32"});
        if (!icon.isNull())
            return icon;
        break;
    }
    case SP_ToolBarVerticalExtensionButton: {
        const QIcon icon = iconFromPngs({"v-5", "v-10", "v-20"});
        if (!icon.isNull())
            return icon;
        break;
    }
    default:
        break;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
