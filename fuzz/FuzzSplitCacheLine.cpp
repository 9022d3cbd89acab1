// Fuzz target: SplitCacheLine over any bytes as a line.
//
// Properties:
//  - the fields are those of the character-by-character splitter in Models.h;
//  - nothing of the list's previous contents survives;
//  - split up to a limit (the line's length mod 13), the fields are the first
//    ones of the whole split;
//  - the fields, each written back in double quotes (inner quotes doubled)
//    and joined by commas, split into the same fields again;
//  - when no field is empty or holds a blank, a comma or a leading double
//    quote, the fields joined by commas alone split into the same fields.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/SplitCacheLine.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/Models.h"

namespace tarvik::fuzz {
namespace {

std::vector<std::string> Split(std::string_view line, TFieldList& fields) {
  SplitCacheLine(line, fields);
  std::vector<std::string> out;
  for (int i = 0; i < fields.Count(); ++i) out.emplace_back(fields[i]);
  return out;
}

std::string Show(const std::vector<std::string>& fields) {
  std::string out = std::to_string(fields.size()) + " fields:";
  for (const auto& f : fields) out += " [" + Printable(f) + "]";
  return out;
}

std::string Quoted(std::string_view field) {
  std::string out = "\"";
  for (char c : field) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

bool PlainField(const std::string& f) {
  if (f.empty() || f[0] == '"') return false;
  for (char c : f)
    if (c == ',' || (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32)) return false;
  return true;
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  const std::string_view line = in.All();

  TFieldList fields;
  fields.Add("left over");
  fields.Add("from before");
  const std::vector<std::string> got = Split(line, fields);
  const std::vector<std::string> model = ModelSplit(line);
  FUZZ_CHECK(got == model, "line [" + Printable(line) + "]\n  got   " + Show(got) + "\n  model " + Show(model));

  const int limit = static_cast<int>(line.size() % 13);
  TSplitNotes notes;
  SplitCacheLine(line, fields, limit, notes);
  std::vector<std::string> prefix;
  for (int i = 0; i < fields.Count(); ++i) prefix.emplace_back(fields[i]);
  const std::vector<std::string> expected(got.begin(), got.begin() + std::min<std::size_t>(got.size(), limit));
  FUZZ_CHECK(prefix == expected, "line [" + Printable(line) + "] up to " + std::to_string(limit) + " fields\n  got   " +
                                     Show(prefix) + "\n  whole " + Show(got));

  std::string quoted;
  bool plain = true;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (i) quoted += ',';
    quoted += Quoted(got[i]);
    plain = plain && PlainField(got[i]);
  }
  const std::vector<std::string> again = Split(quoted, fields);
  FUZZ_CHECK(again == got, "quoted [" + Printable(quoted) + "]\n  gives " + Show(again) + "\n  not   " + Show(got));

  if (plain) {
    std::string joined;
    for (std::size_t i = 0; i < got.size(); ++i) joined += (i ? "," : "") + got[i];
    const std::vector<std::string> back = Split(joined, fields);
    FUZZ_CHECK(back == got, "joined [" + Printable(joined) + "]\n  gives " + Show(back) + "\n  not   " + Show(got));
  }
}

}  // namespace tarvik::fuzz
