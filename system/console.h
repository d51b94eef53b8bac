#pragma once

#include <string>
#include <vector>

// What the program needs from the operating system's console before anything is printed or
// parsed. Text inside the program is UTF-8 throughout.

// Makes the console show UTF-8 output. On Windows the console's output code page is switched
// to UTF-8 for the life of the run and switched back at a normal exit (a run ended by an
// interrupt leaves it on UTF-8, which the console shows as well); elsewhere the terminal
// takes UTF-8 as it comes. A closed reader of standard output never ends the program.
void prepare_console();

// Puts the console back as prepare_console found it. A normal exit does this by itself; a
// process that ends with std::_Exit (the window, which abandons its workers) calls it first.
void restore_console();

// The command-line words (the program's own name first) as UTF-8. Windows hands `main` its
// arguments in the ANSI code page, which cannot hold every user id or folder name; there they
// are read again from the wide command line. Elsewhere they are `argv` as given.
std::vector<std::string> command_line_utf8(int argc, char** argv);
