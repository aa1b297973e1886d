// Code-model libraries: the search for a library file, its loading through the platform, the
// service table it is handed and the records it returns.
#include "events/cmdllitf.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "events/cmlimage.h"
#include "events/evtkernel.h"
#include "events/mifdefs.h"
#include "events/platform/cmlplat.h"
#include "events/udninfo.h"
#include "kernel/cktdefs.h"
#include "kernel/devdefs.h"
#include "kernel/mifinfo.h"

// Finds code-model libraries, loads them and enters their device and node types into the kernel's
// tables. Control starts in cmdllitf_load_for_deck, which picks the names from the deck's cards or
// from the program's folder; load_library then locates the file, checks its image, opens it and
// calls its init routine with a table of services. The arrays that come back go through
// cmdllitf_take_records, which filters them before the kernel sees them. This structure must be
// filled before the first load, because its pointers are copied into that table.
CodeModelHostServices cml_host_services;

namespace {

bool is_separator(char c)
{
#if defined(_WIN32)
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// Everything before the last separator (the root's separator itself for a file at the root);
// empty when there is none.
std::string folder_of(const char *path)
{
    // Examples: "decks/a.cir" gives "decks", "/a.cir" gives "/", and "a.cir" gives an empty
    // string, which tried_folder later reads as the working directory.
    std::string text = path ? path : "";
    size_t cut = text.size();
    while (cut > 0 && !is_separator(text[cut - 1]))
        cut--;
    if (cut == 1)
        return text.substr(0, 1);
    return cut ? text.substr(0, cut - 1) : std::string();
}

// The result ends with a separator, unlike that of folder_of, so callers append a file name
// directly and pass addSeparator as false. It is empty when neither the program path nor the
// working directory can be had.
std::string program_folder()
{
    std::string path;
    if (!cml_program_path(path))
        path.clear();
    size_t cut = path.size();
    while (cut > 0 && !is_separator(path[cut - 1]))
        cut--;
    if (cut)
        return path.substr(0, cut);
    // a program named without its folder runs from the working directory
    std::string here;
    if (!cml_working_directory(here))
        return std::string();
    return here + CML_SEPARATOR;
}

// One place of a search: the candidate is refused when it cannot fit the caller's buffer.
struct Search {
    const char *routine;
    const char *fileName;
    char *path;
    size_t capacity;

    bool tried(const std::string &folder, bool addSeparator)
    {
        std::string candidate = folder;
        if (addSeparator)
            candidate += CML_SEPARATOR;
        candidate += fileName;
        // The 2 stands for a separator and the terminating null, and it is counted even when no
        // separator is added. A buffer of 260 therefore takes a folder and file name of at most
        // 258 characters together.
        if (folder.size() + std::strlen(fileName) + 2 > capacity) {
            StreamPrintf(stderr, "Warning: Path buffer passed to %s() not large enough", routine);
            return false;
        }
        if (!cml_file_exists(candidate.c_str())) {
            StreamPrintf(stderr, "Looking for %s  ...Not Found\n", candidate.c_str());
            return false;
        }
        StreamPrintf(stderr, "Located file: %s\n", candidate.c_str());
        // The caller's buffer is written only on a hit, with the null included. After a failed
        // search its content is whatever it was before.
        std::memcpy(path, candidate.c_str(), candidate.size() + 1);
        return true;
    }
    // A given folder; an empty one is the working directory, as for a deck named without a
    // folder, named in full so that the platform loads this file and no other of its name.
    bool tried_folder(const char *folder)
    {
        std::string here;
        // A null folder means there is no such place to search, while an empty one stands for the
        // working directory; load_library relies on this difference when it has no deck path.
        if (!folder || (!*folder && !cml_working_directory(here)))
            return false;
        return tried(*folder ? std::string(folder) : here, true);
    }
    bool tried_variable()
    {
        const char *value = std::getenv("_VX_LIB");
        if (!value)
            return false;
        // a value too long for the buffer is refused whole, never cut into another name
        return tried(value, true);
    }
};

// Handed to libraries as a service. It always raises the stop request, but touches pauseState only
// while the front end reports a run in progress; a missing runInProgress callback counts as no
// run.
int32_t abort_run()
{
    stopRequest = 1;
    if (cml_host_services.runInProgress && cml_host_services.runInProgress())
        pauseState = -1;
    return 1;
}

// Each library record is checked before the kernel relies on it.
bool complete_type(const DeviceType *t)
{
    // A count must be present and not negative, and its table may be null only when the count is
    // 0. A count of 3 with a null table makes the record incomplete.
    auto counted = [](const int *count, const void *table) { return count && *count >= 0 && (!*count || table); };
    // The model parameter count alone may be absent. The size checks matter because the kernel's
    // generic routines treat the library's records as CodeModelInstance and CodeModelModel, so a
    // smaller record would be overrun.
    return t->name && t->cmModelFunction && counted(t->cmConnectionCount, t->cmConnections) &&
           counted(t->cmParmCount, t->cmParms) && counted(t->cmInstVarCount, t->cmInstVars) &&
           (!t->modelParmCount || counted(t->modelParmCount, t->modelParms)) && t->instanceSize &&
           t->modelSize && *t->instanceSize >= int(sizeof(CodeModelInstance)) &&
           *t->modelSize >= int(sizeof(CodeModelModel));
}

// The routines the kernel calls without testing them; release is never called, so may be null.
bool complete_node_type(const UdnInfo *u)
{
    return u->name && u->create && u->initialize && u->copy && u->resolve && u->compare;
}

void duplicate(const char *library, const char *name)
{
    StreamPrintf(stderr,
                 "Code model library %s contains a duplicate definition of \"%s\" code model. Second "
                 "definition ignored.\n",
                 library, name);
}

void incomplete(const char *library, const char *what, int index)
{
    StreamPrintf(stderr, "Code model library %s: %s %d is incomplete and is ignored\n", library, what, index);
}

void init_error(const char *format, const char *path, int code)
{
    // The extra 32 characters leave room for the printed error number and the terminating null, so
    // a long path is not cut.
    std::string text(std::strlen(format) + std::strlen(path) + 32, '\0');
    std::snprintf(text.data(), text.size(), format, path, code);
    ShellInitErrorBox(text.c_str());
}

bool equal_nocase(const std::string &a, const char *b)
{
    if (a.size() != std::strlen(b))
        return false;
    // The lengths are already equal here. The casts to unsigned char are needed because tolower is
    // undefined for negative values other than EOF, which a plain char can hold for non-ASCII
    // letters.
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

}  // namespace

int cmdllitf_ProgramDir(char *path, size_t capacity)
{
    std::string folder = program_folder();
    // The 1 is for the terminating null. When the folder does not fit, the buffer gets an empty
    // string rather than a cut path, provided it has room for even that.
    if (folder.size() + 1 > capacity) {
        if (capacity)
            path[0] = '\0';
        return 0;
    }
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    return 1;
}

int cmdllitf_DllLocate(const char *fileName, const char *directory, char *path, size_t capacity)
{
    Search s{"cmdllitf_DllLocate", fileName, path, capacity};
    // The places are tried from left to right and the first hit ends the search, so a library
    // beside the program hides one of the same name beside the deck.
    return s.tried(program_folder(), false) || s.tried_variable() || s.tried_folder(directory);
}

// Data files are searched in nearly the reverse order of libraries: a file next to the deck wins
// over one in the program's folder. Libraries receive this routine through the service table.
int cmdllitf_FileLocate(const char *fileName, const char *directory, char *path, size_t capacity)
{
    Search s{"cmdllitf_FileLocate", fileName, path, capacity};
    if (directory && s.tried_folder(directory))
        return 1;
    std::string here;
    if (cml_working_directory(here) && s.tried(here, true))
        return 1;
    return s.tried_variable() || s.tried(program_folder(), false);
}

void cmdllitf_core_table(CodeModelCoreTable *table)
{
    // A library finds a service by its position alone, so entries must not be reordered, inserted
    // or removed without changing what every library expects. Variables such as stopRequest are
    // passed by address, while stderr and the host services are passed as their present values.
    // Too many entries fail to compile, but too few would leave null slots at the end.
    void *const services[CML_CORE_SLOTS] = {
        (void *)&g_mif_info,
        (void *)&stopRequest,
        (void *)&ckt_set_break,
        (void *)&EVTqueue_inst_call,
        cml_host_services.findDeviceType,
        (void *)&vtmem_malloc,
        (void *)&vtmem_calloc,
        (void *)&vtmem_realloc,
        (void *)&vtmem_free,
        (void *)&null_routine,
        (void *)stderr,
        (void *)&ckt_extrapolate,
        cml_host_services.interpolate,
        cml_host_services.vectorGet,
        cml_host_services.parseWords,
        cml_host_services.evaluate,
        (void *)&cp_wlcopy,
        (void *)&cp_wlinsert,
        (void *)&cp_wlfree,
        (void *)&cp_wllength,
        (void *)&cp_wlappend,
        (void *)&cp_wlreverse,
        (void *)&cp_wltostring,
        (void *)&cp_wlsort,
        (void *)&cp_wlfirst,
        (void *)&cp_wlnth,
        (void *)&dup_string,
        (void *)&StreamPrintf,
        (void *)&ErrorStream,
        (void *)&OutputStream,
        (void *)&abort_run,
        cml_host_services.currentCircuit,
        cml_host_services.commands,
        (void *)&cmdllitf_FileLocate,
    };
    std::memcpy(table->slot, services, sizeof services);
}

// Gives a library type the kernel's generic routines in place of its own. The load and acLoad
// slots share MIFload, so that routine must serve both kinds of analysis.
void cmdllitf_set_slots(DeviceType *t)
{
    t->mParam = MIFmParam;
    t->load = MIFload;
    t->setup = MIFsetup;
    t->unsetup = MIFunsetup;
    t->trunc = MIFtrunc;
    t->acLoad = MIFload;
    t->destroy = MIFdestroy;
    t->mDelete = MIFmDelete;
    t->deleteInst = MIFdelete;
    t->ask = MIFask;
    t->mAsk = MIFmAsk;
    t->pzLoad = MIFpzLoad;
    t->convTest = MIFconvTest;
}

// Either array may be null, and each ends at its first null entry. Pointers are stored, not
// copied, so the records must stay valid after the call. A rejected record is reported and
// skipped, and the ones after it are still taken.
void cmdllitf_take_records(const char *library, DeviceType **types, UdnInfo **nodeTypes)
{
    for (int k = 0; types && types[k]; k++) {
        DeviceType *t = types[k];
        // This must come first: the slots, the duplicate search and the messages below use the
        // record's fields, the name among them, without testing them.
        if (!complete_type(t)) {
            incomplete(library, "device type", k);
            continue;
        }
        cmdllitf_set_slots(t);
        if (ckt_type_index(t->name) >= 0) {
            duplicate(library, t->name);
            continue;
        }
        // The table has a fixed size, and a full one ends the program instead of dropping a model
        // that the deck may need.
        if (DEVcount >= DEV_MAX_TYPES) {
            ShellInitErrorBox("Too many Code Models -- Insufficient space in DEVices[] array");
            AppFatalExit(1);
        }
        DEVices[DEVcount++] = t;
    }
    for (int k = 0; nodeTypes && nodeTypes[k]; k++) {
        UdnInfo *u = nodeTypes[k];
        if (!complete_node_type(u)) {
            incomplete(library, "node type", k);
            continue;
        }
        bool known = false;
        // The name of a node type already in the table is tested for null here, since entries may
        // have come from elsewhere than this routine. The loop stops at the first match, and a
        // type taken earlier from the same library counts as well.
        for (int i = 0; i < g_evt_udn_count && !known; i++)
            known = g_evt_udn_info[i]->name && std::strcmp(g_evt_udn_info[i]->name, u->name) == 0;
        if (known) {
            duplicate(library, u->name);
            continue;
        }
        if (g_evt_udn_count >= EVT_MAX_UDN_TYPES) {
            ShellInitErrorBox("Too Many User Defined Nodes -- Insufficient space in g_evt_udn_info[] array");
            AppFatalExit(1);
        }
        g_evt_udn_info[g_evt_udn_count++] = u;
    }
}

namespace {

// "named": the deck asked for this library. A library of the program's folder that has no init
// routine is some other program's DLL, passed over without a message.
int load_library(const char *fileName, const char *deckPath, bool named)
{
    // A null deck path is passed on as a null directory, so that place is skipped. A deck named
    // without a folder passes an empty string and so has the working directory searched.
    std::string folder = folder_of(deckPath);
    char path[CML_PATH_CAPACITY];
    // This is the one case that returns 0. Later failures are reported here, if at all, and return
    // 1, so a caller must not read 1 as a successful load.
    if (!cmdllitf_DllLocate(fileName, deckPath ? folder.c_str() : nullptr, path, sizeof path))
        return 0;
    // a damaged file makes some loaders fault where they should fail
    if (const char *fault = cml_file_image_fault(path, CML_IMAGE_KIND)) {
        StreamPrintf(stderr, "%s: %s\n", path, fault);
        init_error("Unable to open code model library %s, error = %d", path, CML_BAD_IMAGE);
        return 1;
    }
    int error = 0;
    // The handle is not closed after a successful init, because the kernel's tables then point to
    // records inside the library.
    void *library = cml_open_library(path, &error);
    if (!library) {
        if (error != CML_NOT_FOUND)
            init_error("Unable to open code model library %s, error = %d", path, error);
        return 1;
    }
    CodeModelCoreTable table;
    cmdllitf_core_table(&table);
    void *entry = cml_library_entry(library, CML_INIT_NAME, &error);
    if (!entry) {
        // Silent when the entry point is merely absent, or when the library came from the folder
        // scan; a box appears only for a named library with some other error.
        if (named && error != CML_NOT_FOUND)
            init_error("Unable to get init routine from code model library %s, error = %d", path, error);
        return 1;
    }
    int32_t first = 0, second = 0, sixth = 0;
    char buffer[256] = {};
    DeviceType **types = nullptr;
    UdnInfo **nodeTypes = nullptr;
    auto init = reinterpret_cast<CodeModelInitFunction>(entry);
    // A zero result means the library declined, and its arrays are then not looked at. The
    // integers and the text buffer are there to satisfy the call's signature and are not read
    // afterwards.
    if (!init(&first, &second, &table, &types, &nodeTypes, &sixth, buffer)) {
        init_error("Code model library %s not loaded -- currently in use by another instance of Voltrax", path, 0);
        return 1;
    }
    cmdllitf_take_records(path, types, nodeTypes);
    return 1;
}

}  // namespace

int cmdllitf_LoadDll(const char *fileName, const char *deckPath) { return load_library(fileName, deckPath, true); }

bool cmdllitf_plain_name(const char *name)
{
    // An empty name is refused too. Both slashes and the colon are refused on every platform, and
    // ".." is refused anywhere in the name, so "a..b" fails as well.
    return *name && !std::strpbrk(name, "/\\:") && !std::strstr(name, "..");
}

// Works card by card: split into words, check that the second word is "cml", then load each name
// in the list. Several cards may each name libraries, and they load in card order. One such card,
// even an empty or refused one, suppresses the scan of the program's folder.
void cmdllitf_load_for_deck(const char *const *cardTexts, int cardCount, const char *deckPath)
{
    bool named = false;
    for (int c = 0; c < cardCount; c++) {
        // words at blanks, '=' a word of its own: "* cml a.so", ".options cml=a.so" and
        // ".options cml = a.so" all name a.so
        std::vector<std::string> words;
        // The pass always advances: after blanks are skipped, either '=' or at least one other
        // character is consumed, unless the text has ended. Trailing blanks leave p equal to start
        // and add no word.
        for (const char *p = cardTexts[c]; *p;) {
            while (*p == ' ' || *p == '\t')
                p++;
            const char *start = p;
            if (*p == '=')
                p++;
            else
                while (*p && *p != ' ' && *p != '\t' && *p != '=')
                    p++;
            if (p > start)
                words.emplace_back(start, p);
        }
        // The comparison is case-sensitive, so a card with "CML" is not a library card. The first
        // word is not checked here, which lets both a comment card and an options card name
        // libraries.
        if (words.size() < 2 || words[1] != "cml") {
            // only the first word names libraries: a later cml entry is read by nothing
            bool options = prefix_nocase(".opt", words.empty() ? "" : words[0].c_str());
            for (size_t k = 2; options && k + 1 < words.size(); k++)
                if (words[k] == "cml" && words[k + 1] == "=") {
                    StreamPrintf(stderr, "Warning: cml entry not the first word of its card, ignored: %s\n",
                                 cardTexts[c]);
                    break;
                }
            continue;
        }
        named = true;
        // Skips an optional "=". For ".options cml = a.so" the names are word 3, for "* cml a.so"
        // word 2. Only that one word is read, so a list with blanks around its '+' loses what
        // follows the first blank.
        size_t at = words.size() > 2 && words[2] == "=" ? 3 : 2;
        std::string list = at < words.size() ? words[at] : std::string();
        bool any = false;
        // Splits at '+'. "a.so+b.so" has length 9 and gives "a.so" from 0 to 4 and "b.so" from 5
        // to 9; begin then becomes 10 and the loop ends. An empty list or a trailing '+' yields an
        // empty piece, which is skipped.
        for (size_t begin = 0; begin <= list.size();) {
            size_t end = list.find('+', begin);
            if (end == std::string::npos)
                end = list.size();
            std::string name = list.substr(begin, end - begin);
            begin = end + 1;
            if (name.empty())
                continue;
            // Set before the name is checked, so a refused name does not also bring the warning
            // about an entry that names nothing.
            any = true;
            if (!cmdllitf_plain_name(name.c_str())) {
                StreamPrintf(stderr,
                             "Code model library \"%s\" refused: a cml card names a library by its file name "
                             "only\n",
                             name.c_str());
                continue;
            }
            if (!cmdllitf_LoadDll(name.c_str(), deckPath))
                StreamPrintf(stderr, "Unable to load \"%s\" code model library\n", name.c_str());
        }
        // the entry still stands in for the scan of the program's folder
        if (!any)
            StreamPrintf(stderr, "Warning: cml entry names no code model library: none loaded\n");
    }
    if (named)
        return;
    // Each file is looked up again by name through the normal search, which tries the program's
    // folder first. The result is ignored, and one name is left out whatever its letter case.
    for (const std::string &name : cml_library_files(program_folder()))
        if (!equal_nocase(name, "UTSAMP16.DLL"))
            load_library(name.c_str(), deckPath, false);
}
