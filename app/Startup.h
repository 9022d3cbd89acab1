#pragma once
// The program's start-up and message loop, shared by the Tarvik program and
// by the test build that starts it the same way under an X server.
//
// In order: the user's regional formats (the decimal separator among them,
// until the window is shown); the application titled "Tarvik" with its icon;
// Qt's own texts (file dialogs, context menus) in the user's language; the
// main window, placed at its stored position and moved only as far as needed
// to be whole on the screen; then beforeShow, the window shown and activated,
// and the loop until the window is closed. Closing asks nothing and saves nothing.

#include <functional>

namespace tarvik {

class TForm1;

int RunTarvik(int& argc, char** argv, const std::function<void(TForm1&)>& beforeShow = {});

}  // namespace tarvik
