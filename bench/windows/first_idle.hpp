#pragma once

namespace zorvia::bench {

// Ends the process at the first idle moment after a window of this thread has been shown and
// painted: a timer's message comes only when no other message and no paint is waiting. For the
// Windows start-up benchmarks, so that the program and its bare window end at the same point.
void EndAtFirstIdleAfterPaint();

}  // namespace zorvia::bench
