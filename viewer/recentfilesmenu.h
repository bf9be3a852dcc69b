#pragma once

#include "recentfiles.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// "Open Recent" on the picture's popup menu: the pictures and framing plans
// opened last (through their dialogs, the command line, a drop or this
// list), newest first, each by its file name with its folder as the tip;
// "Clear List" at the end. The list is remembered in korvane.ini ([Recent])
// as it changes.
class RecentFilesMenu : public QObject
{
    Q_OBJECT

public:
    // The submenu goes into `menu` before `before` (at the end when null);
    // `open` opens a file as if it had been chosen in its dialog. The list
    // starts as the settings in force remember it.
    RecentFilesMenu(QMenu *menu, QAction *before, std::function<void(const QString &)> open,
                    QObject *parent = nullptr);

    // `path` has just opened: first in the list, and remembered.
    void opened(const QString &path);
    const RecentFiles &files() const { return m_files; }

    // An entry chosen: a file no longer there is said and taken off the list.
    void entryChosen(const QString &path);
    void ClearList1Click();

    QMenu *OpenRecent1 = nullptr;
    QAction *ClearList1 = nullptr;

private:
    void changed();
    void updateEntries();

    RecentFiles m_files;
    std::function<void(const QString &)> m_open;
    QList<QAction *> m_entries;
};
