/*
 * Builds the image window's Qt style sheet as one string: fixed colours, borders and sizes for
 * each widget kind the window uses, with the interface font's family declaration inserted into the
 * rule that every widget matches.
 */
#include "imagewindowstyle.h"

#include "interfacefont.h"

QString imageWindowStyleSheet()
{
    // The %1 sits inside the QWidget rule, so arg() places the family declaration where all
    // widgets inherit it. Panel3 and the red bold labels are matched by object name and ImageBox
    // by class name, so renaming any of them silently drops its rule.
    return QStringLiteral(R"(
QWidget { %1 font-size: 12px; color: yellow; background-color: black; }
QLabel, QCheckBox { background-color: transparent; color: yellow; }
QCheckBox::indicator { width: 11px; height: 11px; border: 1px solid #a0a0a0; background-color: black; }
QCheckBox::indicator:checked { background-color: yellow; }
QCheckBox::indicator:disabled { border-color: #505050; }
QLabel#Label1, QLabel#Label3, QLabel#Label5, QLabel#Label7, QLabel#Label9 { color: red; font-weight: bold; }
QFrame#Panel3 { border: 1px solid #404040; }
QListWidget, QComboBox, QLineEdit { background-color: black; color: yellow; border: 1px solid #505050; }
QListWidget::item:selected { background-color: #3060a0; color: white; }
QListWidget::indicator { width: 11px; height: 11px; border: 1px solid #a0a0a0; background-color: black; }
QListWidget::indicator:checked { background-color: yellow; }
QPushButton { background-color: #202020; color: #e0e0e0; border: 1px solid #505050; padding: 0px; }
QPushButton:disabled { color: #707070; }
QPushButton:checked { background-color: #606060; color: white; }
QPushButton:hover { background-color: #383838; }
QTabWidget::pane { border: 1px solid #505050; }
QTabBar::tab { background-color: #303030; color: #e0e0e0; border: 1px solid #505050; padding: 2px 3px; margin: 1px; }
QTabBar::tab:selected { background-color: #606060; color: white; }
QStatusBar, QStatusBar QLabel { background-color: #202020; color: #e0e0e0; font-size: 11px; }
QStatusBar QLabel { border-right: 1px solid #505050; padding-left: 2px; }
QMenu { background-color: #303030; color: #f0f0f0; }
QMenu::item:selected { background-color: #606060; }
QMenu::item:disabled { color: #808080; }
ImageBox { background-color: #202020; }
)").arg(windowFontFamilyDeclaration());
}
