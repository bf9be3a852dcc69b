#pragma once

#include <QLabel>
#include <QString>

// The image window's status bar panels. The first four describe the picture
// and the pointer; the fifth says when the picture came from the picture
// cache.
constexpr int StatusPanelCount = 7;
constexpr int StatusPanelWidths[StatusPanelCount] = {150, 120, 180, 200, 150, 100, 150};
constexpr int WrittenStatusPanels = 4;
constexpr int CacheNotePanel = 4;

// The longest text each written panel must show whole, in the program's own
// words; empty for the panels that are never written.
QString longestStatusText(int panel);

// A status panel as wide as its design width while the bar has room. The
// seven design widths add up to more than the window's 999 pixels: the
// panels that are never written give way, down to nothing, so that the
// written ones, never narrower than their longest text, are seen whole.
// A written panel measures that text in its own font and margins, which the
// style sheet gives it when the window is first shown (not at start).
class StatusPanel : public QLabel
{
public:
    StatusPanel(int designWidth, const QString &longestText, QWidget *parent);
    // The status bar, 19 pixels high, sets the height; asking the label
    // would style it while the window is built instead of when it is shown.
    QSize sizeHint() const override { return {m_designWidth, PanelHeight}; }
    QSize minimumSizeHint() const override { return {0, PanelHeight}; }

protected:
    bool event(QEvent *event) override;

private:
    static constexpr int PanelHeight = 17;
    int m_designWidth;
    QString m_longestText;
};
