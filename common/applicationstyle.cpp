/*
 * Returns the one style sheet that gives the whole program its look, as a single string set on the
 * application object.
 */
#include "applicationstyle.h"

QString applicationStyleSheet()
{
    // One sheet covers plain widgets, menus, every editable field and item view, buttons with
    // their hover and pressed states, header sections and tabs. A window that sets its own sheet
    // overrides these rules.
    return QStringLiteral(R"(
QWidget { background-color: #4f5b66; color: #f0f0f0; }
QMenuBar, QMenu { background-color: #3e4852; color: #f0f0f0; }
QMenuBar::item:selected, QMenu::item:selected { background-color: #708090; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDateEdit, QDateTimeEdit, QListView, QTreeView, QTableView {
    background-color: #2f3840; color: #f0f0f0; border: 1px solid #708090; }
QPushButton, QToolButton { background-color: #708090; color: #ffffff; border: 1px solid #5a6773; padding: 2px 6px; }
QPushButton:hover, QToolButton:hover { background-color: #7f8fa0; }
QPushButton:pressed, QToolButton:pressed { background-color: #5a6773; }
QHeaderView::section { background-color: #5a6773; color: #f0f0f0; border: 1px solid #3e4852; }
QTabBar::tab { background-color: #5a6773; color: #f0f0f0; padding: 3px 8px; }
QTabBar::tab:selected { background-color: #708090; }
)");
}
