// KATRO's text-mode files, done by hand on binary streams so that both builds read and write
// the same bytes.
#include "katro/katrofile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

// Moves text between disk and memory and reports each failure as a cause code beside the KatroIo
// result. The functions that open a file set errno to 0 just before fopen and, if it fails,
// translate errno at once, so the cause belongs to that open; a value without a case, 0 included,
// becomes KATRO_CAUSE_GENERIC. Failures after the open get the generic cause without a look at
// errno. katro_write_text converts line ends itself, while katro_replace_file writes its bytes as
// given, so its caller must convert text first.
int katro_cause_of_errno()
{
    switch (errno) {
    case ENOENT:
        return KATRO_CAUSE_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
        return KATRO_CAUSE_BAD_PATH;
    case EMFILE:
    case ENFILE:
        return KATRO_CAUSE_TOO_MANY_OPEN;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return KATRO_CAUSE_ACCESS_DENIED;
    case ENOSPC:
        return KATRO_CAUSE_DISK_FULL;
    default:
        return KATRO_CAUSE_GENERIC;
    }
}

KatroIo katro_read_lines(const std::string &path, std::vector<std::string> &lines, int &cause)
{
    lines.clear();
    errno = 0;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        cause = katro_cause_of_errno();
        return KatroIo::NotOpened;
    }
    std::string bytes;
    char buffer[8192];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, got);
    // fread gives 0 both at the end and on an error; only ferror tells them apart, and it must be
    // asked before fclose ends the stream.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        cause = KATRO_CAUSE_GENERIC;
        return KatroIo::Failed;
    }
    // the end mark DOS editors leave
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == 0x1a)
        end--;
    std::string line;
    for (size_t at = 0; at < end; at++) {
        char c = bytes[at];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        // Stepping over the LF of a pair keeps it from ending a second, empty line: "A\r\n\rB"
        // gives "A\n", "\n" and "B\n".
        if (c == '\r' && at + 1 < end && bytes[at + 1] == '\n')
            at++;
        line += '\n';
        lines.push_back(std::move(line));
        // A moved-from string has no promised content, so it is emptied before the next line.
        line.clear();
    }
    if (!line.empty())
        lines.push_back(line + '\n');
    cause = KATRO_CAUSE_NONE;
    return KatroIo::Done;
}

KatroIo katro_check_writable(const std::string &path, int &cause)
{
    std::error_code ec;
    std::filesystem::perms perms = std::filesystem::status(path, ec).permissions();
    if (ec || perms == std::filesystem::perms::unknown) {
        cause = KATRO_CAUSE_NONE;  // not there: it may be made
        return KatroIo::Done;
    }
    // no write permission for anyone is the read-only attribute, whoever runs the program
    const auto writable = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                          std::filesystem::perms::others_write;
    if ((perms & writable) == std::filesystem::perms::none) {
        cause = KATRO_CAUSE_ACCESS_DENIED;
        return KatroIo::NotOpened;
    }
    errno = 0;
    // "r+b" neither creates nor truncates, so the test leaves the contents alone; "wb" would empty
    // the file.
    std::FILE *file = std::fopen(path.c_str(), "r+b");
    if (!file) {
        cause = katro_cause_of_errno();
        return KatroIo::NotOpened;
    }
    std::fclose(file);
    cause = KATRO_CAUSE_NONE;
    return KatroIo::Done;
}

std::string katro_crlf(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // The text must hold bare newlines: "A\r\n" would come out as "A\r\r\n".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Closes the file in either case, so callers must not use it afterwards. fclose flushes the last
// buffered bytes and may be the first to fail, so its result counts too; it stands before `ok` so
// that a short write cannot skip it.
static bool write_bytes(std::FILE *file, const std::string &bytes)
{
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

KatroIo katro_write_text(const std::string &path, const std::string &text, bool append, int &cause)
{
    errno = 0;
    // "wb" empties an existing file on opening, so a write that then fails has already lost the
    // old text.
    std::FILE *file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file) {
        cause = katro_cause_of_errno();
        return KatroIo::NotOpened;
    }
    bool ok = write_bytes(file, katro_crlf(text));
    cause = ok ? KATRO_CAUSE_NONE : KATRO_CAUSE_GENERIC;
    return ok ? KatroIo::Done : KatroIo::Failed;
}

KatroIo katro_replace_file(const std::string &path, const std::string &bytes, int &cause)
{
    // beside the file, so that the rename stays on one volume
    std::string temporary = path + ".$$$";
    errno = 0;
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        cause = katro_cause_of_errno();
        return KatroIo::NotOpened;
    }
    std::error_code ec;
    // write_bytes has closed the temporary file by the time it is renamed, which Windows needs. A
    // short write is turned into an error code so that both failures share the cleanup below.
    if (write_bytes(file, bytes))
        std::filesystem::rename(temporary, path, ec);
    else
        ec = std::make_error_code(std::errc::io_error);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        cause = KATRO_CAUSE_GENERIC;
        return KatroIo::Failed;
    }
    cause = KATRO_CAUSE_NONE;
    return KatroIo::Done;
}

std::string katro_upper(std::string text)
{
    // toupper is defined only for unsigned char values and EOF, so a negative char has to be cast
    // first.
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string katro_join(const std::string &dir, const std::string &name)
{
    if (dir.empty())
        return name;
    return (std::filesystem::path(dir) / name).string();
}
