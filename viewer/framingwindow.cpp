/*
 * Implements the position-angle box and the "Framing" tool window. layout() reads the four
 * controls into a normalised MosaicLayout. setLayout writes them back with m_setting raised, so
 * the per-control valueChanged signals are dropped and a single layoutChanged follows.
 * showPanelList keeps the list in m_list for "Copy", Ctrl+C and "Save CSV...", fills the table and
 * refreshes the centre boxes. Enter in either centre box parses both texts and emits centreTyped.
 * Showing or hiding the window emits openChanged.
 */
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
#include <QLineEdit>
#include <QShortcut>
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
    // The top of the range is MaxAngleDeg; commitAngle maps typed values just above it, up to 360,
    // to 0.
    setRange(0, mosaicgeometry::MaxAngleDeg);
    setValue(0);
}

void AngleBox::commitAngle()
{
    // An unchanged or read-only box has nothing to take, so a focus-out after an Enter that
    // already committed does nothing.
    if (!isModified() || isReadOnly())
        return;
    const QString typed = text().trimmed();
    // Digits, one decimal separator of the user's locale or a point, and
    // nothing else: no sign, exponent or group separator.
    const QChar separator = QLocale().decimalPoint().front();
    // Empty text starts out not plain, so clearing the box puts back the text of the angle it had.
    bool plain = !typed.isEmpty();
    int separators = 0;
    // Example: "12,5" in a comma locale counts one separator and becomes 12.5; "1.2.3" has two
    // separators, and "-5" or "1e2" hold a non-digit, so all three are refused.
    for (const QChar c : typed) {
        if (c == separator || c == QLatin1Char('.'))
            ++separators;
        else if (!c.isDigit())
            plain = false;
    }
    if (!plain || separators > 1) {
        setText(valueText());
        return;
    }
    QString normal = typed;
    normal.replace(separator, QLatin1Char('.'));
    const double angle = normal.toDouble();
    // A full turn is the angle 0, as a rotator shows it.
    setModified(false);
    // Example: 360 and anything from MaxAngleDeg + 0.05 up to 360 become 0; values below that
    // bound are passed on unchanged.
    setValue(angle >= mosaicgeometry::MaxAngleDeg + 0.05 && angle <= 360 ? 0 : angle);
}

void AngleBox::focusOutEvent(QFocusEvent *event)
{
    // Committed before the base handler runs, so leaving the box takes what was typed as the
    // angle.
    commitAngle();
    NumberBox::focusOutEvent(event);
}

void AngleBox::step(int tenths)
{
    // Committed first, so a step starts from the typed angle rather than the one shown before
    // typing.
    commitAngle();
    // Whole tenths, so that steps from a typed 10.04 land on 10.1, not 10.14.
    const double tenthsNow = std::nearbyint(value() * 10);
    // Stepping down a tenth from 0 gives -0.1, which normalisedAngle wraps round the circle.
    setValue(sexagesimal::normalisedAngle((tenthsNow + tenths) / 10));
}

void AngleBox::keyPressEvent(QKeyEvent *event)
{
    // Up and Down step a tenth and PageUp and PageDown ten degrees (100 tenths). These keys and
    // Enter are handled here and not passed to the base box.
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
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitAngle();
        return;
    default:
        NumberBox::keyPressEvent(event);
    }
}

void AngleBox::wheelEvent(QWheelEvent *event)
{
    // Only the vertical delta counts, and any notch, however small, moves one tenth; a purely
    // horizontal scroll goes to the base box.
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
    // Without keyboard tracking, valueChanged (and so layoutChanged) fires once the typing is
    // finished, not at every digit.
    box->setKeyboardTracking(false);
    return box;
}

QLabel *caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The buddy lets the & mnemonics in "Centre &RA" and "D&ec" move the focus to their boxes.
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

    // Four columns, matching the four cells showPanelList writes per panel.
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
    // Tab goes on to the buttons instead of from cell to cell; the arrow
    // keys still move through the rows, and Ctrl+C copies the whole list.
    panelTable->setTabKeyNavigation(false);
    // The filter catches the copy key on the table, so Ctrl+C copies the whole list instead of the
    // table's own selection.
    panelTable->installEventFilter(this);
    centreRaBox = new QLineEdit(this);
    centreRaBox->setObjectName(QStringLiteral("CentreRaBox"));
    centreRaBox->setAccessibleName(QStringLiteral("Mosaic centre right ascension, hours minutes seconds"));
    centreRaBox->setPlaceholderText(QStringLiteral("hh:mm:ss.s"));
    centreDecBox = new QLineEdit(this);
    centreDecBox->setObjectName(QStringLiteral("CentreDecBox"));
    centreDecBox->setAccessibleName(QStringLiteral("Mosaic centre declination, degrees minutes seconds"));
    centreDecBox->setPlaceholderText(QStringLiteral("+dd:mm:ss"));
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
    grid->addWidget(caption(QStringLiteral("Centre &RA"), centreRaBox, this), 2, 0);
    grid->addWidget(centreRaBox, 2, 1);
    grid->addWidget(caption(QStringLiteral("D&ec"), centreDecBox, this), 2, 2);
    grid->addWidget(centreDecBox, 2, 3);
    grid->addWidget(panelTable, 3, 0, 1, 4);
    grid->addWidget(listNote, 4, 0, 1, 4);
    grid->addWidget(copyButton, 5, 0, 1, 2);
    grid->addWidget(saveCsvButton, 5, 2, 1, 2);
    resize(330, 390);
    // The image window's dark look leaves a spin box's step buttons
    // unseen: they are given a face and a border here, and yellow marks.
    setStyleSheet(QStringLiteral(
        "QSpinBox { padding-right: 15px; border: 1px solid #505050; }"
        "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border; width: 15px;"
        " background-color: #303030; border-left: 1px solid #505050; }"
        "QSpinBox::up-button { subcontrol-position: top right; }"
        "QSpinBox::down-button { subcontrol-position: bottom right; }"
        "QSpinBox::up-arrow { image: none; width: 0px; height: 0px; border-left: 4px solid transparent;"
        " border-right: 4px solid transparent; border-bottom: 4px solid yellow; }"
        "QSpinBox::down-arrow { image: none; width: 0px; height: 0px; border-left: 4px solid transparent;"
        " border-right: 4px solid transparent; border-top: 4px solid yellow; }"
        "QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off { border-bottom-color: #707070; }"
        "QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off { border-top-color: #707070; }"));
    // The tab order follows the grid row by row, then the table, then the two buttons.
    setTabOrder(angleBox, overlapBox);
    setTabOrder(overlapBox, acrossBox);
    setTabOrder(acrossBox, downBox);
    setTabOrder(downBox, centreRaBox);
    setTabOrder(centreRaBox, centreDecBox);
    setTabOrder(centreDecBox, panelTable);
    setTabOrder(panelTable, copyButton);
    setTabOrder(copyButton, saveCsvButton);
    // Escape closes the window, from any of its controls.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape only hides the window; hideEvent then emits openChanged.
    connect(close, &QShortcut::activated, this, [this] { hide(); });
    // Enter in either box takes both boxes' texts together.
    connect(centreRaBox, &QLineEdit::returnPressed, this, [this] { takeTypedCentre(); });
    connect(centreDecBox, &QLineEdit::returnPressed, this, [this] { takeTypedCentre(); });

    const auto changed = [this] {
        // m_setting is raised only inside setLayout, which emits its own single layoutChanged.
        if (!m_setting)
            emit layoutChanged();
    };
    connect(angleBox, &NumberBox::valueChanged, this, changed);
    for (QSpinBox *box : {acrossBox, downBox, overlapBox})
        connect(box, &QSpinBox::valueChanged, this, changed);
    connect(copyButton, &QPushButton::clicked, this, [this] { copyPanelList(); });
    connect(saveCsvButton, &QPushButton::clicked, this, [this] { savePanelListCsv(); });
    // Starts with no list: "Copy" and "Save CSV..." are disabled and the note is empty.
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

bool FramingWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key press, so the table's own handling of the copy key does not
    // run.
    if (watched == panelTable && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copyPanelList();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FramingWindow::takeTypedCentre()
{
    const std::optional<double> ra = sexagesimal::parseRa(centreRaBox->text().trimmed());
    const std::optional<double> dec = sexagesimal::parseDec(centreDecBox->text().trimmed());
    // If either text fails to parse, nothing is emitted and the note explains the format; the next
    // showPanelList replaces the note.
    if (!ra || !dec) {
        listNote->setText(QStringLiteral("Type the centre as the list shows it: RA hh:mm:ss.s, Dec +dd:mm:ss."));
        return;
    }
    emit centreTyped(skyposition::SkyPoint{*ra, *dec});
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
    // Returns early when the controls already hold this layout, so no layoutChanged is emitted.
    if (wanted == this->layout())
        return;
    m_setting = true;
    angleBox->setValue(wanted.angleDeg);
    acrossBox->setValue(wanted.across);
    downBox->setValue(wanted.down);
    // The overlap spin box holds whole percents, so a fractional overlap is rounded: 12.6 becomes
    // 13.
    overlapBox->setValue(int(std::lround(wanted.overlapPercent)));
    // m_setting is lowered before the emit, so later user edits signal again.
    m_setting = false;
    emit layoutChanged();
}

void FramingWindow::showPanelList(const std::optional<panellist::PanelList> &list, const QString &reason)
{
    // Kept for the copy and CSV actions, so they always use the list last shown.
    m_list = list;
    // Old rows are removed first, including when the new list is nullopt.
    panelTable->setRowCount(0);
    copyButton->setEnabled(list.has_value());
    saveCsvButton->setEnabled(list.has_value());
    if (!list) {
        listNote->setText(reason);
        return;
    }
    listNote->setText(list->approximate ? QStringLiteral("Positions are approximate on this picture.") : QString());
    // The centre boxes show where the mosaic is, unless the user is typing.
    if (!list->rows.empty()) {
        if (!centreRaBox->hasFocus() || !centreRaBox->isModified())
            centreRaBox->setText(sexagesimal::raText(list->rows.front().centre.raDeg));
        if (!centreDecBox->hasFocus() || !centreDecBox->isModified())
            centreDecBox->setText(sexagesimal::decText(list->rows.front().centre.decDeg));
    }
    panelTable->setRowCount(int(list->rows.size()));
    int row = 0;
    for (const panellist::PanelPosition &position : list->rows) {
        const QStringList cells{panellist::panelLabel(position.number), sexagesimal::raText(position.centre.raDeg),
                                sexagesimal::decText(position.centre.decDeg),
                                sexagesimal::angleText(position.angleDeg)};
        // Each item is handed to the table, which owns it from then on.
        for (int column = 0; column < cells.size(); ++column)
            panelTable->setItem(row, column, new QTableWidgetItem(cells[column]));
        ++row;
    }
}

void FramingWindow::copyPanelList()
{
    // With no list shown there is nothing to copy, and the clipboard is left as it was.
    if (m_list)
        QApplication::clipboard()->setText(panellist::clipboardText(*m_list));
}

void FramingWindow::savePanelListCsv()
{
    guarded([this] {
        // Without a list the save does nothing; the button is disabled in that case anyway.
        if (!m_list)
            return;
        FileDialogOptions options =
            fileTypeDialog(QStringLiteral("Save CSV"), QStringLiteral("csv"), QStringLiteral("CSV Files (*.csv)"));
        // The dialog asks before replacing an existing file; cancelling returns without writing.
        options.confirmOverwrite = true;
        const std::optional<QString> path = dialogs().saveFile(options);
        if (!path)
            return;
        writeFileAtomically(*path, panellist::csvText(*m_list).toUtf8());
    });
}
