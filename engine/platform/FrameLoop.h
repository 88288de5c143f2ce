#pragma once
// The frame loop: a plain loop on a desktop; in a browser the page's animation frames call the
// frame, because a page must hand control back to the browser between frames.
#include <functional>

namespace qb {

/// Calls `frame` once per frame until it returns false, then runs `finish` and returns its exit
/// code. In a browser this returns at once without running anything after it: every object the
/// frame uses must live on the heap, and `finish` runs later, from the last frame.
int runFrameLoop(std::function<bool()> frame, std::function<int()> finish);
/// The frame rate the loop aims for changed (60 or 30): a browser then draws on every first or
/// second animation frame. Nothing to do on a desktop, which paces its own frames.
void setFrameLoopRate(int framesPerSecond);

}  // namespace qb
