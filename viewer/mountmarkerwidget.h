#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

// The mount's marker over the picture control: a small child of it that
// moves with the picture and lets every press through. Only its own square
// is painted, so following a slewing mount costs two small repaints per
// step, never the whole picture.
class MountMarkerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MountMarkerWidget(QWidget *pictureControl);

    // Follows what `locate` says (the picture control's coordinates; nullopt:
    // hidden), now and whenever the control is zoomed (resized).
    using Locate = std::function<std::optional<QPointF>()>;
    void follow(Locate locate);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place(const std::optional<QPointF> &point);

    Locate m_locate;
};
