#include "platform/data/json_with_positions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <type_traits>
#include <vector>

#include "platform/core/log.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::json {

std::string oneLine(std::string_view text) {
  // The log's escaping, so that a byte of a scene file reads the same in every message.
  return printableLine(text);
}

// Bytes that may stand in a text as they are: not '"', '\\', a control character or part of a
// multi-byte UTF-8 sequence (those take the slow, checking path).
constexpr auto kPlainText = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c)
    plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// The end of the run of plain text bytes starting at `from`: the first byte that is not
// plain, or the end of `text`. Sixteen bytes are tested at once where the processor can.
size_t plainRunEnd(std::string_view text, size_t from) {
  const char* data = text.data();
  size_t end = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(' ');
  while (end + 16 <= text.size()) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end));
    // Compared as signed bytes, those from 0x80 up are below ' ' as control characters are.
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                     _mm_cmplt_epi8(chunk, space));
    if (const int mask = _mm_movemask_epi8(stop))
      return end + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    end += 16;
  }
#endif
  while (end < text.size() && kPlainText[static_cast<unsigned char>(data[end])])
    ++end;
  return end;
}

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
    doc.objects_ = 0;
    doc.members_ = 0;
    Parser parser(doc, error, maxDepth);
    return parser.document(doc.root_);
  }

  bool document(Value& out) {
    // Some editors start UTF-8 files with a byte-order mark; it is no part of the document.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = lineStart_ = 3;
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

  // Steps over one ASCII character that is no line break (those are only ever blanks, which
  // skipBlank reads).
  void advance() { ++pos_; }

  // Columns count characters, not bytes: the column is worked out from where the line starts,
  // less the UTF-8 continuation bytes met on it, which only texts can hold. Keeping that
  // count rather than a column spares the per-character work on the common path.
  Position here() const {
    return {line_, static_cast<int>(pos_ - lineStart_ - continuationBytes_) + 1};
  }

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
      if (static_cast<unsigned char>(c) > ' ') return;  // most calls find no blank at all
      if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '\n') {
        ++pos_;
        ++line_;
        lineStart_ = pos_;
        continuationBytes_ = 0;
      } else {
        break;
      }
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();  // the words are plain ASCII on one line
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

  // Elements are gathered on a scratch stack shared by every depth (a container's elements
  // sit above its parent's) and copied into the document's arena once the container closes,
  // so each list is one block of its final size.
  template <class T>
  List<T> settle(std::vector<T>& stack, size_t first) {
    const size_t count = stack.size() - first;
    void* block = doc_.arena_->allocate(count * sizeof(T), alignof(T));
    T* to = static_cast<T*>(block);
    // Trivially copyable (asserted above), so one block copy rather than element by element.
    if (count) std::memcpy(static_cast<void*>(to), stack.data() + first, count * sizeof(T));
    stack.resize(first);
    return {to, count};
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
      ++doc_.objects_;
      return true;
    }
    // A member is parsed aside and pushed once whole: deeper levels push onto the same stack.
    const size_t first = memberStack_.size();
    Member m = kBlankMember;
    while (true) {
      skipBlank();
      if (atEnd() || peek() != '"')
        return fail("expected a key in double quotes, found " + found());
      m.keyAt = here();
      if (!text(m.key)) return false;
      for (size_t i = first; i < memberStack_.size(); ++i)
        if (sameKey(memberStack_[i].key, m.key))
          return failAt(m.keyAt, "duplicate key \"" + std::string(m.key) + "\" (first at line " +
                                     std::to_string(memberStack_[i].keyAt.line) + ")");
      skipBlank();
      if (atEnd() || peek() != ':') return fail("expected ':' after the key, found " + found());
      advance();
      skipBlank();
      m.value = kBlankValue;
      if (!value(m.value, depth + 1)) return false;
      memberStack_.push_back(m);
      skipBlank();
      if (atEnd()) return fail("expected ',' or '}', found the end of the file");
      if (peek() == ',') {
        advance();
        continue;
      }
      if (peek() == '}') {
        advance();
        doc_.members_ += memberStack_.size() - first;
        ++doc_.objects_;
        out.members = settle(memberStack_, first);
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
    const size_t first = itemStack_.size();
    Value item;
    while (true) {
      skipBlank();
      item = kBlankValue;
      if (!value(item, depth + 1)) return false;
      itemStack_.push_back(item);
      skipBlank();
      if (atEnd()) return fail("expected ',' or ']', found the end of the file");
      if (peek() == ',') {
        advance();
        continue;
      }
      if (peek() == ']') {
        advance();
        out.items = settle(itemStack_, first);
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
    pos_ += len;
    continuationBytes_ += len - 1;
    return true;
  }

  /// A text value or key. Plain ASCII texts (nearly all of a scene) are views into the
  /// source; others are decoded into the document.
  bool text(std::string_view& out) {
    const size_t end = plainRunEnd(text_, pos_ + 1);
    if (end < text_.size() && text_[end] == '"') {
      out = text_.substr(pos_ + 1, end - pos_ - 1);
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
      const size_t end = plainRunEnd(text_, pos_ + 1);
      out.append(text_.data() + pos_, end - pos_);
      pos_ = end;
    }
  }

  // Powers of ten a double holds exactly.
  static constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

  bool number(Value& out) {
    size_t start = pos_;
    bool whole = true;
    // The digits are gathered as they are read; while there are few enough of them, the value
    // needs no second reading.
    uint64_t digitsValue = 0;
    int digitCount = 0;  // significant digits gathered, leading zeros not counted
    int scale = 0;       // digits after the point, less the exponent
    auto digits = [&](bool fraction) {
      size_t n = 0;
      while (!atEnd() && peek() >= '0' && peek() <= '9') {
        const unsigned d = static_cast<unsigned>(peek() - '0');
        if (digitCount < 19) {
          digitsValue = digitsValue * 10 + d;
          if (digitsValue != 0) ++digitCount;
          if (fraction) ++scale;
        } else {
          digitCount = 20;  // too many to gather exactly
        }
        ++pos_;
        ++n;
      }
      return n;
    };
    const bool negative = peek() == '-';
    if (negative) advance();
    if (atEnd() || peek() < '0' || peek() > '9') return fail("expected a digit, found " + found());
    if (peek() == '0') {
      advance();
      if (!atEnd() && peek() >= '0' && peek() <= '9')
        return fail("a number may not start with 0 followed by more digits");
    } else {
      digits(false);
    }
    if (!atEnd() && peek() == '.') {
      whole = false;
      advance();
      if (digits(true) == 0)
        return fail("expected a digit after the decimal point, found " + found());
    }
    int exponent = 0;
    bool exponentFits = true;
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
      whole = false;
      advance();
      const bool down = !atEnd() && peek() == '-';
      if (!atEnd() && (peek() == '+' || peek() == '-')) advance();
      size_t n = 0;
      while (!atEnd() && peek() >= '0' && peek() <= '9') {
        if (exponent < 10000)
          exponent = exponent * 10 + (peek() - '0');
        else
          exponentFits = false;
        ++pos_;
        ++n;
      }
      if (n == 0) return fail("expected a digit in the exponent, found " + found());
      if (down) exponent = -exponent;
    }
    const bool gathered = digitCount <= 19 && exponentFits;
    if (whole && gathered && digitCount <= 18) {
      // At most 18 digits: fits 64 bits whatever the sign.
      const int64_t v =
          negative ? -static_cast<int64_t>(digitsValue) : static_cast<int64_t>(digitsValue);
      out.type = Type::Int;
      out.integer = v;
      out.number = static_cast<double>(v);
      return true;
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
    const int tenths = scale - exponent;  // the value is digitsValue / 10^tenths
    if (gathered && digitsValue <= (uint64_t{1} << 53) && tenths >= -22 && tenths <= 22) {
      // Both the digits and the power of ten are exact doubles, so one rounding gives the
      // nearest double, as a full conversion would.
      double d = static_cast<double>(digitsValue);
      d = tenths >= 0 ? d / kExactPowersOfTen[tenths] : d * kExactPowersOfTen[-tenths];
      out.type = Type::Float;
      out.number = negative ? -d : d;
      return true;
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
  std::vector<Member> memberStack_;
  std::vector<Value> itemStack_;
  size_t pos_ = 0;
  int line_ = 1;
  size_t lineStart_ = 0;          // where line_ starts in the text
  size_t continuationBytes_ = 0;  // UTF-8 continuation bytes from there to pos_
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
