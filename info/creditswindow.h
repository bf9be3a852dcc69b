#pragma once

#include <QDialog>

class RichTextView;

// The credits window ("Korvane Credits"): the text of "credits.rtk" in the
// working directory, loaded once when the window is made. Its opener places
// it and shows it modally.
class TFCredits : public QDialog
{
    Q_OBJECT

public:
    explicit TFCredits(QWidget *parent = nullptr);

    RichTextView *RichEdit1;

private:
    void FormCreate();
};
