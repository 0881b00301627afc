// The expression handed to the regular-expression library, without the comment groups its parser
// never gets past.
#pragma once

#include <string>

// The library reads a comment group "(?#...)" as if it were not there, but its parser loops for
// ever on one that follows a possessive repeat ("a?+", "a*+", "a++", "a+?+", "a{2}+"), alone or
// after blanks, when anything comes after it. Drops those comment groups (which changes no match)
// and leaves the rest of the expression as it is.
std::string WithoutStallingComments(const std::string& expression);
