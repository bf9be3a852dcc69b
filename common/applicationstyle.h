#pragma once

#include <QString>

// The application-wide "Windows10 SlateGray" look, set on the application
// object at start. Windows with a look of their own set their own sheet,
// which wins over this one.
QString applicationStyleSheet();
