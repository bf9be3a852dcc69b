#include "framingwindow.h"

#include "dialogs.h"
#include "guarded.h"
#include "savefile.h"
#include "sexagesimal.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QHideEvent>
#include <QShowEvent>
#include <QWheelEvent>

#include <cmath>

AngleBox::AngleBox(QWidget *parent)
    : NumberBox(parent)
{
    setDecimals(1);
    setRange(0, mosaicgeometry::MaxAngleDeg);
    setValue(0);
}

void AngleBox::step(int tenths)
{
    commit();
    // Whole tenths, so that steps from a typed 10.04 land on 10.1, not 10.14.
    const double tenthsNow = std::nearbyint(value() * 10);
    setValue(sexagesimal::normalisedAngle((tenthsNow + tenths) / 10));
}

void AngleBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        step(1);
        return;
    case Qt::Key_Down:
        step(-1);
        return;
    case Qt::Key_PageUp:
        step(100);
        return;
    case Qt::Key_PageDown:
        step(-100);
        return;
    default:
        NumberBox::keyPressEvent(event);
    }
}

void AngleBox::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return NumberBox::wheelEvent(event);
    step(delta > 0 ? 1 : -1);
    event->accept();
}

namespace {
QSpinBox *countBox(int minimum, int maximum, const QString &accessibleName, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setAccessibleName(accessibleName);
    box->setKeyboardTracking(false);
    return box;
}

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}
} // namespace

FramingWindow::FramingWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FramingWindow"));
    setWindowTitle(QStringLiteral("Framing"));
    setAccessibleName(QStringLiteral("Framing"));

    angleBox = new AngleBox(this);
    angleBox->setObjectName(QStringLiteral("AngleBox"));
    angleBox->setAccessibleName(QStringLiteral("Camera position angle, degrees"));
    acrossBox = countBox(mosaicgeometry::MinPanels, mosaicgeometry::MaxPanels, QStringLiteral("Panels across"), this);
    acrossBox->setObjectName(QStringLiteral("AcrossBox"));
    downBox = countBox(mosaicgeometry::MinPanels, mosaicgeometry::MaxPanels, QStringLiteral("Panels down"), this);
    downBox->setObjectName(QStringLiteral("DownBox"));
    overlapBox = countBox(int(mosaicgeometry::MinOverlapPercent), int(mosaicgeometry::MaxOverlapPercent),
                          QStringLiteral("Panel overlap, percent"), this);
    overlapBox->setObjectName(QStringLiteral("OverlapBox"));
    overlapBox->setSuffix(QStringLiteral(" %"));

    panelTable = new QTableWidget(0, 4, this);
    panelTable->setObjectName(QStringLiteral("PanelTable"));
    panelTable->setAccessibleName(QStringLiteral("Panel list"));
    panelTable->setHorizontalHeaderLabels({QStringLiteral("Panel"), QStringLiteral("RA"), QStringLiteral("Dec"),
                                           QStringLiteral("Angle")});
    panelTable->verticalHeader()->hide();
    panelTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panelTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    panelTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    panelTable->horizontalHeader()->setStretchLastSection(true);
    listNote = new QLabel(this);
    listNote->setObjectName(QStringLiteral("ListNote"));
    listNote->setTextFormat(Qt::PlainText);
    listNote->setWordWrap(true);
    copyButton = new QPushButton(QStringLiteral("Copy"), this);
    copyButton->setObjectName(QStringLiteral("CopyButton"));
    saveCsvButton = new QPushButton(QStringLiteral("Save CSV..."), this);
    saveCsvButton->setObjectName(QStringLiteral("SaveCsvButton"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(caption(QStringLiteral("Angle (°)"), angleBox, this), 0, 0);
    grid->addWidget(angleBox, 0, 1);
    grid->addWidget(caption(QStringLiteral("Overlap"), overlapBox, this), 0, 2);
    grid->addWidget(overlapBox, 0, 3);
    grid->addWidget(caption(QStringLiteral("Across"), acrossBox, this), 1, 0);
    grid->addWidget(acrossBox, 1, 1);
    grid->addWidget(caption(QStringLiteral("Down"), downBox, this), 1, 2);
    grid->addWidget(downBox, 1, 3);
    grid->addWidget(panelTable, 2, 0, 1, 4);
    grid->addWidget(listNote, 3, 0, 1, 4);
    grid->addWidget(copyButton, 4, 0, 1, 2);
    grid->addWidget(saveCsvButton, 4, 2, 1, 2);
    resize(330, 360);
    setTabOrder(angleBox, overlapBox);
    setTabOrder(overlapBox, acrossBox);
    setTabOrder(acrossBox, downBox);
    setTabOrder(downBox, panelTable);
    setTabOrder(panelTable, copyButton);
    setTabOrder(copyButton, saveCsvButton);

    const auto changed = [this] {
        if (!m_setting)
            emit layoutChanged();
    };
    connect(angleBox, &NumberBox::valueChanged, this, changed);
    for (QSpinBox *box : {acrossBox, downBox, overlapBox})
        connect(box, &QSpinBox::valueChanged, this, changed);
    connect(copyButton, &QPushButton::clicked, this, [this] { copyPanelList(); });
    connect(saveCsvButton, &QPushButton::clicked, this, [this] { savePanelListCsv(); });
    showPanelList(std::nullopt, QString());
}

void FramingWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit openChanged();
}

void FramingWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit openChanged();
}

mosaicgeometry::MosaicLayout FramingWindow::layout() const
{
    mosaicgeometry::MosaicLayout result;
    result.angleDeg = angleBox->value();
    result.across = acrossBox->value();
    result.down = downBox->value();
    result.overlapPercent = overlapBox->value();
    return result.normalised();
}

void FramingWindow::setLayout(const mosaicgeometry::MosaicLayout &layout)
{
    const mosaicgeometry::MosaicLayout wanted = layout.normalised();
    if (wanted == this->layout())
        return;
    m_setting = true;
    angleBox->setValue(wanted.angleDeg);
    acrossBox->setValue(wanted.across);
    downBox->setValue(wanted.down);
    overlapBox->setValue(int(std::lround(wanted.overlapPercent)));
    m_setting = false;
    emit layoutChanged();
}

void FramingWindow::showPanelList(const std::optional<panellist::PanelList> &list, const QString &reason)
{
    m_list = list;
    panelTable->setRowCount(0);
    copyButton->setEnabled(list.has_value());
    saveCsvButton->setEnabled(list.has_value());
    if (!list) {
        listNote->setText(reason);
        return;
    }
    listNote->setText(list->approximate ? QStringLiteral("Positions are approximate on this picture.") : QString());
    panelTable->setRowCount(int(list->rows.size()));
    int row = 0;
    for (const panellist::PanelPosition &position : list->rows) {
        const QStringList cells{panellist::panelLabel(position.number), sexagesimal::raText(position.centre.raDeg),
                                sexagesimal::decText(position.centre.decDeg),
                                sexagesimal::angleText(position.angleDeg)};
        for (int column = 0; column < cells.size(); ++column)
            panelTable->setItem(row, column, new QTableWidgetItem(cells[column]));
        ++row;
    }
}

void FramingWindow::copyPanelList()
{
    if (m_list)
        QApplication::clipboard()->setText(panellist::clipboardText(*m_list));
}

void FramingWindow::savePanelListCsv()
{
    guarded([this] {
        if (!m_list)
            return;
        FileDialogOptions options =
            fileTypeDialog(QStringLiteral("Save CSV"), QStringLiteral("csv"), QStringLiteral("CSV Files (*.csv)"));
        options.confirmOverwrite = true;
        const std::optional<QString> path = dialogs().saveFile(options);
        if (!path)
            return;
        writeFileAtomically(*path, panellist::csvText(*m_list).toUtf8());
    });
}
