/*
 * Parses JSON with a limit on nesting and renders values as short text for messages. Parser events
 * pass through a depth counter into the library's tree builder, so the parse stops at the bracket
 * that crosses the limit. The throwing and non-throwing entry points share one parse routine and
 * differ in how failure reaches the caller. The preview writer recurses through a value, checking
 * the output length as it goes.
 */
#include "engine/core/JsonRead.h"

namespace qb {
namespace {

using Json = nlohmann::json;

// The library's own tree builder with a depth count in front of it.
class BoundedSax {
 public:
  explicit BoundedSax(Json& root) : dom_(root, true) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool key(Json::string_t& v) { return dom_.key(v); }
  bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
  bool end_object() {
    // Depth counts the containers still open, so siblings do not add up: [[1], [2]] peaks at 2.
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  // A template, so the library's error keeps its own type (parse_error, out_of_range) when thrown.
  template <class Error>
  bool parse_error(std::size_t pos, const std::string& token, const Error& e) {
    return dom_.parse_error(pos, token, e);
  }

  bool tooDeep = false;

 private:
  bool deeper() {
    // The 128th open level passes; the 129th returns false, which keeps it from dom_ and ends the
    // parse.
    if (++depth_ <= kMaxJsonDepth) return true;
    tooDeep = true;
    return false;
  }
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int depth_ = 0;
};

Json parseBounded(std::string_view text, bool allowExceptions) {
  Json root;
  BoundedSax sax(root);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
  // Tested before ok, since stopping at the limit also makes ok false and the reason would be
  // lost.
  if (sax.tooDeep) {
    if (!allowExceptions) return Json(Json::value_t::discarded);
    throw Json::parse_error::create(101, 0, "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep",
                                    nullptr);
  }
  if (!ok) return Json(Json::value_t::discarded);  // only reached without exceptions
  return root;
}

void preview(const Json& v, std::string& out) {
  if (out.size() > kMaxQuote) return;
  switch (v.type()) {
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& e : v) {
        if (out.size() > kMaxQuote) return;
        if (!first) out += ", ";
        first = false;
        preview(e, out);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (out.size() > kMaxQuote) return;
        if (!first) out += ", ";
        first = false;
        out += Json(shortText(it.key())).dump();
        out += ": ";
        preview(it.value(), out);
      }
      out += '}';
      return;
    }
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      // Cut before dumping, so a huge string is never escaped whole. The cut counts bytes and may
      // split a UTF-8 character, which the replace handler substitutes where the default one would
      // throw.
      out +=
          Json(s.size() > kMaxQuote ? s.substr(0, kMaxQuote) : s).dump(-1, ' ', false, Json::error_handler_t::replace);
      // Placed in front of the closing quote that dump wrote.
      if (s.size() > kMaxQuote) out.insert(out.size() - 1, "...");
      return;
    }
    default: out += v.dump(); return;
  }
}

}  // namespace

Json parseJson(std::string_view text) { return parseBounded(text, true); }

Json parseJsonOrDiscarded(std::string_view text) {
  try {
    return parseBounded(text, false);
  } catch (const Json::exception&) {
    return Json(Json::value_t::discarded);
  }
}

std::string jsonPreview(const Json& value) {
  std::string out;
  preview(value, out);
  // Up to 72 characters pass uncut here; 73 become 64 plus " ...", 68 in all.
  if (out.size() > kMaxQuote + 8) {
    out.resize(kMaxQuote);
    out += " ...";
  }
  return out;
}

std::string shortText(std::string_view text) {
  std::string out;
  // Without the cast, non-ASCII bytes would be negative where char is signed and turn into '?'.
  for (char c : text.substr(0, kMaxQuote)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  if (text.size() > kMaxQuote) out += "...";
  return out;
}

}  // namespace qb
