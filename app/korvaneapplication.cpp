#include "korvaneapplication.h"

#include "dialogs.h"
#include "korvaneerror.h"

#include <exception>

KorvaneApplication::KorvaneApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool KorvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const KorvaneError &e) {
        dialogs().error(e.message());
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
