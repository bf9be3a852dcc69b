#include "korvaneapplication.h"

#include "dialogs.h"
#include "extensionarrowstyle.h"
#include "korvaneerror.h"

#include <QWidget>

#include <exception>

KorvaneApplication::KorvaneApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Set before any control is made, so that every window is drawn by it.
    if (ExtensionArrowStyle *arrowStyle = ExtensionArrowStyle::forApplicationStyle())
        setStyle(arrowStyle);
}

bool KorvaneApplication::notify(QObject *receiver, QEvent *event)
{
    // Every new control asks to be styled once the event loop runs, also in
    // the windows that start hidden (image, credits, about and update
    // windows: several hundred controls). Those are styled when first shown
    // instead, since showing a window styles it whole; the start-up then
    // styles only what the user sees.
    if (event->type() == QEvent::PolishRequest && receiver->isWidgetType()
        && !static_cast<QWidget *>(receiver)->window()->isVisible())
        return true;
    try {
        return QApplication::notify(receiver, event);
    } catch (const KorvaneError &e) {
        dialogs().error(e.message());
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
