/*
 * Splits the process's command line into tokens using its own quote rule, then maps them onto the
 * picture file, the printer choice and the delete flag. ParseCommandLine feeds GetCommandLineA to
 * SplitCommandLine, so token 0 is the program as typed and token 1 is the file, followed by an
 * optional printer or -i and an optional -d. A shape it does not accept ends the process in
 * ShowUsage, which never returns. A file that cannot be stat'ed ends with an error box and false.
 */
#include "CommandLine.h"

#include <windows.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "ErrorReport.h"

// Tokens already in the list are kept and are counted in the result.
int SplitCommandLine(const char* line, std::vector<std::string>& tokens)
{
    if (line == NULL)
        return (int)tokens.size();

    const char* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;

        std::string token;
        bool quoted = false;
        // A token that opens with a quote loses that quote and the one that
        // closes it; every other quote only toggles grouping and stays.
        bool dropNextQuote = false;
        if (*p == '"') {
            quoted = true;
            dropNextQuote = true;
            ++p;
        }
        while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
            // For "a b"c the opening quote is dropped and the next quote only toggles and is
            // dropped, giving a bc; for x"y z" both quotes stay, giving x"y z".
            if (*p == '"') {
                quoted = !quoted;
                if (dropNextQuote) {
                    dropNextQuote = false;
                    ++p;
                    continue;
                }
            }
            token += *p;
            ++p;
        }
        if (quoted)
            break;  // the quote was never closed: nothing from it on counts
        tokens.push_back(token);
    }
    return (int)tokens.size();
}

bool ParseCommandLine(std::string& fileName, std::string& printerName, bool& deleteAfter)
{
    std::vector<std::string> tokens;
    int n = SplitCommandLine(GetCommandLineA(), tokens);

    if (n == 0) {
        ShowError("Failed to retrieve application command line.");
        return false;
    }
    // Here n is at least 1, so tokens[0] exists; ShowUsage does not return, so tokens[1] below
    // always exists.
    if (n < 2 || n > 4)
        ShowUsage(tokens[0]);

    fileName = tokens[1];
    struct _stat status;
    // Only existence is tested here; an unreadable file is reported later by the picture loader.
    if (_stat(tokens[1].c_str(), &status) != 0) {
        ShowError("Could not access file: '" + tokens[1] + "': " + strerror(errno));
        return false;
    }

    // A lone -d in third place means delete and use the default printer; anything else, -i
    // included, is stored as the printer.
    if (n >= 3) {
        if (tokens[2] == "-d")
            deleteAfter = true;
        else
            printerName = tokens[2];
    }
    // A fourth token is accepted only as -d, so file -d -d also passes.
    if (n == 4) {
        if (tokens[3] == "-d")
            deleteAfter = true;
        else
            ShowUsage(tokens[0]);
    }
    return true;
}

void ShowUsage(const std::string& program)
{
    // Each doubled pair of backslashes in the literal is one backslash on screen, so the box shows
    // a printer path with two leading backslashes.
    std::string usage = "Usage: " + program + " file.bmp [ -i | \\\\printserver\\printer ] [ -d ]\n";
    usage += "    file.bmp: File to send to the printer.\n";
    usage += "    -i: Bring up print dialog box.\n";
    usage += "    \\\\printserver\\printer: Skip print dialog, use this printer.\n";
    usage += "    -d: Delete file.bmp after printing it.\n";
    MessageBoxA(NULL, usage.c_str(), "Pictopress Usage", MB_OK | MB_ICONERROR);
    exit(-1);
}
