// Fuzz target: NormaliseLineBreaks and the in-memory pane (SetPaneText,
// TakePaneText, AppendLine and the line view), driven by a script of
// operations decoded from the input and compared with a plain model.
//
// Input: byte 0 picks the pane's capacity (the default, or a small one so
// that refusals happen); then operations, each a byte and its text:
// SetPaneText, TakePaneText, AppendLine (CR and LF removed from the line, as
// a line holds none; a NUL is kept), SetPaneText of a long text made by
// repeating a piece, and SetPaneText of the pane's own text with its breaks
// made lone, which must leave the pane untouched.
//
// Properties, for every text handed over:
//  - NormaliseLineBreaks gives what the model in Models.h gives; its result
//    has no lone CR or LF, normalises to itself, and holds the same bytes
//    other than CR and LF in the same order;
//  - HasLoneLineBreak tells exactly whether normalising changes the text;
// and after every operation:
//  - PaneText is the model's text: the normalised text cut at its first NUL
//    (or unchanged when that equals the text held, or when it does not fit
//    the capacity, which raises EInvalidOperation), and appended lines
//    follow the last line break, or a CR LF put after an unbroken last line,
//    unless the text would then pass the capacity (the line is not added);
//  - LineCount and every line (cut to LineReadLimit) agree
//    with that text.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "panes/LineBreaks.h"
#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"
#include "tests/support/Models.h"

namespace tarvik::fuzz {
namespace {

void CheckNormalise(std::string_view text) {
  const std::string got = NormaliseLineBreaks(text);
  const std::string model = ModelNormalise(text);
  FUZZ_CHECK(got == model,
             "[" + Printable(text) + "] gives [" + Printable(got) + "], model [" + Printable(model) + "]");
  FUZZ_CHECK(!ModelHasLoneBreak(got), "[" + Printable(text) + "] gives [" + Printable(got) + "]");
  FUZZ_CHECK(NormaliseLineBreaks(got) == got, "[" + Printable(got) + "] is not kept");
  FUZZ_CHECK(ModelWithoutBreaks(got) == ModelWithoutBreaks(text),
             "[" + Printable(text) + "] gives [" + Printable(got) + "]");
  FUZZ_CHECK(HasLoneLineBreak(text) == (got != text),
             "[" + Printable(text) + "]: HasLoneLineBreak " + std::to_string(HasLoneLineBreak(text)));
}

class TPaneScript {
 public:
  explicit TPaneScript(std::size_t capacity) : pane_(capacity), capacity_(capacity) {}

  void Set(std::string_view text, bool take) {
    CheckNormalise(text);
    const std::string normalised = ModelNormalise(text);
    bool refuse = false;
    if (normalised != model_) {
      const std::string cut = ModelCutAtNul(normalised);
      refuse = cut.size() > capacity_;
      if (!refuse) model_ = cut;
    }
    bool refused = false;
    try {
      if (take)
        pane_.TakePaneText(std::string(text));
      else
        pane_.SetPaneText(text);
    } catch (const EInvalidOperation& e) {
      refused = true;
      FUZZ_CHECK(e.Message() ==
                     "Text \xFC"
                     "berschreitet Memo-Kapazit\xE4t",
                 Printable(e.Message()));
    }
    FUZZ_CHECK(refused == refuse, "[" + Printable(text) + "] refused " + std::to_string(refused) + " with capacity " +
                                      std::to_string(capacity_));
  }

  void Append(std::string_view line) {
    pane_.AppendLine(line);
    if (model_.size() + ModelCutAtNul(line).size() + 2 > capacity_) return;  // no room: nothing added
    ModelAppendLine(model_, line);
  }

  // Hands the pane its own text with every CR LF written as a lone LF (or a
  // lone CR): equal once normalised, so the pane must stay untouched.
  void SetOwnTextWithLoneBreaks(bool cr) {
    std::string text;
    for (std::size_t i = 0; i < model_.size(); ++i) {
      if (model_[i] == '\r' && i + 1 < model_.size() && model_[i + 1] == '\n') {
        text += cr ? '\r' : '\n';
        ++i;
      } else {
        text += model_[i];
      }
    }
    const char* before = pane_.Text().data();
    pane_.SetPaneText(text);
    FUZZ_CHECK(pane_.Text().data() == before, "the pane was replaced by its own text");
  }

  void Check() {
    FUZZ_CHECK(pane_.PaneText() == model_,
               "pane [" + Printable(pane_.PaneText()) + "], model [" + Printable(model_) + "]");
    const std::vector<std::string> lines = ModelLines(model_, LineReadLimit);
    FUZZ_CHECK(pane_.LineCount() == static_cast<int>(lines.size()),
               "[" + Printable(model_) + "]: " + std::to_string(pane_.LineCount()) + " lines, model " +
                   std::to_string(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string line = pane_.LineAt(static_cast<int>(i));
      FUZZ_CHECK(line == lines[i],
                 "line " + std::to_string(i) + " [" + Printable(line) + "], model [" + Printable(lines[i]) + "]");
    }
  }

 private:
  TMemoryPane pane_;
  std::size_t capacity_;
  std::string model_;
};

}  // namespace

void FuzzOne(TFuzzInput& in) {
  const std::uint8_t capacityByte = in.Byte();
  const std::size_t capacity = capacityByte < 128 ? static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
                                                  : static_cast<std::size_t>(capacityByte - 128) * 8;
  TPaneScript script(capacity);
  script.Check();
  while (!in.Empty()) {
    switch (in.Byte() % 6) {
      case 0:
        script.Set(in.Text(), false);
        break;
      case 1:
        script.Set(in.Text(), true);
        break;
      case 2:
        script.Append(ModelWithoutBreaks(in.Text()));
        break;
      case 3: {
        // A long text: a piece repeated up to about 12000 bytes, so that
        // lines beyond the read limit occur.
        const std::size_t times = in.Byte() * 48u + 1;
        const std::string_view piece = in.Text();
        std::string text;
        for (std::size_t i = 0; i < times && text.size() < 12000; ++i) text.append(piece);
        script.Set(text, false);
        break;
      }
      case 4:
        script.SetOwnTextWithLoneBreaks(false);
        break;
      case 5:
        script.SetOwnTextWithLoneBreaks(true);
        break;
    }
    script.Check();
  }
  // The whole input as one text, too.
  CheckNormalise(in.All());
}

}  // namespace tarvik::fuzz
