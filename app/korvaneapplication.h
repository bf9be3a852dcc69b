#pragma once

#include <QApplication>

// The application object: an error that escapes an event handler is shown
// in the standard error box and the program goes on.
class KorvaneApplication : public QApplication
{
public:
    KorvaneApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
