#pragma once

#include <QDialog>
#include <QPushButton>

class QLabel;
class QLineEdit;
class RichTextView;

// A push button whose caption wraps onto several lines.
class WordWrapButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The update window, "Update & What's New": the running version, the
// version the update server announces in v.txt, a button that downloads the
// newer release archive into a folder of the user's choice (the archive is
// only saved, never opened or run), and the what's-new text.
class TKorvaneUpdate : public QDialog
{
    Q_OBJECT

public:
    // Reads "korvaneu.rtk" from the working directory (laid out when the
    // window is first shown); a missing file is reported in the error box
    // and the view keeps a one-line placeholder.
    explicit TKorvaneUpdate(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    WordWrapButton *Button1;
    RichTextView *RichEdit1;

    // Kept from one check to the next; the archive download uses it.
    QString ReleaseArchiveName;

    // The version check: running line, v.txt from the update server,
    // announced line, archive name and the button's state.
    void FormActivate();
    // The archive download into a folder the user picks.
    void Button1Click();

protected:
    // Each opening runs the check once, after the window has appeared.
    // Focus coming back from the window's own message boxes is no opening.
    void showEvent(QShowEvent *event) override;
    // The version lines take their 15-pixel font when the window is first
    // styled, just before it first shows.
    bool event(QEvent *event) override;
};
