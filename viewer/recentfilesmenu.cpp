#include "recentfilesmenu.h"

#include "dialogs.h"
#include "guarded.h"
#include "settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>

namespace {

// A file name longer than this is shortened in its middle: the menu stays
// on the screen, the whole path is in the tip.
constexpr int LongestEntryPixels = 480;

} // namespace

RecentFilesMenu::RecentFilesMenu(QMenu *menu, QAction *before, std::function<void(const QString &)> open,
                                 QObject *parent)
    : QObject(parent)
    , m_files(RecentFiles::fromEntries(settings().recentFiles))
    , m_open(std::move(open))
{
    // Its t is free on this menu only because "True Sky Positions" takes
    // its y: every other letter of the caption is another item's.
    OpenRecent1 = new QMenu(QStringLiteral("Open Recen&t"), menu);
    OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
    OpenRecent1->menuAction()->setObjectName(QStringLiteral("OpenRecentItem1"));
    OpenRecent1->setToolTipsVisible(true);
    menu->insertMenu(before, OpenRecent1);
    OpenRecent1->addSeparator();
    ClearList1 = OpenRecent1->addAction(QStringLiteral("&Clear List"));
    ClearList1->setObjectName(QStringLiteral("ClearList1"));
    connect(ClearList1, &QAction::triggered, this, [this] { ClearList1Click(); });
    updateEntries();
}

void RecentFilesMenu::opened(const QString &path)
{
    m_files.add(path);
    changed();
}

void RecentFilesMenu::entryChosen(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        m_files.remove(path);
        changed();
        dialogs().message(
            QStringLiteral("The file \"%1\" no longer exists; it is taken off the recent files.").arg(path));
        return;
    }
    // Opened, it comes to the front through opened().
    m_open(path);
}

void RecentFilesMenu::ClearList1Click()
{
    m_files.clear();
    changed();
}

void RecentFilesMenu::changed()
{
    updateEntries();
    guarded([this] { changeRecentFiles(m_files.entries()); });
}

void RecentFilesMenu::updateEntries()
{
    // An entry may be the one whose choice is being handled: it goes once
    // its signal is over.
    for (QAction *entry : std::as_const(m_entries)) {
        OpenRecent1->removeAction(entry);
        entry->deleteLater();
    }
    m_entries.clear();
    QAction *const separator = OpenRecent1->actions().value(0);
    const QFontMetrics metrics(OpenRecent1->font());
    for (const QString &path : m_files.entries()) {
        const QFileInfo file(path);
        QString name = metrics.elidedText(file.fileName(), Qt::ElideMiddle, LongestEntryPixels);
        name.replace(QLatin1Char('&'), QStringLiteral("&&")); // a name's "&" marks no key
        auto *entry = new QAction(name, OpenRecent1);
        const QString folder = QDir::toNativeSeparators(file.absolutePath());
        entry->setToolTip(folder);
        entry->setStatusTip(folder);
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] { entryChosen(path); });
        OpenRecent1->insertAction(separator, entry);
        m_entries.append(entry);
    }
    OpenRecent1->menuAction()->setEnabled(!m_files.isEmpty());
}
