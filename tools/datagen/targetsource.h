#pragma once

#include "targettable.h"

#include <QString>

#include <vector>

// The objects of "Targets Tonight" from data/objects/messier.csv and
// ngc.csv: every Messier object, then every NGC object with a position that
// is no Messier object and that the source does not mark as a duplicate or
// as nonexistent.
std::vector<CatalogueTarget> targetsFromCsv(const QString &messierPath, const QString &ngcPath);

void writeTargetFile(const QString &path, const std::vector<CatalogueTarget> &targets);
