// KATRO's text files: lines end in CR LF on disk and in one newline in memory, and lines of any
// length are read whole. Failures carry the file-exception cause codes the messages print.
#pragma once
#include <string>
#include <vector>

// Cause codes of a failed file operation, as the messages show them.
enum KatroCause {
    KATRO_CAUSE_NONE = 0,
    KATRO_CAUSE_GENERIC = 1,
    KATRO_CAUSE_FILE_NOT_FOUND = 2,
    KATRO_CAUSE_BAD_PATH = 3,
    KATRO_CAUSE_TOO_MANY_OPEN = 4,
    KATRO_CAUSE_ACCESS_DENIED = 5,
    KATRO_CAUSE_DISK_FULL = 14,
};

// The cause code of the C library's last failure (errno).
int katro_cause_of_errno();

// How a file operation ended; `cause` tells why it failed.
enum class KatroIo { Done, NotOpened, Failed };

// Reads the file's lines to its physical end, each ending in one newline: CR LF, a bare LF and a
// bare CR each end a line, and a last line without a line end is given one. Control-Z bytes that
// close the file are its end mark and dropped; a control-Z with text after it is text.
KatroIo katro_read_lines(const std::string &path, std::vector<std::string> &lines, int &cause);

// Whether an existing file may be replaced: not when it is read-only or cannot be opened for
// writing (NotOpened, with the cause). A file that does not exist may be made.
KatroIo katro_check_writable(const std::string &path, int &cause);

// The text with each newline as CR LF.
std::string katro_crlf(const std::string &text);

// Writes the text with each newline as CR LF, appending or replacing the file.
KatroIo katro_write_text(const std::string &path, const std::string &text, bool append, int &cause);

// Replaces the file with the bytes through a temporary file beside it, renamed over it only after a
// complete write: a failed write (Failed, or NotOpened with the cause) leaves the old file as it was.
KatroIo katro_replace_file(const std::string &path, const std::string &bytes, int &cause);

// The text in upper case (ASCII letters only, as names in library files are compared).
std::string katro_upper(std::string text);

// `dir` joined with `name` by the platform's separator; an empty `dir` gives `name`.
std::string katro_join(const std::string &dir, const std::string &name);
