// The end of a file the program has written: its write and close errors reported.
#pragma once
#include <cstdio>

// Flushes and closes the file; when a write to it or the close failed, prints
// "<name>: <the system's error text>\n" on the error stream. 0 when everything written reached
// the file, -1 otherwise. The file is closed in either case.
int close_written_file(FILE *file, const char *name);

// close_written_file for a file opened by os_open_rewrite: cut first at the end of what was
// written, so that nothing of an older, longer file is left behind it.
int close_rewritten_file(FILE *file, const char *name);
