#include "imagespagecontroller.h"

#include "cataloguesky.h"
#include "wcsskymapping.h"

#include "dialogs.h"
#include "download.h"
#include "guarded.h"
#include "updateserver.h"
#include "sourcepagehost.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>

#include <utility>

ImagesPageController::ImagesPageController(SourcePageHost &window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    m_page.setupUi(window.pageSheet(SourcePage::Images));
    m_page.Label20->hide();
    m_page.ComboBox6->hide();
    // A catalogue name longer than the list is wide (up to 36 characters)
    // goes on to a second line instead of being cut off.
    m_page.ListBox1->setWordWrap(true);
    m_page.ListBox1->setTextElideMode(Qt::ElideNone);
    m_page.ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The click event also fires when the keyboard moves the selection; a
    // mouse click that moves it fires once, a click on the chosen entry too.
    connect(m_page.ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        m_clickShown = QGuiApplication::mouseButtons() != Qt::NoButton;
        if (row >= 0)
            ListBox1Click();
    });
    connect(m_page.ListBox1, &QListWidget::itemClicked, this, [this] {
        if (!std::exchange(m_clickShown, false))
            ListBox1Click();
    });
    connect(m_page.Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(&window.pageNotices(), &SourcePageNotices::catalogueChanged, this, [this] {
        guarded([this] {
            LoadImageCatalogue();
            FillImageList();
        });
    });

    CatalogueImages = window.takeStartupCatalogue();
    FillImageList();
}

void ImagesPageController::LoadImageCatalogue()
{
    // Read whole before anything changes: a failed read keeps the list and
    // the previous catalogue.
    QVector<imgdata> loaded = readImageCatalogue(m_window.dataFolder());
    m_page.ListBox1->clear();
    CatalogueImages = std::move(loaded);
}

void ImagesPageController::FillImageList()
{
    const QSignalBlocker quiet(m_page.ListBox1);
    m_page.ListBox1->clear();
    m_page.ListBox1->addItems(imageListEntries(CatalogueImages, m_page.ComboBox6->currentText()));
    m_page.ListBox1->setCurrentRow(-1);
}

int ImagesPageController::selectedCatalogueIndex() const
{
    const QListWidgetItem *item = m_page.ListBox1->currentItem();
    if (!item)
        return -1;
    return FindCatalogueImage(CatalogueImages, item->text());
}

QString ImagesPageController::showCataloguePicture(const QString &nomefile)
{
    for (int row = 0; row < m_page.ListBox1->count(); ++row) {
        const int k = FindCatalogueImage(CatalogueImages, m_page.ListBox1->item(row)->text());
        if (k < 0 || CatalogueImages[k].nomefile != nomefile)
            continue;
        // Checked before the entry is chosen: choosing it would show the
        // placeholder and leave the list on an entry the window no longer shows.
        // The file is looked for again, as it may have gone since the
        // catalogue was read.
        const imgdata &record = CatalogueImages[k];
        if (const QString nameProblem = pictureNameProblem(record.nomefile); !nameProblem.isEmpty())
            return nameProblem;
        const QString file = record.nomefile + QLatin1String(imagecatalogue::PictureExtension);
        const bool onDisk = QFileInfo(QDir(m_window.dataFolder()).filePath(file)).isFile();
        if (!record.presente || !onDisk) {
            return QStringLiteral("its picture %1 %2 (\"Download Image From Server\" on the Images page)")
                .arg(file, onDisk ? QStringLiteral("is not the one its catalogue entry describes")
                                  : QStringLiteral("has not been downloaded"));
        }
        if (m_page.ListBox1->currentRow() == row)
            ListBox1Click();
        else
            m_page.ListBox1->setCurrentRow(row);
        return QString();
    }
    return QStringLiteral("the picture catalogue has no picture \"%1\"").arg(nomefile);
}

void ImagesPageController::ListBox1Click()
{
    guarded([this] {
        const int k = selectedCatalogueIndex();
        if (k < 0)
            return;
        const imgdata &record = CatalogueImages[k];
        m_window.beginCataloguePicture(catalogueInfoLines(record));
        const QString nameProblem = pictureNameProblem(record.nomefile);
        if (record.presente && nameProblem.isEmpty()) {
            m_page.Button3->setEnabled(false);
            m_page.Button3->setText(QStringLiteral("Image Already Downloaded"));
            m_window.showCataloguePicture(record.nomefile, record.secpix);
            showCatalogueSky(record.nomefile);
            return;
        }
        // A name that is not a plain file name is never used for a file or
        // a request: the entry shows the placeholder and says why.
        m_page.Button3->setEnabled(nameProblem.isEmpty());
        m_page.Button3->setText(QStringLiteral("Download Image From Server"));
        m_window.showPlaceholder();
        if (!nameProblem.isEmpty())
            dialogs().message(QStringLiteral("The picture of ") + record.ogg + QStringLiteral(" cannot be shown or downloaded: ")
                              + nameProblem + QLatin1Char('.'));
    });
}

void ImagesPageController::showCatalogueSky(const QString &nomefile)
{
    // A picture images.wcs places on the sky is drawn with its north where
    // it really lies; any other stays north up, without sky coordinates.
    const QHash<QString, cataloguewcs::PictureSky> entries = cataloguewcs::read(m_window.dataFolder());
    const auto entry = entries.constFind(nomefile);
    if (entry == entries.cend())
        return;
    PictureWcs wcs = catalogueWcs(*entry, m_window.pictureSize());
    if (!wcs.hasSkyCoordinates())
        return;
    const double scale = wcs.scaleArcsecPerPixel();
    m_window.takeCatalogueSky(std::make_shared<WcsSkyMapping>(std::move(wcs)), scale);
}

void ImagesPageController::Button3Click()
{
    guarded([this] {
        const int k = selectedCatalogueIndex();
        if (k < 0)
            return;
        const imgdata record = CatalogueImages[k];
        const QString nameProblem = pictureNameProblem(record.nomefile);
        if (!nameProblem.isEmpty()) {
            dialogs().message(QStringLiteral("The picture of ") + record.ogg + QStringLiteral(" cannot be shown or downloaded: ")
                              + nameProblem + QLatin1Char('.'));
            return;
        }
        const QString fileName = record.nomefile + QLatin1String(imagecatalogue::PictureExtension);
        const QString url = updateServerUrl(UpdateServerScheme::Https, fileName);
        // A picture is kept only when it is the one its record describes:
        // an error page or another picture is a failed download.
        DigestCheck matchesRecord;
        matchesRecord.algorithm = QCryptographicHash::Md5;
        matchesRecord.accept = [&record](const QByteArray &md5) {
            if (QString::fromLatin1(md5.toUpper()) == record.md5)
                return true;
            dialogs().message(QStringLiteral("Error downloading file: the picture does not match its catalogue entry"));
            return false;
        };
        if (DownloadFile(url, QDir(m_window.dataFolder()).filePath(fileName), matchesRecord)) {
            dialogs().message(QStringLiteral("Image ") + record.ogg + QStringLiteral(" file ") + record.nomefile
                              + QStringLiteral("\r\n") + QStringLiteral("  Succesfully Downloaded !"));
            LoadImageCatalogue();
            FillImageList();
            m_page.Button3->setEnabled(false);
        } else {
            dialogs().message(QStringLiteral("Image NOT Downloaded, Error  !"));
        }
    });
}
