// The command line: program file [ printer ] [ -d ]
#pragma once

#include <string>
#include <vector>

// Appends the tokens of line to tokens and returns how many tokens the list
// then holds. Blanks and tabs separate tokens unless a double quote groups
// them; a token whose quote is never closed is dropped. A null line adds nothing.
int SplitCommandLine(const char* line, std::vector<std::string>& tokens);

// Reads the process's command line into the three results. False after an
// error box; a command line of the wrong shape ends the process in ShowUsage.
bool ParseCommandLine(std::string& fileName, std::string& printerName, bool& deleteAfter);

// Shows the usage box for the program token and ends the process with -1.
[[noreturn]] void ShowUsage(const std::string& program);
