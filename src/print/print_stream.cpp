#include "print/print_stream.h"

#include <algorithm>
#include <string_view>

namespace vendrax {

namespace {

constexpr unsigned char esc = 27;

// Parameter bytes after the command byte; -1 for a command this reader
// does not know (only the command byte is consumed).
int parameterCount(unsigned char command) {
  // Commands by the number of parameter bytes after them; D, B and b (after
  // its channel) are followed by a list up to NUL, which escape() skips.
  static constexpr std::string_view counts[] = {
      "@EFGH45012MPgOT6789<\x0e\x0f"
      "DB",
      "-W3AJx!SlQNCkaptRUqwjIirs%+\x19"
      "b /m",
      "$\\efcKLYZ?",
      "*^(:X&",
  };
  const char c = static_cast<char>(command);
  for (int n = 0; n < 4; ++n) {
    if (counts[n].find(c) != std::string_view::npos) return n;
  }
  return -1;
}

bool on(unsigned parameter) {
  return parameter == 1 || parameter == '1';
}

}  // namespace

void PrintStreamReader::read(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (skip_ > 0) {
      // Data of a bit image or a down-loaded character: skipped in bulk.
      const std::uint64_t n = std::min<std::uint64_t>(skip_, bytes.size() - i);
      skip_ -= n;
      i += static_cast<std::size_t>(n) - 1;
      continue;
    }
    if (inList_) {
      // NUL or a stop not beyond the one before ends the list; once the
      // printer's number of stops is reached, the bytes are text again.
      if (byte == 0 || byte <= listLast_) {
        inList_ = false;
        continue;
      }
      if (listStops_ > 0) {
        listLast_ = byte;
        --listStops_;
        continue;
      }
      inList_ = false;
    }
    if (pending_ > 0) {
      sequence_[collected_++] = byte;
      if (collected_ == 1) {
        const int count = parameterCount(byte);
        pending_ = count < 0 ? 1 : static_cast<std::size_t>(count) + 1;
        // ESC C NUL n: the page length in inches has one more byte.
      } else if (collected_ == 2 && sequence_[0] == 'C' && byte == 0) {
        pending_ = 3;
      }
      if (collected_ == pending_) {
        pending_ = 0;
        escape(sequence_[0],
               std::string_view(reinterpret_cast<const char*>(sequence_ + 1), collected_ - 1));
      }
      continue;
    }
    if (byte == esc) {
      collected_ = 0;
      pending_ = 2;  // at least the command byte; set when it arrives
      continue;
    }
    if (byte >= 32) {
      layout_->character(byte, style_);
    } else {
      control(byte);
    }
  }
}

void PrintStreamReader::control(unsigned char byte) {
  switch (byte) {
    case '\r':
      layout_->carriageReturn();
      break;
    case '\n':
    case 11:  // vertical tab: one line on
      layout_->lineFeed(spacing_);
      if (style_.wideLine) style_.wide = style_.wideLine = false;
      break;
    case 12:
      layout_->formFeed();
      break;
    case '\t':
      layout_->tab(style_);
      break;
    case '\b':
      layout_->backspace(style_);
      break;
    case 14:
      style_.wide = style_.wideLine = true;
      break;
    case 20:
      style_.wide = style_.wideLine = false;
      break;
    case 15:
      style_.condensed = true;
      break;
    case 18:
      style_.condensed = false;
      break;
    default:  // bell, DC1, DC3, CAN and the rest: no mark on paper
      break;
  }
}

void PrintStreamReader::escape(unsigned char command, std::string_view parameters) {
  const auto p = [&](std::size_t i) -> unsigned {
    return i < parameters.size() ? static_cast<unsigned char>(parameters[i]) : 0u;
  };
  switch (command) {
    case '@':
      style_ = PrintStyle{};
      spacing_ = defaultLineSpacing;
      break;
    case 'E':
    case 'G':
      style_.bold = true;
      break;
    case 'F':
    case 'H':
      style_.bold = false;
      break;
    case '4':
      style_.italic = true;
      break;
    case '5':
      style_.italic = false;
      break;
    case '-':
      style_.underline = on(p(0));
      break;
    case 'W':
      style_.wide = on(p(0));
      style_.wideLine = false;
      break;
    case 14:
      style_.wide = style_.wideLine = true;
      break;
    case 15:
      style_.condensed = true;
      break;
    case '0':
      spacing_ = 27;
      break;
    case '1':
      spacing_ = 21;
      break;
    case '2':
      spacing_ = defaultLineSpacing;
      break;
    case '3':
      spacing_ = static_cast<int>(p(0));
      break;
    case 'A':
      spacing_ = static_cast<int>(3 * p(0));
      break;
    case 'J':
      layout_->lineFeed(static_cast<int>(p(0)));
      break;
    case 'M':
      style_.pitch = 12;
      break;
    case 'P':
      style_.pitch = 10;
      break;
    case 'g':
      style_.pitch = 15;
      break;
    case '!': {
      const unsigned mode = p(0);
      style_.pitch = (mode & 1) ? 12 : 10;
      style_.condensed = (mode & 4) != 0;
      style_.bold = (mode & (8 | 16)) != 0;
      style_.wide = (mode & 32) != 0;
      style_.wideLine = false;
      style_.italic = (mode & 64) != 0;
      style_.underline = (mode & 128) != 0;
      break;
    }
    case 'D':  // up to 32 tab stops
    case 'B':  // up to 16 vertical tab stops, as ESC b for one channel
    case 'b':
      inList_ = true;
      listStops_ = command == 'D' ? 32 : 16;
      listLast_ = 0;
      break;
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
      skip_ = p(0) + 256u * p(1);
      break;
    case '*': {
      // Bit image: m, then the column count; 1, 2 or 6 bytes a column.
      const unsigned m = p(0);
      const unsigned bytesPerColumn = m >= 64 ? 6 : m >= 32 ? 3 : 1;
      skip_ = std::uint64_t{p(1) + 256u * p(2)} * bytesPerColumn;
      break;
    }
    case '^':
      skip_ = 2 * std::uint64_t{p(1) + 256u * p(2)};
      break;
    case '(':
      // ESC ( c nL nH, then nL + 256 nH bytes of data.
      skip_ = p(1) + 256u * p(2);
      break;
    default:  // x, S, T, l, Q, C, ... and unknown commands: consumed
      break;
  }
}

}  // namespace vendrax
