#pragma once
// A JSON reader that keeps the line and column of every value and every object key, so that
// scene data can be checked with errors that point at the exact spot in the file. Strict
// JSON (RFC 8259): no comments, no trailing commas, duplicate keys are an error.
//
// RapidJSON reads the text (its SAX reader, in place); this builds our own value tree from
// its events, counts lines and columns, and words each fault for a person editing the file.
// Values are plain views into their Document (texts into its rewritten copy of the source,
// lists into its arena), so a large scene parses with few allocations and nothing to free one
// by one. A Value is valid as long as the Document it came from.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json_value.h"

namespace engine::json {

/// A parsed document: owns everything its values view.
class Document {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const Value& root() const { return root_; }
  /// How many objects, and object members, the document holds: bounds for a reader to size
  /// its own lists by.
  size_t objectCount() const { return objects_; }
  size_t memberCount() const { return members_; }

 private:
  friend bool parse(std::string_view, Document&, struct ParseError&, int);
  // The source, which the in-place reader rewrites: each text is decoded where it stands.
  std::string buffer_;
  // Made per parse, its first block sized from the text, so that a large scene's values take
  // a few blocks rather than dozens of doubling ones.
  std::optional<std::pmr::monotonic_buffer_resource> arena_;
  Value root_;
  size_t objects_ = 0;
  size_t members_ = 0;
};

/// `text` fit for one line of a message, escaped as the log escapes it (`printableLine`), so
/// that data cannot break an error line in two or forge another.
std::string oneLine(std::string_view text);

struct ParseError {
  Position at;
  std::string message;
};

/// "line 2, column 3: expected ..." for a message that names its file first.
std::string describe(const ParseError& error);

/// Parses a whole document (into a fresh `out`). On failure returns false and fills
/// `error`. Nesting deeper than `maxDepth` is an error, so hostile input cannot exhaust the
/// stack.
bool parse(std::string_view text, Document& out, ParseError& error, int maxDepth = 128);

}  // namespace engine::json
