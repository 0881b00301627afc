// File-name patterns: "*", "?", 0x1A (a run without a dot), sets in brackets with "!" and
// ranges, the backquote that makes the next character literal, and "!" that negates the rest.
// Letters match without regard to case.
#pragma once

// The syntax check: every "!" and backquote is followed by a character, every "[" is closed.
// A null pattern is invalid, an empty one valid.
bool CheckWildcard(const char* pattern);
// Both must be non-null. A trailing ".*" also matches a name without a dot, so "*.*" matches
// every name.
bool MatchWildcard(const char* pattern, const char* name);
// False when either is null, else MatchWildcard.
bool MatchWildcardUnchecked(const char* pattern, const char* name);
