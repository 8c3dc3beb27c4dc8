// Start and end of the program.
#pragma once

#include <functional>
#include <memory>

#include "store/evening_keeper.hpp"

namespace suanpan {

class MainWindow;

// Opens the window and runs until it is closed: exit code 0. When Qt cannot
// open a display or the window cannot be built, reports the failure and
// gives -1.
int runProgram(int argc, char** argv);

// The part of runProgram after the application exists: builds the window
// with `build` (null: it could not be built), shows it and runs the event
// loop. The window keeps its evening in `opening`, or without it in the
// application's data folder.
using WindowBuilder = std::function<std::unique_ptr<MainWindow>()>;
int runMainWindow(const WindowBuilder& build);
int runMainWindow(const WindowBuilder& build, StoreOpening opening);

// Qt's own texts (the edit boxes' and scroll bars' context menus, among
// others) in Simplified Chinese, whatever the user's locale, from the
// translations installed with Qt. Without them those texts stay English.
void installChineseQtTexts();

// The text reported when the window cannot be opened.
const char* startupFailureText();

}  // namespace suanpan
