// The longest run of plain characters that every match of a regular expression holds, so that a
// search can skip the lines without it before running the expression.
#pragma once

#include <string>

// Reads the expression in the library's default (Perl) syntax, conservatively: any construct it
// does not know for certain (an alternation outside a group, escapes other than punctuation and
// the common classes, inline options, bad repeats) gives an empty result, which means "no
// filter". The run never holds a line end.
std::string RequiredRegexLiteral(const std::string& expression);
