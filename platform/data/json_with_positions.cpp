#include "platform/data/json_with_positions.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/core/log.h"

namespace engine::json {

std::string oneLine(std::string_view text) {
  // The log's escaping, so that a byte of a scene file reads the same in every message.
  return printableLine(text);
}

std::string describe(const ParseError& error) {
  return "line " + std::to_string(error.at.line) + ", column " + std::to_string(error.at.column) +
         ": " + error.message;
}

namespace {

static_assert(std::is_trivially_destructible_v<Value> && std::is_trivially_copyable_v<Member>,
              "values live in an arena that is released without running destructors");

// New slots are copied from these rather than value-initialised: the copy is a few vector
// moves, where the compiler turns value-initialisation into a slow string store.
constexpr Value kBlankValue{};
constexpr Member kBlankMember{};

constexpr bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Any byte from 0x80 is OR-ed in: a loop without an early exit, which the compiler vectorises.
bool isAscii(std::string_view text) {
  unsigned char high = 0;
  for (const char c : text)
    high |= static_cast<unsigned char>(c);
  return high < 0x80;
}

// Some editors start UTF-8 files with a byte-order mark; it is no part of the document and
// takes no column.
size_t byteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// The line and column of any offset, worked out from the start: for errors, met once a parse.
Position positionOf(std::string_view text, size_t offset) {
  Position at;
  size_t lineStart = byteOrderMark(text);
  size_t continuation = 0;
  for (size_t i = lineStart; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++at.line;
      lineStart = i + 1;
      continuation = 0;
    } else if (isContinuation(static_cast<unsigned char>(text[i]))) {
      ++continuation;
    }
  }
  at.column = static_cast<int>(offset - lineStart - continuation) + 1;
  return at;
}

// Lines and columns of the offsets a parse asks for, which come in document order: the
// counter moves on from one line break to the next, so a document is walked once. Columns
// count characters, not bytes; the continuation bytes of a line's multi-byte characters (only
// texts hold them) are told to it as the texts are read.
class LineCounter {
 public:
  LineCounter(std::string_view text, size_t lineStart)
      : text_(text), lineStart_(lineStart), nextBreak_(findBreak(lineStart)) {}

  Position at(size_t offset) {
    while (offset > nextBreak_) {
      ++line_;
      lineStart_ = nextBreak_ + 1;
      continuation_ = 0;
      nextBreak_ = findBreak(lineStart_);
    }
    return {line_, static_cast<int>(offset - lineStart_ - continuation_) + 1};
  }

  void skipContinuationBytes(size_t count) { continuation_ += count; }

 private:
  size_t findBreak(size_t from) const {
    if (from >= text_.size()) return text_.size();
    const void* at = std::memchr(text_.data() + from, '\n', text_.size() - from);
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text_.data()) : text_.size();
  }

  std::string_view text_;
  int line_ = 1;
  size_t lineStart_;
  size_t continuation_ = 0;  // continuation bytes on the line before the offsets asked for
  size_t nextBreak_;
};

// What stands at `offset`, for "expected ..., found X".
std::string found(std::string_view text, size_t offset) {
  if (offset >= text.size()) return "the end of the file";
  const unsigned char c = static_cast<unsigned char>(text[offset]);
  if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
  char buf[16];
  std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
  return buf;
}

struct Fault {
  size_t offset;
  std::string message;
};

// A text literal read again from its opening quote, as a person would check it: its first
// fault, worded for them, and how many UTF-8 continuation bytes it holds. RapidJSON reports
// faults in a text by its own codes at the escape's backslash and leaves UTF-8 to us, so this
// is what places and words them; texts of plain ASCII, nearly all, never come here.
struct TextCheck {
  std::optional<Fault> fault;
  size_t continuationBytes = 0;
};

class TextChecker {
 public:
  TextChecker(std::string_view text, size_t quote) : text_(text), start_(quote), pos_(quote + 1) {}

  TextCheck run() {
    while (step()) {
    }
    return {std::move(fault_), continuation_};
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }
  unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }

  bool fail(size_t at, std::string message) {
    fault_ = Fault{at, std::move(message)};
    return false;
  }

  // One character of the text; false at its end or at a fault.
  bool step() {
    if (atEnd()) return fail(start_, "unterminated text (no closing '\"')");
    const unsigned char c = peek();
    if (c == '"') return false;
    if (c < 0x20) {
      if (c == '\n') return fail(start_, "unterminated text (no closing '\"' on its line)");
      return fail(pos_, "control character in a text; write it as an escape");
    }
    if (c == '\\') return escape();
    if (c >= 0x80) return utf8();
    ++pos_;
    return true;
  }

  bool escape() {
    ++pos_;  // the backslash
    if (atEnd()) return fail(start_, "unterminated text (no closing '\"')");
    const unsigned char e = peek();
    if (e != 0 && std::strchr("\"\\/bfnrt", e)) {
      ++pos_;
      return true;
    }
    if (e != 'u') {
      if (e < 0x20 || e >= 0x7f)
        return fail(pos_, "unknown escape ('\\' followed by " + found(text_, pos_) + ") in a text");
      return fail(pos_,
                  "unknown escape '\\" + std::string(1, static_cast<char>(e)) + "' in a text");
    }
    ++pos_;
    uint32_t cp = 0;
    if (!hex4(cp)) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate must be followed by an escaped low one.
      if (text_.substr(pos_, 2) != "\\u") return fail(pos_, "unpaired surrogate in a \\u escape");
      pos_ += 2;
      uint32_t low = 0;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail(pos_, "unpaired surrogate in a \\u escape");
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return fail(pos_, "unpaired surrogate in a \\u escape");
    }
    return true;
  }

  bool hex4(uint32_t& out) {
    for (int i = 0; i < 4; ++i, ++pos_) {
      if (atEnd()) return fail(pos_, "unfinished \\u escape");
      const char c = static_cast<char>(peek());
      uint32_t d;
      if (c >= '0' && c <= '9')
        d = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = static_cast<uint32_t>(c - 'A' + 10);
      else
        return fail(pos_, "expected a hex digit in a \\u escape, found " + found(text_, pos_));
      out = out * 16 + d;
    }
    return true;
  }

  // One UTF-8 sequence; bad encodings are an error so that names and texts are always valid
  // text.
  bool utf8() {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text_[pos_ + i]); };
    const unsigned char c = byte(0);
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
      return fail(pos_, "invalid UTF-8 in a text");
    }
    if (pos_ + len > text_.size()) return fail(pos_, "invalid UTF-8 in a text");
    for (size_t i = 1; i < len; ++i) {
      if (!isContinuation(byte(i))) return fail(pos_, "invalid UTF-8 in a text");
      cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return fail(pos_, "invalid UTF-8 in a text");
    pos_ += len;
    continuation_ += len - 1;
    return true;
  }

  std::string_view text_;
  size_t start_;
  size_t pos_;
  size_t continuation_ = 0;
  std::optional<Fault> fault_;
};

// The opening quote of the text that holds `offset`: the nearest quote before it that no
// backslash escapes (a text holds no unescaped quote, and never spans a line).
size_t openingQuote(std::string_view text, size_t offset) {
  for (size_t i = std::min(offset, text.size()); i-- > 0;) {
    if (text[i] != '"') continue;
    size_t backslashes = 0;
    while (backslashes < i && text[i - 1 - backslashes] == '\\')
      ++backslashes;
    if (backslashes % 2 == 0) return i;
  }
  return 0;
}

// Powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number's value from its text, which the reader has checked against JSON's grammar.
// Whole numbers that fit 64 bits are integers (also -0, which reads as 0); others, and
// whole numbers beyond 64 bits, are doubles, and fields check their range. False for a
// number no double holds.
bool readNumber(std::string_view text, Value& out) {
  const char* p = text.data();
  const char* const last = p + text.size();
  bool whole = true;
  // The digits are gathered as they are read; while there are few enough of them, the value
  // needs no second reading.
  uint64_t digitsValue = 0;
  int digitCount = 0;  // significant digits gathered, leading zeros not counted
  int scale = 0;       // digits after the point, less the exponent
  auto digits = [&](bool fraction) {
    for (; p < last && *p >= '0' && *p <= '9'; ++p) {
      const unsigned d = static_cast<unsigned>(*p - '0');
      if (digitCount < 19) {
        digitsValue = digitsValue * 10 + d;
        if (digitsValue != 0) ++digitCount;
        if (fraction) ++scale;
      } else {
        digitCount = 20;  // too many to gather exactly
      }
    }
  };
  const bool negative = *p == '-';
  if (negative) ++p;
  digits(false);
  if (p < last && *p == '.') {
    whole = false;
    ++p;
    digits(true);
  }
  int exponent = 0;
  bool exponentFits = true;
  if (p < last && (*p == 'e' || *p == 'E')) {
    whole = false;
    ++p;
    const bool down = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    for (; p < last; ++p) {
      if (exponent < 10000)
        exponent = exponent * 10 + (*p - '0');
      else
        exponentFits = false;
    }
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
  const char* const first = text.data();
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
  if (res.ec != std::errc{} || res.ptr != last || !std::isfinite(d)) return false;
  out.type = Type::Float;
  out.number = d;
  return true;
}

// RapidJSON's SAX events, made into our value tree. Elements are gathered on a scratch stack
// shared by every depth (a container's elements sit above its parent's) and copied into the
// document's arena once the container closes, so each list is one block of its final size.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
 public:
  using Stream = rapidjson::InsituStringStream;

  TreeBuilder(std::string_view text, const Stream& stream, size_t streamStart,
              std::pmr::memory_resource& arena, ParseError& error, int maxDepth)
      : text_(text),
        stream_(stream),
        streamStart_(streamStart),
        lines_(text, streamStart),
        arena_(arena),
        error_(error),
        maxDepth_(maxDepth),
        plain_(isAscii(text) && text.find('\\') == std::string_view::npos) {}

  Value root = kBlankValue;
  size_t objects = 0;
  size_t members = 0;

  bool Null() {
    literal(4, Type::Null);
    return true;
  }
  bool Bool(bool b) {
    literal(b ? 4 : 5, Type::Bool).boolean = b;
    return true;
  }
  bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
    Value& v = place();
    v.at = lines_.at(offsetOf(str));
    const std::string_view text(str, length);
    if (!readNumber(text, v))
      return failAt(v.at, "number " + std::string(text) + " is out of range");
    return true;
  }
  bool String(const char* str, rapidjson::SizeType length, bool) {
    Value& v = place();
    v.type = Type::String;
    return readText(str, length, v.at, v.text);
  }
  bool Key(const char* str, rapidjson::SizeType length, bool) {
    if (!readText(str, length, keyAt_, key_)) return false;
    for (size_t i = open_.back().first; i < memberStack_.size(); ++i)
      if (sameKey(memberStack_[i].key, key_))
        return failAt(keyAt_, "duplicate key \"" + std::string(key_) + "\" (first at line " +
                                  std::to_string(memberStack_[i].keyAt.line) + ")");
    return true;
  }
  bool StartObject() { return open(Type::Object); }
  bool StartArray() { return open(Type::Array); }
  bool EndObject(rapidjson::SizeType) {
    const Open o = open_.back();
    open_.pop_back();
    members += memberStack_.size() - o.first;
    ++objects;
    const List<Member> list = settle(memberStack_, o.first);
    slotOf(o).members = list;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    const Open o = open_.back();
    open_.pop_back();
    const List<Value> list = settle(itemStack_, o.first);
    slotOf(o).items = list;
    return true;
  }

 private:
  // A container being read. Its own value already stands in its parent (found again by
  // index, as the scratch stacks grow), and its elements are pushed above it.
  struct Open {
    Type type;
    Type parent;  // Type::Null for the root
    size_t slot;
    size_t first;  // its first element on the scratch stack
  };

  size_t offsetOf(const char* inBuffer) const {
    return static_cast<size_t>(inBuffer - stream_.head_) + streamStart_;
  }
  // Where the reader stands: just past the token it reports.
  size_t streamOffset() const {
    return static_cast<size_t>(stream_.src_ - stream_.head_) + streamStart_;
  }

  // The slot of the next value, made in the innermost container and written in place: a
  // value built aside and copied in stalls on its own partly written bytes.
  Value& place() {
    if (open_.empty()) return root;
    if (open_.back().type == Type::Object) {
      memberStack_.push_back(kBlankMember);
      Member& m = memberStack_.back();
      m.key = key_;
      m.keyAt = keyAt_;
      return m.value;
    }
    itemStack_.push_back(kBlankValue);
    return itemStack_.back();
  }

  Value& slotOf(const Open& o) {
    if (o.parent == Type::Null) return root;
    return o.parent == Type::Object ? memberStack_[o.slot].value : itemStack_[o.slot];
  }

  // true, false or null, of `length` letters, just read.
  Value& literal(size_t length, Type type) {
    Value& v = place();
    v.at = lines_.at(streamOffset() - length);
    v.type = type;
    return v;
  }

  // A text or key: decoded in place in the buffer, which the document keeps.
  bool readText(const char* str, size_t length, Position& at, std::string_view& out) {
    const size_t quote = offsetOf(str) - 1;
    at = lines_.at(quote);
    if (!plain_ && !isAscii({str, length})) {
      TextCheck check = TextChecker(text_, quote).run();
      if (check.fault) return failAt(positionOf(text_, check.fault->offset), check.fault->message);
      lines_.skipContinuationBytes(check.continuationBytes);
    }
    out = {str, length};
    return true;
  }

  bool open(Type type) {
    const Position at = lines_.at(streamOffset() - 1);
    if (open_.size() >= static_cast<size_t>(maxDepth_))
      return failAt(at, "nesting deeper than " + std::to_string(maxDepth_) + " levels");
    const Type parent = open_.empty() ? Type::Null : open_.back().type;
    Value& v = place();
    v.at = at;
    v.type = type;
    const size_t slot = parent == Type::Object ? memberStack_.size() - 1 : itemStack_.size() - 1;
    open_.push_back(
        {type, parent, slot, type == Type::Object ? memberStack_.size() : itemStack_.size()});
    return true;
  }

  template <class T>
  List<T> settle(std::vector<T>& stack, size_t first) {
    const size_t count = stack.size() - first;
    void* block = arena_.allocate(count * sizeof(T), alignof(T));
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

  bool failAt(Position at, std::string message) {
    error_.at = at;
    error_.message = std::move(message);
    return false;
  }

  std::string_view text_;  // the source as it was: the buffer is rewritten as it is read
  const Stream& stream_;
  size_t streamStart_;  // where the stream's first byte is in the text
  LineCounter lines_;
  std::pmr::memory_resource& arena_;
  ParseError& error_;
  int maxDepth_;
  std::vector<Open> open_;
  std::vector<Member> memberStack_;
  std::vector<Value> itemStack_;
  std::string_view key_;
  Position keyAt_;
  // Most scenes are ASCII without escapes: one look at the whole text spares a look at each
  // text in it. (RapidJSON lets a lone low surrogate escape through as bytes from 0x80.)
  bool plain_;
};

// A leading zero followed by more digits: RapidJSON reads the 0 as a whole number and finds
// a digit where a ',' or the end should be.
bool afterLeadingZero(std::string_view text, size_t offset) {
  return offset > 0 && offset < text.size() && text[offset] >= '0' && text[offset] <= '9' &&
         text[offset - 1] == '0';
}

// RapidJSON's fault, worded and placed as a person editing the file reads it.
Fault explain(std::string_view text, rapidjson::ParseErrorCode code, size_t offset) {
  using namespace rapidjson;
  const bool atEnd = offset >= text.size();
  switch (code) {
    case kParseErrorDocumentEmpty:
      if (atEnd) return {offset, "the file is empty; expected a JSON value"};
      return {offset, "expected a value, found " + found(text, offset)};
    case kParseErrorDocumentRootNotSingular:
      if (afterLeadingZero(text, offset)) break;
      return {offset, "unexpected text after the end of the JSON document"};
    case kParseErrorValueInvalid: {
      if (offset > 0 && text[offset - 1] == '-')
        return {offset, "expected a digit, found " + found(text, offset)};
      // A misspelt true, false or null is reported where it starts, not where it went wrong.
      size_t start = offset;
      while (start > 0 && text[start - 1] >= 'a' && text[start - 1] <= 'z')
        --start;
      return {start, "expected a value, found " + found(text, start)};
    }
    case kParseErrorObjectMissName:
      return {offset, "expected a key in double quotes, found " + found(text, offset)};
    case kParseErrorObjectMissColon:
      return {offset, "expected ':' after the key, found " + found(text, offset)};
    case kParseErrorObjectMissCommaOrCurlyBracket:
      if (afterLeadingZero(text, offset)) break;
      if (atEnd) return {offset, "expected ',' or '}', found the end of the file"};
      return {offset, "expected ',' or '}' after an object member, found " + found(text, offset)};
    case kParseErrorArrayMissCommaOrSquareBracket:
      if (afterLeadingZero(text, offset)) break;
      if (atEnd) return {offset, "expected ',' or ']', found the end of the file"};
      return {offset, "expected ',' or ']' after an array element, found " + found(text, offset)};
    case kParseErrorStringUnicodeEscapeInvalidHex:
    case kParseErrorStringUnicodeSurrogateInvalid:
    case kParseErrorStringEscapeInvalid:
    case kParseErrorStringMissQuotationMark:
    case kParseErrorStringInvalidEncoding:
      if (std::optional<Fault> fault = TextChecker(text, openingQuote(text, offset)).run().fault)
        return *fault;
      break;
    case kParseErrorNumberTooBig: {
      size_t end = offset;
      while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != 0)
        ++end;
      return {offset,
              "number " + std::string(text.substr(offset, end - offset)) + " is out of range"};
    }
    case kParseErrorNumberMissFraction:
      return {offset, "expected a digit after the decimal point, found " + found(text, offset)};
    case kParseErrorNumberMissExponent:
      return {offset, "expected a digit in the exponent, found " + found(text, offset)};
    default:
      return {offset, GetParseError_En(code)};
  }
  if (afterLeadingZero(text, offset))
    return {offset, "a number may not start with 0 followed by more digits"};
  return {offset, GetParseError_En(code)};
}

}  // namespace

bool parse(std::string_view text, Document& out, ParseError& error, int maxDepth) {
  // The in-place reader stops at a zero byte; the padding also keeps its 16-byte reads of the
  // last block inside the buffer.
  out.buffer_.clear();
  out.buffer_.reserve(text.size() + 16);
  out.buffer_.append(text);
  out.buffer_.append(16, '\0');
  // A scene's values take about four times its text (a value per few characters of it);
  // what the first block leaves unused is never touched, so it costs no memory.
  out.arena_.reset();
  out.arena_.emplace(std::max<size_t>(text.size() * 4, 1024));
  out.root_ = Value{};
  out.objects_ = 0;
  out.members_ = 0;

  const size_t start = byteOrderMark(text);
  rapidjson::InsituStringStream stream(out.buffer_.data() + start);
  TreeBuilder builder(text, stream, start, *out.arena_, error, maxDepth);
  rapidjson::Reader reader;
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (result.IsError()) {
    if (result.Code() != rapidjson::kParseErrorTermination) {
      Fault fault = explain(text, result.Code(), result.Offset() + start);
      error.at = positionOf(text, fault.offset);
      error.message = std::move(fault.message);
    }
    return false;
  }
  // A zero byte reads as the end to RapidJSON: whatever follows it is still text.
  if (const size_t end = stream.Tell() + start; end < text.size()) {
    error.at = positionOf(text, end);
    error.message = "unexpected text after the end of the JSON document";
    return false;
  }
  out.root_ = builder.root;
  out.objects_ = builder.objects;
  out.members_ = builder.members;
  return true;
}

}  // namespace engine::json
