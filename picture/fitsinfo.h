#pragma once

#include "infolines.h"

#include <QString>

#include <optional>

class FitsImageFile;

// What a FITS header says about its picture, from the common keywords;
// empty texts where a keyword is missing.
struct FitsKeywords
{
    QString object;     // OBJECT
    QString observer;   // OBSERVER
    QString telescope;  // TELESCOP
    QString instrument; // INSTRUME
    QString dateObs;    // DATE-OBS
    QString filter;     // FILTER
    std::optional<double> exposureSeconds; // EXPTIME, else EXPOSURE
};

FitsKeywords readFitsKeywords(const FitsImageFile &file);

// The info panel of a picture from a file: Author the observer, Object the
// object (the file name when there is none), Equipment telescope and
// instrument, Exposure Data exposure and filter on one line and the date on
// a second (the label shows two), Others/Credits the file name. Texts from
// the file are cleaned of control characters and have "&" doubled, since
// the panel's labels read "&&" as one ampersand.
InfoLines fitsInfoLines(const FitsKeywords &keywords, const QString &fileName);

// The same panel for a picture that carries no such keywords (JPEG, PNG,
// TIFF): the file name as Object and in Others/Credits.
InfoLines plainPictureInfoLines(const QString &fileName);
