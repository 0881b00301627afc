// Scheduling priority of the calling thread, in the steps of the Windows thread priorities.
#pragma once

// Thread priority steps as the programs name them.
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;

// Sets the calling thread's nice value to the process's own plus five per step below normal.
// Steps above normal would need privileges and are left at normal. False when the system
// refused.
bool SetCurrentThreadPriority(int priority);
