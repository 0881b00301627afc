// The wait, exit-code and creation-flag values that the thread and process classes report and
// take, numbered as the programs know them.
#pragma once

#include <cstdint>

inline constexpr uint32_t INFINITE = 0xFFFFFFFFu; // wait without a time limit

// Results of a wait.
inline constexpr int WAIT_OBJECT_0 = 0;  // the thread or process has ended
inline constexpr int WAIT_TIMEOUT = 258; // the time ran out first
inline constexpr int WAIT_FAILED = -1;   // nothing to wait for

// The exit code reported while a thread or process still runs.
inline constexpr int STILL_ACTIVE = 259;

// Creation flags.
inline constexpr uint32_t CREATE_SUSPENDED = 0x00000004u;
inline constexpr uint32_t CREATE_NEW_CONSOLE = 0x00000010u;
inline constexpr uint32_t CREATE_NEW_PROCESS_GROUP = 0x00000200u;
