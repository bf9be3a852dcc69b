#pragma once

#include <functional>

// Refresh of the two data files from the update server
// ("https://<UpdateServer>/Korvane/sensor.lst" and ".../images.lst") into
// the working directory. A failed download leaves the previous file and
// everything in memory as it was.

// Downloads sensor.lst; on success calls `reloadDatabase` and then reports
// the count before (`sensorCount` called first) and after the reload.
void UpdateSensorDatabase(const std::function<int()> &sensorCount,
                          const std::function<void()> &reloadDatabase);

// Downloads images.lst; on success reports it and then calls
// `catalogueChanged` (the image window's notice, code 2) if set.
void UpdateImageDatabase(const std::function<void()> &catalogueChanged);
