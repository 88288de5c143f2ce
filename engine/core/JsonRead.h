#pragma once
// Parsing JSON from outside with a bound on nesting, and quoting values in messages briefly.
// Real data files nest a dozen levels at most; a file nested thousands deep is refused while
// it is parsed, before anything walks it recursively (copying, printing, checking). Messages
// quote at most a short prefix of a value or a name, never the whole of it.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qb {

/// Deepest nesting of arrays and objects a data file may have.
inline constexpr int kMaxJsonDepth = 128;
/// Longest quote of a value or a name in a message, characters (then "...").
inline constexpr std::size_t kMaxQuote = 64;

/// Parses JSON text. Throws nlohmann::json::parse_error on bad JSON, and on nesting deeper than
/// kMaxJsonDepth ("nested more than 128 levels deep at byte N").
nlohmann::json parseJson(std::string_view text);
/// Same, but never throws: a discarded value (is_discarded()) when the text is not valid JSON
/// or nests too deep.
nlohmann::json parseJsonOrDiscarded(std::string_view text);

/// A value as JSON text for a message, cut to about kMaxQuote characters ("[1, 2, 3, ..."). Never
/// walks more of the value than it prints.
std::string jsonPreview(const nlohmann::json& value);
/// A name or text for a message, cut to kMaxQuote characters with "..." after; control
/// characters shown as "?".
std::string shortText(std::string_view text);

}  // namespace qb
