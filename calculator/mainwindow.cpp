/*
 * Builds and drives the main window: the constructor styles the form, sets up the grid, creates
 * the sensor editor, wires every signal, adds the accessibility extras and ends by running
 * FormCreate. The data path is LoadSensorDatabase (file into m_database, manufacturer list), then
 * LoadConfiguration (filters reset, FillSensorList, model row chosen), then ShowSelectedSensor
 * (record into the fields), then ComputeOptics (results into the fields and out to the image
 * window). The grid holds only database positions, so m_database, m_shownPosition and the grid's
 * rows must change together. Handlers run their work inside guarded, so an error is shown and the
 * window keeps running.
 */
#include "mainwindow.h"

#include "configuration.h"
#include "guarded.h"
#include "mainwindowaccessibility.h"
#include "mainwindowstyle.h"
#include "modalplacement.h"
#include "numberbox.h"
#include "numbertext.h"
#include "optics.h"
#include "sensorfile.h"
#include "sensoreditor.h"
#include "sensorfilter.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// Version caption

QString versionCaption(const std::optional<ProgramVersion> &version)
{
    QString caption = QStringLiteral("Korvane Version ");
    if (version)
        caption += versionText(*version);
    return caption;
}

// ---------------------------------------------------------------------------
// TForm1: construction

namespace {

constexpr int ColumnPosition = 4; // hidden: the record's database position

// Built once on first call and reused at every database load; the fifth, empty caption belongs to
// the hidden position column.
const QStringList &gridCaptions()
{
    static const QStringList captions{QStringLiteral("Manuf."), QStringLiteral("Model"),
                                      QStringLiteral("Resolution"), QStringLiteral("Px Size (µm)"),
                                      QString()};
    return captions;
}

// The blocker lasts until the function returns, so the index change raises no signals and runs no
// handler; callers show or fill what they need themselves.
void selectIndexQuietly(QComboBox *list, int index)
{
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(index);
}

} // namespace

// An empty folder argument falls back to the folder of the program file, so "_Default.ini" and the
// file dialogs always have a folder to use.
TForm1::TForm1(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    // Single border, system menu only: no minimise or maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Set on the window itself, the sheet cascades to every control that setupUi then creates.
    setStyleSheet(mainwindowstyle::mainWindowStyleSheet());
    setupUi(this);
    // Needs StringGrid1, which exists only after setupUi.
    setUpGrid();
    // The stepper's buttons are its own, not the form's.
    mainwindowstyle::setTabletDark(UpDown1->downButton());
    mainwindowstyle::setTabletDark(UpDown1->upButton());
    // The editor works on m_database by reference, asks for the shown position through the first
    // callback and reloads the whole database through the second.
    m_editor = new SensorEditor(
        *this, m_database, [this] { return m_shownPosition; }, [this] { LoadSensorDatabase(); }, this);
    wireEvents();
    mainwindowaccessibility::apply(*this, this, [this] { StringGrid1Click(); });
    // The window takes its layout's size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(65, 131);

    // Runs last, once every control is built and wired, because loading the database fills the
    // lists and computes the optics.
    FormCreate();
}

// What a form cannot hold: the grid's database, the column widths and the
// hidden position column.
void TForm1::setUpGrid()
{
    // The grid makes the texts of its rows from this database by position.
    StringGrid1->setDatabase(m_database);
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    // Pixel widths, one per column; the last belongs to the hidden position column.
    const int widths[] = {85, 106, 90, 81, 74};
    for (int column = 0; column < 5; ++column)
        StringGrid1->setColumnWidth(column, widths[column]);
    StringGrid1->setColumnHidden(ColumnPosition, true);
}

void TForm1::wireEvents()
{
    // Whatever moves the current row (a mouse button of any kind, the
    // keyboard, the view itself) shows that row's sensor, so the list, the
    // fields and the optics never disagree. The program's own moves are made
    // quietly and followed by ShowSelectedSensor. A click on the row already
    // chosen shows its stored sensor again (see eventFilter).
    connect(StringGrid1, &SensorGrid::currentCellChanged, this,
            [this](int row, int, int previousRow) {
                // A click that lands on the current row does not change the row; eventFilter
                // handles that case.
                if (row != previousRow)
                    StringGrid1Click();
            });
    // The viewport receives the mouse presses and releases, so eventFilter can tell a click on the
    // chosen row.
    StringGrid1->viewport()->installEventFilter(this);
    // `activated` is raised by the user's choice only: a selection set by
    // the program does not refill the list.
    for (QComboBox *list : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        connect(list, &QComboBox::activated, this, [this] { ComboBoxChange(); });
    // Focal length, aperture (below) and binning (NumberBox8) each recompute the optics when their
    // value changes.
    connect(NumberBox5, &NumberBox::valueChanged, this, [this] { guarded([this] { ComputeOptics(); }); });
    connect(NumberBox6, &NumberBox::valueChanged, this, [this] { guarded([this] { ComputeOptics(); }); });
    connect(NumberBox8, &NumberBox::valueChanged, this, [this] { guarded([this] { ComputeOptics(); }); });
    // The stepper writes its position into the binning field, which holds
    // 1 to 4: a step to 5 shows and uses 4.
    connect(UpDown1, &UpDown::positionChanged, NumberBox8, [this](int position) { NumberBox8->setValue(position); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Loaddefault1, &QAction::triggered, this, [this] { Loaddefault1Click(); });
    connect(Savedefault, &QAction::triggered, this, [this] { SavedefaultClick(); });
    connect(Load1, &QAction::triggered, this, [this] { Load1Click(); });
    connect(Saveas1, &QAction::triggered, this, [this] { Saveas1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Credits, &QAction::triggered, this, [this] { CreditsClick(); });
    connect(About, &QAction::triggered, this, [this] { AboutClick(); });
}

void TForm1::setCompanionWindows(ImageWindowLink *imageWindow, QDialog *credits, QDialog *about)
{
    m_imageWindow = imageWindow;
    m_credits = credits;
    m_about = about;
}

// ---------------------------------------------------------------------------
// Sensor database, list and optics

void TForm1::LoadSensorDatabase()
{
    // Read first: a missing or unreadable file leaves everything as it was.
    QVector<sensore> records = sensorfile::read(QString::fromLatin1(sensorfile::FileName));

    {
        const QSignalBlocker blocker(ComboBox1);
        ComboBox1->clear();
        // Index 0 is "*"; the filter lists are reset to index 0 when all sensors are to be listed.
        ComboBox1->addItem(QStringLiteral("*"));
        ComboBox1->setCurrentIndex(-1);
        m_database = std::move(records);
        // Old positions no longer refer to the new records, so no sensor counts as shown until
        // ShowSelectedSensor runs.
        m_shownPosition = -1;
        QString lastManufacturer; // the selected entry's text; none selected yet
        // Only runs are merged: manufacturers A, A, B, A give the entries "*", A, B, A.
        for (const sensore &record : std::as_const(m_database)) {
            // One entry per run of equal manufacturers, in file order.
            if (record.produtt != lastManufacturer) {
                ComboBox1->addItem(record.produtt);
                ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
                lastManufacturer = record.produtt;
            }
        }
    }
    // ComboBox4 is not reset here; LoadConfiguration below resets all four.
    selectIndexQuietly(ComboBox1, 0);
    selectIndexQuietly(ComboBox2, 0);
    selectIndexQuietly(ComboBox3, 0);

    {
        // Emptied quietly, so currentCellChanged cannot show a row of the old database.
        const QSignalBlocker blocker(StringGrid1);
        StringGrid1->list()->setRows({});
    }
    StringGrid1->setColumnHidden(ColumnPosition, true);
    StringGrid1->list()->setHeaderCaptions(gridCaptions());

    // The list is filled by LoadConfiguration, which first sets all four
    // filters to "*" and fills it: a fill here would show the same first
    // sensor, only to be done again at once.
    LoadConfiguration(QString::fromLatin1(configuration::DefaultFileName), true);
    // Runs even when no sensor matched, so the result fields follow the telescope and binning just
    // read.
    ComputeOptics();
}

// Quiet, so currentCellChanged does not run StringGrid1Click; callers follow it with
// ShowSelectedSensor.
void TForm1::selectGridRow(int row)
{
    const QSignalBlocker blocker(StringGrid1);
    StringGrid1->setCurrentCell(row, 0);
}

void TForm1::FillSensorList()
{
    SensorFilter filter;
    // A list with no entry chosen reports -1, which is read as the first entry.
    filter.manufacturerIndex = std::max(0, ComboBox1->currentIndex());
    filter.manufacturer = ComboBox1->currentText();
    filter.megapixelIndex = std::max(0, ComboBox2->currentIndex());
    filter.diagonalIndex = std::max(0, ComboBox3->currentIndex());
    filter.technologyIndex = std::max(0, ComboBox4->currentIndex());

    // The grid holds positions only; it makes the texts of the rows it shows.
    std::vector<int> listed;
    // Enough room for the case where every record passes.
    listed.reserve(m_database.size());
    for (int position = 0; position < m_database.size(); ++position)
        if (sensorfilter::passes(m_database[position], filter))
            listed.push_back(position);
    {
        const QSignalBlocker blocker(StringGrid1);
        StringGrid1->list()->setRows(std::move(listed));
    }
    // With an empty result no row is chosen, and ShowSelectedSensor leaves the fields as they
    // were.
    if (StringGrid1->rowCount() > 0)
        selectGridRow(0);

    // Shows, for example, "[12 entries]".
    Label33->setText(QStringLiteral("[%1 entries]").arg(StringGrid1->rowCount()));
    ShowSelectedSensor();
}

void TForm1::ShowSelectedSensor()
{
    if (StringGrid1->rowCount() == 0)
        return;
    // No current row is read as the first row.
    const int row = std::max(0, StringGrid1->currentRow());
    const int position = StringGrid1->list()->positionAt(row);
    // A grid position outside the database shows nothing instead of reading past the end.
    if (position < 0 || position >= m_database.size())
        return;
    const sensore &record = m_database[position];
    // Set before the fields change, so the editor sees the record whose values are shown.
    m_shownPosition = position;

    Edit1->setText(record.produtt);
    Edit2->setText(record.modello);
    NumberBox1->setValue(record.numpx);
    NumberBox2->setValue(record.numpy);
    NumberBox3->setValue(record.micpx);
    NumberBox4->setValue(record.micpy);
    Edit3->setText(record.caratt); // its change runs the access-code test
    // Line ends in the record become plain "\n": "a\r\nb" shows as two lines without stray
    // characters.
    Memo1->setPlainText(QString(record.usato).replace(QLatin1String("\r\n"), QLatin1String("\n")));

    ComputeOptics();
}

void TForm1::ComputeOptics()
{
    // Focal length and aperture below 1 are raised to 1, so the focal ratio never divides by zero.
    if (NumberBox5->value() < 1)
        NumberBox5->setValue(1);
    if (NumberBox6->value() < 1)
        NumberBox6->setValue(1);

    OpticsInput input;
    // Half-even rounding of the pixel counts and binning: 2.5 becomes 2, 3.5 becomes 4.
    input.pixelsX = int(numbertext::roundHalfEven(NumberBox1->value()));
    input.pixelsY = int(numbertext::roundHalfEven(NumberBox2->value()));
    input.pixelSizeX = NumberBox3->value();
    input.pixelSizeY = NumberBox4->value();
    input.focalLength = NumberBox5->value();
    input.aperture = NumberBox6->value();
    input.binning = int(numbertext::roundHalfEven(NumberBox8->value()));

    // The focal ratio's display decimals go in, so the Airy sizes use the ratio as it is shown.
    const OpticsResult r = computeOptics(input, NumberBox7->decimals());

    NumberBox7->setValue(r.focalRatio);
    NumberBox9->setValue(r.binnedPixelSizeX);
    NumberBox10->setValue(r.binnedPixelSizeY);
    NumberBox11->setValue(r.binnedPixelsX);
    NumberBox12->setValue(r.binnedPixelsY);
    NumberBox17->setValue(r.sensorWidth);
    NumberBox18->setValue(r.sensorHeight);
    NumberBox23->setValue(r.sensorDiagonal);
    NumberBox24->setValue(r.sensorDiagonalInches);
    Label39->setText(angleMethodText(r.method));
    Label8->setText(fovUnitText(r.unit));
    // Renames the field-of-view results only when the unit changes.
    mainwindowaccessibility::nameFieldOfView(*this, r.unit);
    NumberBox15->setValue(r.fovShownX);
    NumberBox16->setValue(r.fovShownY);
    NumberBox20->setValue(r.fovShownDiagonal);
    NumberBox13->setValue(r.scaleX);
    NumberBox14->setValue(r.scaleY);
    NumberBox19->setValue(r.megapixels);
    NumberBox21->setValue(r.binnedMegapixels);
    // Decimals first, so the value is shown with the precision chosen for its size.
    NumberBox22->setDecimals(r.squareDegreesDecimals);
    NumberBox22->setValue(r.squareDegrees);
    NumberBox25->setValue(r.airyU);
    NumberBox26->setValue(r.airyB);
    NumberBox27->setValue(r.airyV);
    NumberBox28->setValue(r.airyR);
    NumberBox29->setValue(r.airyI);

    CameraOptics.FovXArcmin = r.fovXArcmin;
    CameraOptics.FovYArcmin = r.fovYArcmin;
    // The train is named "manufacturer model"; trimming removes the space when either is empty.
    CameraOptics.train = {(Edit1->text() + QLatin1Char(' ') + Edit2->text()).trimmed(), input.focalLength, input.aperture, input.binning};
    // The mean of the two scales, or 0 when either is not positive.
    CameraOptics.pixelScaleArcsec = r.scaleX > 0 && r.scaleY > 0 ? (r.scaleX + r.scaleY) / 2 : 0;

    // Without a linked image window, the computation only updates this window.
    if (m_imageWindow)
        m_imageWindow->DallaForm1(1, CameraOptics);
}

// ---------------------------------------------------------------------------
// Configuration files

void TForm1::LoadConfiguration(const QString &name, bool inProgramFolder)
{
    const QString path = configuration::resolvePath(name, inProgramFolder, m_programFolder);

    // All four filters go to "*", so the model can be found among all sensors.
    for (QComboBox *list : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        selectIndexQuietly(list, 0);
    // Shows the first row at once; the row matching the model is chosen below.
    FillSensorList();

    const Configuration config = configuration::read(path);
    // The stepper writes its position into the binning field; see wireEvents.
    UpDown1->setPosition(config.binning);
    NumberBox5->setValue(config.focalLength);
    NumberBox6->setValue(config.aperture);

    // The last row holding the model stays selected.
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        // The loop does not stop at a match: if rows 2 and 5 both hold the model, row 5 stays
        // selected. With no match, row 0 from FillSensorList stays.
        if (m_database[StringGrid1->list()->positionAt(row)].modello == config.model)
            selectGridRow(row);
    }
    ShowSelectedSensor();
}

void TForm1::SaveConfiguration(const QString &name, bool inProgramFolder)
{
    // The name gets ".ini" when it lacks one ("set" becomes "set.ini"), then is placed in the
    // program folder only if asked.
    const QString path = configuration::resolvePath(configuration::withIniExtension(name), inProgramFolder,
                                                    m_programFolder);
    Configuration config;
    // The model is taken from its field, as currently shown.
    config.model = Edit2->text();
    config.binning = int(numbertext::roundHalfEven(NumberBox8->value()));
    config.focalLength = NumberBox5->value();
    config.aperture = NumberBox6->value();
    configuration::write(path, config);
}

bool TForm1::editorMode() const
{
    return m_editor->editorMode();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid1->viewport()) {
        // A press that leaves the current row where it was (any button) is
        // a click on the chosen row: its release shows the stored sensor
        // again. A press that moves the row has shown it already.
        if (event->type() == QEvent::MouseButtonPress)
            m_rowAtPress = StringGrid1->currentRow();
        // All three must hold: a row was current at the press, it is still current, and the
        // pointer is released over it. A press on row 3 dragged to row 4 shows nothing more.
        if (event->type() == QEvent::MouseButtonRelease && m_rowAtPress >= 0
            && m_rowAtPress == StringGrid1->currentRow()
            && StringGrid1->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()) == m_rowAtPress) {
            // Cleared, so a single press causes at most one show.
            m_rowAtPress = -1;
            StringGrid1Click();
        }
    }
    // The event is always passed on; the grid still handles every press and release.
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Events

void TForm1::FormCreate()
{
    // A failing database load shows its error, and construction still completes.
    guarded([this] {
        setWindowTitle(versionCaption(programVersion()));
        LoadSensorDatabase();
    });
}

void TForm1::StringGrid1Click()
{
    guarded([this] { ShowSelectedSensor(); });
}

void TForm1::ComboBoxChange()
{
    guarded([this] { FillSensorList(); });
}

void TForm1::Button7Click()
{
    if (!m_imageWindow)
        return;
    m_imageWindow->showImageWindow();
}

void TForm1::Loaddefault1Click()
{
    guarded([this] { LoadConfiguration(QString::fromLatin1(configuration::DefaultFileName), true); });
}

void TForm1::SavedefaultClick()
{
    guarded([this] { SaveConfiguration(QString::fromLatin1(configuration::DefaultFileName), true); });
}

void TForm1::Load1Click()
{
    guarded([this] {
        FileDialogOptions options;
        options.defaultSuffix = QStringLiteral("ini");
        options.initialFolder = m_programFolder;
        options.nameFilters = {QStringLiteral("All Files (*.ini)")};
        // A cancelled dialog loads nothing; a chosen path is used as it is, outside the program
        // folder.
        if (const auto chosen = dialogs().openFile(options))
            LoadConfiguration(*chosen, false);
    });
}

void TForm1::Saveas1Click()
{
    guarded([this] {
        FileDialogOptions options;
        options.title = QStringLiteral("Save Actual Configuration");
        options.defaultSuffix = QStringLiteral("ini");
        options.initialFolder = m_programFolder;
        options.confirmOverwrite = true;
        // A cancelled dialog writes nothing.
        if (const auto chosen = dialogs().saveFile(options))
            SaveConfiguration(*chosen, false);
    });
}

void TForm1::Exit1Click()
{
    // The image window is closed before the main window.
    if (m_imageWindow)
        m_imageWindow->closeImageWindow();
    close();
}

void TForm1::CreditsClick()
{
    guarded([this] { runModalBeside(m_credits, this, 25, 0); });
}

void TForm1::AboutClick()
{
    guarded([this] { runModalBeside(m_about, this, 10, 10); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // Only a close that was accepted ends the program through `closed`.
    if (event->isAccepted())
        emit closed();
}
