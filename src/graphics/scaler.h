// The bilinear scaler: fixed-point resampling of a rectangle, its destination
// rows split over up to four worker threads.
#pragma once

#include "graphics/graphics.h"

namespace tovrel {

// Workers for a job whose clipped source is source_rows high: 0 means the
// calling thread does every row.
int scaler_worker_count(int processor_count, int32_t source_rows);

// Returns the number of worker threads that ran (0: the calling thread did the
// rows). Source and destination must be different pages.
int scale_bilinear(Graphics& g, const Page& src, const Rect& s, Page& dst, const Rect& d,
                   double scale_x, double scale_y);

} // namespace tovrel
