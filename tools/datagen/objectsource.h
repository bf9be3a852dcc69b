#pragma once

#include "objectcatalogue.h"

#include <QString>
#include <QVector>

// Builds the object catalogues from data/objects/messier.csv and ngc.csv.
//
// The texts of a record, as the search shows them ("M 31 <line one>\r\n
// <line two> (<bracket>)" and the NGC question):
//   LineOneText  the common name, with the other catalogue's number in
//                parentheses ("Andromeda Galaxy (NGC 224)", "(M 2)"); for an
//                NGC row without either, a note on what the row is
//                ("Duplicate of NGC 2239", "= 317A+317B");
//   LineTwoText  kind and constellation: "Galaxy in And";
//   BracketText  magnitude and size: "mag 4.4, 178'", "mag 13.4", "1.6'", or
//                "mag ?" when neither is known.
// NGC rows carry their base number in Number; an NGC row without a position
// gets no designation, so the search never offers it at RA 0, Dec 0.
QVector<ObjectRecord> messierFromCsv(const QString &path);

// Exactly NgcCount records: the rows in file order, padded with empty records
// (which the search skips) when the file holds fewer, their count in
// `padded`; more rows is an error. The Messier file gives the cross
// references.
QVector<ObjectRecord> ngcFromCsv(const QString &path, const QString &messierPath, int *padded = nullptr);

// The records one after another.
void writeObjectFile(const QString &path, const QVector<ObjectRecord> &records);
