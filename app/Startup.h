#pragma once
// The program's start-up and message loop, shared by the Tarvik program and
// by the test build that starts it the same way under an X server.
//
// In order: the user's regional formats (the decimal separator among them,
// until the window is shown); the application titled "Tarvik" with its icon;
// Qt's own texts (file dialogs, context menus) in the user's language; the
// main window, with what the last run saved (WindowSettings.h), placed at its
// stored position and moved (and at need made smaller) only as far as needed
// to be whole on the screen; then beforeShow, the window shown and activated,
// the files named on the command line read as Read reads them, and the loop
// until the window is closed. Closing asks nothing; once the window is
// closed, its settings are saved for the next run.
//
// Every argument that the toolkit does not take (-platform, -style, ...) is a
// file to read.

#include <functional>

namespace tarvik {

class TForm1;

int RunTarvik(int& argc, char** argv, const std::function<void(TForm1&)>& beforeShow = {});

}  // namespace tarvik
