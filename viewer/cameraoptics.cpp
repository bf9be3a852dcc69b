/*
 * Defines the one shared camera field-of-view value, zero until first written.
 */
#include "cameraoptics.h"

CameraOpticsData CameraOptics;
