#include "mainwindow.h"

#include "configuration.h"
#include "databaseupdate.h"
#include "filterlist.h"
#include "formhelpers.h"
#include "guarded.h"
#include "mainwindowaccessibility.h"
#include "mainwindowstyle.h"
#include "numberbox.h"
#include "numbertext.h"
#include "optics.h"
#include "sensorfile.h"
#include "sensorfilter.h"
#include "sensorgrid.h"
#include "settings.h"
#include "updown.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <limits>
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

const QStringList &gridCaptions()
{
    static const QStringList captions{QStringLiteral("Manuf."), QStringLiteral("Model"),
                                      QStringLiteral("Resolution"), QStringLiteral("Px Size (µm)"),
                                      QString()};
    return captions;
}

void selectIndexQuietly(QComboBox *list, int index)
{
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(index);
}

} // namespace

TForm1::TForm1(const QString &programFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    setObjectName(QStringLiteral("Form1"));
    // Single border, system menu only: no minimise or maximise buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setStyleSheet(mainwindowstyle::mainWindowStyleSheet());
    buildControls();
    buildMenus();
    wireEvents();
    mainwindowaccessibility::apply(*this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(65, 131);

    FormCreate();
}

void TForm1::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(629, 624);
    setCentralWidget(client);

    const bool integer = true;
    const bool decimal = false;
    const bool locked = true;
    const bool open = false;

    // Sensor list
    Label23 = form::addLabel(client, QStringLiteral("Label23"), QStringLiteral("Choose Sensor"), 24, 16, 150);
    Label33 = form::addLabel(client, QStringLiteral("Label33"), QString(), 394 - 170, 16, 170);
    Label33->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    StringGrid1 = new SensorGrid(m_database, client);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(6, 37, 388, 204);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    const int widths[] = {85, 106, 90, 81, 74};
    for (int column = 0; column < 5; ++column)
        StringGrid1->setColumnWidth(column, widths[column]);
    StringGrid1->setColumnHidden(ColumnPosition, true);
    mainwindowstyle::setTabletDark(StringGrid1);

    Button3 = new QPushButton(QStringLiteral("Modify"), client);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(286, 262, 67, 25);
    Button3->hide();
    Button4 = new QPushButton(QStringLiteral("Create New"), client);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setGeometry(286, 293, 67, 25);
    Button4->hide();
    Button7 = new QPushButton(QStringLiteral("FOV"), client);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button7->setGeometry(271, 349, 91, 42);
    mainwindowstyle::setTabletDark(Button7);

    // Telescope
    GroupBox1 = new QGroupBox(QStringLiteral("Telescope"), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(400, 183, 221, 136);
    form::addLabel(GroupBox1, QStringLiteral("Label1"), QStringLiteral("Focal lenght (mm)"), 8, 20, 120);
    NumberBox5 = form::addNumberBox(GroupBox1, QStringLiteral("NumberBox5"), integer, 130, 18, 80, open);
    NumberBox5->setRange(1, 40000);
    NumberBox5->setValue(100);
    form::addLabel(GroupBox1, QStringLiteral("Label2"), QStringLiteral("Aperture (mm)"), 8, 44, 120);
    NumberBox6 = form::addNumberBox(GroupBox1, QStringLiteral("NumberBox6"), integer, 130, 42, 80, open);
    NumberBox6->setRange(1, 2000);
    NumberBox6->setValue(10);
    mainwindowstyle::setTabletDark(NumberBox5);
    mainwindowstyle::setTabletDark(NumberBox6);
    form::addLabel(GroupBox1, QStringLiteral("Label3"), QStringLiteral("f/"), 8, 68, 20);
    NumberBox7 = form::addNumberBox(GroupBox1, QStringLiteral("NumberBox7"), decimal, 28, 66, 60, locked);
    form::addLabel(GroupBox1, QStringLiteral("Label4"), QStringLiteral("Airy Disks (µm)"), 100, 68, 115);
    const QString bands[] = {QStringLiteral("U"), QStringLiteral("B"), QStringLiteral("V"), QStringLiteral("R"),
                             QStringLiteral("I")};
    NumberBox **airy[] = {&NumberBox25, &NumberBox26, &NumberBox27, &NumberBox28, &NumberBox29};
    for (int band = 0; band < 5; ++band) {
        const int x = 8 + 42 * band;
        auto *head = form::addLabel(GroupBox1, QStringLiteral("LabelAiry%1").arg(bands[band]), bands[band], x, 90, 40, 14);
        head->setAlignment(Qt::AlignCenter);
        *airy[band] = form::addNumberBox(GroupBox1, QStringLiteral("NumberBox%1").arg(25 + band), decimal, x, 106, 40,
                                   locked, 1);
    }

    // Sensor Selected
    GroupBox2 = new QGroupBox(QStringLiteral("Sensor Selected"), client);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(6, 247, 259, 370);
    form::addLabel(GroupBox2, QStringLiteral("Label5"), QStringLiteral("Manufacturer"), 8, 22, 108);
    Edit1 = form::addLockedTextField(GroupBox2, QStringLiteral("Edit1"), 118, 20, 126);
    form::addLabel(GroupBox2, QStringLiteral("Label6"), QStringLiteral("Model"), 8, 48, 108);
    Edit2 = form::addLockedTextField(GroupBox2, QStringLiteral("Edit2"), 118, 46, 126);
    form::addLabel(GroupBox2, QStringLiteral("Label7"), QStringLiteral("Mpixels"), 8, 74, 108);
    NumberBox19 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox19"), decimal, 118, 72, 60, locked);
    form::addLabel(GroupBox2, QStringLiteral("Label9"), QStringLiteral("X"), 118, 96, 60, 14)->setAlignment(Qt::AlignCenter);
    form::addLabel(GroupBox2, QStringLiteral("Label10"), QStringLiteral("Y"), 184, 96, 60, 14)->setAlignment(Qt::AlignCenter);
    form::addLabel(GroupBox2, QStringLiteral("Label11"), QStringLiteral("Pixel Num"), 8, 112, 108);
    NumberBox1 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox1"), integer, 118, 110, 60, locked);
    NumberBox2 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox2"), integer, 184, 110, 60, locked);
    // Pixel counts are 32-bit integers in the database.
    NumberBox1->setRange(0, std::numeric_limits<qint32>::max());
    NumberBox2->setRange(0, std::numeric_limits<qint32>::max());
    form::addLabel(GroupBox2, QStringLiteral("Label12"), QStringLiteral("Pixel Size (µm)"), 8, 138, 108);
    NumberBox3 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox3"), decimal, 118, 136, 60, locked);
    NumberBox4 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox4"), decimal, 184, 136, 60, locked);
    form::addLabel(GroupBox2, QStringLiteral("Label13"), QStringLiteral("Sensor Size (mm)"), 8, 164, 108);
    NumberBox17 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox17"), decimal, 118, 162, 60, open, 1);
    NumberBox18 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox18"), decimal, 184, 162, 60, open, 1);
    form::addLabel(GroupBox2, QStringLiteral("Label14"), QStringLiteral("Sensor Diagonal"), 8, 190, 108);
    // The row ends with "inches" clear of the group's border.
    NumberBox23 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox23"), decimal, 118, 188, 36, locked, 1);
    form::addLabel(GroupBox2, QStringLiteral("Label15"), QStringLiteral("mm"), 156, 190, 22);
    NumberBox24 = form::addNumberBox(GroupBox2, QStringLiteral("NumberBox24"), decimal, 178, 188, 34, open);
    form::addLabel(GroupBox2, QStringLiteral("Label16"), QStringLiteral("inches"), 214, 190, 42);
    Edit3 = form::addLockedTextField(GroupBox2, QStringLiteral("Edit3"), 14, 218, 230);
    form::addLabel(GroupBox2, QStringLiteral("Label17"), QStringLiteral("Mounted on cameras:"), 14, 246, 230);
    Memo1 = new QPlainTextEdit(GroupBox2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(14, 264, 230, 88);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Filters
    GroupBox3 = new QGroupBox(QStringLiteral("Filters"), client);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(417, 26, 190, 129);
    const QString filterCaptions[] = {QStringLiteral("Manuf."), QStringLiteral("MPixels"),
                                      QStringLiteral("Diagonal"), QStringLiteral("Technology")};
    QComboBox **lists[] = {&ComboBox1, &ComboBox2, &ComboBox3, &ComboBox4};
    for (int i = 0; i < 4; ++i) {
        const int y = 20 + 26 * i;
        form::addLabel(GroupBox3, QStringLiteral("LabelFilter%1").arg(i + 1), filterCaptions[i], 8, y + 2, 68);
        auto *list = new FilterList(GroupBox3);
        list->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        list->setGeometry(78, y, 104, 22);
        mainwindowstyle::setTabletDark(list);
        *lists[i] = list;
    }
    ComboBox2->addItems({QStringLiteral("*"), QStringLiteral("<=1"), QStringLiteral(">=1 & <=3"),
                         QStringLiteral(">=3 & <=8"), QStringLiteral(">=8")});
    ComboBox3->addItems({QStringLiteral("*"), QStringLiteral("<=1/4\""), QStringLiteral(">=1/4\" <=1/2\""),
                         QStringLiteral(">=1/2\" <=1\""), QStringLiteral(">=1\"")});
    ComboBox4->addItems({QStringLiteral("*"), QStringLiteral("CCD"), QStringLiteral("CMOS")});

    // FOV
    GroupBox4 = new QGroupBox(QStringLiteral("FOV"), client);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->setGeometry(384, 325, 237, 106);
    Label39 = form::addLabel(GroupBox4, QStringLiteral("Label39"), QString(), 8, 18, 100);
    Label8 = form::addLabel(GroupBox4, QStringLiteral("Label8"), QString(), 120, 18, 110);
    form::addLabel(GroupBox4, QStringLiteral("Label18"), QStringLiteral("X"), 8, 36, 70, 14)->setAlignment(Qt::AlignCenter);
    form::addLabel(GroupBox4, QStringLiteral("Label19"), QStringLiteral("Y"), 82, 36, 70, 14)->setAlignment(Qt::AlignCenter);
    form::addLabel(GroupBox4, QStringLiteral("Label20"), QStringLiteral("Diagonal"), 156, 36, 70, 14)
        ->setAlignment(Qt::AlignCenter);
    NumberBox15 = form::addNumberBox(GroupBox4, QStringLiteral("NumberBox15"), decimal, 8, 50, 70, locked);
    NumberBox16 = form::addNumberBox(GroupBox4, QStringLiteral("NumberBox16"), decimal, 82, 50, 70, locked);
    NumberBox20 = form::addNumberBox(GroupBox4, QStringLiteral("NumberBox20"), decimal, 156, 50, 70, locked);
    form::addLabel(GroupBox4, QStringLiteral("Label21"), QStringLiteral("Square Deg. (sqr°)"), 8, 80, 140);
    NumberBox22 = form::addNumberBox(GroupBox4, QStringLiteral("NumberBox22"), decimal, 156, 78, 70, locked, 3);

    // Binning
    GroupBox5 = new QGroupBox(QStringLiteral("Binning"), client);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setGeometry(400, 437, 221, 180);
    NumberBox8 = form::addNumberBox(GroupBox5, QStringLiteral("NumberBox8"), integer, 70, 20, 50, locked);
    NumberBox8->setAlignment(Qt::AlignCenter);
    NumberBox8->setRange(1, 4);
    NumberBox8->setValue(1);
    mainwindowstyle::setTabletDark(NumberBox8);
    UpDown1 = new UpDown(1, 5, GroupBox5);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(122, 20, 44, 21);
    UpDown1->downButton()->setGeometry(0, 0, 22, 21);
    UpDown1->upButton()->setGeometry(22, 0, 22, 21);
    mainwindowstyle::setTabletDark(UpDown1);
    mainwindowstyle::setTabletDark(UpDown1->downButton());
    mainwindowstyle::setTabletDark(UpDown1->upButton());
    form::addLabel(GroupBox5, QStringLiteral("Label24"), QStringLiteral("X"), 100, 46, 55, 14)->setAlignment(Qt::AlignCenter);
    form::addLabel(GroupBox5, QStringLiteral("Label25"), QStringLiteral("Y"), 160, 46, 55, 14)->setAlignment(Qt::AlignCenter);
    form::addLabel(GroupBox5, QStringLiteral("Label26"), QStringLiteral("Pixel Num"), 8, 62, 90);
    NumberBox11 = form::addNumberBox(GroupBox5, QStringLiteral("NumberBox11"), integer, 100, 60, 55, locked);
    NumberBox12 = form::addNumberBox(GroupBox5, QStringLiteral("NumberBox12"), integer, 160, 60, 55, locked);
    form::addLabel(GroupBox5, QStringLiteral("Label27"), QStringLiteral("Pixel size (µm)"), 8, 88, 90);
    NumberBox9 = form::addNumberBox(GroupBox5, QStringLiteral("NumberBox9"), decimal, 100, 86, 55, locked);
    NumberBox10 = form::addNumberBox(GroupBox5, QStringLiteral("NumberBox10"), decimal, 160, 86, 55, locked);
    form::addLabel(GroupBox5, QStringLiteral("Label28"), QStringLiteral("\"/pixel"), 8, 114, 90);
    NumberBox13 = form::addNumberBox(GroupBox5, QStringLiteral("NumberBox13"), decimal, 100, 112, 55, locked, 3);
    NumberBox14 = form::addNumberBox(GroupBox5, QStringLiteral("NumberBox14"), decimal, 160, 112, 55, locked, 3);
    form::addLabel(GroupBox5, QStringLiteral("Label29"), QStringLiteral("Mpixels"), 8, 140, 90);
    NumberBox21 = form::addNumberBox(GroupBox5, QStringLiteral("NumberBox21"), decimal, 100, 138, 55, locked);
}

// The captions carry their mnemonics ("&"); what they show is otherwise
// unchanged.
void TForm1::buildMenus()
{
    auto item = [this](QMenu *menu, const QString &name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    Loaddefault1 = item(file, QStringLiteral("Loaddefault1"), QStringLiteral("&Load default"));
    Savedefault = item(file, QStringLiteral("Savedefault"), QStringLiteral("&Save as Default"));
    Load1 = item(file, QStringLiteral("Load1"), QStringLiteral("L&oad ..."));
    Saveas1 = item(file, QStringLiteral("Saveas1"), QStringLiteral("Save &as ..."));
    Exit1 = item(file, QStringLiteral("Exit1"), QStringLiteral("E&xit"));
    QMenu *update = menuBar()->addMenu(QStringLiteral("&Update"));
    update->setObjectName(QStringLiteral("Update1"));
    UpdSensList = item(update, QStringLiteral("UpdSensList"), QStringLiteral("&Sensors Database"));
    UpdateImages1 = item(update, QStringLiteral("UpdateImages1"), QStringLiteral("&Images Database"));
    Korvane_Update = item(update, QStringLiteral("Korvane_Update"), QStringLiteral("&Korvane"));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    Credits = item(help, QStringLiteral("Credits"), QStringLiteral("&Credits"));
    About = item(help, QStringLiteral("About"), QStringLiteral("&About"));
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
                if (row != previousRow)
                    StringGrid1Click();
            });
    StringGrid1->viewport()->installEventFilter(this);
    // `activated` is raised by the user's choice only: a selection set by
    // the program does not refill the list.
    for (QComboBox *list : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        connect(list, &QComboBox::activated, this, [this] { ComboBoxChange(); });
    connect(NumberBox5, &NumberBox::valueChanged, this, [this] { guarded([this] { ComputeOptics(); }); });
    connect(NumberBox6, &NumberBox::valueChanged, this, [this] { guarded([this] { ComputeOptics(); }); });
    connect(NumberBox8, &NumberBox::valueChanged, this, [this] { guarded([this] { ComputeOptics(); }); });
    // The stepper writes its position into the binning field, which holds
    // 1 to 4: a step to 5 shows and uses 4.
    connect(UpDown1, &UpDown::positionChanged, NumberBox8, [this](int position) { NumberBox8->setValue(position); });
    Edit3->installEventFilter(this);
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit3Change(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Loaddefault1, &QAction::triggered, this, [this] { Loaddefault1Click(); });
    connect(Savedefault, &QAction::triggered, this, [this] { SavedefaultClick(); });
    connect(Load1, &QAction::triggered, this, [this] { Load1Click(); });
    connect(Saveas1, &QAction::triggered, this, [this] { Saveas1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(UpdSensList, &QAction::triggered, this, [this] { UpdSensListClick(); });
    connect(UpdateImages1, &QAction::triggered, this, [this] { UpdateImages1Click(); });
    connect(Korvane_Update, &QAction::triggered, this, [this] { Korvane_UpdateClick(); });
    connect(Credits, &QAction::triggered, this, [this] { CreditsClick(); });
    connect(About, &QAction::triggered, this, [this] { AboutClick(); });
}

void TForm1::setCompanionWindows(ImageWindowLink *imageWindow, QDialog *credits, QDialog *about, QDialog *update)
{
    m_imageWindow = imageWindow;
    m_credits = credits;
    m_about = about;
    m_update = update;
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
        ComboBox1->addItem(QStringLiteral("*"));
        ComboBox1->setCurrentIndex(-1);
        m_database = std::move(records);
        m_shownPosition = -1;
        QString lastManufacturer; // the selected entry's text; none selected yet
        for (const sensore &record : std::as_const(m_database)) {
            // One entry per run of equal manufacturers, in file order.
            if (record.produtt != lastManufacturer) {
                ComboBox1->addItem(record.produtt);
                ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
                lastManufacturer = record.produtt;
            }
        }
    }
    selectIndexQuietly(ComboBox1, 0);
    selectIndexQuietly(ComboBox2, 0);
    selectIndexQuietly(ComboBox3, 0);

    {
        const QSignalBlocker blocker(StringGrid1);
        StringGrid1->list()->setRows({});
    }
    StringGrid1->setColumnHidden(ColumnPosition, true);
    StringGrid1->list()->setHeaderCaptions(gridCaptions());

    // The list is filled by LoadConfiguration, which first sets all four
    // filters to "*" and fills it: a fill here would show the same first
    // sensor, only to be done again at once.
    LoadConfiguration(QString::fromLatin1(configuration::DefaultFileName), true);
    ComputeOptics();
}

void TForm1::selectGridRow(int row)
{
    const QSignalBlocker blocker(StringGrid1);
    StringGrid1->setCurrentCell(row, 0);
}

void TForm1::FillSensorList()
{
    SensorFilter filter;
    filter.manufacturerIndex = std::max(0, ComboBox1->currentIndex());
    filter.manufacturer = ComboBox1->currentText();
    filter.megapixelIndex = std::max(0, ComboBox2->currentIndex());
    filter.diagonalIndex = std::max(0, ComboBox3->currentIndex());
    filter.technologyIndex = std::max(0, ComboBox4->currentIndex());

    // The grid holds positions only; it makes the texts of the rows it shows.
    std::vector<int> listed;
    listed.reserve(m_database.size());
    for (int position = 0; position < m_database.size(); ++position)
        if (sensorfilter::passes(m_database[position], filter))
            listed.push_back(position);
    {
        const QSignalBlocker blocker(StringGrid1);
        StringGrid1->list()->setRows(std::move(listed));
    }
    if (StringGrid1->rowCount() > 0)
        selectGridRow(0);

    Label33->setText(QStringLiteral("[%1 entries]").arg(StringGrid1->rowCount()));
    ShowSelectedSensor();
}

void TForm1::ShowSelectedSensor()
{
    if (StringGrid1->rowCount() == 0)
        return;
    const int row = std::max(0, StringGrid1->currentRow());
    const int position = StringGrid1->list()->positionAt(row);
    if (position < 0 || position >= m_database.size())
        return;
    const sensore &record = m_database[position];
    m_shownPosition = position;

    Edit1->setText(record.produtt);
    Edit2->setText(record.modello);
    NumberBox1->setValue(record.numpx);
    NumberBox2->setValue(record.numpy);
    NumberBox3->setValue(record.micpx);
    NumberBox4->setValue(record.micpy);
    Edit3->setText(record.caratt); // its change runs the access-code test
    Memo1->setPlainText(QString(record.usato).replace(QLatin1String("\r\n"), QLatin1String("\n")));

    ComputeOptics();
}

void TForm1::ComputeOptics()
{
    if (NumberBox5->value() < 1)
        NumberBox5->setValue(1);
    if (NumberBox6->value() < 1)
        NumberBox6->setValue(1);

    OpticsInput input;
    input.pixelsX = int(numbertext::roundHalfEven(NumberBox1->value()));
    input.pixelsY = int(numbertext::roundHalfEven(NumberBox2->value()));
    input.pixelSizeX = NumberBox3->value();
    input.pixelSizeY = NumberBox4->value();
    input.focalLength = NumberBox5->value();
    input.aperture = NumberBox6->value();
    input.binning = int(numbertext::roundHalfEven(NumberBox8->value()));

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
    mainwindowaccessibility::nameFieldOfView(*this, r.unit);
    NumberBox15->setValue(r.fovShownX);
    NumberBox16->setValue(r.fovShownY);
    NumberBox20->setValue(r.fovShownDiagonal);
    NumberBox13->setValue(r.scaleX);
    NumberBox14->setValue(r.scaleY);
    NumberBox19->setValue(r.megapixels);
    NumberBox21->setValue(r.binnedMegapixels);
    NumberBox22->setDecimals(r.squareDegreesDecimals);
    NumberBox22->setValue(r.squareDegrees);
    NumberBox25->setValue(r.airyU);
    NumberBox26->setValue(r.airyB);
    NumberBox27->setValue(r.airyV);
    NumberBox28->setValue(r.airyR);
    NumberBox29->setValue(r.airyI);

    CameraOptics.FovXArcmin = r.fovXArcmin;
    CameraOptics.FovYArcmin = r.fovYArcmin;
    CameraOptics.train = {(Edit1->text() + QLatin1Char(' ') + Edit2->text()).trimmed(), input.focalLength, input.aperture, input.binning};

    if (m_imageWindow)
        m_imageWindow->DallaForm1(1, CameraOptics);
}

// ---------------------------------------------------------------------------
// Configuration files

void TForm1::LoadConfiguration(const QString &name, bool inProgramFolder)
{
    const QString path = configuration::resolvePath(name, inProgramFolder, m_programFolder);

    for (QComboBox *list : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
        selectIndexQuietly(list, 0);
    FillSensorList();

    const Configuration config = configuration::read(path);
    UpDown1->setPosition(config.binning);
    NumberBox5->setValue(config.focalLength);
    NumberBox6->setValue(config.aperture);

    // The last row holding the model stays selected.
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        if (m_database[StringGrid1->list()->positionAt(row)].modello == config.model)
            selectGridRow(row);
    }
    ShowSelectedSensor();
}

void TForm1::SaveConfiguration(const QString &name, bool inProgramFolder)
{
    const QString path = configuration::resolvePath(configuration::withIniExtension(name), inProgramFolder,
                                                    m_programFolder);
    Configuration config;
    config.model = Edit2->text();
    config.binning = int(numbertext::roundHalfEven(NumberBox8->value()));
    config.focalLength = NumberBox5->value();
    config.aperture = NumberBox6->value();
    configuration::write(path, config);
}

// ---------------------------------------------------------------------------
// Sensor database editor

namespace {

// Fills the record at `position` from the Sensor Selected fields, sorts and
// rewrites sensor.lst. The window's database is left alone until the file
// is written, so a failed write changes nothing.
void writeRecordFromFields(QVector<sensore> records, int position, const TForm1 &form)
{
    sensore &record = records[position];
    // The texts are cut to their byte capacities when encoded.
    record.produtt = form.Edit1->text();
    record.modello = form.Edit2->text();
    record.numpx = qint32(numbertext::roundHalfEven(form.NumberBox1->value()));
    record.numpy = qint32(numbertext::roundHalfEven(form.NumberBox2->value()));
    record.micpx = form.NumberBox3->value();
    record.micpy = form.NumberBox4->value();
    record.caratt = form.Edit3->text();
    record.usato = form.Memo1->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    sortSensors(records);
    sensorfile::write(QString::fromLatin1(sensorfile::FileName), records);
}

} // namespace

void TForm1::SaveSensorRecord(int position)
{
    if (position < 0 || position >= m_database.size())
        return;
    writeRecordFromFields(m_database, position, *this);
    LoadSensorDatabase();
}

void TForm1::Edit3MouseActivate()
{
    Edit3->setReadOnly(false);
}

void TForm1::Edit3Change()
{
    if (m_editorMode || settings().accessCode.isEmpty() || !Edit3->text().contains(settings().accessCode))
        return;
    m_editorMode = true;
    Edit1->setReadOnly(false);
    Edit2->setReadOnly(false);
    for (NumberBox *box : {NumberBox1, NumberBox2, NumberBox3, NumberBox4})
        box->setReadOnly(false);
    Memo1->setReadOnly(false);
    Button3->show();
    Button4->show();
}

void TForm1::Button3Click()
{
    guarded([this] {
        // With no sensor listed there is no selected record: nothing to do.
        if (StringGrid1->rowCount() == 0 || StringGrid1->currentRow() < 0)
            return;
        // The record shown in the fields is the one the user edits.
        SaveSensorRecord(m_shownPosition);
    });
}

void TForm1::Button4Click()
{
    guarded([this] {
        QVector<sensore> records = m_database;
        records.append(sensore{});
        writeRecordFromFields(records, int(records.size()) - 1, *this);
        LoadSensorDatabase();
    });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid1->viewport()) {
        // A press that leaves the current row where it was (any button) is
        // a click on the chosen row: its release shows the stored sensor
        // again. A press that moves the row has shown it already.
        if (event->type() == QEvent::MouseButtonPress)
            m_rowAtPress = StringGrid1->currentRow();
        if (event->type() == QEvent::MouseButtonRelease && m_rowAtPress >= 0
            && m_rowAtPress == StringGrid1->currentRow()
            && StringGrid1->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()) == m_rowAtPress) {
            m_rowAtPress = -1;
            StringGrid1Click();
        }
    }
    if (watched == Edit3 && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QInputDevice::DeviceType device = mouse->device() ? mouse->device()->type()
                                                                : QInputDevice::DeviceType::Mouse;
        const bool fromMouse = mouse->source() == Qt::MouseEventNotSynthesized
            && (device == QInputDevice::DeviceType::Mouse || device == QInputDevice::DeviceType::TouchPad);
        const bool otherButtonHeld = (mouse->buttons() & ~mouse->button()) != Qt::NoButton;
        if (mouse->modifiers() == Qt::AltModifier && fromMouse && !otherButtonHeld)
            Edit3MouseActivate();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Events

void TForm1::FormCreate()
{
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
        if (const auto chosen = dialogs().saveFile(options))
            SaveConfiguration(*chosen, false);
    });
}

void TForm1::Exit1Click()
{
    if (m_imageWindow)
        m_imageWindow->closeImageWindow();
    close();
}

void TForm1::UpdSensListClick()
{
    guarded([this] {
        UpdateSensorDatabase([this] { return int(m_database.size()); }, [this] { LoadSensorDatabase(); });
    });
}

void TForm1::UpdateImages1Click()
{
    guarded([this] {
        UpdateImageDatabase([this] {
            if (m_imageWindow)
                m_imageWindow->DallaForm1(2, CameraOptics);
        });
    });
}

void TForm1::placeAndRun(QDialog *window, int dy, int dx)
{
    if (!window)
        return;
    const QRect frame = frameGeometry();
    window->move(frame.left() + dx, frame.top() + dy);
    window->exec();
}

void TForm1::Korvane_UpdateClick()
{
    guarded([this] { placeAndRun(m_update, 15, 5); });
}

void TForm1::CreditsClick()
{
    guarded([this] { placeAndRun(m_credits, 25, 0); });
}

void TForm1::AboutClick()
{
    guarded([this] { placeAndRun(m_about, 10, 10); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
