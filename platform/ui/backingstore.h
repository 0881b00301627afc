// A top-level window's backing store made ready before its first paint.
#pragma once

class QWidget;

// Gives the shown top-level window a backing store of its size and has the system back all of
// that memory at once. The first paint fills the whole store; touched a page at a time, a large
// window's store takes a page fault for every 4 KiB of it, which costs several milliseconds of
// that paint where faults are dear (virtual machines). A later paint at the same size reuses the
// store. What was asked of the X server before (showing the window) goes out first. False when the
// window has no store yet (not shown) or it is not an image in this process's memory; nothing is
// changed then.
bool PrefaultBackingStore(QWidget& window);
