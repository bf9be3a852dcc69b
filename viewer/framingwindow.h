#pragma once

#include "mosaicgeometry.h"
#include "numberbox.h"
#include "panellist.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QHideEvent;
class QShowEvent;
class QTableWidget;

// The position-angle box: a number box of one decimal in the user's
// locale, stepped by a tenth with the arrow keys and wrapping round the
// circle (359.9 up is 0.0), as a camera rotator turns.
class AngleBox : public NumberBox
{
    Q_OBJECT

public:
    explicit AngleBox(QWidget *parent = nullptr);

    // Takes the typed text as the angle: a full turn (360) is 0.0, and only
    // plain decimal numbers count (an exponent such as "1e2" is refused).
    void commitAngle();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void step(int tenths);
};

// "Framing": the image window's small tool window for planning a mosaic.
// The camera angle, the panels across and down and their overlap, and the
// list of the panels' sky positions with "Copy" and "Save CSV...". It only
// holds the controls; the image window draws the frames and fills the list.
class FramingWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FramingWindow(QWidget *parent = nullptr);

    mosaicgeometry::MosaicLayout layout() const;
    // Sets the controls without a layoutChanged per control: one at the end.
    void setLayout(const mosaicgeometry::MosaicLayout &layout);

    // The panel list of the frames drawn; nullopt with the reason when
    // there are no positions (a picture without sky coordinates).
    void showPanelList(const std::optional<panellist::PanelList> &list, const QString &reason);
    const std::optional<panellist::PanelList> &panelList() const { return m_list; }

    AngleBox *angleBox = nullptr;
    QSpinBox *acrossBox = nullptr;
    QSpinBox *downBox = nullptr;
    QSpinBox *overlapBox = nullptr;
    QTableWidget *panelTable = nullptr;
    QLabel *listNote = nullptr;
    QPushButton *copyButton = nullptr;
    QPushButton *saveCsvButton = nullptr;
    // The mosaic's centre typed as the list writes it ("05:34:31.9",
    // "+22:00:52"); Enter moves the mosaic there.
    QLineEdit *centreRaBox = nullptr;
    QLineEdit *centreDecBox = nullptr;

    void copyPanelList();
    void savePanelListCsv();

signals:
    void layoutChanged();
    // A centre typed into the RA and Dec boxes.
    void centreTyped(const skyposition::SkyPoint &centre);
    // Shown or hidden: while it is open the frame shows its rotation knob.
    void openChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeTypedCentre();

    std::optional<panellist::PanelList> m_list;
    bool m_setting = false;
};
