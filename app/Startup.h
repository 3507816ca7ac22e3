// Start-up: the application's title and its eight windows, created once in
// order, the launcher first (the main window).
#pragma once

#include "app/LauncherWindow.h"
#include "platform/forms/Application.h"

namespace morvane {

// The windows refer to each other through this: it stays where it was made.
struct TMorvane {
    TMorvane() = default;
    TMorvane(const TMorvane&) = delete;
    TMorvane& operator=(const TMorvane&) = delete;

    TForm100* Form100 = nullptr;
    TWindows Windows;
};

// Every wiping window's Exec1 starts the wiper program that Form100 placed.
void CreateWindows(TApplication& app, TMorvane& morvane);

}  // namespace morvane
