#pragma once

// A companion window opened modally at a fixed offset from the window that
// opens it (screen coordinates of the two outer frames).

class QDialog;
class QWidget;

void runModalBeside(QDialog *window, const QWidget *opener, int dy, int dx);
