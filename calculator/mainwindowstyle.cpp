/*
 * Supplies the main window's style sheet and the marking of controls for its darker look. The
 * sheet's attribute selectors match the dynamic property that setTabletDark sets, so a marked
 * control takes the "Tablet Dark" rules while the rest keep the navy theme. The window's font
 * family is inserted into the sheet's base rule.
 */
#include "mainwindowstyle.h"

#include "interfacefont.h"

#include <QWidget>

namespace mainwindowstyle {

QString mainWindowStyleSheet()
{
    // %1 becomes the font-family declaration in the QWidget rule, so every control inherits it
    // along with the 12-pixel size.
    return QStringLiteral(R"(
QWidget { %1 font-size: 12px; color: yellow; background-color: navy; }
QMenuBar, QMenu { background-color: #3e4852; color: #f0f0f0; }
QMenuBar::item:selected, QMenu::item:selected { background-color: #708090; }
QLabel { color: #fff8dc; background-color: transparent; }
QLabel#Label23 { color: red; font-weight: bold; }
QLabel#Label33, QLabel#Label39 { font-style: italic; }
QGroupBox { color: red; font-weight: bold; border: 1px solid #6070a0; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QGroupBox QWidget { font-weight: normal; }
QLineEdit, QPlainTextEdit { background-color: #000060; color: yellow; border: 1px solid #6070a0; }
QPushButton { background-color: #708090; color: #ffffff; border: 1px solid #5a6773; padding: 0px; }
NumberBox#NumberBox5, NumberBox#NumberBox6, NumberBox#NumberBox8 { color: #87ceeb; font-weight: bold; }
*[korvaneStyle="Tablet Dark"] { background-color: #202020; border: 1px solid #505050; }
QComboBox[korvaneStyle="Tablet Dark"] { color: #e0e0e0; }
QPushButton[korvaneStyle="Tablet Dark"] { color: #e0e0e0; font-weight: bold; }
QPushButton[korvaneStyle="Tablet Dark"]:hover { background-color: #383838; }
QToolButton[korvaneStyle="Tablet Dark"] { background-color: #303030; color: #e0e0e0; }
QTableView[korvaneStyle="Tablet Dark"] { color: #e0e0e0; gridline-color: #404040;
    selection-background-color: #3060a0; selection-color: #ffffff; }
QTableView QHeaderView::section { background-color: #808080; color: #000000; border: 1px solid #606060; }
QTableCornerButton::section { background-color: #808080; }
)").arg(windowFontFamilyDeclaration());
}

// Property selectors are matched when a control is polished, so the mark must be set before the
// control is first shown; a later change needs re-polishing to take effect.
void setTabletDark(QWidget *widget)
{
    widget->setProperty(StyleProperty, QString::fromLatin1(TabletDark));
}

} // namespace mainwindowstyle
