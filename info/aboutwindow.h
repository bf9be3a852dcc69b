#pragma once

#include <QDialog>

class RichTextView;

// The about window ("About"): the text of "about.rtk" in the working
// directory at 90 % zoom, loaded once when the window is made. Its opener
// places it and shows it modally.
class TFAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFAbout(QWidget *parent = nullptr);

    RichTextView *RichEdit1;

private:
    void FormCreate();
};
