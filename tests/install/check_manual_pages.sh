#!/usr/bin/env bash
# The manual pages against the programs they describe.
# Usage: check_manual_pages.sh TARVIK_CONVERT CONVERT_PAGE WINDOW_PAGE
#
# tarvik-convert's page: every option of its --help is an option item of the
# page, and every option the page names anywhere (its hand-written sections
# too) is one of --help's. Both pages: roff renders them without a warning.
# Each difference is named; any fails the test.
set -euo pipefail
command=$1 convert_page=$2 window_page=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Option names in an option column ("  -o, --output FILE   text" gives -o and --output).
help_options=$("$command" --help | sed -n 's/^ \{1,\}\(-.*\)$/\1/p' | sed 's/  .*//' |
  grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed 's/^[ ,]*//' | sort -u)
[ -n "$help_options" ] || fail "tarvik-convert --help lists no options"

# roff text with \- as -, fonts and zero-width escapes dropped.
plain() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\[,/&]//g'; }

# The page's option items: the line after each .TP or .HP that starts with an option.
page_items=$(awk '/^\.(TP|HP)/ { getline; print }' "$convert_page" | plain | grep '^-' | sed 's/  .*//' |
  grep -oE '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed 's/^[ ,]*//' | sort -u)
# Every option named anywhere in the page: "\-\-name" or a lone "\-x".
page_mentions=$( (grep -oE '\\-\\-[a-z0-9]+(\\-[a-z0-9]+)*' "$convert_page" || true;
  grep -oE '(^|[ ,]|\\fB)\\-[A-Za-z0-9]\b' "$convert_page" | sed 's/^.*\\-/\\-/' || true) |
  plain | sort -u)

missing=$(comm -23 <(echo "$help_options") <(echo "$page_items"))
[ -z "$missing" ] || fail "options of tarvik-convert --help without an item in $convert_page:" $missing
unknown=$(comm -13 <(echo "$help_options") <(echo "$page_mentions"))
[ -z "$unknown" ] || fail "options named in $convert_page that tarvik-convert --help does not list:" $unknown

for page in "$convert_page" "$window_page"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "roff warnings in $page: $warnings"
done

[ "$failures" -eq 0 ] || exit 1
echo "tarvik-convert(1) names the $(echo "$help_options" | wc -l) options of --help, and no other; both pages render cleanly"
