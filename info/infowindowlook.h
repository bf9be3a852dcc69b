#pragma once

#include "interfacefont.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

class RichTextView;

// Links on the black information windows: light blue, readable on black.
inline const QColor InfoLinkColour(0x66, 0xB2, 0xFF);

// The look shared by the credits and about windows: a fixed-size dialog
// frame (no resizing, no minimise or maximise button), black background,
// "Segoe UI" at 12 pixels or, where that font is missing, the system font at
// the same height. Called before the window's children are made, so they
// inherit font and colours.
inline void applyInfoWindowLook(QDialog &window, const QString &caption, int clientWidth, int clientHeight)
{
    window.setWindowTitle(caption);
    window.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setFixedSize(clientWidth, clientHeight);
    window.setSizeGripEnabled(false);

    const QString family = installedFontFamily({QStringLiteral("Segoe UI")});
    QFont font = family.isEmpty() ? QGuiApplication::font() : QFont(family);
    font.setPixelSize(12);
    window.setFont(font);

    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::yellow);
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::yellow);
    palette.setColor(QPalette::Link, InfoLinkColour);
    palette.setColor(QPalette::LinkVisited, InfoLinkColour);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // The application's style sheet would paint over the palette: the
    // window's own sheet wins over it.
    window.setStyleSheet(QStringLiteral("QDialog { background-color: black; color: yellow; }"
                                        "QTextBrowser { background-color: black; color: yellow; }"));
}
