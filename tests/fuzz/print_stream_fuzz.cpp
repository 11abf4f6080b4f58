// The print stream reader on any bytes: no control byte or part of an
// escape sequence reaches the text, and a stream read in two pieces gives
// the same events as read in one. The screen layout of the same bytes
// must not fail either.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "print/print_stream.h"
#include "print/print_viewer.h"

namespace {

class Recorder : public vendrax::PrintStreamLayout {
 public:
  void character(unsigned char byte, const vendrax::PrintStyle& style) override {
    if (byte < 32) std::abort();
    events += 'c';
    events += static_cast<char>(byte);
    events +=
        static_cast<char>((style.condensed ? 1 : 0) | (style.wide ? 2 : 0) | (style.bold ? 4 : 0) |
                          (style.italic ? 8 : 0) | (style.underline ? 16 : 0));
    events += static_cast<char>(style.pitch);
  }
  void carriageReturn() override { events += 'r'; }
  void lineFeed(int spacing) override {
    events += 'n';
    events += std::to_string(spacing);
  }
  void formFeed() override { events += 'f'; }
  void tab(const vendrax::PrintStyle&) override { events += 't'; }
  void backspace(const vendrax::PrintStyle&) override { events += 'b'; }

  std::string events;
};

std::string readIn(std::string_view bytes, std::size_t cut) {
  Recorder recorder;
  vendrax::PrintStreamReader reader(recorder);
  reader.read(bytes.substr(0, cut));
  reader.read(bytes.substr(cut));
  reader.finish();
  return recorder.events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses where the stream is cut in two.
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  if (readIn(bytes, bytes.size()) != readIn(bytes, cut)) std::abort();
  if (bytes.size() <= 2 * vendrax::PagedPrintView::checkpointBytes) {
    // A page laid out alone from its checkpoint is the page of the whole layout.
    const vendrax::PrintView whole = vendrax::layoutPrintView(bytes);
    vendrax::PagedPrintView paged(bytes);
    paged.scanAll();
    if (paged.rows() != static_cast<long>(whole.rows.size()) || paged.pages() != whole.pages ||
        paged.width() != whole.width)
      std::abort();
    for (long r = paged.rows() - 1; r >= 0; --r) {
      const vendrax::PrintViewRow& want = whole.rows[static_cast<std::size_t>(r)];
      const vendrax::PrintViewRow& got = paged.row(r);
      if (got.text != want.text || got.attrs != want.attrs || got.page != want.page ||
          got.pageRule != want.pageRule)
        std::abort();
    }
  }
  return 0;
}
