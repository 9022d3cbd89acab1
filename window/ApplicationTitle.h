#pragma once
// The application title: the name under which the system shows the program,
// the main window's caption and the error box's caption.

namespace tarvik {

inline constexpr char kApplicationTitle[] = "Tarvik";

}  // namespace tarvik
