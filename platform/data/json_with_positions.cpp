#include "platform/data/json_with_positions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <type_traits>
#include <vector>

namespace engine::json {

std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// Bytes that may stand in a text as they are: not '"', '\\', a control character or part of a
// multi-byte UTF-8 sequence (those take the slow, checking path).
constexpr auto kPlainText = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c)
    plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

static_assert(std::is_trivially_destructible_v<Value> && std::is_trivially_copyable_v<Member>,
              "values live in an arena that is released without running destructors");

// New slots are copied from these rather than value-initialised: the copy is a few vector
// moves, where the compiler turns value-initialisation into a slow string store.
constexpr Value kBlankValue{};
constexpr Member kBlankMember{};

class Parser {
 public:
  Parser(Document& doc, ParseError& error, int maxDepth)
      : doc_(doc), text_(doc.text_), error_(error), maxDepth_(maxDepth) {}

  /// Parses the document's text into it, dropping what an earlier parse left.
  static bool run(Document& doc, ParseError& error, int maxDepth) {
    doc.unescaped_.clear();
    // A scene's values take about four times its text (a value per few characters of it);
    // what the first block leaves unused is never touched, so it costs no memory.
    doc.arena_.reset();
    doc.arena_.emplace(std::max<size_t>(doc.text_.size() * 4, 1024));
    doc.root_ = Value{};
    Parser parser(doc, error, maxDepth);
    return parser.document(doc.root_);
  }

  bool document(Value& out) {
    // Some editors start UTF-8 files with a byte-order mark; it is no part of the document.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    skipBlank();
    if (atEnd()) return fail("the file is empty; expected a JSON value");
    if (!value(out, 0)) return false;
    skipBlank();
    if (!atEnd()) return fail("unexpected text after the end of the JSON document");
    return true;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }

  // Columns count characters: UTF-8 continuation bytes do not advance them.
  void advance() {
    unsigned char c = static_cast<unsigned char>(text_[pos_++]);
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column_;
    }
  }

  Position here() const { return {line_, column_}; }

  bool fail(std::string message) { return failAt(here(), std::move(message)); }
  bool failAt(Position at, std::string message) {
    error_.at = at;
    error_.message = std::move(message);
    return false;
  }

  std::string found() const {
    if (atEnd()) return "the end of the file";
    unsigned char c = static_cast<unsigned char>(peek());
    if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
    return buf;
  }

  void skipBlank() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
        ++column_;
      } else if (c == '\n') {
        ++pos_;
        ++line_;
        column_ = 1;
      } else {
        break;
      }
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();  // the words are plain ASCII on one line
    column_ += static_cast<int>(word.size());
    return true;
  }

  bool value(Value& out, int depth) {
    out.at = here();
    if (atEnd()) return fail("expected a value, found the end of the file");
    char c = peek();
    switch (c) {
      case '{':
        return object(out, depth);
      case '[':
        return array(out, depth);
      case '"':
        out.type = Type::String;
        return text(out.text);
      case 't':
        if (!literal("true")) break;
        out.type = Type::Bool;
        out.boolean = true;
        return true;
      case 'f':
        if (!literal("false")) break;
        out.type = Type::Bool;
        out.boolean = false;
        return true;
      case 'n':
        if (!literal("null")) break;
        out.type = Type::Null;
        return true;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return number(out);
        break;
    }
    return fail("expected a value, found " + found());
  }

  bool enter(int depth) {
    if (depth >= maxDepth_)
      return fail("nesting deeper than " + std::to_string(maxDepth_) + " levels");
    return true;
  }

  // Elements are gathered on a scratch stack kept per depth and moved into the container once
  // it closes, so each container is allocated once at its final size.
  // Elements are gathered on a scratch stack kept per depth and copied into the document's
  // arena once the container closes, so each list is one block of its final size.
  template <class T>
  std::vector<T>& scratch(std::deque<std::vector<T>>& stacks, int depth) {
    if (stacks.size() <= static_cast<size_t>(depth)) stacks.resize(static_cast<size_t>(depth) + 1);
    std::vector<T>& s = stacks[static_cast<size_t>(depth)];
    s.clear();
    return s;
  }
  template <class T>
  List<T> settle(std::vector<T>& from) {
    void* block = doc_.arena_->allocate(from.size() * sizeof(T), alignof(T));
    T* first = static_cast<T*>(block);
    std::uninitialized_copy(from.begin(), from.end(), first);
    List<T> list{first, from.size()};
    from.clear();
    return list;
  }

  // Most keys of an object differ in length or first letter: check those before the bytes.
  static bool sameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a == b));
  }

  bool object(Value& out, int depth) {
    if (!enter(depth)) return false;
    out.type = Type::Object;
    advance();  // {
    skipBlank();
    if (!atEnd() && peek() == '}') {
      advance();
      return true;
    }
    // Deeper levels use other scratch vectors, so `members` stays valid while values parse.
    std::vector<Member>& members = scratch(memberStacks_, depth);
    while (true) {
      skipBlank();
      if (atEnd() || peek() != '"')
        return fail("expected a key in double quotes, found " + found());
      members.push_back(kBlankMember);
      Member& m = members.back();
      m.keyAt = here();
      if (!text(m.key)) return false;
      for (size_t i = 0; i + 1 < members.size(); ++i)
        if (sameKey(members[i].key, m.key))
          return failAt(m.keyAt, "duplicate key \"" + std::string(m.key) + "\" (first at line " +
                                     std::to_string(members[i].keyAt.line) + ")");
      skipBlank();
      if (atEnd() || peek() != ':') return fail("expected ':' after the key, found " + found());
      advance();
      skipBlank();
      if (!value(m.value, depth + 1)) return false;
      skipBlank();
      if (atEnd()) return fail("expected ',' or '}', found the end of the file");
      if (peek() == ',') {
        advance();
        continue;
      }
      if (peek() == '}') {
        advance();
        out.members = settle(members);
        return true;
      }
      return fail("expected ',' or '}' after an object member, found " + found());
    }
  }

  bool array(Value& out, int depth) {
    if (!enter(depth)) return false;
    out.type = Type::Array;
    advance();  // [
    skipBlank();
    if (!atEnd() && peek() == ']') {
      advance();
      return true;
    }
    std::vector<Value>& items = scratch(itemStacks_, depth);
    while (true) {
      skipBlank();
      items.push_back(kBlankValue);
      if (!value(items.back(), depth + 1)) return false;
      skipBlank();
      if (atEnd()) return fail("expected ',' or ']', found the end of the file");
      if (peek() == ',') {
        advance();
        continue;
      }
      if (peek() == ']') {
        advance();
        out.items = settle(items);
        return true;
      }
      return fail("expected ',' or ']' after an array element, found " + found());
    }
  }

  static void appendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool hex4(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      if (atEnd()) return fail("unfinished \\u escape");
      char c = peek();
      uint32_t d;
      if (c >= '0' && c <= '9')
        d = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = static_cast<uint32_t>(c - 'A' + 10);
      else
        return fail("expected a hex digit in a \\u escape, found " + found());
      out = out * 16 + d;
      advance();
    }
    return true;
  }

  // Checks one UTF-8 sequence starting at pos_ and copies it; bad encodings are an error so
  // that names and texts are always valid text.
  bool utf8(std::string& out) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text_[pos_ + i]); };
    unsigned char c = byte(0);
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return fail("invalid UTF-8 in a text");
    }
    if (pos_ + len > text_.size()) return fail("invalid UTF-8 in a text");
    for (size_t i = 1; i < len; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return fail("invalid UTF-8 in a text");
      cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return fail("invalid UTF-8 in a text");
    out.append(text_.substr(pos_, len));
    for (size_t i = 0; i < len; ++i)
      advance();
    return true;
  }

  /// A text value or key. Plain ASCII texts (nearly all of a scene) are views into the
  /// source; others are decoded into the document.
  bool text(std::string_view& out) {
    size_t end = pos_ + 1;
    while (end < text_.size()) {
      if (!kPlainText[static_cast<unsigned char>(text_[end])]) break;
      ++end;
    }
    if (end < text_.size() && text_[end] == '"') {
      out = text_.substr(pos_ + 1, end - pos_ - 1);
      column_ += static_cast<int>(end + 1 - pos_);
      pos_ = end + 1;
      return true;
    }
    std::string decoded;
    if (!string(decoded)) return false;
    out = doc_.unescaped_.emplace_back(std::move(decoded));
    return true;
  }

  bool string(std::string& out) {
    Position start = here();
    advance();  // opening quote
    while (true) {
      if (atEnd()) return failAt(start, "unterminated text (no closing '\"')");
      unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        advance();
        return true;
      }
      if (c < 0x20) {
        if (c == '\n') return failAt(start, "unterminated text (no closing '\"' on its line)");
        return fail("control character in a text; write it as an escape");
      }
      if (c == '\\') {
        advance();
        if (atEnd()) return failAt(start, "unterminated text (no closing '\"')");
        char e = peek();
        switch (e) {
          case '"':
          case '\\':
          case '/':
            out += e;
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case 'u': {
            advance();
            uint32_t cp;
            if (!hex4(cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              // A high surrogate must be followed by an escaped low one.
              if (text_.substr(pos_, 2) != "\\u") return fail("unpaired surrogate in a \\u escape");
              advance();
              advance();
              uint32_t low;
              if (!hex4(low)) return false;
              if (low < 0xDC00 || low > 0xDFFF) return fail("unpaired surrogate in a \\u escape");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              return fail("unpaired surrogate in a \\u escape");
            }
            appendUtf8(out, cp);
            continue;  // hex4 already advanced past the digits
          }
          default:
            if (static_cast<unsigned char>(e) < 0x20 || static_cast<unsigned char>(e) >= 0x7f)
              return fail("unknown escape ('\\' followed by " + found() + ") in a text");
            return fail("unknown escape '\\" + std::string(1, e) + "' in a text");
        }
        advance();
        continue;
      }
      if (c >= 0x80) {
        if (!utf8(out)) return false;
        continue;
      }
      // A run of plain characters is copied at once.
      size_t end = pos_ + 1;
      while (end < text_.size()) {
        if (!kPlainText[static_cast<unsigned char>(text_[end])]) break;
        ++end;
      }
      out.append(text_.data() + pos_, end - pos_);
      column_ += static_cast<int>(end - pos_);
      pos_ = end;
    }
  }

  bool number(Value& out) {
    size_t start = pos_;
    bool whole = true;
    auto digits = [&] {
      size_t n = 0;
      while (!atEnd() && peek() >= '0' && peek() <= '9') {
        ++pos_;  // a digit: one column, never a line break
        ++column_;
        ++n;
      }
      return n;
    };
    if (peek() == '-') advance();
    if (atEnd() || peek() < '0' || peek() > '9') return fail("expected a digit, found " + found());
    if (peek() == '0') {
      advance();
      if (!atEnd() && peek() >= '0' && peek() <= '9')
        return fail("a number may not start with 0 followed by more digits");
    } else {
      digits();
    }
    if (!atEnd() && peek() == '.') {
      whole = false;
      advance();
      if (digits() == 0) return fail("expected a digit after the decimal point, found " + found());
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      whole = false;
      advance();
      if (!atEnd() && (peek() == '+' || peek() == '-')) advance();
      if (digits() == 0) return fail("expected a digit in the exponent, found " + found());
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (whole) {
      int64_t v = 0;
      auto res = std::from_chars(first, last, v);
      if (res.ec == std::errc{} && res.ptr == last) {
        out.type = Type::Int;
        out.integer = v;
        out.number = static_cast<double>(v);
        return true;
      }
      // Too large for 64 bits: keep it as a real number; fields check the range.
    }
    double d = 0;
    auto res = std::from_chars(first, last, d);
    if (res.ec == std::errc::result_out_of_range || !std::isfinite(d)) {
      return failAt(out.at, "number " + std::string(first, last) + " is out of range");
    }
    if (res.ec != std::errc{} || res.ptr != last) return failAt(out.at, "malformed number");
    out.type = Type::Float;
    out.number = d;
    return true;
  }

  Document& doc_;
  std::string_view text_;
  ParseError& error_;
  int maxDepth_;
  // Deques: growing them for a deeper level leaves the vectors of outer levels in place.
  std::deque<std::vector<Member>> memberStacks_;
  std::deque<std::vector<Value>> itemStacks_;
  size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

bool parse(std::string_view text, Document& out, ParseError& error, int maxDepth) {
  out.source_.assign(text);
  out.text_ = out.source_;
  return Parser::run(out, error, maxDepth);
}

bool parseBorrowed(std::string_view text, Document& out, ParseError& error, int maxDepth) {
  out.source_.clear();
  out.text_ = text;
  return Parser::run(out, error, maxDepth);
}

}  // namespace engine::json
