#pragma once

#include <QString>
#include <QUrl>

// The request builders give URL text made of fixed pieces and values, with
// no encoding of their own. On the wire only a blank (as in the data set
// "DSS2 Red") becomes "%20"; escapes already in the text ("%2F", "%3A",
// "%25B0" of the sky map) and every other character go out unchanged.
QUrl RequestUrl(const QString &text);
