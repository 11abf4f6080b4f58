// The common form of the data records: a text of fixed length (code page
// 437 bytes) whose fields are fixed ranges of positions. A value stored into
// a field is filled with blanks or cut to the field's width, so the record
// never changes its length.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// Inside a record class with field(i) and setField(i, v): a named getter
// and setter of field i.
#define VENDRAX_RECORD_FIELD(get, set, i) \
  std::string get() const {               \
    return field(i);                      \
  }                                       \
  void set(std::string_view v) {          \
    setField(i, v);                       \
  }

namespace vendrax {

// text cut or filled with blanks to exactly width characters.
inline std::string fitText(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The first character of a free record.
inline constexpr char freeRecordMarker = '@';

template <int Length>
class FixedRecord {
 public:
  static constexpr int length = Length;

  // Length blanks.
  FixedRecord() : text_(Length, ' ') {}
  // The given text, cut or filled with blanks to Length.
  explicit FixedRecord(std::string_view text) : text_(fitText(text, Length)) {}

  // "@" followed by blanks: the record of a new file.
  static std::string freeText() {
    std::string text(Length, ' ');
    text[0] = freeRecordMarker;
    return text;
  }

  const std::string& text() const { return text_; }
  bool isFree() const { return text_[0] == freeRecordMarker; }
  // Replaces the first character only (the free marker or its blank).
  void setFirstChar(char c) { text_[0] = c; }

  friend bool operator==(const FixedRecord&, const FixedRecord&) = default;

 protected:
  // The width characters from 1-based position pos.
  std::string slice(int pos, int width) const {
    check(pos, width);
    return text_.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(width));
  }
  void replaceSlice(int pos, int width, std::string_view value) {
    check(pos, width);
    const auto n = static_cast<std::size_t>(width);
    text_.replace(static_cast<std::size_t>(pos - 1), n, fitText(value, n));
  }

 private:
  static void check(int pos, int width) {
    if (pos < 1 || width < 0 || pos - 1 + width > Length) {
      throw std::out_of_range("field outside the record");
    }
  }

  std::string text_;
};

}  // namespace vendrax
