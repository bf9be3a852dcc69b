#pragma once

#include <QString>

// The five value lines of the image window's info panel, as every picture
// source writes them: Author (Label2), Object (Label4), Equipment (Label6),
// Exposure Data (Label8) and Others/Credits (Label10). Line breaks inside a
// value are "\r\n".
struct InfoLines
{
    QString author;
    QString object;
    QString equipment;
    QString exposure;
    QString credits;
};
