#pragma once
// The process-wide decimal separator: one character that every number reader
// and writer consults at each call. At start it is the user's separator (or
// "." when none can be read); the window sets it to "." when it is shown, and
// the command-line converter does so at start.

namespace tarvik {

char DecimalSeparator();
void SetDecimalSeparator(char separator);

// Takes the separator from the process's C locale (LC_NUMERIC, as set from the
// environment with setlocale); a multi-byte or empty one falls back to ".".
void SetDecimalSeparatorFromUserLocale();

}  // namespace tarvik
