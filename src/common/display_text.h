// Text from outside (a received header, a file name) made safe to show. Printed raw, an escape
// sequence could rewrite the person's terminal, a tab or line end could break a table, and bytes
// that are not UTF-8 would make a JSON document invalid.
#pragma once

#include <string>
#include <string_view>

namespace orvekan {

// For a terminal line: control characters (C0 including tab and line ends, DEL, C1) and the
// bidirectional overrides become visible escapes ("\t", "\n", "\r", "\x1B", "\u009B",
// "\u202E"); a byte that is not part of valid UTF-8 becomes "\xFF". Everything else is kept.
std::string TerminalSafe(std::string_view text);

// `text` with every character that TerminalSafe escapes replaced by `replacement`: for a file
// name taken from outside, so that the name printed is the name on the disk.
std::string ReplaceEscaped(std::string_view text, char replacement);

// A JSON string literal, quotes included, that is valid UTF-8 whatever `text` holds: control
// characters and DEL/C1 as \u escapes, bytes that are not UTF-8 as U+FFFD.
std::string JsonQuoted(std::string_view text);

}  // namespace orvekan
