#pragma once

#include <QString>

// The image window's look: yellow on black, the dark buttons, tabs, status
// bar and menus, in the interface face the window is laid out for.
QString imageWindowStyleSheet();
