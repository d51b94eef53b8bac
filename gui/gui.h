#pragma once

// Builds the main window, starts the log file once more, and runs the event loop until the
// window is closed. Returns the program's exit status.
int create_gui(int argc, char** argv);
